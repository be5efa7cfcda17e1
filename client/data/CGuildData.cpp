/*
 * Keeps the guild data of the current character, requests it over the main session and parses the
 * answers. Refresh first drops everything if the character has changed, then sends one request for
 * the own guild and one for each list. The readers parse into local objects and touch the members
 * only after the whole answer was read without error. Guild list, applicants and members grow by
 * each answer, whereas own guild and gold log are replaced. The getters return pointers into the
 * vectors, so these must not be kept across a later request, read or reset.
 */
#include "client/data/CGuildData.h"

#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>

using namespace GameProtocol;

namespace
{
const int16_t kNameChars = 12;
const int16_t kIntroductionChars = 50;
const int16_t kNoticeChars = 30;

// The date arrives as two 32-bit halves. The high half is widened before the shift, as shifting a
// 32-bit value by 32 is undefined; high 1 and low 2 give 4294967298.
uint64_t ReadDate(CReceivePacket* packet)
{
    uint32_t low = 0;
    uint32_t high = 0;
    packet->GetInt64(&low, &high);
    return (uint64_t(high) << 32) | low;
}

// The buffer has one zeroed element beyond the maximum, so a text of full length still ends in a
// terminator for the wstring constructor.
std::wstring ReadText(CReceivePacket* packet, int16_t maximum)
{
    std::vector<wchar_t> text(size_t(maximum) + 1, L'\0');
    packet->GetWString(text.data(), maximum);
    return std::wstring(text.data());
}

// Stops at the first read error and may then return a partial list, so callers must check
// HasReadError before they keep it.
std::vector<uint8_t> ReadEntryChecks(CReceivePacket* packet)
{
    std::vector<uint8_t> checks;
    const uint8_t count = packet->GetByte();
    for (int i = 0; i < count && !packet->HasReadError(); ++i)
        checks.push_back(packet->GetByte());
    return checks;
}

bool SendMain(CSendPacket* packet)
{
    return GetMainSession()->SendTCP(packet);
}

bool SendAfterId(int16_t command, int afterId)
{
    CSendPacket packet(command);
    packet.AddInt(afterId);
    return SendMain(&packet);
}

// Gives null for an index out of range. The size is compared as int, so a negative index is not
// turned into a huge unsigned one.
template <typename Record>
const Record* At(const std::vector<Record>& list, int index)
{
    if (index < 0 || index >= int(list.size()))
        return nullptr;
    return &list[size_t(index)];
}

// The field order differs from that in ReadOwnGuild: the public flag comes before the master name,
// and there are no sub-masters, points or notice. The output is assigned only when the entry is
// complete.
bool ReadGuildEntry(CReceivePacket* packet, CGuildInfo* out)
{
    CGuildInfo entry;
    entry.m_guildId = packet->GetInt();
    entry.m_secondValue = packet->GetInt();
    entry.m_name = ReadText(packet, kNameChars);
    entry.m_public = packet->GetByte();
    entry.m_masterName = ReadText(packet, kNameChars);
    entry.m_level = packet->GetByte();
    entry.m_entryLevel = packet->GetByte();
    entry.m_memberCount = packet->GetByte();
    entry.m_memberLimit = packet->GetByte();
    entry.m_warWins = packet->GetInt();
    entry.m_warLosses = packet->GetInt();
    entry.m_leagueRecord[0] = packet->GetInt();
    entry.m_leagueRecord[1] = packet->GetInt();
    entry.m_introduction = ReadText(packet, kIntroductionChars);
    entry.m_creationDate = ReadDate(packet);
    entry.m_entryChecks = ReadEntryChecks(packet);
    if (packet->HasReadError())
        return false;
    *out = entry;
    return true;
}
}

// A guild id of -1 marks a record without a guild, which keeps it apart from the 0 that list
// requests use for starting over.
CGuildInfo::CGuildInfo()
    : m_guildId(-1), m_unused(0), m_secondValue(0), m_memberCount(1), m_memberLimit(1), m_applicantCount(0), m_level(1),
      m_guildPoints(0), m_leaguePoints(0), m_guildGold(0), m_warWins(0), m_warLosses(0), m_leagueRecord{ 0, 0 },
      m_entryLevel(1), m_public(1), m_creationDate(0)
{
}

CGuildData* CGuildData::GetInstance()
{
    static CGuildData s_guildData;
    return &s_guildData;
}

