/*
 * Each input format of the client has a pair of functions here: a Make function returns a valid
 * sample as bytes, and a Read function takes such bytes, sound or altered, and runs the client's
 * own loader on them. A Read function puts its input where the loader looks for it, notes whether
 * the load succeeded, writes the loaded values into a summary and sets a fault when a rule such as
 * a size limit or a terminator is broken. Several loaders fill global objects, so their readers
 * reset those around each run. ClientMutationReaders ties each pair to the summary expected of its
 * sample.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/CHelpService.h"
#include "client/config/CLevelExpTable.h"
#include "client/config/CWordFilter.h"
#include "client/sound/COggSoundSource.h"
#include "client/sound/CSoundManager.h"
#include "client/sound/CWaveSoundSource.h"
#include "engine/include/KepExports.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/SoundFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/platform/ScriptedDirectSound.h"

#include <memory>

namespace
{
// No window is created for this handle. It is a fixed non-null value for Initialize, widened to
// pointer size before the cast.
const HWND kSoundWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4321));

// The expected summary of config_ini is written against these values, so the two change together.
// DataKey is the key the other readers encrypt with.
std::string MakeConfig()
{
    return "; settings\r\n[Default]\r\nDataKey = " + std::string(kMutationDataKey) +
           "\r\nSkipTitle = 1\r\nFileLog = 0\r\nEnableChatCourt_2 = 1\r\nEnableCourt_4 = 0\r\nTutorialCourt = 3\r\n"
           "EnablePet = T\r\nUseNewGUI = 1\r\n\r\n[ServerInfo]\r\nCount = 2\r\nIP_1 = 127.0.0.1\r\nPort_1 = 16000\r\n"
           "IP_2 = login.example\r\nPort_2 = 16001\r\n";
}

// Loading may leave the engine with whatever DataKey the altered input holds. The fixed key is put
// back before returning, because ReadWords, ReadHelp and ReadLevels encrypt their files with it
// and their loaders must be able to decrypt them.
MutationOutcome ReadConfig(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Save/Config.ini", input);
    // A fresh object keeps settings of an earlier input from showing up in this summary when the
    // present input lacks them.
    g_clientConfig = CClientConfig();
    outcome.opened = g_clientConfig.Load("Save/Config.ini") != 0;
    // The configuration hands its own key to the engine.
    KepSetDataKey(kMutationDataKey);
    const CClientConfig& config = g_clientConfig;
    // The two court flags are printed without a space: EnableChatCourt_2 = 1 and EnableCourt_4 = 0
    // give "court 10".
    outcome.summary = "skip " + std::to_string(config.m_skipTitle) + " log " + std::to_string(config.m_fileLog) +
                      " court " + std::to_string(config.m_enableChatCourt[2]) +
                      std::to_string(config.m_enableCourt[4]) + " tutorial " + std::to_string(config.m_tutorialCourt) +
                      " pet " + std::to_string(config.m_enablePet) + " servers";
    for (const CServerEntry& server : config.m_servers)
        outcome.summary += " " + Utf8Of(server.m_host) + ":" + std::to_string(server.m_port);
    // The number of servers is tied to the bytes read, not to the Count line, so a huge Count in a
    // short file cannot pass with as many entries.
    outcome.fault = CheckAtMost("servers", config.m_servers.size(), input.size() / 4);
    g_clientConfig = CClientConfig();
    return outcome;
}

// The sample mixes the value forms of the format: plain numbers, T and F flags, and a quoted id
// whose quotes are not part of the expected "id player_one". Lang=Default is expected to give
// language option -1.
std::string MakeOptions()
{
    return "[Option]\r\nVersion=1\r\nLang=Default\r\nDefaultID = \"player_one\"\r\nRememberID = "
           "T\r\nEffectVolume=75\r\n"
           "BGMVolume=25\r\nGraphicObject=2\r\nGraphicTexture=1\r\nGraphicShadow=T\r\nGraphicWindowed=F\r\n"
           "ScreenShotFormat=1\r\nClipCursor=F\r\n";
}

// Takes its values from the global context, so LoadOptions has to run first. Flags print as
// numbers: GraphicShadow=T and GraphicWindowed=F end the graphics group as "/1/0".
std::string SummariseOptions()
{
    const CClientOptions& options = g_clientContext.GetOptions();
    return "lang " + std::to_string(g_clientContext.GetLanguageOption()) + " id " + Utf8Of(options.m_userId) +
           " remember " + std::to_string(options.m_rememberId) + " volumes " + std::to_string(options.m_effectVolume) +
           "/" + std::to_string(options.m_bgmVolume) + " graphics " + std::to_string(options.m_graphicObject) + "/" +
           std::to_string(options.m_graphicTexture) + "/" + std::to_string(options.m_graphicShadow) + "/" +
           std::to_string(options.m_windowed) + " shot " + std::to_string(options.m_screenShotFormat) + " clip " +
           std::to_string(options.m_clipCursor);
}

MutationOutcome ReadOptions(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Save/Option.ini", input);
    g_clientContext.Reset();
    outcome.opened = g_clientContext.LoadOptions();
    outcome.summary = SummariseOptions();
    const CClientOptions& options = g_clientContext.GetOptions();
    // Looking at the last unit is enough for an id that is too long: it must have been cut to
    // UserIdUnits - 1 characters. For a shorter id the unused end of the array must be zero there
    // as well.
    if (options.m_userId[CClientOptions::UserIdUnits - 1] != L'\0')
        outcome.fault = "the user id is not terminated";
    // The value may come from an altered number in the file, so the range is checked after
    // loading. If both checks fail, this message replaces the one about the user id.
    if (options.m_screenShotFormat < 0 || options.m_screenShotFormat > 1)
        outcome.fault = "a screenshot format outside 0..1";
    g_clientContext.Reset();
    return outcome;
}

// The file the client itself writes.
std::string MakeChatMacros()
{
    // SaveChatMacros is given no path and the result is picked up from Save under the current
    // directory, hence the change into a temporary folder. The directory guard is declared after
    // the folder, so it is destroyed before the folder is.
    TempDirectory folder;
    ScopedCurrentDirectory current(folder.Path());
    folder.MakeFolder("Save");
    g_clientContext.Reset();
    g_clientContext.SetDefaultChatMacros();
    // Macro 3 is the one ReadChatMacros prints. Its Korean letter makes the file carry a character
    // that does not fit in one byte; the "!" after it also ends the hex escape, which would
    // swallow a following hex digit.
    g_clientContext.SetChatMacro(3, L"Nice shot \xD55C!");
    g_clientContext.SaveChatMacros();
    g_clientContext.Reset();
    return TempDirectory::ReadFile(folder.Join("Save/ChatMacro.dat"));
}

// Only macro 3 goes into the summary, but the terminator rule is checked for all macros, and also
// after a failed load.
MutationOutcome ReadChatMacros(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Save/ChatMacro.dat", input);
    g_clientContext.Reset();
    outcome.opened = g_clientContext.LoadChatMacros();
    if (outcome.opened)
        outcome.summary = Utf8Of(g_clientContext.GetChatMacro(3));
    for (int macro = 0; macro < CClientContext::ChatMacroCount; ++macro)
    {
        const wchar_t* text = g_clientContext.GetChatMacro(macro);
        // wcsnlen stops at ChatMacroUnits, so a result equal to that limit means no terminator was
        // found inside the macro's buffer. A null text is passed over.
        if (text != nullptr && wcsnlen(text, CClientContext::ChatMacroUnits) == CClientContext::ChatMacroUnits)
            outcome.fault = "a chat macro is not terminated";
    }
    g_clientContext.Reset();
    return outcome;
}

// Writes the byte order mark FF FE and then each unit with its low byte first, so \xC695 becomes
// the bytes 95 C6.
std::string Utf16File(const std::wstring& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t unit : text)
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

// The last word has no line break after it, and the probe "last" in ReadWords expects it to be
// found all the same.
std::string MakeWords()
{
    return Utf16File(L"badword\r\nworse\r\n\xC695\xC124\r\nlast");
}

// The input is encrypted after it was altered, so the changes reach the word parser as plain text
// instead of only spoiling the decryption. The probes also run after a failed load, which must
// leave a trie that can be searched.
MutationOutcome ReadWords(const std::string& input)
{
    MutationOutcome outcome;
    // The name on disk differs from the one requested: Load gets "Words.txt" and the suffix "_en",
    // and the data lies in Words_en.set.
    WriteInputFile("Words_en.set", EncryptSetFile(input, kMutationDataKey));
    CWordTrie trie;
    outcome.opened = trie.Load("Words.txt", "_en");
    // The sample gives 11110: a word inside a sentence, a word split by dots, a Korean word before
    // a punctuation mark and the last line all match, and the clean text does not. Replace then
    // turns the seven letters of "badword" into seven asterisks.
    const wchar_t* probes[] = { L"a badword here", L"w.o.r.s.e", L"\xC695\xC124!", L"last", L"clean text" };
    for (const wchar_t* probe : probes)
        outcome.summary += trie.Contains(probe) ? "1" : "0";
    outcome.summary += " " + Utf8Of(trie.Replace(L"so badword").c_str());
    return outcome;
}

// The Page values 2 and 1 are not what the summary prints: both items are expected to report one
// page.
std::string MakeHelp()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HelpList>\n"
           "\t<Item Keyword=\"serve\" Title=\"HELP_SERVE\" Content=\"HELP_SERVE_1\" Page=\"2\"/>\n"
           "\t<Item Keyword=\"lob\" Title=\"HELP_LOB\" Content=\"HELP_LOB_1\" Page=\"1\"/>\n</HelpList>\n";
}

// The help service is a single shared object, so it is cleared before loading, to drop earlier
// items, and again afterwards. "smash" is not in the sample and shows the result of a failed
// lookup, "-".
MutationOutcome ReadHelp(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Help.set", EncryptSetFile(input, kMutationDataKey));
    CHelpService* help = CHelpService::GetInstance();
    help->Clear();
    outcome.opened = help->Load("Help.xml");
    for (const char* keyword : { "serve", "lob", "smash" })
    {
        const CHelpItem* item = help->FindItem(keyword);
        outcome.summary += std::string(keyword) + "=" +
                           (item ? item->m_titleKey + "/" + std::to_string(item->m_pageCount) : "-") + ";";
        // Any item that can be found must have at least one page, whatever the altered input says.
        if (item != nullptr && item->m_pageCount < 1)
            outcome.fault = "a help item without pages";
    }
    help->Clear();
    return outcome;
}

// One less than the number of entries in MakeLevels, so the sample also shows that a surplus entry
// is left out: "loaded 5".
const int kLevels = 5;

std::string MakeLevels()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExpList>\n\t<Exp Value=\"0\"/>\n\t<Exp Value=\"100\"/>\n"
           "\t<Exp Value=\"250\"/>\n\t<Exp Value=\"450\"/>\n\t<Exp Value=\"700\"/>\n\t<Exp "
           "Value=\"1000\"/>\n</ExpList>\n";
}

// Levels are asked for from -1 to 6, past both ends of the table. The sample gives 0 for -1, 0 and
// 1, then 100, 250, 450 and 700 for levels 2 to 5, and 700 again for 6. An experience of 300 lies
// between 250 and 450, so it belongs to level 3.
MutationOutcome ReadLevels(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Level.set", EncryptSetFile(input, kMutationDataKey));
    CLevelExpTable table;
    outcome.opened = table.Load(kLevels, "Level.xml");
    outcome.summary = "loaded " + std::to_string(table.GetLoadedCount());
    for (int level = -1; level <= kLevels + 1; ++level)
        outcome.summary += " " + std::to_string(table.GetExp(level));
    outcome.summary += " level of 300: " + std::to_string(table.GetLevelForExp(300));
    // The result is dropped. The call is there to run the progress arithmetic on whatever values
    // the altered table holds.
    table.GetLevelProgress(2, 300);
    // The comparison is made on the signed count first, since a negative count would turn into a
    // huge number in the cast.
    if (table.GetLoadedCount() > kLevels)
        outcome.fault = CheckAtMost("levels", static_cast<size_t>(table.GetLoadedCount()), kLevels);
    return outcome;
}

// Both objects are owned here: StartSoundManager creates them, StopSoundManager deletes them, and
// ReadSoundList may run only in between.
ScriptedDirectSound* g_soundDevice = nullptr;
CSoundManager* g_soundManager = nullptr;

// The two wave files exist before any list is read, because the sample list refers to them by
// name. The create function must be set before Initialize, so that the manager works on the
// scripted device and not on real sound hardware.
void StartSoundManager()
{
    const std::string wave = SoundFixtures::WaveFile(1, 22050, 16, SoundFixtures::ToneSamples(1, 22050, 50));
    WriteInputFile("Res/Sound/hit.wav", wave);
    WriteInputFile("Res/Sound/bounce.wav", wave);
    g_soundDevice = new ScriptedDirectSound;
    g_soundManager = new CSoundManager;
    g_soundManager->SetDirectSoundCreate(ScriptedDirectSound::Create);
    g_soundManager->Initialize(kSoundWindow, DSSCL_PRIORITY);
}

// The manager goes first, since it was initialized on the device and may still use it while it is
// destroyed.
void StopSoundManager()
{
    delete g_soundManager;
    g_soundManager = nullptr;
    delete g_soundDevice;
    g_soundDevice = nullptr;
}

// hit.wav is listed under both 0 and 2, and the expected count is 3: entries are counted, not
// distinct files.
std::string MakeSoundList()
{
    return "ZOP_STUDIO\n# the effects\nVERSION 1\nCOUNT 3\n0 hit.wav\n1 bounce.wav\n2 hit.wav\n";
}

// The same manager takes one input after another and is not reset here. Whatever COUNT or index an
// input holds, the number of sounds must stay within kMaxSoundCount.
MutationOutcome ReadSoundList(const std::string& input)
{
    MutationOutcome outcome;
    WriteInputFile("Res/Sound/soundlist.txt", input);
    outcome.opened = g_soundManager->LoadSoundFileList("Res/Sound/soundlist.txt");
    outcome.summary = "sounds " + std::to_string(g_soundManager->GetSoundCount());
    outcome.fault =
        CheckAtMost("sounds", g_soundManager->GetSoundCount(), static_cast<size_t>(CSoundManager::kMaxSoundCount));
    return outcome;
}

// Opened, then read to the end in pieces: never more than the source's size, which the file holds.
MutationOutcome ReadSource(CSoundSource* source, const char* path, size_t sizeLimit)
{
    MutationOutcome outcome;
    outcome.opened = SUCCEEDED(source->Open(path));
    if (!outcome.opened)
    {
        // After a failed open the source must look unopened, with no format and size 0, so that a
        // caller cannot act on half-read values.
        if (source->GetFormat() != nullptr || source->GetSize() != 0)
            outcome.fault = "a failed open left a format or a size";
        return outcome;
    }
    const DWORD size = source->GetSize();
    // An announced size over the limit is recorded, but reading goes on, so the summary is still
    // filled in.
    if (size > sizeLimit)
        outcome.fault = CheckAtMost("sound bytes announced", size, sizeLimit);
    const WAVEFORMATEX* format = source->GetFormat();
    if (format == nullptr)
        return outcome;
    outcome.summary = "tag " + std::to_string(format->wFormatTag) + " " + std::to_string(format->nChannels) + "x" +
                      std::to_string(format->nSamplesPerSec) + "x" + std::to_string(format->wBitsPerSample) +
                      " extra " + std::to_string(format->cbSize) + " size " + std::to_string(size);
    std::vector<BYTE> piece(4096);
    size_t total = 0;
    // The cap on the number of reads ends the loop even for a source that keeps handing out tiny
    // pieces.
    for (int reads = 0; reads < 100000; ++reads)
    {
        DWORD read = 0;
        // A failed read and a read of zero bytes both end the loop without a fault. A source that
        // stops early shows only as a "read" total below "size" in the summary.
        if (FAILED(source->Read(piece.data(), static_cast<DWORD>(piece.size()), &read)) || read == 0)
            break;
        total += read;
        if (total > size)
        {
            outcome.fault = CheckAtMost("sound bytes read", total, size);
            break;
        }
    }
    outcome.summary += " read " + std::to_string(total);
    return outcome;
}

// 100 frames of 2 channels at 2 bytes each make the 400 bytes of sound in the expected summary.
std::string MakeWave()
{
    return SoundFixtures::WaveFile(2, 8000, 16, SoundFixtures::ToneSamples(2, 8000, 100));
}

// The extra format bytes cbSize counts must lie inside the first "fmt " chunk.
std::string CheckExtraFormatBytes(const std::string& input, const WAVEFORMATEX* format)
{
    // The search starts after the 12 bytes of the RIFF header. The chunk's id and length take 8
    // bytes; if they are not all there, nothing can be compared and no fault is reported.
    const size_t chunk = input.find("fmt ", 12);
    if (format == nullptr || chunk == std::string::npos || chunk + 8 > input.size())
        return std::string();
    // The length is stored low byte first. Each byte is made unsigned so that values from 0x80 up
    // do not spread their sign, and the top one is widened before its shift so that it cannot
    // overflow an int.
    const uint32_t chunkSize = static_cast<uint8_t>(input[chunk + 4]) | static_cast<uint8_t>(input[chunk + 5]) << 8 |
                               static_cast<uint8_t>(input[chunk + 6]) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(input[chunk + 7])) << 24;
    // A WAVEFORMATEX takes 18 bytes including cbSize, so 22 extra bytes need a chunk of at least
    // 40. With cbSize 0 a plain 16-byte chunk passes.
    if (format->cbSize > 0 && format->cbSize + 18ull > chunkSize)
        return "cbSize counts " + std::to_string(format->cbSize) + " extra bytes in a fmt chunk of " +
               std::to_string(chunkSize);
    return std::string();
}

// The sound data lies inside the file, so the file's own size is the limit. The format check is
// left out when a fault is already set, which keeps the first message.
MutationOutcome ReadWave(const std::string& input)
{
    WriteInputFile("In.wav", input);
    CWaveSoundSource source;
    MutationOutcome outcome = ReadSource(&source, "In.wav", input.size());
    if (outcome.fault.empty() && outcome.opened)
        outcome.fault = CheckExtraFormatBytes(input, source.GetFormat());
    return outcome;
}

// The PCM block memory mode reads in place, in a fixed format: every byte back, none beyond.
std::string MakeWaveMemory()
{
    // 150 mono samples of 2 bytes make 300 bytes, without any header.
    return SoundFixtures::ToneSamples(1, 8000, 150);
}

MutationOutcome ReadWaveMemory(const std::string& input)
{
    // One channel of 16 bits gives 2 bytes per frame, and at 8000 frames per second 16000 bytes
    // per second. The values must agree with MakeWaveMemory.
    static const WAVEFORMATEX format = { WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0 };
    CWaveSoundSource source;
    MutationOutcome outcome;
    outcome.opened = SUCCEEDED(
        source.OpenFromMemory(reinterpret_cast<const BYTE*>(input.data()), static_cast<DWORD>(input.size()), &format));
    if (!outcome.opened)
        return outcome;
    std::string bytes;
    // The sample of 300 bytes fills exactly one piece, so its end falls on the border of a read.
    std::vector<BYTE> piece(300);
    for (int reads = 0; reads < 100000 && !source.IsAtEnd(); ++reads)
    {
        DWORD read = 0;
        if (FAILED(source.Read(piece.data(), static_cast<DWORD>(piece.size()), &read)) || read == 0)
            break;
        bytes.append(reinterpret_cast<const char*>(piece.data()), read);
    }
    outcome.summary = "size " + std::to_string(source.GetSize()) + " read " + std::to_string(bytes.size());
    // The comparison finds missing, surplus and changed bytes alike, and also a read that failed
    // midway, since that leaves the copy short.
    if (bytes != input)
        outcome.fault = "read back " + std::to_string(bytes.size()) + " bytes that differ from the block of " +
                        std::to_string(input.size());
    return outcome;
}

// A quarter of a second at 8000 mono samples per second is 2000 samples, or the 4000 decoded bytes
// in the expected summary.
std::string MakeOgg()
{
    TempDirectory folder;
    const std::string path = folder.Join("tone.ogg");
    SoundFixtures::WriteOggTone(path, 1, 8000, 0.25);
    return TempDirectory::ReadFile(path);
}

// The limit handed to ReadSource is 60 seconds of 48000 frames, 2 channels and 2 bytes, which is
// 11520000 bytes. It does not depend on the input's size as the one in ReadWave does.
MutationOutcome ReadOgg(const std::string& input)
{
    WriteInputFile("In.ogg", input);
    COggSoundSource source;
    // Vorbis packs many samples into a byte, so the announced size is held to one minute at most.
    return ReadSource(&source, "In.ogg", 60u * 48000u * 2u * 2u);
}
}

// The text in each entry is the summary its unaltered sample must give, so a change to a Make
// function or to a summary format has to be repeated here. Only sound_list needs a start and a
// stop function around its runs. The list is built on the first call and lives until the program
// ends, so the reference stays valid.
const std::vector<MutationReader>& ClientMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "config_ini", 301, MakeConfig, ReadConfig,
          "skip 1 log 0 court 10 tutorial 3 pet 1 servers 127.0.0.1:16000 login.example:16001" },
        { "option_ini", 302, MakeOptions, ReadOptions,
          "lang -1 id player_one remember 1 volumes 75/25 graphics 2/1/1/0 shot 1 clip 0" },
        { "chat_macros", 303, MakeChatMacros, ReadChatMacros, "Nice shot \xED\x95\x9C!" },
        { "word_list", 304, MakeWords, ReadWords, "11110 so *******" },
        { "help_index", 305, MakeHelp, ReadHelp, "serve=HELP_SERVE/1;lob=HELP_LOB/1;smash=-;" },
        { "level_table", 306, MakeLevels, ReadLevels, "loaded 5 0 0 0 100 250 450 700 700 level of 300: 3" },
        { "sound_list", 307, MakeSoundList, ReadSoundList, "sounds 3", StartSoundManager, StopSoundManager },
        { "wave", 308, MakeWave, ReadWave, "tag 1 2x8000x16 extra 0 size 400 read 400" },
        { "ogg", 309, MakeOgg, ReadOgg, "tag 1 1x8000x16 extra 0 size 4000 read 4000" },
        { "wave_memory", 310, MakeWaveMemory, ReadWaveMemory, "size 300 read 300" },
    };
    return readers;
}
