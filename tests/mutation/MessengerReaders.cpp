/*
 * Feeds messenger, guild and ranking packets to the client's data classes and reports what those
 * then hold. The classes are singletons, so state outlives a single read: each reading function
 * resets its own before parsing and again after summarising, and the begin and end hooks clear all
 * three around an entry. The makers supply the sample bytes, and the summaries walk the stored
 * lists while checking that names and texts are terminated and that the number of records could
 * have fitted in the input. An early return for an unreadable packet or a non-zero result word
 * happens before anything is stored.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/data/CGuildData.h"
#include "client/data/CMessenger.h"
#include "client/data/CRankingData.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

bool Terminated(const wchar_t* text, int units)
{
    // The search is bounded by the array size, so text that lost its terminator is reported
    // without reading beyond the array. Utf8Of is given the same arrays when the summaries are
    // built.
    return std::find(text, text + units, L'\0') != text + units;
}

std::string ReadPastFault(const CReceivePacket& packet)
{
    // An empty string means no fault. A cursor equal to the length is a fully consumed packet and
    // passes.
    return packet.GetCursor() > packet.GetPacketLength() ? "the record was read past the packet's body" : "";
}

void BeginCommunity()
{
    // All three singletons are cleared whichever entry is about to run, so the expected summaries
    // can assume empty lists everywhere else.
    CMessenger::GetInstance()->Reset();
    CGuildData::GetInstance()->ResetForTests();
    CRankingData::GetInstance()->ResetForTests();
}

void EndCommunity()
{
    CMessenger::GetInstance()->Reset();
    CGuildData::GetInstance()->ResetForTests();
    CRankingData::GetInstance()->ResetForTests();
}

void AddFriend(CSendPacket* packet, int32_t charId, const wchar_t* name, int16_t channel)
{
    packet->AddInt(charId);
    packet->AddWString(name, 12);
    packet->AddByte(3);
    packet->AddShort(channel);
}

void AddMemo(CSendPacket* packet, int32_t id, uint32_t time)
{
    packet->AddInt(id);
    packet->AddWString(L"Ann", 12);
    packet->AddByte(0);
    packet->AddWString(L"Meet at court two", 200);
    // The low 32 bits go first and the high 32 bits second; MakeOwnGuild shows the effect with a
    // high word of 1.
    packet->AddInt64(time, 0);
    packet->AddInt(300 + id);
    packet->AddByte(1);
}

void AddParcel(CSendPacket* packet, int32_t id, uint32_t time)
{
    packet->AddInt(id);
    packet->AddWString(L"Bob", 12);
    packet->AddInt64(time, 0);
    packet->AddWString(L"Rackets", 200);
    packet->AddByte(1);
    packet->AddInt(2);
    packet->AddInt(3);
    packet->AddByte(4);
    // The summary prints this last field, so 21/5 for a parcel shows that the texts and numbers
    // ahead of it were read at the right widths.
    packet->AddInt(5);
}

// Expects an empty fault string. Text and order faults overwrite one another as the lists are
// walked, so the last one found is reported, and the record count is tested only if there was
// none.
std::string SummariseMessenger(size_t inputSize, std::string* fault)
{
    CMessenger* messenger = CMessenger::GetInstance();
    std::string summary = "friends";
    for (int i = 0; i < messenger->GetFriendCount(); ++i)
    {
        const CFriendInfo* entry = messenger->GetFriend(i);
        summary += " " + std::to_string(entry->m_charId) + ":" + Utf8Of(entry->m_name) + "@" +
                   std::to_string(entry->m_channel);
        if (!Terminated(entry->m_name, CFriendInfo::NameUnits))
            *fault = "a friend's name is not terminated";
    }
    // Requests and notices are counted with the friends, though the summary gives only their
    // numbers. Memos and parcels are added box by box below, so that the final limit covers the
    // whole store.
    size_t records =
        size_t(messenger->GetFriendCount() + messenger->GetFriendRequestCount() + messenger->GetDeletedNoticeCount());
    for (int box = 0; box < CMessenger::MemoBoxCount; ++box)
    {
        summary += " | box" + std::to_string(box);
        for (int i = 0; i < messenger->GetMemoCount(box); ++i)
        {
            const CMemoInfo* memo = messenger->GetMemo(box, i);
            summary +=
                " " + std::to_string(memo->m_memoId) + "/" + std::to_string(memo->m_time) + "/" + Utf8Of(memo->m_text);
            if (!Terminated(memo->m_name, CMemoInfo::NameUnits) || !Terminated(memo->m_text, CMemoInfo::TextUnits))
                *fault = "a memo's text is not terminated";
            // Compares each memo with the one before it. Equal times pass; only a later time
            // behind an earlier one is a fault.
            if (i > 0 && messenger->GetMemo(box, i - 1)->m_time < memo->m_time)
                *fault = "a memo box is not newest first";
        }
        records += size_t(messenger->GetMemoCount(box));
    }
    for (int box = 0; box < CMessenger::ParcelBoxCount; ++box)
    {
        summary += " | parcels" + std::to_string(box);
        for (int i = 0; i < messenger->GetParcelCount(box); ++i)
        {
            const CParcelInfo* parcel = messenger->GetParcel(box, i);
            summary += " " + std::to_string(parcel->m_parcelId) + "/" + std::to_string(parcel->m_content5);
            if (!Terminated(parcel->m_name, CParcelInfo::NameUnits) ||
                !Terminated(parcel->m_text, CParcelInfo::TextUnits))
                *fault = "a parcel's text is not terminated";
        }
        records += size_t(messenger->GetParcelCount(box));
    }
    summary += " | requests " + std::to_string(messenger->GetFriendRequestCount()) + " notices " +
               std::to_string(messenger->GetDeletedNoticeCount()) + " new " + std::to_string(messenger->HasNewMemo()) +
               std::to_string(messenger->HasNewGift());
    // The smallest record is a friend request, which is nothing but a name, so two bytes a record
    // is the lowest possible cost. Longer records make the limit generous but never wrong.
    if (fault->empty())
        *fault = CheckAtMost("messenger records", records, inputSize / 2);
    return summary;
}

MutationOutcome ReadMessengerPacket(const std::string& input)
{
    MutationOutcome outcome;
    // Without this reset, friends or memos from the previous input would be counted against the
    // size of this one.
    CMessenger::GetInstance()->Reset();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // Both conditions are needed: the handler may accept the command and still run out of bytes
    // while reading its fields.
    outcome.opened = CMessenger::GetInstance()->HandlePacket(packet.get()) && !packet->HasReadError();
    outcome.fault = ReadPastFault(*packet);
    std::string fault;
    // The summary is taken even when the packet was refused, so whatever a failed read left in the
    // lists is checked too. A read past the body outranks the faults found here.
    outcome.summary = SummariseMessenger(ReadableSize(input, *packet), &fault);
    if (outcome.fault.empty())
        outcome.fault = fault;
    CMessenger::GetInstance()->Reset();
    return outcome;
}

std::string MakeFriendList()
{
    CSendPacket list(8010);
    list.AddByte(2);
    AddFriend(&list, 31, L"Cara", 2);
    // A channel of -1 must come back signed, as Dee@-1; an unsigned read would print 65535.
    AddFriend(&list, 32, L"Dee", -1);
    return Bytes(list);
}

std::string MakeMemoPage()
{
    CSendPacket page(8036);
    // The first byte chooses the box and the second counts the memos. The times 5, 9 and 7 arrive
    // unsorted, so the expected order 12, 13, 11 shows the box being put newest first.
    page.AddByte(2);
    page.AddByte(3);
    AddMemo(&page, 11, 5);
    AddMemo(&page, 12, 9);
    AddMemo(&page, 13, 7);
    return Bytes(page);
}

std::string MakeParcelPage()
{
    CSendPacket page(8605);
    // Box 1, two parcels. The one with the later time, 22, is expected ahead of 21 although it is
    // sent second.
    page.AddByte(1);
    page.AddByte(2);
    AddParcel(&page, 21, 4);
    AddParcel(&page, 22, 6);
    return Bytes(page);
}

std::string MakeDeletedNotices()
{
    CSendPacket notices(8023);
    notices.AddByte(2);
    notices.AddInt(41);
    notices.AddWString(L"Eve", 12);
    notices.AddInt(42);
    notices.AddWString(L"Fay", 12);
    return Bytes(notices);
}

std::string MakeFriendRequests()
{
    CSendPacket requests(8004);
    requests.AddByte(2);
    requests.AddWString(L"Gus", 12);
    requests.AddWString(L"Hal", 12);
    return Bytes(requests);
}

std::string MakeHouseInviteAnswer()
{
    // This answer adds nothing to the lists, so its expected summary is the one for an empty
    // messenger. What the entry tests is that the packet is accepted and read within its body.
    CSendPacket answer(9035);
    answer.AddShort(1);
    answer.AddWString(L"Ivy", 12);
    answer.AddShort(3);
    answer.AddInt(8);
    return Bytes(answer);
}

std::string SummariseGuild(std::string* fault)
{
    CGuildData* guild = CGuildData::GetInstance();
    const CGuildInfo& own = guild->GetOwnGuild();
    // With no guild loaded the id prints as -1 and the name and notice are empty, which leaves two
    // spaces in a row before "subs" and "date". The expected texts in the table rely on those
    // double spaces.
    std::string summary = "own " + std::to_string(own.m_guildId) + " " + Utf8Of(own.m_name.c_str()) + " subs " +
                          std::to_string(own.m_subMasterNames.size()) + " checks " +
                          std::to_string(own.m_entryChecks.size()) + " " + Utf8Of(own.m_notice.c_str()) + " date " +
                          std::to_string(own.m_creationDate);
    summary += " | guilds";
    for (int i = 0; i < guild->GetGuildCount(); ++i)
        summary += " " + std::to_string(guild->GetGuild(i)->m_guildId) + ":" +
                   Utf8Of(guild->GetGuild(i)->m_introduction.c_str());
    summary += " | members";
    for (int i = 0; i < guild->GetMemberCount(); ++i)
    {
        // The running number is not sent; it is worked out by the data class. For the grades 3, 2,
        // 1, 1 from MakeMembers the summary expects 0, 0, 1, 2, so only the two grade 1 members
        // are numbered.
        const CGuildMember* member = guild->GetMember(i);
        summary += " " + std::to_string(member->m_charId) + "#" + std::to_string(member->m_runningNumber);
        if (!Terminated(member->m_name, CGuildMember::NameUnits))
            *fault = "a member's name is not terminated";
    }
    summary += " | applicants";
    for (int i = 0; i < guild->GetApplicantCount(); ++i)
    {
        const CGuildApplicant* applicant = guild->GetApplicant(i);
        summary += " " + std::to_string(applicant->m_charId) + "/" + std::to_string(applicant->m_date);
        if (!Terminated(applicant->m_name, CGuildApplicant::NameUnits))
            *fault = "an applicant's name is not terminated";
    }
    summary += " | gold";
    for (int i = 0; i < guild->GetGoldLogCount(); ++i)
    {
        const CGuildGoldLog* record = guild->GetGoldLog(i);
        summary += " " + std::to_string(record->m_logId) + "/" + std::to_string(record->m_remainingGold);
        if (!Terminated(record->m_userName, CGuildGoldLog::NameUnits))
            *fault = "a gold-log name is not terminated";
    }
    return summary;
}

// The guild popup reads the result word and hands the rest to the reader of the command.
MutationOutcome ReadGuildPacket(const std::string& input)
{
    MutationOutcome outcome;
    CGuildData* guild = CGuildData::GetInstance();
    guild->ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    const int16_t command = packet->GetCommand();
    // The guild list has no result word. The order of the test matters: for 8208 GetShort is not
    // called, since it would swallow the count byte and part of the first id. For other commands a
    // non-zero result ends the read with nothing stored.
    if (command != 8208 && packet->GetShort() != 0)
        return outcome;
    bool read = false;
    switch (command)
    {
    case 8206:
        read = guild->ReadOwnGuild(packet.get());
        break;
    case 8208:
        read = guild->ReadGuildList(packet.get());
        break;
    case 8217:
        read = guild->ReadApplicants(packet.get());
        break;
    case 8219:
        read = guild->ReadMembers(packet.get());
        break;
    case 8237:
        read = guild->ReadGoldLog(packet.get());
        break;
    // Other commands leave read false, yet the empty store is still summarised and checked below.
    default:
        break;
    }
    outcome.opened = read;
    outcome.fault = ReadPastFault(*packet);
    std::string fault;
    outcome.summary = SummariseGuild(&fault);
    if (outcome.fault.empty())
        outcome.fault = fault;
    // Faults are ranked: reading past the body first, then unterminated names, then this count.
    // Each list record starts with a 4-byte id, hence the division by 4. The own guild is not a
    // list record and is left out.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("guild records",
                                    size_t(guild->GetMemberCount() + guild->GetApplicantCount() +
                                           guild->GetGuildCount() + guild->GetGoldLogCount()),
                                    ReadableSize(input, *packet) / 4);
    guild->ResetForTests();
    return outcome;
}

std::string MakeOwnGuild()
{
    CSendPacket own(8206);
    own.AddShort(0);
    own.AddInt(77);
    own.AddInt(5);
    own.AddWString(L"Lobbers", 12);
    own.AddWString(L"Ann", 12);
    own.AddByte(2);
    own.AddWString(L"Bob", 12);
    own.AddWString(L"Cara", 12);
    for (uint8_t value : { 12, 30, 2, 4 })
        own.AddByte(value);
    for (int32_t value : { 100, 200, 300, 4, 5, 6, 7 })
        own.AddInt(value);
    own.AddByte(15);
    own.AddByte(2);
    own.AddByte(0);
    own.AddByte(3);
    own.AddByte(1);
    own.AddWString(L"We play on Sundays", 50);
    own.AddWString(L"Bring rackets", 30);
    // Low word 99, high word 1: the date is 4294967296 + 99 = 4294967395. A reader that dropped
    // the high half would give 99.
    own.AddInt64(99, 1);
    return Bytes(own);
}

std::string MakeGuildList()
{
    CSendPacket list(8208);
    // The count comes straight after the command, without the result word the other guild packets
    // begin with.
    list.AddByte(2);
    for (int32_t id : { 9, 10 })
    {
        list.AddInt(id);
        list.AddInt(1);
        list.AddWString(L"Aces", 12);
        list.AddByte(0);
        list.AddWString(L"Gus", 12);
        for (uint8_t value : { 3, 10, 8, 20 })
            list.AddByte(value);
        for (int32_t value : { 1, 2, 3, 4 })
            list.AddInt(value);
        list.AddWString(L"Hello", 50);
        list.AddInt64(5, 0);
        list.AddByte(1);
        list.AddByte(4);
    }
    return Bytes(list);
}

std::string MakeApplicants()
{
    CSendPacket applicants(8217);
    applicants.AddShort(0);
    applicants.AddByte(2);
    for (int32_t id : { 51, 52 })
    {
        applicants.AddInt(id);
        applicants.AddByte(14);
        applicants.AddByte(2);
        applicants.AddWString(L"Jo", 12);
        // The date follows from the id, so a mix-up between records would show: 51 gives 153 and
        // 52 gives 156.
        applicants.AddInt64(uint32_t(id * 3), 0);
    }
    return Bytes(applicants);
}

std::string MakeMembers()
{
    CSendPacket members(8219);
    members.AddShort(0);
    members.AddByte(4);
    int32_t id = 61;
    for (uint8_t grade : { 3, 2, 1, 1 })
    {
        members.AddInt(id++);
        members.AddByte(grade);
        members.AddByte(30);
        members.AddByte(2);
        members.AddWString(L"Member", 12);
        members.AddInt(500);
    }
    return Bytes(members);
}

std::string MakeGoldLog()
{
    CSendPacket log(8237);
    log.AddShort(0);
    log.AddByte(2);
    for (int32_t id : { 71, 72 })
    {
        log.AddInt(id);
        log.AddInt64(uint32_t(id), 0);
        log.AddInt(10);
        log.AddWString(L"Bob", 12);
        // The remaining gold differs by record, 1000 - 71 = 929 and 1000 - 72 = 928, which ties
        // each amount to its log id in the summary.
        log.AddInt(1000 - id);
    }
    return Bytes(log);
}

MutationOutcome ReadRankingPacket(const std::string& input)
{
    MutationOutcome outcome;
    CRankingData* ranking = CRankingData::GetInstance();
    ranking->ResetForTests();
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    if (packet->GetShort() != 0)
        return outcome;
    ranking->ReadRows(packet.get());
    // The outcome rests on the packet's error flag alone, and the rows stored up to that point are
    // still summarised and checked.
    outcome.opened = !packet->HasReadError();
    outcome.fault = ReadPastFault(*packet);
    std::string summary = "rows";
    int rows = 0;
    for (const bool listA : { true, false })
    {
        // No count is asked for: the lists are walked until the getter returns null. Both lists
        // are visited, so the total covers every row found under index 0, whichever list it went
        // to.
        for (int i = 0;; ++i)
        {
            const CRankingRow* row = listA ? ranking->GetRowA(0, i) : ranking->GetRowB(0, i);
            if (row == nullptr)
                break;
            ++rows;
            summary +=
                " " + std::to_string(row->m_rank) + ":" + Utf8Of(row->m_name) + "/" + std::to_string(row->m_points);
            if (!Terminated(row->m_name, CRankingRow::NameUnits))
                outcome.fault = "a ranking name is not terminated";
        }
    }
    outcome.summary = summary;
    // A row from MakeRankingPage has 26 bytes besides its name, so one row for every 20 bytes is a
    // loose ceiling that well-formed pages stay under.
    if (outcome.fault.empty())
        outcome.fault = CheckAtMost("ranking rows", size_t(rows), ReadableSize(input, *packet) / 20);
    ranking->ResetForTests();
    return outcome;
}

std::string MakeRankingPage()
{
    CSendPacket page(8304);
    page.AddShort(0);
    page.AddInt(0);
    page.AddByte(0);
    page.AddByte(1);
    page.AddByte(3);
    // Ranks are sent as 3, 1, 2 and expected back as 1, 2, 3, so the entry also covers sorting.
    // Only rank 1 is named Kit, and the points are 100 times the rank, which shows that name and
    // points moved with their row.
    for (int32_t rank : { 3, 1, 2 })
    {
        page.AddInt(rank);
        page.AddByte(2);
        page.AddInt(0);
        page.AddWString(rank == 1 ? L"Kit" : L"Lee", 12);
        page.AddByte(20);
        page.AddInt(1000);
        page.AddInt(7);
        page.AddInt(2);
        page.AddInt(rank * 100);
    }
    return Bytes(page);
}

}

const std::vector<MutationReader>& MessengerMutationReaders()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays usable. Each summary must match the text built above character for
    // character, including the empty sections, so a new field in a summary means editing every
    // entry that uses it.
    static const std::vector<MutationReader> readers = {
        { "messenger_friend_list", 901, MakeFriendList, ReadMessengerPacket,
          "friends 31:Cara@2 32:Dee@-1 | box0 | box1 | box2 | box3 | parcels0 | parcels1 | requests 0 notices 0 new 00",
          BeginCommunity, EndCommunity },
        { "messenger_memo_page", 902, MakeMemoPage, ReadMessengerPacket,
          "friends | box0 | box1 | box2 12/9/Meet at court two 13/7/Meet at court two 11/5/Meet at court two | box3 | "
          "parcels0 | parcels1 | requests 0 notices 0 new 01",
          BeginCommunity, EndCommunity },
        { "messenger_parcel_page", 903, MakeParcelPage, ReadMessengerPacket,
          "friends | box0 | box1 | box2 | box3 | parcels0 | parcels1 22/5 21/5 | requests 0 notices 0 new 00",
          BeginCommunity, EndCommunity },
        { "messenger_deleted_notices", 904, MakeDeletedNotices, ReadMessengerPacket,
          "friends | box0 | box1 | box2 | box3 | parcels0 | parcels1 | requests 0 notices 2 new 00", BeginCommunity,
          EndCommunity },
        { "messenger_friend_requests", 905, MakeFriendRequests, ReadMessengerPacket,
          "friends | box0 | box1 | box2 | box3 | parcels0 | parcels1 | requests 2 notices 0 new 00", BeginCommunity,
          EndCommunity },
        { "messenger_house_invite_answer", 906, MakeHouseInviteAnswer, ReadMessengerPacket,
          "friends | box0 | box1 | box2 | box3 | parcels0 | parcels1 | requests 0 notices 0 new 00", BeginCommunity,
          EndCommunity },
        { "guild_own_guild", 911, MakeOwnGuild, ReadGuildPacket,
          "own 77 Lobbers subs 2 checks 2 Bring rackets date 4294967395 | guilds | members | applicants | gold",
          BeginCommunity, EndCommunity },
        { "guild_list", 912, MakeGuildList, ReadGuildPacket,
          "own -1  subs 0 checks 0  date 0 | guilds 9:Hello 10:Hello | members | applicants | gold", BeginCommunity,
          EndCommunity },
        { "guild_applicants", 913, MakeApplicants, ReadGuildPacket,
          "own -1  subs 0 checks 0  date 0 | guilds | members | applicants 51/153 52/156 | gold", BeginCommunity,
          EndCommunity },
        { "guild_members", 914, MakeMembers, ReadGuildPacket,
          "own -1  subs 0 checks 0  date 0 | guilds | members 61#0 62#0 63#1 64#2 | applicants | gold", BeginCommunity,
          EndCommunity },
        { "guild_gold_log", 915, MakeGoldLog, ReadGuildPacket,
          "own -1  subs 0 checks 0  date 0 | guilds | members | applicants | gold 71/929 72/928", BeginCommunity,
          EndCommunity },
        { "ranking_rows", 921, MakeRankingPage, ReadRankingPacket, "rows 1:Kit/100 2:Lee/200 3:Lee/300", BeginCommunity,
          EndCommunity },
    };
    return readers;
}
