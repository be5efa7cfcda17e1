/*
 * Feeds server answers to the CGuildData singleton and checks the records it keeps and the
 * requests it sends. The static builders write packet bodies in the field order of the readers,
 * and requests are looked up afterwards in s_sent. Member answers add to the list already held,
 * while own-guild and gold-log answers replace it; an answer cut short changes nothing. The
 * singleton outlives each test, so the fixture resets it on both sides.
 */
#include "client/data/CGuildData.h"
#include "tests/data/AccountFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <string>

namespace
{

class GuildTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        Guild()->ResetForTests();
    }

    void TearDown() override
    {
        Guild()->ResetForTests();
        AccountTest::TearDown();
    }

    static CGuildData* Guild() { return CGuildData::GetInstance(); }

    // One row per grade, with ids counting up from firstId. The count goes out as a byte, so at
    // most 255 grades fit. The points come last in a row, which is where a body one byte short is
    // cut.
    static CSendPacket Members(int32_t firstId, const std::vector<uint8_t>& grades)
    {
        CSendPacket members(8219);
        members.AddByte(uint8_t(grades.size()));
        int32_t id = firstId;
        for (uint8_t grade : grades)
        {
            members.AddInt(id++);
            members.AddByte(grade);
            members.AddByte(30);
            members.AddByte(2);
            members.AddWString(L"Member", 12);
            members.AddInt(500);
        }
        return members;
    }

    // The sub-master names stand behind their count in the middle of the body, so all later fields
    // move with the list's length. A wrong count read would show in each of them.
    static CSendPacket OwnGuild(const std::vector<const wchar_t*>& subMasters)
    {
        CSendPacket own(8206);
        own.AddInt(77);
        own.AddInt(5);
        own.AddWString(L"Lobbers", 12);
        own.AddWString(L"Ann", 12);
        own.AddByte(uint8_t(subMasters.size()));
        for (const wchar_t* name : subMasters)
            own.AddWString(name, 12);
        for (uint8_t value : { 12, 30, 2, 4 })
            own.AddByte(value);
        for (int32_t value : { 100, 200, 300, 4, 5, 6, 7 })
            own.AddInt(value);
        own.AddByte(15);
        // Counts the entry checks that follow, 0 and 3; the 0 after them is a separate field.
        own.AddByte(2);
        own.AddByte(0);
        own.AddByte(3);
        own.AddByte(0);
        own.AddWString(L"We play on Sundays", 50);
        own.AddWString(L"Bring rackets", 30);
        // Low half first, then the high half: 99 and 1 make (1 << 32) | 99.
        own.AddInt64(99, 1);
        return own;
    }

    // Rows carry ids from 1 and a remaining gold of 1000 - id, so a row can be told by its gold:
    // index 3 is id 4 and holds 996.
    static CSendPacket GoldLog(int count)
    {
        CSendPacket log(8237);
        log.AddByte(uint8_t(count));
        for (int32_t id = 1; id <= count; ++id)
        {
            log.AddInt(id);
            log.AddInt64(uint32_t(id), 0);
            log.AddInt(10 * id);
            log.AddWString(L"Bob", 12);
            log.AddInt(1000 - id);
        }
        return log;
    }

    static std::vector<int> RunningNumbers()
    {
        std::vector<int> numbers;
        for (int i = 0; i < Guild()->GetMemberCount(); ++i)
            numbers.push_back(Guild()->GetMember(i)->m_runningNumber);
        return numbers;
    }

    // Goes through all sent packets and keeps the last match. Only bodies of exactly four bytes
    // count, and -1 means there was none, which differs from a request sent with 0.
    static int32_t LastSentInt(int16_t command)
    {
        int32_t value = -1;
        for (const Sent& sent : s_sent)
        {
            // Copied bytewise because the body is a byte buffer with no promise of int alignment.
            if (sent.command == command && sent.body.size() == 4)
                std::memcpy(&value, sent.body.data(), 4);
        }
        return value;
    }
};

TEST_F(GuildTest, MembersOfGradeOneAreNumberedInARun)
{
    struct Case
    {
        std::vector<uint8_t> grades;
        std::vector<int> numbers;
    };
    // A member of grade 1 gets the number of the member before it plus one; any other grade gets 0
    // and so breaks the run, and the first member is 0 whatever its grade. For { 3, 1, 0, 1 } this
    // gives 0, 1, 0 and then 1 again.
    const Case cases[] = {
        { { 3, 2, 1, 1, 1 }, { 0, 0, 1, 2, 3 } },
        { { 1, 1, 1 }, { 0, 1, 2 } },
        { { 3, 1, 0, 1 }, { 0, 1, 0, 1 } },
    };
    for (const Case& c : cases)
    {
        // Empties the member list; otherwise the next answer would be added to the last case's
        // members.
        Guild()->ResetOwnGuild();
        EXPECT_TRUE(Guild()->ReadMembers(Received(Members(1, c.grades)).get()));
        EXPECT_EQ(c.numbers, RunningNumbers());
    }
    // The run goes on across answers: the last case left four members ending with number 1, so the
    // new one at index 4 gets 2. This depends on that case staying last.
    EXPECT_TRUE(Guild()->ReadMembers(Received(Members(10, { 1 })).get()));
    EXPECT_EQ(2, Guild()->GetMember(4)->m_runningNumber);
}