CGuildData::CGuildData()
{
    Reset();
}

CGuildData::~CGuildData() = default;

void CGuildData::Reset()
{
    ResetOwnGuild();
    m_guilds.clear();
    m_warGuilds.clear();
}

// Members, applicants and gold log belong to the own guild and go with it; the list of all guilds
// stays.
void CGuildData::ResetOwnGuild()
{
    CGuildInfo& own = m_ownGuild;
    own = CGuildInfo();
    // Without a guild these read 0, unlike the defaults of a guild list entry.
    own.m_applicantCount = 0;
    own.m_level = 0;
    own.m_entryLevel = 0;
    m_members.clear();
    m_applicants.clear();
    m_goldLog.clear();
}

void CGuildData::ResetForTests()
{
    Reset();
    m_charName.clear();
}

void CGuildData::Refresh()
{
    CCharInfo* current = g_userInfo.FindCharById(g_userInfo.GetCurrentCharId());
    if (current == nullptr)
        return;
    // Data of another character must go before the requests below, or they would continue from the
    // last ids of that character's lists.
    if (m_charName != current->m_name)
    {
        Reset();
        m_charName = current->m_name;
    }
    RequestOwnGuild();
    // An empty list asks with 0 and starts over. If the last guild held has id 42, the request
    // names 42 and the records held stay, ready for the answer to be added behind them.
    RequestGuildList(m_guilds.empty() ? 0 : m_guilds.back().m_guildId);
    RequestApplicants(m_applicants.empty() ? 0 : m_applicants.back().m_charId);
    RequestMembers(m_members.empty() ? 0 : m_members.back().m_charId);
    RequestGoldLog(m_goldLog.empty() ? 0 : m_goldLog.back().m_logId);
}

bool CGuildData::RequestOwnGuild()
{
    CSendPacket packet(kGuildOwnRequest);
    return SendMain(&packet);
}

bool CGuildData::RequestGuildList(int afterId)
{
    // The lists are emptied before the request is sent, so they remain empty if sending fails.
    if (afterId == 0)
    {
        m_guilds.clear();
        m_warGuilds.clear();
    }
    return SendAfterId(kGuildListRequest, afterId);
}

bool CGuildData::RequestApplicants(int afterId)
{
    if (afterId == 0)
        m_applicants.clear();
    return SendAfterId(kGuildApplicantsRequest, afterId);
}

bool CGuildData::RequestMembers(int afterId)
{
    if (afterId == 0)
        m_members.clear();
    return SendAfterId(kGuildMembersRequest, afterId);
}

bool CGuildData::RequestGoldLog(int afterId)
{
    if (afterId == 0)
        m_goldLog.clear();
    return SendAfterId(kGuildGoldLogRequest, afterId);
}

bool CGuildData::ReadOwnGuild(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    // Starts from a default record, not from m_ownGuild, so nothing of the previous guild survives
    // in a field the packet lacks.
    CGuildInfo own;
    own.m_guildId = packet->GetInt();
    own.m_secondValue = packet->GetInt();
    own.m_name = ReadText(packet, kNameChars);
    own.m_masterName = ReadText(packet, kNameChars);
    const uint8_t subMasters = packet->GetByte();
    // The error check ends the loop early on a packet cut short; the incomplete record is
    // discarded further down.
    for (int i = 0; i < subMasters && !packet->HasReadError(); ++i)
        own.m_subMasterNames.push_back(ReadText(packet, kNameChars));
    own.m_memberCount = packet->GetByte();
    own.m_memberLimit = packet->GetByte();
    own.m_applicantCount = packet->GetByte();
    own.m_level = packet->GetByte();
    own.m_guildPoints = packet->GetInt();
    own.m_leaguePoints = packet->GetInt();
    own.m_guildGold = packet->GetInt();
    own.m_warWins = packet->GetInt();
    own.m_warLosses = packet->GetInt();
    own.m_leagueRecord[0] = packet->GetInt();
    own.m_leagueRecord[1] = packet->GetInt();
    own.m_entryLevel = packet->GetByte();
    own.m_entryChecks = ReadEntryChecks(packet);
    own.m_public = packet->GetByte();
    own.m_introduction = ReadText(packet, kIntroductionChars);
    own.m_notice = ReadText(packet, kNoticeChars);
    own.m_creationDate = ReadDate(packet);
    if (packet->HasReadError())
        return false;
    // Replaces the whole record, including any changes made through EditOwnGuild.
    m_ownGuild = own;
    return true;
}

