/*
 * Holds the client's shared state in one global object: options, language, text tables, notice,
 * version text and the room user list. Most of the free functions below look up names in its text
 * table or format times, channels and GUIDs. The language suffix is read while the tables load, so
 * SetLanguage has to come before LoadTextTables, and a later change needs a reload. The room user
 * list belongs to whichever player-data object made it and must be deleted through that same
 * object.
 */
#include "client/config/CClientContext.h"

#include "client/config/IClientSound.h"
#include "client/config/IContextPlayerData.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

CClientContext g_clientContext;

namespace
{

// The suffix starts with an underscore, which GetLanguageSuffix(false) skips by moving one
// character on.
struct LanguageName
{
    const char* option;
    const char* suffix;
};

// The position in this table is the language index. Index 3 is "_en", the pair that the
// constructor and Reset write out by hand, so reordering rows means changing them too.
const LanguageName kLanguages[CClientContext::LanguageCount] = {
    { "CHN_CN", "_cn" }, { "CHN_TW", "_tw" },   { "German", "_de" }, { "En_US", "_en" },
    { "En_UK", "_uk" },  { "Spanish", "_es" },  { "French", "_fr" }, { "Italian", "_it" },
    { "Korean", "_kr" }, { "Japanese", "_jp" }, { "Thai", "_th" },
};

// All three files are loaded into one table, in this order, so a text's index depends on the files
// before it.
const char* const kTextFiles[] = {
    "Res/Script/Text/Text_Gui.xml",
    "Res/Script/Text/Text_Help.xml",
    "Res/Script/Text/Text_Tutorial.xml",
};

const char* const kRegionFolder = "_EU";
const int kSoundNotice = 255;

// The function is looked up at run time, so the program starts even where kernel32 does not export
// it. If it is absent or returns 0, the system's default locale language is used instead.
LANGID QuerySystemLanguage()
{
    typedef LANGID(WINAPI * UiLanguageFunction)();
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    UiLanguageFunction uiLanguage = kernel ? reinterpret_cast<UiLanguageFunction>(reinterpret_cast<void*>(
                                                 GetProcAddress(kernel, "GetSystemDefaultUILanguage")))
                                           : nullptr;
    LANGID language = uiLanguage ? uiLanguage() : 0;
    return language != 0 ? language : GetSystemDefaultLangID();
}

int DefaultRandom()
{
    return std::rand();
}

// Both sources are plain function pointers that the Set...Source methods replace; passing null
// there brings these defaults back.
CClientContext::SystemLanguageSource g_systemLanguage = QuerySystemLanguage;
CClientContext::RandomSource g_random = DefaultRandom;

// Lets callers pass the result straight to a "%ls" format, where a null pointer must not arrive.
const wchar_t* OrEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

// Stands in while no player data is set, so PlayerData() always returns a usable object and its
// callers need no null check.
class NoPlayerData : public IContextPlayerData
{
public:
    int GetCurrentCharLevel() const override
    {
        Trace();
        return -1;
    }
    bool HasPendingMessengerRequest() const override
    {
        Trace();
        return false;
    }
    CRoomUserList* CreateRoomUserList() override
    {
        Trace();
        return nullptr;
    }
    void DeleteRoomUserList(CRoomUserList*) override {}

private:
    static void Trace()
    {
        // The flag is shared by all the methods that call Trace, so the message appears once per
        // run however often they are used.
        static bool traced = false;
        if (!traced)
            KepTraceA("Nothing handed down yet: the context's player data (no character, no room user list)\n");
        traced = true;
    }
};

NoPlayerData g_noPlayerData;

}

const char* GetLanguageOptionName(int index)
{
    return index >= 0 && index < CClientContext::LanguageCount ? kLanguages[index].option : nullptr;
}

CClientContext::CClientContext()
    : m_textTable(nullptr), m_displaySwitchFailed(0), m_optionsLoaded(0), m_chatMacrosLoaded(0), m_options(),
      m_chatMacros(), m_languageOption(-1), m_languageIndex(3), m_languageSuffix("_en"), m_regionFolder(""),
      m_defaultFontHeight(0), m_gameMode(-1), m_matchType(1), m_roomKind(0), m_matchRule(0), m_playerCount(0),
      m_court(0), m_chatCourtHighest(0), m_courtHighest(0), m_loginOption(1), m_recordSlot(0), m_selectedMode(0),
      m_versionText(), m_roomUserList(nullptr), m_roomUserListCreated(0), m_playerData(nullptr)
{
    ReadVersionText();
}

