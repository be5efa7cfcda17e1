/*
 * Loads talk scripts from encrypted ini files and steps a cursor through one of them. LoadIndex
 * gathers the script paths from the index and hands each to LoadTalkFile, which appends one
 * script. SelectTalk then puts the cursor on a script's first line, NextLine moves it on, and the
 * text and picture readers both go through CurrentLine. The cursor holds positions, not pointers,
 * so scripts appended later do not disturb it.
 */
#include "client/MapMgr/talk/TalkScriptMgr.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

namespace
{

const int kPathBytes = 512;
const int kLabelBytes = 128;
const int kTextBytes = 512;

// The order of the members matters: they are destroyed in reverse, so an early return also drops
// the parser before the stream it was opened on.
struct OpenedIni
{
    std::unique_ptr<IKepStream> stream;
    std::unique_ptr<IKepIniParser> parser;
};

// The parser is deleted before the stream it reads.
bool OpenScriptIni(const char* path, int allowDuplicateSections, OpenedIni* opened)
{
    if (path == nullptr)
        return false;
    opened->stream.reset(KepStreamFactory::OpenFromEncryptedFileExt(path, "set", nullptr));
    if (!opened->stream)
        return false;
    opened->parser.reset(IKepIniParserFactory::OpenFromStream(opened->stream.get(), allowDuplicateSections));
    return opened->parser != nullptr;
}

void CloseScriptIni(OpenedIni* opened)
{
    opened->parser.reset();
    opened->stream.reset();
}

// A missing key leaves the found flag false; the text is cut to the buffer.
bool ReadText(IKepIniParser* ini, const char* key, int bytes, std::string* out)
{
    // The size counts the terminator, so a 512-byte text keeps at most 511 characters.
    std::vector<char> buffer(static_cast<size_t>(bytes), '\0');
    if (!ini->GetString(key, "", buffer.data(), bytes))
        return false;
    // Ends the text inside the buffer whatever GetString wrote, so the assign below cannot run
    // past it.
    buffer.back() = '\0';
    out->assign(buffer.data());
    return true;
}

// The entry a key of the index names: "TALK_FILE" (any case) and the index as "%u" prints it.
bool ParseEntryKey(const char* key, unsigned* index)
{
    static const char kPrefix[] = "TALK_FILE";
    // Compares the nine letters without the terminator. A key shorter than the prefix fails at its
    // own terminator, before anything behind it is read.
    for (size_t at = 0; at + 1 < sizeof kPrefix; ++at)
    {
        if (std::toupper(static_cast<unsigned char>(key[at])) != kPrefix[at])
            return false;
    }
    const char* digits = key + sizeof kPrefix - 1;
    const size_t length = std::strlen(digits);
    // No sign, no leading zero, nothing past what an unsigned holds.
    if (length == 0 || length > 10 || (digits[0] == '0' && length > 1))
        return false;
    // Ten digits always fit in 64 bits, so the range test after the loop is exact: 4294967295
    // passes and 4294967296 is refused.
    uint64_t value = 0;
    for (const char* at = digits; *at != '\0'; ++at)
    {
        if (*at < '0' || *at > '9')
            return false;
        value = value * 10 + uint64_t(*at - '0');
    }
    if (value > UINT32_MAX)
        return false;
    *index = static_cast<unsigned>(value);
    return true;
}

// The default is -1 carried through unsigned, and the cast turns it back into -1, the value
// TalkScriptLine's pictures start with.
int ReadPicture(IKepIniParser* ini, const char* key)
{
    unsigned value = 0;
    ini->GetUInt(key, static_cast<unsigned>(-1), &value);
    return static_cast<int>(value);
}

}

TalkScriptMgr* TalkScriptMgr::GetInstance()
{
    static TalkScriptMgr s_manager;
    return &s_manager;
}

void TalkScriptMgr::LoadIndex(const char* indexPath)
{
    Clear();
    OpenedIni index;
    if (!OpenScriptIni(indexPath, 0, &index) || !index.parser->SelectSection("Default"))
        return;
    IKepIniParser* ini = index.parser.get();
    unsigned count = 0;
    ini->GetUInt("TALK_CNT", 0, &count);
    // Entries are taken by the index their key names, in index order: walking the keys instead of
    // 0 .. count - 1 keeps a sparse index whole and a huge count from spinning the tutorial's start.
    std::set<unsigned> entries;
    // With TALK_CNT 3 and the keys TALK_FILE2, TALK_FILE0 and TALK_FILE7, the set ends up as 0 and
    // 2: 7 is not below the count, and a repeated index is kept once.
    for (int key = 0; key < ini->GetKeyCount(); ++key)
    {
        const KepIniKey* entry = ini->GetKey(key);
        unsigned index = 0;
        if (entry != nullptr && ParseEntryKey(entry->m_key, &index) && index < count)
            entries.insert(index);
    }
    std::vector<std::string> paths;
    for (unsigned index : entries)
    {
        char key[32];
        // The key is rebuilt from its number. This gives the same spelling up to case because
        // ParseEntryKey refuses leading zeros; otherwise TALK_FILE07 would be looked up as
        // TALK_FILE7.
        snprintf(key, sizeof key, "TALK_FILE%u", index);
        std::string path;
        if (ReadText(ini, key, kPathBytes, &path))
            paths.push_back(path);
    }
    // The paths are copies, so the index can be closed before the first script file is opened.
    CloseScriptIni(&index);
    for (const std::string& path : paths)
        LoadTalkFile(path.c_str());
}