TEST_F(GuildTest, OwnGuildAnswersReplaceTheRecord)
{
    // The longer list of names comes first, so a reader that did not clear it would leave old
    // names behind.
    EXPECT_TRUE(Guild()->ReadOwnGuild(Received(OwnGuild({ L"Bob", L"Cara", L"Dee" })).get()));
    EXPECT_TRUE(Guild()->ReadOwnGuild(Received(OwnGuild({ L"Eve", L"Fay" })).get()));
    const CGuildInfo& own = Guild()->GetOwnGuild();
    EXPECT_EQ((std::vector<std::wstring>{ L"Eve", L"Fay" }), own.m_subMasterNames);
    EXPECT_EQ(77, own.m_guildId);
    EXPECT_EQ(4, own.m_level);
    EXPECT_EQ(7, own.m_leagueRecord[1]);
    EXPECT_EQ((std::vector<uint8_t>{ 0, 3 }), own.m_entryChecks);
    EXPECT_EQ(L"Bring rackets", own.m_notice);
    EXPECT_EQ((uint64_t(1) << 32) | 99, own.m_creationDate);

    // Only the last byte of the creation date is missing, yet the two names read before stay: the
    // record is replaced after a whole read, not field by field.
    const CSendPacket cut = OwnGuild({});
    EXPECT_FALSE(Guild()->ReadOwnGuild(ReceivedCut(cut, int16_t(cut.GetBodySize() - 1)).get()));
    EXPECT_EQ(2u, Guild()->GetOwnGuild().m_subMasterNames.size());
}

TEST_F(GuildTest, GoldLogHoldsTheLastAnswerOnly)
{
    EXPECT_TRUE(Guild()->ReadGoldLog(Received(GoldLog(10)).get()));
    EXPECT_TRUE(Guild()->ReadGoldLog(Received(GoldLog(4)).get()));
    ASSERT_EQ(4, Guild()->GetGoldLogCount());
    EXPECT_EQ(996, Guild()->GetGoldLog(3)->m_remainingGold);
    EXPECT_EQ(nullptr, Guild()->GetGoldLog(4));
}

TEST_F(GuildTest, AnswersCutShortTakeNoRecord)
{
    EXPECT_TRUE(Guild()->ReadMembers(Received(Members(1, { 3, 1 })).get()));
    EXPECT_TRUE(Guild()->ReadGoldLog(Received(GoldLog(3)).get()));
    // The cut falls in the third row, so two whole rows could have been added.
    const CSendPacket members = Members(5, { 1, 1, 1 });
    EXPECT_FALSE(Guild()->ReadMembers(ReceivedCut(members, int16_t(members.GetBodySize() - 1)).get()));
    EXPECT_EQ((std::vector<int>{ 0, 1 }), RunningNumbers()) << "the two whole records before the cut are not appended";
    const CSendPacket log = GoldLog(2);
    EXPECT_FALSE(Guild()->ReadGoldLog(ReceivedCut(log, int16_t(log.GetBodySize() - 1)).get()));
    EXPECT_EQ(3, Guild()->GetGoldLogCount()) << "a cut gold log replaces nothing";
}

