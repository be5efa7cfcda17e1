#pragma once

#include "client/config/CClientOptions.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <string>
#include <vector>

class IContextPlayerData;
class IKepTextTable;
class CRoomUserList;
struct CChannelInfo;

// The client-wide state: one global instance built before the entry point, reached by every
// subsystem. It holds the one text table, the language, the user's options and chat macros, the
// room settings and court lists, the server notice and the version text.
class CClientContext
{
public:
    enum
    {
        LanguageCount = 11,
        ChatMacroCount = 10,
        ChatMacroUnits = 260,
        NoticeUnits = 1024,
        VersionUnits = 260,
        CourtCount = 8,
    };

    // Languages by index; only these five are taken from the options file.
    enum
    {
        LanguageGerman = 2,
        LanguageEnglishUK = 4,
        LanguageSpanish = 5,
        LanguageFrench = 6,
        LanguageItalian = 7,
    };

    typedef LANGID (*SystemLanguageSource)();
    typedef int (*RandomSource)();

    CClientContext();
    ~CClientContext();

    // Back to the state of construction, the version text, player data and room user list
    // aside (tests).
    void Reset();

    // The player data handed down by client/app (null takes it back); answers the one it
    // replaces. The room user list made by the one replaced is deleted by it.
    IContextPlayerData* SetPlayerData(IContextPlayerData* playerData);

    // Text side.
    bool LoadTextTables();
    // Deletes the table (tests, shutdown).
    void UnloadTextTables();
    const wchar_t* GetText(const char* key);
    IKepTextTable* GetTextTable() const { return m_textTable; }
    // The entry n places after key in the table's label order; null when the key is missing or
    // the entry lies outside the table.
    const wchar_t* GetTextByIndex(const char* key, int n);
    // The same, but only when the entry found is a numbered sibling of key (same label up to the
    // key's last '_', then only digits), so a count past the last sibling never yields an
    // unrelated text.
    const wchar_t* GetNumberedText(const char* firstKey, int n);
    bool SetLanguage(int index);
    int GetLanguageIndex() const { return m_languageIndex; }
    const char* GetLanguageSuffix(bool withUnderscore) const;
    const char* GetRegionFolder(bool withUnderscore) const;
    void SetDefaultFont(const wchar_t* face, int height);
    const std::wstring& GetDefaultFontFace() const { return m_defaultFontFace; }
    int GetDefaultFontHeight() const { return m_defaultFontHeight; }
    // The server notice (client/data reads it from its packet); a new one plays the notice sound.
    void SetNotice(const wchar_t* notice);
    const wchar_t* GetNotice() const { return m_notice.c_str(); }
    const wchar_t* GetLegalText();
    const wchar_t* GetVersionText() const { return m_versionText; }
    CRoomUserList* GetRoomUserList();

    // Options and chat macros, and the files they are saved in.
    static constexpr const char* OptionPath = "Save/Option.ini";
    static constexpr const char* ChatMacroPath = "Save/ChatMacro.dat";
    bool InitOptions();
    bool LoadOptions();
    bool SaveOptions();
    bool LoadChatMacros();
    bool SaveChatMacros();
    const wchar_t* GetChatMacro(int index) const;
    void SetChatMacro(int index, const wchar_t* text);
    void SetDefaultChatMacros();
    void SetUserIdText(const wchar_t* id);
    CClientOptions& GetOptions() { return m_options; }
    int GetLanguageOption() const { return m_languageOption; }
    void SetLanguageOption(int option) { m_languageOption = option; }
    bool AreOptionsLoaded() const { return m_optionsLoaded != 0; }
    bool AreChatMacrosLoaded() const { return m_chatMacrosLoaded != 0; }
    bool DidDisplaySwitchFail() const { return m_displaySwitchFailed != 0; }