void TalkScriptMgr::LoadTalkFile(const char* path)
{
    // Line sections may share a name.
    OpenedIni file;
    if (!OpenScriptIni(path, 1, &file) || !file.parser->SelectSection("Default"))
        return;
    IKepIniParser* ini = file.parser.get();
    std::unique_ptr<TalkScript> script(new TalkScript());
    // The result is not tested: a file without a label is still kept, under an empty one.
    ReadText(ini, "TALK_LABEL", kLabelBytes, &script->m_label);
    // Section 0 is taken to be Default, wherever Default stands.
    const int sectionCount = ini->GetSectionCount();
    for (int section = 1; section < sectionCount; ++section)
    {
        if (!ini->SelectSectionByIndex(section))
            continue;
        TalkScriptLine line;
        line.m_left = ReadPicture(ini, "PIC_LEFT");
        line.m_middle = ReadPicture(ini, "PIC_MID");
        line.m_right = ReadPicture(ini, "PIC_RIGHT");
        // The texts end at the first missing number: with TALK0, TALK1 and TALK3 the line gets two
        // texts. A section without TALK0 still becomes a line, with pictures only.
        for (int n = 0; n < TalkScriptLine::MaxTexts; ++n)
        {
            char key[16];
            snprintf(key, sizeof key, "TALK%d", n);
            std::string text;
            if (!ReadText(ini, key, kTextBytes, &text))
                break;
            line.m_texts.push_back(text);
        }
        script->m_lines.push_back(line);
    }
    // The script joins the list only once it is complete, so a file that fails to open leaves no
    // half-read entry.
    m_scripts.push_back(std::move(script));
}

void TalkScriptMgr::Clear()
{
    m_scripts.clear();
    // The cursor named a script that is gone.
    m_active = false;
    m_currentScript = -1;
    m_currentLine = 0;
}

bool TalkScriptMgr::SelectTalk(const char* label)
{
    if (label == nullptr)
        return false;
    for (size_t n = 0; n < m_scripts.size(); ++n)
    {
        if (_stricmp(m_scripts[n]->m_label.c_str(), label) == 0)
        {
            m_currentScript = static_cast<int>(n);
            m_currentLine = 0;
            m_active = true;
            return true;
        }
    }
    return false;
}

void TalkScriptMgr::NextLine()
{
    if (!m_active)
        return;
    // In a script of three lines the cursor goes 0, 1, 2, and the third call reaches 3 and ends
    // the talk. The script number stays as it was; only the flag says the talk is over.
    ++m_currentLine;
    const TalkScript* script = GetScript(m_currentScript);
    if (script == nullptr || m_currentLine >= static_cast<int>(script->m_lines.size()))
        m_active = false;
}

const TalkScriptLine* TalkScriptMgr::CurrentLine() const
{
    const TalkScript* script = m_active ? GetScript(m_currentScript) : nullptr;
    if (script == nullptr || m_currentLine < 0 || m_currentLine >= static_cast<int>(script->m_lines.size()))
        return nullptr;
    return &script->m_lines[static_cast<size_t>(m_currentLine)];
}

// The text belongs to the script, so the pointer holds until the scripts are cleared, which
// LoadIndex does too.
const char* TalkScriptMgr::GetLineText(int n) const
{
    const TalkScriptLine* line = CurrentLine();
    if (line == nullptr || n < 0 || n >= static_cast<int>(line->m_texts.size()))
        return nullptr;
    return line->m_texts[static_cast<size_t>(n)].c_str();
}

void TalkScriptMgr::GetLinePictures(int* left, int* middle, int* right) const
{
    const TalkScriptLine* line = CurrentLine();
    *left = line != nullptr ? line->m_left : -1;
    *middle = line != nullptr ? line->m_middle : -1;
    *right = line != nullptr ? line->m_right : -1;
}

const TalkScript* TalkScriptMgr::GetScript(int n) const
{
    return n >= 0 && n < static_cast<int>(m_scripts.size()) ? m_scripts[static_cast<size_t>(n)].get() : nullptr;
}
