#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CReceivePacket;

struct CGuildInfo
{
    int32_t m_guildId;
    int32_t m_unused;
    int32_t m_secondValue;
    std::wstring m_name;
    std::wstring m_masterName;
    std::vector<std::wstring> m_subMasterNames;
    uint8_t m_memberCount;
    uint8_t m_memberLimit;
    uint8_t m_applicantCount;
    uint8_t m_level;
    int32_t m_guildPoints;
    int32_t m_leaguePoints;
    int32_t m_guildGold;
    int32_t m_warWins;
    int32_t m_warLosses;
    int32_t m_leagueRecord[2];
    // The lowest character level that may apply.
    uint8_t m_entryLevel;
    // The entry conditions switched on, each 0..4.
    std::vector<uint8_t> m_entryChecks;
    uint8_t m_public;
    std::wstring m_introduction;
    std::wstring m_notice;
    uint64_t m_creationDate;

    // The defaults of a record that has not been read: no guild.
    CGuildInfo();
};

struct CGuildMember
{
    enum
    {
        NameUnits = 13,
        GradeMember = 1
    };

    int32_t m_charId;
    // 3 master, 2 sub-master, 1 member, 0 other.
    uint8_t m_grade;
    // Counted on reading for the run of plain members; 0 for the others.
    uint8_t m_runningNumber;
    uint8_t m_level;
    uint8_t m_charType;
    wchar_t m_name[NameUnits];
    int32_t m_points;
};

struct CGuildApplicant
{
    enum
    {
        NameUnits = 13
    };

    int32_t m_charId;
    uint8_t m_level;
    uint8_t m_charType;
    wchar_t m_name[NameUnits];
    uint64_t m_date;
};

struct CGuildGoldLog
{
    enum
    {
        NameUnits = 13
    };

    int32_t m_logId;
    uint64_t m_date;
    int32_t m_amount;
    wchar_t m_userName[NameUnits];
    int32_t m_remainingGold;
};

static_assert(sizeof(CGuildMember) == 40, "guild member record");
static_assert(sizeof(CGuildApplicant) == 40, "guild applicant record");
static_assert(sizeof(CGuildGoldLog) == 56, "guild gold-log record");

// What the guild popup shows for the current character: its own guild, the members, the
// applicants, the gold log and the list of all guilds. Lists load in pieces, each request naming
// the last record held.
class CGuildData
{
public:
    static CGuildData* GetInstance();
    ~CGuildData();

    void Reset();
    void ResetOwnGuild();
    void Refresh();

    const CGuildInfo& GetOwnGuild() const { return m_ownGuild; }
    // The guild popup writes the player's edits (entry level, public flag, types, texts) here.
    CGuildInfo& EditOwnGuild() { return m_ownGuild; }
    bool RequestOwnGuild();
    bool RequestGuildList(int afterId);
    bool RequestApplicants(int afterId);
    bool RequestMembers(int afterId);
    bool RequestGoldLog(int afterId);

    // Each reads the records behind the result word; false when one was cut short, and then
    // nothing of the answer is taken.
    bool ReadOwnGuild(CReceivePacket* packet);
    bool ReadGuildList(CReceivePacket* packet);
    bool ReadApplicants(CReceivePacket* packet);
    bool ReadMembers(CReceivePacket* packet);
    bool ReadGoldLog(CReceivePacket* packet);

    int GetMemberCount() const { return int(m_members.size()); }
    int GetApplicantCount() const { return int(m_applicants.size()); }
    int GetGuildCount() const { return int(m_guilds.size()); }
    int GetWarGuildCount() const { return int(m_warGuilds.size()); }
    int GetGoldLogCount() const { return int(m_goldLog.size()); }
    const CGuildMember* GetMember(int index) const;
    const CGuildApplicant* GetApplicant(int index) const;
    const CGuildInfo* GetGuild(int index) const;
    const CGuildInfo* GetWarGuild(int index) const;
    const CGuildGoldLog* GetGoldLog(int index) const;
    const std::wstring& GetCharName() const { return m_charName; }

    // Everything back to the state of construction, the character name too (tests).
    void ResetForTests();

private:
    CGuildData();
    CGuildData(const CGuildData&) = delete;
    CGuildData& operator=(const CGuildData&) = delete;

    std::wstring m_charName;
    CGuildInfo m_ownGuild;
    std::vector<CGuildMember> m_members;
    std::vector<CGuildApplicant> m_applicants;
    std::vector<CGuildInfo> m_guilds;
    std::vector<CGuildInfo> m_warGuilds;
    std::vector<CGuildGoldLog> m_goldLog;
};
