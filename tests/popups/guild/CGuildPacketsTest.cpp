/*
 * Checks the guild packets at byte level, without a window. One half calls the send functions and
 * compares the command and body that a recording session received. The other half builds answers,
 * whole or cut short, and passes them to ReadReply. The session is handed to the client for the
 * length of each test, and its mode decides whether anything may be sent.
 */
#include "client/popups/guild/CGuildPackets.h"
#include "client/config/ClientLinks.h"
#include "client/data/CGuildData.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/net/RecordingMainSession.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

class GuildPacketsTest : public testing::Test
{
protected:
    // Mode 0 permits sending, which the request tests need; one test changes it to see refusals.
    void SetUp() override { session.mode = 0; }

    // The expected wire form of a text: two bytes a unit, low byte first, then a zero unit. An
    // empty text is thus two bytes long.
    static std::vector<uint8_t> Text(const wchar_t* text)
    {
        std::vector<uint8_t> bytes;
        for (const wchar_t* unit = text; *unit != 0; ++unit)
        {
            bytes.push_back(uint8_t(*unit & 0xFF));
            bytes.push_back(uint8_t(*unit >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
        return bytes;
    }

    static std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> all;
        for (const std::vector<uint8_t>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Its last fields go out as public flag 0, the entry level, the count 2 and the checks 0 and
    // 3.
    static CGuildInfo Creation(uint8_t entryLevel)
    {
        CGuildInfo own;
        own.m_name = L"Aces";
        own.m_introduction = L"Hi";
        own.m_public = 0;
        own.m_entryLevel = entryLevel;
        own.m_entryChecks = { 0, 3 };
        return own;
    }

    RecordingMainSession session;
    // Declared after the session, so it is destroyed first and the hand-down ends while the
    // session still exists.
    ScopedHandDown<IMainSession, SetMainSession> handed{ &session };
};

TEST_F(GuildPacketsTest, RequestsCarryTheirFieldsInOrder)
{
    struct Case
    {
        const char* what;
        std::function<bool()> send;
        int16_t command;
        std::vector<uint8_t> body;
    };
    // Not const, unlike the changed record: SendCreate writes the entry level it sent back into
    // it.
    CGuildInfo created = Creation(0);
    const CGuildInfo changed = Creation(7);
    // The second byte is 1 although the record holds level 0, because creation raises zero to one.
    const std::vector<uint8_t> rules0 = { 0, 1, 2, 0, 3 };
    const std::vector<uint8_t> rules7 = { 0, 7, 2, 0, 3 };
    // Settings send no name, only the introduction and the rules. Numbers go low byte first:
    // 500000 is 0x0007A120 and becomes 20 A1 07 00, while -2 becomes FE FF FF FF.
    const Case cases[] = {
        { "name check", [] { return CGuildPackets::SendNameCheck(L"Aces"); }, 8201, Text(L"Aces") },
        { "creation, entry level 0 sent as 1", [&] { return CGuildPackets::SendCreate(&created); }, 8203,
          Join({ Text(L"Aces"), Text(L"Hi"), rules0 }) },
        { "join", [] { return CGuildPackets::SendJoin(0x01020304); }, 8209, { 4, 3, 2, 1 } },
        { "leave", [] { return CGuildPackets::SendLeave(); }, 8212, {} },
        { "settings", [&] { return CGuildPackets::SendInfoChange(changed); }, 8215, Join({ Text(L"Hi"), rules7 }) },
        { "approve", [] { return CGuildPackets::SendDecideApplicant(true, 9); }, 8221, { 1, 9, 0, 0, 0 } },
        { "reject", [] { return CGuildPackets::SendDecideApplicant(false, 9); }, 8221, { 0, 9, 0, 0, 0 } },
        { "next master", [] { return CGuildPackets::SendNominateMaster(5); }, 8223, { 5, 0, 0, 0 } },
        { "sub-master dismissed", [] { return CGuildPackets::SendSubMaster(false, 6); }, 8225, { 0, 6, 0, 0, 0 } },
        { "expel", [] { return CGuildPackets::SendExpel(-2); }, 8227, { 0xFE, 0xFF, 0xFF, 0xFF } },
        { "dissolve", [] { return CGuildPackets::SendDissolve(); }, 8230, {} },
        { "withdraw", [] { return CGuildPackets::SendWithdrawGold(500000); }, 8233, { 0x20, 0xA1, 0x07, 0x00 } },
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the size check below proves one call sends exactly one
        // packet.
        session.sent.clear();
        ASSERT_TRUE(c.send()) << c.what;
        ASSERT_EQ(1u, session.sent.size()) << c.what;
        EXPECT_EQ(c.command, session.sent[0].command) << c.what;
        EXPECT_EQ(c.body, session.sent[0].body) << c.what;
    }
    EXPECT_EQ(1, created.m_entryLevel) << "the level sent is written back";
}

TEST_F(GuildPacketsTest, TextsAreCutToTheirWireLength)
{
    CGuildInfo own = Creation(3);
    own.m_name = L"ABCDEFGHIJKLMNOP";
    own.m_introduction = std::wstring(60, L'x');
    ASSERT_TRUE(CGuildPackets::SendCreate(&own));
    // The 16 letters are cut to 12 and the 60 to 50. Each text still ends with its zero unit, so
    // the fields after it keep their place.
    EXPECT_EQ(Join({ Text(L"ABCDEFGHIJKL"), Text(std::wstring(50, L'x').c_str()), { 0, 3, 2, 0, 3 } }),
              session.sent[0].body);
}

TEST_F(GuildPacketsTest, NothingIsSentOutsideModesZeroAndTwo)
{
    // Values on both sides of 0 and 2 are refused, so the rule is these two modes and not a range.
    for (int mode : { -1, 1, 3 })
    {
        session.mode = mode;
        EXPECT_FALSE(CGuildPackets::SendLeave()) << mode;
    }
    EXPECT_TRUE(session.sent.empty());
    session.mode = 2;
    EXPECT_TRUE(CGuildPackets::SendLeave());
    EXPECT_EQ(1u, session.sent.size());
}

// Builds an answer whose body is nothing but 16-bit values; the cases below need just one.
CSendPacket Answer(int16_t command, std::initializer_list<int> shorts)
{
    CSendPacket packet(command);
    for (int value : shorts)
        packet.AddShort(int16_t(value));
    return packet;
}

TEST_F(GuildPacketsTest, AnswerHeadsAreReadWithTheirExtraFields)
{
    CSendPacket join(8210);
    join.AddShort(-6);
    join.AddInt64(0x11223344, 0x55);
    CSendPacket decided(8222);
    decided.AddByte(0);
    decided.AddShort(-3);
    CSendPacket withdrawn(8234);
    withdrawn.AddShort(0);
    withdrawn.AddInt(4321);
    CSendPacket refused(8234);
    refused.AddShort(-2);
    CSendPacket pending(8206);
    pending.AddShort(-1);
    pending.AddWString(L"Aces", 12);
    pending.AddWString(L"Gus", 12);
    CSendPacket list(8208);
    list.AddByte(0);

    GuildReply reply;
    ASSERT_TRUE(CGuildPackets::ReadReply(Received(join).get(), &reply));
    EXPECT_EQ(-6, reply.m_result);
    // The low half is written first, so 0x11223344 and 0x55 read back as 0x5511223344.
    EXPECT_EQ(0x5511223344ull, reply.m_time);
    ASSERT_TRUE(CGuildPackets::ReadReply(Received(decided).get(), &reply));
    EXPECT_EQ(0, reply.m_choice);
    EXPECT_EQ(-3, reply.m_result);
    ASSERT_TRUE(CGuildPackets::ReadReply(Received(withdrawn).get(), &reply));
    EXPECT_EQ(4321, reply.m_guildGold);
    ASSERT_TRUE(CGuildPackets::ReadReply(Received(refused).get(), &reply));
    EXPECT_EQ(-2, reply.m_result);
    // The same reply object still held 4321 from the answer before. A refusal brings no amount, so
    // reading must clear the old one.
    EXPECT_EQ(0, reply.m_guildGold);
    ASSERT_TRUE(CGuildPackets::ReadReply(Received(pending).get(), &reply));
    EXPECT_STREQ(L"Aces", reply.m_guildName);
    EXPECT_STREQ(L"Gus", reply.m_masterName);
    // Kept in a variable because the read position matters: after ReadReply the next byte must
    // still be the list's count.
    std::unique_ptr<CReceivePacket> received = Received(list);
    ASSERT_TRUE(CGuildPackets::ReadReply(received.get(), &reply));
    EXPECT_EQ(0, received->GetByte()) << "the guild list has no result word: its count is next";
}

TEST_F(GuildPacketsTest, CutHeadsAndOtherCommandsAreRefused)
{
    CSendPacket join(8210);
    join.AddShort(1);
    join.AddInt64(1, 0);
    CSendPacket withdrawn(8234);
    withdrawn.AddShort(0);
    withdrawn.AddInt(5);
    CSendPacket pending(8206);
    pending.AddShort(-1);
    pending.AddWString(L"Aces", 12);
    pending.AddWString(L"Gus", 12);
    CSendPacket decided(8226);
    decided.AddByte(1);
    decided.AddShort(0);
    struct Case
    {
        const char* what;
        std::unique_ptr<CReceivePacket> packet;
    };
    // Each length ends inside the head. The join needs 2 + 8 = 10 bytes and gets 9; the pending
    // answer stops after the result (2) and "Aces" with its zero unit (10).
    Case cases[] = {
        { "join without its whole time", ReceivedCut(join, 9) },
        { "gold without its amount", ReceivedCut(withdrawn, 5) },
        { "pending without the master's name", ReceivedCut(pending, 12) },
        { "sub-master answer without its result", ReceivedCut(decided, 2) },
        { "empty body", ReceivedCut(Answer(8202, { 0 }), 0) },
        { "not a guild answer", Received(Answer(8205, { 0 })) },
    };
    for (Case& c : cases)
    {
        GuildReply reply;
        // A value no case would produce, so the zero below proves that a refused packet also
        // resets the reply.
        reply.m_result = 77;
        EXPECT_FALSE(CGuildPackets::ReadReply(c.packet.get(), &reply)) << c.what;
        EXPECT_EQ(0, reply.m_result) << c.what;
    }
}

}
