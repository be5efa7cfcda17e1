/*
 * Fills the client's options and chat macros with defaults, reads what the user saved over them,
 * and writes both back to the Save folder. Options travel as INI text through a parser, macros as
 * a binary block of fixed size, and both land in members of the one client context. Initialising
 * sets the defaults before it loads, since a key absent from the file leaves its field alone.
 * Saving writes the files first and only then applies the display mode and cursor clip. The
 * default macro texts come from the text table, so that table has to be loaded before they are
 * asked for.
 */
#include "client/config/CClientContext.h"

#include "client/config/ClientLinks.h"
#include "client/config/IClientSound.h"
#include "client/config/ICursorClip.h"
#include "client/config/RunTrace.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"
#include "engine/include/KepWholeFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const kSaveFolder = "Save";
const uint32_t kChatMacroVersion = 100;
const size_t kChatMacroHeaderSize = 16;
const size_t kChatMacroFileSize =
    kChatMacroHeaderSize + CClientContext::ChatMacroCount * CClientContext::ChatMacroUnits * sizeof(wchar_t);
// 16 header bytes plus 10 macros of 260 two-byte units is 16 + 5200 = 5216. A change to either
// count, or a wchar_t of another size, stops the build here instead of silently changing the saved
// format.
static_assert(kChatMacroFileSize == 5216, "chat macro file layout");

// Stores the low byte first whatever the machine's own order: 260 becomes 04 01 00 00. GetUInt32
// is its inverse.
void PutUInt32(unsigned char* out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t GetUInt32(const unsigned char* in)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
           static_cast<uint32_t>(in[3]) << 24;
}

// The INI reader takes \" and \\ inside quotes for the characters themselves, so any ID reads
// back as it was written.
std::string QuoteIniValue(const char* text)
{
    std::string quoted = "\"";
    for (const char* cursor = text; *cursor != '\0'; ++cursor)
    {
        if (*cursor == '"' || *cursor == '\\')
            quoted += '\\';
        if (*cursor != '\r' && *cursor != '\n')
            quoted += *cursor;
    }
    return quoted + "\"";
}

// Formats through a buffer of 256 bytes, so it is for short lines; the line ending is added here
// and must not be part of the format.
void AppendLine(std::string* text, const char* format, ...) KEP_PRINTF_FORMAT(2, 3);
void AppendLine(std::string* text, const char* format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    KepFormatV(line, sizeof(line), format, arguments);
    va_end(arguments);
    *text += line;
    *text += "\r\n";
}

char BoolLetter(uint8_t value)
{
    return value ? 'T' : 'F';
}

// The field changes only when the query reports a value, so a missing key keeps the default set by
// InitOptions. QueryNumber works the same way.
void QueryFlag(IKepIniParser* parser, const char* key, uint8_t* field)
{
    bool value = false;
    if (parser->QueryBool(key, &value))
        *field = value ? 1 : 0;
}

void QueryNumber(IKepIniParser* parser, const char* key, int* field)
{
    unsigned value = 0;
    if (parser->QueryUInt(key, &value))
        *field = static_cast<int>(value);
}

}

// Answers true even when no options file could be opened; AreOptionsLoaded tells the two cases
// apart.
bool CClientContext::InitOptions()
{
    m_regionFolder = "_EU";
    m_displaySwitchFailed = 0;
    ResetRoomSettings();
    std::memset(&m_options, 0, sizeof(m_options));
    std::memset(m_chatMacros, 0, sizeof(m_chatMacros));
    m_options.m_bgmVolume = 25;
    m_options.m_effectVolume = 75;
    m_options.m_graphicObject = 2;
    m_options.m_graphicTexture = 2;
    m_options.m_graphicShadow = 1;
    m_options.m_windowed = 1;
    m_options.m_screenShotFormat = CClientOptions::ScreenShotJpg;
    m_options.m_clipCursor = 0;
    m_languageOption = -1;
    // Has to come last: the clearing and the defaults above would otherwise wipe out what was
    // read.
    LoadOptions();
    return true;
}

// Called on both ways out of LoadOptions, so the sound side gets the default volumes when there is
// no file.
void CClientContext::ApplyVolumes()
{
    GetClientSound()->ChangeBGMVolume(m_options.m_bgmVolume, false);
    GetClientSound()->SetEffectVolume(m_options.m_effectVolume);
}