// A room user list still held is deleted through m_playerData, so that object must outlive the
// context or be taken out with SetPlayerData first.
CClientContext::~CClientContext()
{
    UnloadTextTables();
    DeleteRoomUserList();
}

// The caller keeps ownership of both objects: the old one is returned, not deleted.
IContextPlayerData* CClientContext::SetPlayerData(IContextPlayerData* playerData)
{
    // This must come before the pointer changes, since the list has to go back to the object that
    // made it.
    DeleteRoomUserList();
    IContextPlayerData* previous = m_playerData;
    m_playerData = playerData;
    return previous;
}

IContextPlayerData* CClientContext::PlayerData() const
{
    return m_playerData != nullptr ? m_playerData : &g_noPlayerData;
}

void CClientContext::DeleteRoomUserList()
{
    if (m_roomUserList != nullptr)
        PlayerData()->DeleteRoomUserList(m_roomUserList);
    m_roomUserList = nullptr;
    m_roomUserListCreated = 0;
}

void CClientContext::Reset()
{
    UnloadTextTables();
    m_displaySwitchFailed = 0;
    m_optionsLoaded = 0;
    m_chatMacrosLoaded = 0;
    // This also discards the windowed setting that CClientConfig::Load stored in the options, so a
    // reset after loading loses it.
    m_options = CClientOptions();
    std::memset(m_chatMacros, 0, sizeof(m_chatMacros));
    m_languageOption = -1;
    // Index and suffix describe the same language and must change together.
    m_languageIndex = 3;
    m_languageSuffix = "_en";
    m_regionFolder = "";
    m_defaultFontFace.clear();
    m_defaultFontHeight = 0;
    ResetRoomSettings();
    m_chatCourts.clear();
    m_chatCourtHighest = 0;
    m_courts.clear();
    m_courtHighest = 0;
    m_recordSlot = 0;
    m_notice.clear();
}