bool CGuildData::ReadGuildList(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    const uint8_t count = packet->GetByte();
    std::vector<CGuildInfo> entries;
    // One object serves all passes because ReadGuildEntry overwrites it completely on success.
    CGuildInfo entry;
    for (int i = 0; i < count; ++i)
    {
        if (!ReadGuildEntry(packet, &entry))
            return false;
        entries.push_back(entry);
    }
    // The loop checks each entry, so this catches the case where the count byte itself could not
    // be read and the loop may not have run.
    if (packet->HasReadError())
        return false;
    m_guilds.insert(m_guilds.end(), entries.begin(), entries.end());
    return true;
}

bool CGuildData::ReadApplicants(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    const uint8_t count = packet->GetByte();
    std::vector<CGuildApplicant> applicants;
    for (int i = 0; i < count; ++i)
    {
        CGuildApplicant applicant = {};
        applicant.m_charId = packet->GetInt();
        applicant.m_level = packet->GetByte();
        applicant.m_charType = packet->GetByte();
        // The name array has 13 units and at most 12 characters are requested, which leaves the
        // terminator from the zeroed record.
        packet->GetWString(applicant.m_name, kNameChars);
        applicant.m_date = ReadDate(packet);
        if (packet->HasReadError())
            return false;
        applicants.push_back(applicant);
    }
    if (packet->HasReadError())
        return false;
    m_applicants.insert(m_applicants.end(), applicants.begin(), applicants.end());
    return true;
}

bool CGuildData::ReadMembers(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    const uint8_t count = packet->GetByte();
    std::vector<CGuildMember> members;
    // Numbering continues from the last member already held, so a list that arrives in several
    // answers is counted as one.
    uint8_t previous = m_members.empty() ? 0 : m_members.back().m_runningNumber;
    bool listHoldsRecords = !m_members.empty();
    for (int i = 0; i < count; ++i)
    {
        CGuildMember member = {};
        member.m_charId = packet->GetInt();
        member.m_grade = packet->GetByte();
        member.m_level = packet->GetByte();
        member.m_charType = packet->GetByte();
        packet->GetWString(member.m_name, kNameChars);
        member.m_points = packet->GetInt();
        if (packet->HasReadError())
            return false;
        // Into an empty list, grades 3, 2, 1, 1 get the numbers 0, 0, 1, 2, and a plain member
        // opening the next answer gets 3. Any other grade has 0 and so restarts the count. The
        // very first record of an empty list keeps 0 even if it is a plain member.
        if (member.m_grade == CGuildMember::GradeMember && listHoldsRecords)
            member.m_runningNumber = previous > 0 ? uint8_t(previous + 1) : 1;
        previous = member.m_runningNumber;
        listHoldsRecords = true;
        members.push_back(member);
    }
    if (packet->HasReadError())
        return false;
    m_members.insert(m_members.end(), members.begin(), members.end());
    return true;
}

bool CGuildData::ReadGoldLog(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    std::vector<CGuildGoldLog> records;
    const uint8_t count = packet->GetByte();
    for (int i = 0; i < count && !packet->HasReadError(); ++i)
    {
        CGuildGoldLog record = {};
        record.m_logId = packet->GetInt();
        record.m_date = ReadDate(packet);
        record.m_amount = packet->GetInt();
        packet->GetWString(record.m_userName, kNameChars);
        record.m_remainingGold = packet->GetInt();
        records.push_back(record);
    }
    if (packet->HasReadError())
        return false;
    // Unlike the other lists this one is exchanged, so afterwards the log holds just the records
    // of this answer.
    m_goldLog.swap(records);
    return true;
}

const CGuildMember* CGuildData::GetMember(int index) const
{
    return At(m_members, index);
}
const CGuildApplicant* CGuildData::GetApplicant(int index) const
{
    return At(m_applicants, index);
}
const CGuildInfo* CGuildData::GetGuild(int index) const
{
    return At(m_guilds, index);
}
const CGuildInfo* CGuildData::GetWarGuild(int index) const
{
    return At(m_warGuilds, index);
}
const CGuildGoldLog* CGuildData::GetGoldLog(int index) const
{
    return At(m_goldLog, index);
}