bool CClientContext::LoadOptions()
{
    // Macros have a file of their own and are read first, so a missing options file does not cost
    // the user the macros. A failure here does not affect the result.
    if (LoadChatMacros())
        m_chatMacrosLoaded = 1;
    std::unique_ptr<IKepIniParser> parser(IKepIniParserFactory::OpenFromFile(OptionPath, 0));
    if (!parser)
    {
        KepTraceA("An Error has occurred trying to open (%s) for parsing. \n", OptionPath);
        ApplyVolumes();
        return false;
    }
    if (parser->SelectSection("Option"))
    {
        unsigned version = 0;
        parser->GetUInt("Version", 0, &version);
        m_options.m_version = version;
        const char* names[LanguageCount];
        for (int i = 0; i < LanguageCount; ++i)
            names[i] = GetLanguageOptionName(i);
        int language = -1;
        parser->GetEnum("Lang", names, -1, &language, LanguageCount);
        // A name that is recognised but not one of the five languages counts as no choice: index 3
        // gives -1, which the next save writes as Lang=Default.
        bool accepted = language == LanguageGerman || language == LanguageEnglishUK || language == LanguageSpanish ||
                        language == LanguageFrench || language == LanguageItalian;
        m_languageOption = accepted ? language : -1;
        char userId[1024];
        parser->GetString("DefaultID", "", userId, sizeof(userId));
        wchar_t wideId[1024];
        // The length -1 converts the terminator too. UTF-8 never needs more UTF-16 units than it
        // has bytes, so 1024 units are enough. On failure the ID becomes empty.
        if (MultiByteToWideChar(CP_UTF8, 0, userId, -1, wideId, 1024) == 0)
            wideId[0] = L'\0';
        SetUserIdText(wideId);
        QueryFlag(parser.get(), "RememberID", &m_options.m_rememberId);
        QueryFlag(parser.get(), "GraphicShadow", &m_options.m_graphicShadow);
        QueryFlag(parser.get(), "GraphicWindowed", &m_options.m_windowed);
        QueryFlag(parser.get(), "ClipCursor", &m_options.m_clipCursor);
        QueryNumber(parser.get(), "EffectVolume", &m_options.m_effectVolume);
        QueryNumber(parser.get(), "BGMVolume", &m_options.m_bgmVolume);
        QueryNumber(parser.get(), "GraphicObject", &m_options.m_graphicObject);
        QueryNumber(parser.get(), "GraphicTexture", &m_options.m_graphicTexture);
        QueryNumber(parser.get(), "ScreenShotFormat", &m_options.m_screenShotFormat);
        // Forces the format into 0..1: a stored 7 becomes 1, and a number too large for int that
        // turns negative becomes 0.
        if (m_options.m_screenShotFormat < 0)
            m_options.m_screenShotFormat = 0;
        if (m_options.m_screenShotFormat > 1)
            m_options.m_screenShotFormat = 1;
    }
    parser.reset();
    m_optionsLoaded = 1;
    ApplyVolumes();
    return true;
}

bool CClientContext::WriteOptionsFile(const char* path)
{
    char userId[1024] = "";
    // At most 12 units are stored, and a unit takes at most 3 bytes in UTF-8, so the text needs no
    // more than 37 bytes with its terminator.
    if (WideCharToMultiByte(CP_UTF8, 0, m_options.m_userId, -1, userId, sizeof(userId), nullptr, nullptr) == 0)
        userId[0] = '\0';
    // Lines end in CR LF, as a text-mode write gives them.
    std::string text = "[Option]\r\n";
    AppendLine(&text, "Version=%d", 1);
    if (m_languageOption == -1 || GetLanguageOptionName(m_languageOption) == nullptr)
        AppendLine(&text, "Lang=Default");
    else
        AppendLine(&text, "Lang=%s", GetLanguageOptionName(m_languageOption));
    text += "DefaultID = " + QuoteIniValue(userId) + "\r\n";
    AppendLine(&text, "RememberID = %c", BoolLetter(m_options.m_rememberId));
    AppendLine(&text, "EffectVolume=%d", m_options.m_effectVolume);
    AppendLine(&text, "BGMVolume=%d", m_options.m_bgmVolume);
    AppendLine(&text, "GraphicObject=%d", m_options.m_graphicObject);
    AppendLine(&text, "GraphicTexture=%d", m_options.m_graphicTexture);
    AppendLine(&text, "GraphicShadow=%c", BoolLetter(m_options.m_graphicShadow));
    AppendLine(&text, "GraphicWindowed=%c", BoolLetter(m_options.m_windowed));
    AppendLine(&text, "ScreenShotFormat=%d", m_options.m_screenShotFormat);
    AppendLine(&text, "ClipCursor=%c", BoolLetter(m_options.m_clipCursor));
    return KepWriteWholeFile(path, text.data(), text.size());
}

bool CClientContext::SaveOptions()
{
    // The result is not checked, since the call also fails when the folder already exists; a
    // folder that is really missing shows up as a failed write.
    CreateDirectoryA(kSaveFolder, nullptr);
    // Both lines go to automated runs, which end a client at each point of its save.
    TraceRunLine("options saving\n");
    // Failure here ends the save before the macros, display mode and cursor are touched, while a
    // failed macro write is only traced.
    if (!WriteOptionsFile(OptionPath))
    {
        KepTraceA("Could not write %s (error %lu)\n", OptionPath, GetLastError());
        return false;
    }
    if (!SaveChatMacros())
        KepTraceA("Could not write %s (error %lu)\n", ChatMacroPath, GetLastError());
    TraceRunLine("options saved\n");
    IKepEngine* engine = GetDisplayEngine();
    // Kept for the rest of the run once a switch failed: from then on every Alt+Enter frame ends early.
    if (engine != nullptr && engine->SetFullScreen(m_options.m_windowed == 0) != 0)
        m_displaySwitchFailed = 1;
    // Done after the display switch, with the window handle the engine has by then. Without an
    // engine the second call passes null as well.
    ICursorClip* clip = GetCursorClip();
    clip->ClipCursorToWindow(nullptr);
    clip->ClipCursorToWindow(engine != nullptr ? engine->GetWindowHandle() : nullptr);
    return true;
}