TEST_F(GuildTest, RowNamesKeepTwelveCharactersAndTheFieldsBehindThem)
{
    // The server's text runs on past the field's twelve characters before its terminator.
    const wchar_t* sent = L"Abcdefghijklmnop";
    CSendPacket members(8219);
    members.AddByte(1);
    members.AddInt(4);
    members.AddByte(1);
    members.AddByte(30);
    members.AddByte(2);
    // A limit of 20 lets all sixteen characters out. The reader has to keep twelve but still move
    // past the other four and the terminator, or the points behind the name come out wrong.
    members.AddWString(sent, 20);
    members.AddInt(500);
    CSendPacket applicants(8217);
    applicants.AddByte(1);
    applicants.AddInt(5);
    applicants.AddByte(12);
    applicants.AddByte(3);
    applicants.AddWString(sent, 20);
    applicants.AddInt64(600, 0);
    CSendPacket log(8237);
    log.AddByte(1);
    log.AddInt(6);
    log.AddInt64(1, 0);
    log.AddInt(10);
    log.AddWString(sent, 20);
    log.AddInt(700);
    struct Case
    {
        const char* row;
        // The getters are functions because the rows do not exist until read has run; evaluated in
        // the table, they would look at an empty list. Numbers are widened to uint64_t so that an
        // int and a 64-bit date fit one field.
        std::function<bool()> read;
        std::function<const wchar_t*()> name;
        std::function<uint64_t()> fieldBehind;
        uint64_t expected;
    };
    const Case cases[] = {
        { "member", [&] { return Guild()->ReadMembers(Received(members).get()); },
          [] { return Guild()->GetMember(0)->m_name; }, [] { return uint64_t(Guild()->GetMember(0)->m_points); }, 500 },
        { "applicant", [&] { return Guild()->ReadApplicants(Received(applicants).get()); },
          [] { return Guild()->GetApplicant(0)->m_name; }, [] { return Guild()->GetApplicant(0)->m_date; }, 600 },
        { "gold log", [&] { return Guild()->ReadGoldLog(Received(log).get()); },
          [] { return Guild()->GetGoldLog(0)->m_userName; },
          [] { return uint64_t(Guild()->GetGoldLog(0)->m_remainingGold); }, 700 },
    };
    for (const Case& c : cases)
    {
        // Fatal, because without a row there is nothing behind the pointers used next.
        ASSERT_TRUE(c.read()) << c.row;
        EXPECT_EQ(12u, std::wcslen(c.name())) << c.row;
        EXPECT_EQ(L"Abcdefghijkl", std::wstring(c.name())) << c.row;
        EXPECT_EQ(c.expected, c.fieldBehind()) << c.row;
    }
}

TEST_F(GuildTest, GuildListEntriesKeepTheDefaultsOfFieldsNotSent)
{
    CSendPacket list(8208);
    list.AddByte(1);
    list.AddInt(9);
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
    // The count of entry checks, then the single check 4. The entry ends here, so the applicants,
    // gold, notice and sub-masters tested below keep their defaults.
    list.AddByte(1);
    list.AddByte(4);
    EXPECT_TRUE(Guild()->ReadGuildList(Received(list).get()));
    ASSERT_EQ(1, Guild()->GetGuildCount());
    const CGuildInfo* guild = Guild()->GetGuild(0);
    EXPECT_EQ(L"Gus", guild->m_masterName);
    EXPECT_EQ(20, guild->m_memberLimit);
    EXPECT_EQ((std::vector<uint8_t>{ 4 }), guild->m_entryChecks);
    EXPECT_EQ(0, guild->m_applicantCount);
    EXPECT_EQ(0, guild->m_guildGold);
    EXPECT_TRUE(guild->m_notice.empty());
    EXPECT_TRUE(guild->m_subMasterNames.empty());
    EXPECT_EQ(0, Guild()->GetWarGuildCount());
    EXPECT_EQ(nullptr, Guild()->GetWarGuild(0));
}

TEST_F(GuildTest, RefreshAsksOnlyForRecordsBehindThoseHeld)
{
    // No character is current yet, so there is nobody to ask for and nothing is sent.
    Guild()->Refresh();
    EXPECT_TRUE(s_sent.empty());

    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    Guild()->Refresh();
    // One request per kind of record, in this order. The member request carries the last id held,
    // which is 0 while the list is empty.
    EXPECT_EQ((std::vector<int16_t>{ 8205, 8207, 8216, 8218, 8236 }), SentCommands());
    EXPECT_EQ(0, LastSentInt(8218));

    // 25 members from id 101 end at 125, so the next request asks for those behind 125 and the
    // list stays.
    std::vector<uint8_t> grades(25, 1);
    Guild()->ReadMembers(Received(Members(101, grades)).get());
    s_sent.clear();
    Guild()->Refresh();
    EXPECT_EQ(125, LastSentInt(8218));
    EXPECT_EQ(25, Guild()->GetMemberCount());

    // Another character becomes current: Refresh drops the previous one's members and asks from 0
    // again.
    Deliver(CharacterList({ { 6, L"Bob" } }, 6));
    s_sent.clear();
    Guild()->Refresh();
    EXPECT_EQ(0, LastSentInt(8218));
    EXPECT_EQ(0, Guild()->GetMemberCount());
    EXPECT_EQ(L"Bob", Guild()->GetCharName());
}

TEST_F(GuildTest, RequestsFromTheStartEmptyTheirList)
{
    Guild()->ReadMembers(Received(Members(1, { 3, 1 })).get());
    // Asking from behind id 2 continues the list, so the members stay; asking from 0 starts it
    // over and empties it before any answer arrives.
    EXPECT_TRUE(Guild()->RequestMembers(2));
    EXPECT_EQ(2, Guild()->GetMemberCount());
    EXPECT_TRUE(Guild()->RequestMembers(0));
    EXPECT_EQ(0, Guild()->GetMemberCount());
    s_sendWorks = false;
    EXPECT_FALSE(Guild()->RequestOwnGuild());
}

}