void CClientContext::ReadVersionText()
{
    unsigned parts[4] = { 0, 0, 0, 0 };
    char path[MAX_PATH];
    DWORD pathLength = GetModuleFileNameA(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    // A length equal to MAX_PATH means that the path was cut off, so no version is looked up for
    // it.
    DWORD size = pathLength > 0 && pathLength < MAX_PATH ? GetFileVersionInfoSizeA(path, &handle) : 0;
    if (size > 0)
    {
        std::vector<char> block(size);
        // VerQueryValueA makes this point into block, so the parts have to be copied out while
        // block still exists.
        VS_FIXEDFILEINFO* info = nullptr;
        UINT infoSize = 0;
        if (GetFileVersionInfoA(path, 0, size, block.data()) &&
            VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) && info != nullptr &&
            infoSize >= sizeof(VS_FIXEDFILEINFO))
        {
            parts[0] = HIWORD(info->dwFileVersionMS);
            parts[1] = LOWORD(info->dwFileVersionMS);
            parts[2] = HIWORD(info->dwFileVersionLS);
            parts[3] = LOWORD(info->dwFileVersionLS);
        }
    }
    KepFormatTextW(m_versionText, VersionUnits, L"ver. %d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
}

CRoomUserList* CClientContext::GetRoomUserList()
{
    // Made on first use: the context is built before the player-data subsystem exists.
    if (m_roomUserList == nullptr)
    {
        // If creation returns null, as it does without player data, nothing is remembered and the
        // next call tries again.
        m_roomUserList = PlayerData()->CreateRoomUserList();
        m_roomUserListCreated = m_roomUserList != nullptr ? 1 : 0;
    }
    return m_roomUserList;
}

// Builds one table from all the files or ends with none. The old table goes first, so after a
// failure the text lookups return null instead of texts in the former language.
bool CClientContext::LoadTextTables()
{
    DWORD start = GetTickCount();
    UnloadTextTables();
    const char* language = GetLanguageSuffix(true);
    // The first call gets null, and each later call gets the table from the one before, so the
    // texts pile up in a single table.
    IKepTextTable* table = nullptr;
    for (const char* path : kTextFiles)
    {
        // A failed load deletes the table it was given: nothing half-loaded is kept.
        table = KepTextTableFactory::CreateFromXML(table, path, language);
        if (table == nullptr)
        {
            KepTraceA("TextTable: %s could not be loaded\n", path);
            return false;
        }
    }
    // The member is set only after the last file, so a partly filled table is never visible to
    // GetText.
    m_textTable = table;
    // The tick counts are subtracted as unsigned numbers, so the time is right even if the counter
    // wraps during the load.
    KepTraceA("TextTable Load Time = % 6.2f\n", (GetTickCount() - start) / 1000.0);
    return true;
}

void CClientContext::UnloadTextTables()
{
    delete m_textTable;
    m_textTable = nullptr;
}

const wchar_t* CClientContext::GetText(const char* key)
{
    return m_textTable != nullptr ? m_textTable->GetText(key) : nullptr;
}

// Returns the text n places after the key's own, or null when the key is unknown or the place lies
// outside the table. Labels are not compared; GetNumberedText does that.
const wchar_t* CClientContext::GetTextByIndex(const char* key, int n)
{
    if (m_textTable == nullptr)
        return nullptr;
    int index = m_textTable->GetIndex(key);
    // Written as a subtraction so that index + n is never formed for a huge n. With 100 texts and
    // index 90, n = 9 is the last one allowed.
    if (index < 0 || n < 0 || n > m_textTable->GetCount() - 1 - index)
        return nullptr;
    return m_textTable->GetTextAt(index + n);
}

// Steps n places on from firstKey and accepts the text only if its label has the same stem
// followed by nothing but digits. From "GRADE_01", n = 2 accepts a label "GRADE_03" but refuses
// "GUI_DAYS", so a number past the end of a series does not pick up an unrelated text.
const wchar_t* CClientContext::GetNumberedText(const char* firstKey, int n)
{
    const wchar_t* text = GetTextByIndex(firstKey, n);
    if (text == nullptr)
        return nullptr;
    const char* stemEnd = std::strrchr(firstKey, '_');
    // The stem runs up to and including the last underscore: 6 characters for "GRADE_01". Without
    // an underscore it is empty, and the whole label must be digits.
    size_t stemLength = stemEnd ? static_cast<size_t>(stemEnd - firstKey) + 1 : 0;
    const char* label = m_textTable->GetLabelAt(m_textTable->GetIndex(firstKey) + n);
    // The length test can read label[stemLength] because the match before it proves that the label
    // is at least that long.
    if (label == nullptr || std::strncmp(label, firstKey, stemLength) != 0 || label[stemLength] == '\0')
        return nullptr;
    for (const char* digit = label + stemLength; *digit != '\0'; ++digit)
    {
        if (*digit < '0' || *digit > '9')
            return nullptr;
    }
    return text;
}

// A negative index means to follow the system language. An index past the table is stored as given
// but uses the suffix "_en". The result is true in each case.
bool CClientContext::SetLanguage(int index)
{
    if (index < 0)
    {
        // The mask keeps the primary language and drops the regional part, so 0x0407 and 0x0C07
        // both become 0x07, German. A language without a case of its own falls to UK English.
        switch (g_systemLanguage() & 0x3FF)
        {
        case LANG_GERMAN:
            index = LanguageGerman;
            break;
        case LANG_SPANISH:
            index = LanguageSpanish;
            break;
        case LANG_FRENCH:
            index = LanguageFrench;
            break;
        case LANG_ITALIAN:
            index = LanguageItalian;
            break;
        default:
            index = LanguageEnglishUK;
            break;
        }
    }
    m_languageIndex = index;
    m_languageSuffix = index < LanguageCount ? kLanguages[index].suffix : "_en";
    return true;
}

const char* CClientContext::GetLanguageSuffix(bool withUnderscore) const
{
    return withUnderscore ? m_languageSuffix : m_languageSuffix + 1;
}

const char* CClientContext::GetRegionFolder(bool withUnderscore) const
{
    // An empty region means the built-in folder. Both strings need a leading underscore, since the
    // other form is made by skipping one character.
    const char* folder = m_regionFolder[0] != '\0' ? m_regionFolder : kRegionFolder;
    return withUnderscore ? folder : folder + 1;
}

void CClientContext::SetDefaultFont(const wchar_t* face, int height)
{
    m_defaultFontFace = face ? face : L"";
    m_defaultFontHeight = height;
}

// Null leaves the current notice alone, while an empty text clears it silently.
void CClientContext::SetNotice(const wchar_t* notice)
{
    if (notice == nullptr)
        return;
    // The comparison has to come before the assignment: setting the same notice again plays no
    // second sound.
    if (notice[0] != L'\0' && m_notice != notice)
        GetClientSound()->PlayEffectSound(kSoundNotice, false);
    m_notice = notice;
}

const wchar_t* CClientContext::GetLegalText()
{
    return GetText("GUI_COPYRIGHT_EU");
}

void CClientContext::SetSystemLanguageSource(SystemLanguageSource source)
{
    g_systemLanguage = source ? source : QuerySystemLanguage;
}

void CClientContext::SetRandomSource(RandomSource source)
{
    g_random = source ? source : DefaultRandom;
}

// A replaced source may return negative numbers. The sign is dropped because GetRandomRoomName
// uses the remainder as an offset.
int CClientContext::NextRandom()
{
    int value = g_random();
    return value < 0 ? -value : value;
}

// The order of the keys is the character type. An unknown type or a missing text gives an empty
// string, never null.
const wchar_t* GetCharacterName(int characterType)
{
    static const char* const keys[] = { "CHAR_NAME_TAVI", "CHAR_NAME_PEM", "CHAR_NAME_GORV", "CHAR_NAME_SEFA",
                                        "CHAR_NAME_TENO" };
    if (characterType < 0 || characterType >= 5)
        return L"";
    return OrEmpty(g_clientContext.GetText(keys[characterType]));
}

const wchar_t* GetPetName(int petType)
{
    static const char* const keys[] = { "PET_NAME_DORAPO", "PET_NAME_KELPIT", "PET_NAME_FAZZLE", "PET_NAME_TITANOR",
                                        "PET_NAME_SCARLO" };
    if (petType < 0 || petType >= 5)
        return L"";
    return OrEmpty(g_clientContext.GetText(keys[petType]));
}

// Levels count from 1, so level 1 reads the first key itself. Unlike the neighbouring name
// functions this one returns null for a bad level or a missing text, and callers have to check for
// it.
const wchar_t* GetHouseLevelName(int level)
{
    if (level < 1 || level > 6)
        return nullptr;
    return g_clientContext.GetTextByIndex("HOUSE_LEVEL_NAME_00", level - 1);
}

const wchar_t* GetStageName(int n)
{
    return OrEmpty(g_clientContext.GetNumberedText("GUI_STAGE_NAME_00", n));
}

// Grade 1 maps to offset 0, the key itself. Grade 0 becomes -1, which the lookup refuses, so the
// result is empty.
const wchar_t* GetGradeName(int grade)
{
    return OrEmpty(g_clientContext.GetNumberedText("GRADE_01", grade - 1));
}

const wchar_t* GetRandomRoomName()
{
    // Offsets run from 0 to 9. If fewer numbered names follow the first key, an offset past them
    // gives an empty name.
    return OrEmpty(g_clientContext.GetNumberedText("ROOMNAME_01", CClientContext::NextRandom() % 10));
}

void FormatChannelName(wchar_t* out, size_t outUnits, int channelType, int number)
{
    const wchar_t* name = OrEmpty(g_clientContext.GetNumberedText("CHANNEL_NAME_00", channelType));
    // The number counts from 0 but is shown from 1, so 0 appears as "#1". A negative number leaves
    // the suffix out.
    if (number >= 0)
        KepFormatTextW(out, outUnits, L"%ls #%d", name, number + 1);
    else
        KepCopyTextW(out, outUnits, name);
}

void FormatChannelState(wchar_t* out, size_t outUnits, const wchar_t* name, int load)
{
    // The state changes between a load of 74, which still gives CHANNEL_STATE_0, and 75.
    const wchar_t* state = OrEmpty(g_clientContext.GetText(load > 74 ? "CHANNEL_STATE_1" : "CHANNEL_STATE_0"));
    KepFormatTextW(out, outUnits, L"%ls (%ls)", OrEmpty(name), state);
}

// Time is in units of 100 nanoseconds. For a duration it is a length of time; for the other kinds
// it is a FILETIME value counted from 1601. The duration branch returns before any calendar
// conversion.
void FormatDateTime(wchar_t* out, size_t outUnits, int64_t time, int kind, bool toLocal)
{
    if (out == nullptr || outUnits == 0)
        return;
    if (kind == DateTimeDuration)
    {
        // Going down to milliseconds and then seconds, 900610000000 becomes 90061 seconds, which
        // the next lines split into 1 day, 1 hour, 1 minute and 1 second.
        int64_t seconds = time / 10000 / 1000;
        int64_t days = seconds / 86400;
        int64_t hours = seconds / 3600 % 24;
        int64_t minutes = seconds / 60 % 60;
        // The pieces below are appended, so the buffer must start as an empty string.
        out[0] = L'\0';
        if (days != 0)
            KepAppendFormatW(out, outUnits, L"%d %ls ", static_cast<int>(days),
                             OrEmpty(g_clientContext.GetText("GUI_DAYS")));
        if (hours != 0)
            KepAppendFormatW(out, outUnits, L"%d %ls ", static_cast<int>(hours),
                             OrEmpty(g_clientContext.GetText("GUI_HOURS")));
        if (minutes != 0)
            KepAppendFormatW(out, outUnits, L"%d %ls ", static_cast<int>(minutes),
                             OrEmpty(g_clientContext.GetText("GUI_MINUTES")));
        // Zero days, hours and minutes are left out, but seconds are always written, so a duration
        // of 0 still shows something.
        KepAppendFormatW(out, outUnits, L"%d %ls", static_cast<int>(seconds % 60),
                         OrEmpty(g_clientContext.GetText("GUI_SECONDS")));
        return;
    }
    FILETIME fileTime;
    fileTime.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(time));
    fileTime.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) >> 32);
    // Starts as a copy, so that without toLocal the second conversion works on the unchanged time.
    FILETIME converted = fileTime;
    SYSTEMTIME systemTime;
    if ((toLocal && !FileTimeToLocalFileTime(&fileTime, &converted)) || !FileTimeToSystemTime(&converted, &systemTime))
    {
        KepCopyTextW(out, outUnits, L"<ERROR>");
        return;
    }
    // An unknown kind leaves the output as it was, so the caller should not count on a terminated
    // string then.
    if (kind < 0 || kind > DateTimeDuration)
        return;
    if (kind == DateTimeLocale)
    {
        wchar_t date[256] = L"";
        wchar_t clock[256] = L"";
        GetDateFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &systemTime, nullptr, date, 256);
        GetTimeFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &systemTime, nullptr, clock, 256);
        KepFormatTextW(out, outUnits, L"%ls %ls", date, clock);
        return;
    }
    // The precision pads hours and minutes but not the date: 5 March 2024 at 9:07 becomes
    // "2024.3.5 09:07".
    KepFormatTextW(out, outUnits, L"%d.%d.%d %0.2d:%0.2d", systemTime.wYear, systemTime.wMonth, systemTime.wDay,
                   systemTime.wHour, systemTime.wMinute);
}