bool CClientContext::LoadChatMacros()
{
    FILE* file = std::fopen(ChatMacroPath, "rb");
    if (file == nullptr)
        return false;
    // Only the file's first 5216 bytes are read; anything behind them is not ours.
    std::vector<unsigned char> bytes(kChatMacroFileSize);
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // The size test also protects the subtraction below, which would wrap round for fewer than 16
    // bytes. Both counts must match because the units are placed by them.
    if (size < kChatMacroHeaderSize || std::memcmp(bytes.data(), "CHAT", 4) != 0 ||
        GetUInt32(&bytes[4]) != kChatMacroVersion || GetUInt32(&bytes[8]) != ChatMacroCount ||
        GetUInt32(&bytes[12]) != ChatMacroUnits)
    {
        KepTraceA("%s has a wrong header and is ignored\n", ChatMacroPath);
        return false;
    }
    // A file cut short leaves the macros it does not reach, and the rest of the one it ends in, as
    // they were.
    const size_t units = (size - kChatMacroHeaderSize) / 2;
    if (units < size_t(ChatMacroCount * ChatMacroUnits))
        KepTraceA("%s is cut short after %u of its %d characters\n", ChatMacroPath, unsigned(units),
                  ChatMacroCount * ChatMacroUnits);
    const unsigned char* unit = &bytes[kChatMacroHeaderSize];
    // The file is one run of units, 260 to a macro: unit 261 goes to macro 1, position 1.
    for (size_t index = 0; index < units; ++index, unit += 2)
        m_chatMacros[index / ChatMacroUnits][index % ChatMacroUnits] = static_cast<wchar_t>(unit[0] | unit[1] << 8);
    // The file's buffers need not be terminated; ours always are.
    for (int macro = 0; macro < ChatMacroCount; ++macro)
        m_chatMacros[macro][ChatMacroUnits - 1] = L'\0';
    return true;
}

bool CClientContext::SaveChatMacros()
{
    std::vector<unsigned char> bytes(kChatMacroFileSize);
    std::memcpy(bytes.data(), "CHAT", 4);
    PutUInt32(&bytes[4], kChatMacroVersion);
    PutUInt32(&bytes[8], ChatMacroCount);
    PutUInt32(&bytes[12], ChatMacroUnits);
    unsigned char* unit = &bytes[kChatMacroHeaderSize];
    for (int macro = 0; macro < ChatMacroCount; ++macro)
    {
        for (int i = 0; i < ChatMacroUnits; ++i, unit += 2)
        {
            unit[0] = static_cast<unsigned char>(m_chatMacros[macro][i]);
            unit[1] = static_cast<unsigned char>(m_chatMacros[macro][i] >> 8);
        }
    }
    // Repeated here because this method is public and can be called without SaveOptions.
    CreateDirectoryA(kSaveFolder, nullptr);
    return KepWriteWholeFile(ChatMacroPath, bytes.data(), bytes.size());
}

// An index out of range gives an empty text, never null. Otherwise the pointer leads into the
// member array, so a later change of that macro shows through it.
const wchar_t* CClientContext::GetChatMacro(int index) const
{
    return index >= 0 && index < ChatMacroCount ? m_chatMacros[index] : L"";
}

// Changes memory only, until the macros are saved. It does not mark them as loaded, so without a
// macro file a later SetDefaultChatMacros replaces the text.
void CClientContext::SetChatMacro(int index, const wchar_t* text)
{
    if (index < 0 || index >= ChatMacroCount)
        return;
    KepCopyTextW(m_chatMacros[index], ChatMacroUnits, text);
}

void CClientContext::SetDefaultChatMacros()
{
    // Macros read from the file win over the defaults, even where the user left them empty.
    if (m_chatMacrosLoaded)
        return;
    // A table without the macro texts leaves the missing macros empty.
    for (int i = 0; i < ChatMacroCount; ++i)
        KepCopyTextW(m_chatMacros[i], ChatMacroUnits, GetNumberedText("GUI_POP0PTION_MACRO_01", i));
}

void CClientContext::SetUserIdText(const wchar_t* id)
{
    const size_t maxUnits = CClientOptions::UserIdUnits - 1;
    // A null ID counts as empty and clears the stored one.
    size_t units = id ? std::wcslen(id) : 0;
    if (units > maxUnits)
    {
        units = maxUnits;
        // A longer ID is cut to 12 units, never between the halves of a surrogate pair.
        if (id[units - 1] >= 0xD800 && id[units - 1] <= 0xDBFF)
            --units;
    }
    KepCopyTextPrefixW(m_options.m_userId, CClientOptions::UserIdUnits, id, units);
}
