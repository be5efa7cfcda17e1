/*
 * Checks the readers that turn received result packets into records: the ranking list, the four
 * guardian rewards and a single item choice. Three builders in the anonymous namespace write the
 * bodies, and each test passes them on whole through Received or shortened through ReceivedCut.
 * Every target holds recognisable values before a read that must fail, because a refused packet
 * has to leave its target exactly as it was.
 */
#include "client/net/GameProtocol.h"
#include "client/popups/results/GameResultRankRecord.h"
#include "client/popups/results/GuardianRewardRecords.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The count byte and the number of records written are separate, so a test can announce more or
// fewer records than the body holds. Each record takes 16 bytes: two shorts and three ints.
CSendPacket RankingPacket(int count, int records)
{
    CSendPacket sent(GameProtocol::kGameResultRank);
    sent.AddByte(uint8_t(count));
    for (int i = 0; i < records; ++i)
    {
        sent.AddShort(int16_t(i));
        sent.AddShort(int16_t(100 + i));
        sent.AddInt(10 * i);
        sent.AddInt(20 * i);
        // One bit in each 16-bit half, moved up by the record index: record 1 carries 0x20002, so
        // a reader that drops either half is caught.
        sent.AddInt(0x10001 << i);
    }
    return sent;
}

CSendPacket RewardPacket(uint8_t status)
{
    CSendPacket sent(GameProtocol::kGuardianRewards);
    sent.AddByte(status);
    for (int i = 0; i < 4; ++i)
    {
        sent.AddByte(uint8_t(i % 2));
        sent.AddInt(500 + i);
        sent.AddInt(i);
    }
    return sent;
}

CSendPacket ChoicePacket(int8_t slot, int8_t card)
{
    CSendPacket sent(GameProtocol::kGuardianChoice);
    sent.AddByte(uint8_t(slot));
    sent.AddByte(uint8_t(card));
    sent.AddByte(1);
    sent.AddInt(777);
    sent.AddInt(-3);
    return sent;
}

}

TEST(GameResultRanking, ReadsTheWholeOrderOrNothing)
{
    struct Case
    {
        int count;
        int records;
        // A negative value sends the whole body; otherwise it is the number of body bytes kept. 1
        // + 16 + 15 keeps the count, one full record and all but the last byte of the second.
        int16_t cutBody;
        bool read;
        size_t expected;
        const char* why;
    };
    const Case cases[] = {
        { 3, 3, -1, true, 3, "every record" },
        { 0, 0, -1, true, 0, "an empty ranking" },
        { 2, 3, -1, true, 2, "bytes past the count's records are ignored" },
        { 9, 2, -1, false, 7, "a count past the body changes nothing" },
        { 3, 3, 1 + 16 + 15, false, 7, "a record cut short changes nothing" },
        { 3, 3, 0, false, 7, "no count byte changes nothing" },
    };
    for (const Case& c : cases)
    {
        // Seven old records match none of the counts read successfully (3, 0 and 2), so a size of
        // 7 afterwards means the vector was not touched.
        std::vector<GameResultRankRecord> records(7);
        CSendPacket sent = RankingPacket(c.count, c.records);
        auto packet = c.cutBody >= 0 ? ReceivedCut(sent, c.cutBody) : Received(sent);
        EXPECT_EQ(c.read, ReadGameResultRanking(packet.get(), &records)) << c.why;
        EXPECT_EQ(c.expected, records.size()) << c.why;
    }
    std::vector<GameResultRankRecord> records;
    auto packet = Received(RankingPacket(2, 2));
    ASSERT_TRUE(ReadGameResultRanking(packet.get(), &records));
    EXPECT_EQ(1, records[1].m_playerId);
    EXPECT_EQ(101, records[1].m_kept);
    EXPECT_EQ(10, records[1].m_experience);
    EXPECT_EQ(20, records[1].m_gold);
    EXPECT_EQ(0x20002, records[1].m_bonusFlags);
}

TEST(GuardianRewardRecords, ReadTheRewardListOnlyWhole)
{
    struct Case
    {
        uint8_t status;
        int16_t cutBody;
        bool read;
        const char* why;
    };
    const Case cases[] = {
        { 0, -1, true, "four rewards" },
        { 1, -1, false, "a non-zero status" },
        { 0, 1 + 35, false, "the last reward cut short" },
        { 0, 0, false, "no status" },
    };
    for (const Case& c : cases)
    {
        GuardianRewardList list = {};
        // The marker sits in the third reward, which a successful read overwrites with 500 + 2.
        list.m_rewards[2].m_itemIndex = 42;
        CSendPacket sent = RewardPacket(c.status);
        auto packet = c.cutBody >= 0 ? ReceivedCut(sent, c.cutBody) : Received(sent);
        EXPECT_EQ(c.read, ReadGuardianRewardList(packet.get(), &list)) << c.why;
        EXPECT_EQ(c.read ? 502 : 42, list.m_rewards[2].m_itemIndex) << c.why;
    }
}

TEST(GuardianRewardRecords, ReadAChoiceOnlyWhole)
{
    GuardianItemChoice choice = {};
    auto packet = Received(ChoicePacket(-2, 3));
    ASSERT_TRUE(ReadGuardianItemChoice(packet.get(), &choice));
    EXPECT_EQ(-2, choice.m_roomSlot);
    EXPECT_EQ(3, choice.m_cardIndex);
    EXPECT_EQ(1, choice.m_reward.m_kind);
    EXPECT_EQ(777, choice.m_reward.m_itemIndex);
    EXPECT_EQ(-3, choice.m_reward.m_count);

    GuardianItemChoice untouched = {};
    untouched.m_cardIndex = 9;
    auto cut = ReceivedCut(ChoicePacket(1, 1), GuardianItemChoice::WireSize - 1);
    EXPECT_FALSE(ReadGuardianItemChoice(cut.get(), &untouched));
    EXPECT_EQ(9, untouched.m_cardIndex);
}