// Joins the two halves of the FILETIME into the form FormatDateTime takes. No time zone is
// applied. On failure it returns 0 and leaves out untouched.
int SystemTimeToInt64(const SYSTEMTIME* systemTime, int64_t* out)
{
    FILETIME fileTime;
    if (systemTime == nullptr || out == nullptr || !SystemTimeToFileTime(systemTime, &fileTime))
        return 0;
    *out = static_cast<int64_t>((static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime);
    return 1;
}

// Reads the braced form with 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12. Null text
// counts as unreadable.
HRESULT ParseGuidText(const char* text, GUID* out)
{
    if (out == nullptr)
        return E_FAIL;
    // Every part lands in an unsigned of its own first: "%2X" into a byte field would write
    // past it, and the text comes from outside.
    unsigned data1 = 0;
    unsigned data2 = 0;
    unsigned data3 = 0;
    unsigned bytes[8] = {};
    int read = text ? std::sscanf(text, "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}", &data1, &data2, &data3, &bytes[0],
                                  &bytes[1], &bytes[2], &bytes[3], &bytes[4], &bytes[5], &bytes[6], &bytes[7])
                    : 0;
    // Cleared before the check, so a text that does not parse leaves an all-zero GUID, not the
    // caller's old value.
    std::memset(out, 0, sizeof(GUID));
    // Eleven is the number of fields in the pattern; a text that breaks off or has a wrong
    // separator earlier yields fewer.
    if (read != 11)
        return E_FAIL;
    out->Data1 = data1;
    out->Data2 = static_cast<unsigned short>(data2);
    out->Data3 = static_cast<unsigned short>(data3);
    for (int i = 0; i < 8; ++i)
        out->Data4[i] = static_cast<unsigned char>(bytes[i]);
    return S_OK;
}

// The text takes 38 characters, so the buffer needs 39 with the terminator. The result has the
// layout that ParseGuidText reads back.
HRESULT FormatGuidText(const GUID* guid, char* out, int size)
{
    if (guid == nullptr || out == nullptr || size <= 0)
        return E_FAIL;
        // Kept as the session text's own format: the '0' flags are redundant with the precisions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
    bool fitted =
        KepFormatText(out, static_cast<size_t>(size), "{%0.8X-%0.4X-%0.4X-%0.2X%0.2X-%0.2X%0.2X%0.2X%0.2X%0.2X%0.2X}",
                      static_cast<unsigned>(guid->Data1), guid->Data2, guid->Data3, guid->Data4[0], guid->Data4[1],
                      guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5], guid->Data4[6], guid->Data4[7]);
#pragma GCC diagnostic pop
    return fitted ? S_OK : E_FAIL;
}