    // Room settings and court lists.
    void SetGameMode(int mode);
    int GetGameMode() const { return m_gameMode; }
    void SetMatchType(int value) { m_matchType = value; }
    int GetMatchType() const { return m_matchType; }
    void SetRoomKind(int value) { m_roomKind = value; }
    int GetRoomKind() const { return m_roomKind; }
    void SetMatchRule(int value) { m_matchRule = value; }
    int GetMatchRule() const { return m_matchRule; }
    void SetPlayerCount(int value) { m_playerCount = value; }
    int GetPlayerCount() const { return m_playerCount; }
    void SetCourt(int value) { m_court = value; }
    int GetCourt() const { return m_court; }
    void SetLoginOption(unsigned value);
    int GetLoginOption() const { return m_loginOption; }
    void SetSelectedMode(int mode) { m_selectedMode = mode; }
    int GetSelectedMode() const { return m_selectedMode; }
    int GetRecordSlot() const { return m_recordSlot; }
    bool IsSinglesMatch() const;
    bool IsDoublesMatch() const;
    bool IsSpecialMode() const;
    bool BuildCourtLists();
    const std::vector<int>& GetChatCourtList() const { return m_chatCourts; }
    const std::vector<int>& GetCourtList() const { return m_courts; }
    // Chat-court list and the EnableChatCourt_%d switches.
    int GetPrevCourt(int index) const;
    int GetNextCourt(int index) const;
    int GetRandomCourt() const;
    // Court list and the EnableCourt_%d switches (the names pair the other way round).
    int GetPrevChatCourt(int index) const;
    int GetNextChatCourt(int index) const;
    int GetRandomChatCourt() const;
    // Kind 1: chat courts; any other kind: courts.
    int ValidateCourt(int kind, int index) const;
    bool CanUseFeature(int type) const;
    const CChannelInfo* FindQuickJoinChannel() const;
    bool GetMessengerFirstEntry() const;

    // Tests make the system language and rand() deterministic; null restores the system's.
    static void SetSystemLanguageSource(SystemLanguageSource source);
    static void SetRandomSource(RandomSource source);
    static int NextRandom();

private:
    CClientContext(const CClientContext&) = delete;
    CClientContext& operator=(const CClientContext&) = delete;

    // The player data handed down, else a stand-in with none (traced once).
    IContextPlayerData* PlayerData() const;
    void DeleteRoomUserList();
    void ResetRoomSettings();
    void ReadVersionText();
    void ApplyVolumes();
    bool WriteOptionsFile(const char* path);

    IKepTextTable* m_textTable;
    uint8_t m_displaySwitchFailed;
    uint8_t m_optionsLoaded;
    uint8_t m_chatMacrosLoaded;
    CClientOptions m_options;
    wchar_t m_chatMacros[ChatMacroCount][ChatMacroUnits];
    int m_languageOption;
    int m_languageIndex;
    const char* m_languageSuffix;
    const char* m_regionFolder;
    std::wstring m_defaultFontFace;
    int m_defaultFontHeight;
    int m_gameMode;
    int m_matchType;
    int m_roomKind;
    int m_matchRule;
    int m_playerCount;
    int m_court;
    std::vector<int> m_chatCourts;
    int m_chatCourtHighest;
    std::vector<int> m_courts;
    int m_courtHighest;
    int m_loginOption;
    int m_recordSlot;
    std::wstring m_notice;
    int m_selectedMode;
    wchar_t m_versionText[VersionUnits];
    CRoomUserList* m_roomUserList;
    uint8_t m_roomUserListCreated;
    IContextPlayerData* m_playerData;
};

extern CClientContext g_clientContext;

// The option names of Save/Option.ini by language index.
const char* GetLanguageOptionName(int index);

// Display names from the text table; an index outside the range gives an empty text.
const wchar_t* GetCharacterName(int characterType);
const wchar_t* GetPetName(int petType);
// Null outside 1..6.
const wchar_t* GetHouseLevelName(int level);
const wchar_t* GetStageName(int n);
const wchar_t* GetGradeName(int grade);
const wchar_t* GetRandomRoomName();
void FormatChannelName(wchar_t* out, size_t outUnits, int channelType, int number);
void FormatChannelState(wchar_t* out, size_t outUnits, const wchar_t* name, int load);

enum
{
    DateTimeLocale = 0,
    DateTimeNumeric = 1,
    DateTimeNumericShort = 2,
    DateTimeDuration = 3,
};
// time in 100-nanosecond units: a file time, or for kind 3 a duration.
void FormatDateTime(wchar_t* out, size_t outUnits, int64_t time, int kind, bool toLocal);
int SystemTimeToInt64(const SYSTEMTIME* systemTime, int64_t* out);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; the text comes from the command line.
HRESULT ParseGuidText(const char* text, GUID* out);
HRESULT FormatGuidText(const GUID* guid, char* out, int size);
