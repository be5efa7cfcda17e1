/*
 * Hand-built packets go through the mini-game readers to check what is accepted, what is refused
 * and which values come out. One table pairs commands with their exact body length and reader; two
 * further tests look at the values of one layout and at body sizes that disagree with what was
 * added. No manager or device takes part, so a failure points at a reader or at the packet
 * classes.
 */
#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <gtest/gtest.h>

// The one reader over a built packet's body: every layout reads its fields in place, and a body
// a byte short of them, or a packet of another command, gives nothing.
namespace
{

CSendPacket Built(int16_t command, const std::vector<uint8_t>& body)
{
    CSendPacket packet(command);
    for (uint8_t byte : body)
        packet.AddByte(byte);
    return packet;
}

TEST(MiniGamePackets, EachLayoutReadsItsFieldsAndNothingFromABodyAByteShort)
{
    struct Case
    {
        int16_t command;
        // The length is the sum of the layout's field sizes and has to change together with it:
        // the spawn's 20 is a two-byte id, four floats and two single bytes, 2 + 16 + 2.
        std::vector<uint8_t> body;
        std::function<bool(const CSendPacket&)> read;
    };
    const Case cases[] = {
        { GameProtocol::kFishSpawn, std::vector<uint8_t>(20, 0),
          [](const CSendPacket& p)
          {
              FishSpawnAnswer a;
              return ReadFishSpawn(p, &a);
          } },
        { GameProtocol::kFishGoes, std::vector<uint8_t>(15, 0),
          [](const CSendPacket& p)
          {
              FishGoesAnswer a;
              return ReadFishGoes(p, &a);
          } },
        { GameProtocol::kFishDashes, std::vector<uint8_t>(8, 0),
          [](const CSendPacket& p)
          {
              FishDashAnswer a;
              return ReadFishDash(p, &a);
          } },
        { GameProtocol::kFishCaught, std::vector<uint8_t>(3, 0),
          [](const CSendPacket& p)
          {
              FishCaughtAnswer a;
              return ReadFishCaught(p, &a);
          } },
        { GameProtocol::kFishBite, std::vector<uint8_t>(9, 0),
          [](const CSendPacket& p)
          {
              FishBiteAnswer a;
              return ReadFishBite(p, &a);
          } },
        { GameProtocol::kBaitRemoved, std::vector<uint8_t>(2, 0),
          [](const CSendPacket& p)
          {
              uint16_t a;
              return ReadBaitRemoved(p, &a);
          } },
        { GameProtocol::kStartFishingReply, std::vector<uint8_t>(3, 0),
          [](const CSendPacket& p)
          {
              StartFishingReply a;
              return ReadStartFishingReply(p, &a);
          } },
        { GameProtocol::kShakeTreeReply, std::vector<uint8_t>(7, 0),
          [](const CSendPacket& p)
          {
              ShakeTreeReply a;
              return ReadShakeTreeReply(p, &a);
          } },
        { GameProtocol::kTreeShakeEnded, std::vector<uint8_t>(8, 0),
          [](const CSendPacket& p)
          {
              TreeCellAnswer a;
              return ReadTreeCell(p, &a);
          } },
        { GameProtocol::kFruitDropped, std::vector<uint8_t>(8, 0),
          [](const CSendPacket& p)
          {
              TreeCellAnswer a;
              return ReadTreeCell(p, &a);
          } },
        { GameProtocol::kCreateBait, std::vector<uint8_t>(12, 0),
          [](const CSendPacket& p)
          {
              BaitPointRequest a;
              return ReadBaitPoint(p, &a);
          } },
        { GameProtocol::kShakeTree, std::vector<uint8_t>(4, 0),
          [](const CSendPacket& p)
          {
              ShakeTreeRequest a;
              return ReadShakeTree(p, &a);
          } },
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(c.read(Built(c.command, c.body))) << c.command;
        // Dropping the last byte needs a body that is not empty; the shortest in the table has two
        // bytes.
        const std::vector<uint8_t> shortBody(c.body.begin(), c.body.end() - 1);
        EXPECT_FALSE(c.read(Built(c.command, shortBody))) << c.command << " a byte short";
        // The body has its full length here, so only the command can make the reader refuse.
        EXPECT_FALSE(c.read(Built(GameProtocol::kKeepAlive, c.body))) << c.command << " under another command";
    }
}

TEST(MiniGamePackets, FieldsAreLittleEndianInTheirOrder)
{
    CSendPacket packet(GameProtocol::kFishBite);
    packet.AddShort(1);
    // The two bytes differ, so a swapped read would give 0x3412 and fail.
    packet.AddShort(0x1234);
    AddFloat(&packet, 5.0f);
    packet.AddByte(2);
    FishBiteAnswer bite = {};
    ASSERT_TRUE(ReadFishBite(packet, &bite));
    EXPECT_EQ(1, bite.baitIndex);
    EXPECT_EQ(0x1234, bite.fishId);
    EXPECT_EQ(5.0f, bite.struggleTime);
    EXPECT_EQ(2, bite.group);
}

TEST(MiniGamePackets, ABodySizeBeyondThePacketsAreaReadsNoFurtherThanIt)
{
    CSendPacket packet(GameProtocol::kFishCaught);
    // A negative size has to count as no body at all, not turn into a large unsigned one.
    packet.SetBodySize(-5);
    FishCaughtAnswer caught = {};
    EXPECT_FALSE(ReadFishCaught(packet, &caught));
    packet.SetBodySize(32000);
    CSendPacketReader reader(packet);
    uint8_t byte = 0;
    int read = 0;
    // The cap of 40000 lies above the claimed 32000, so it ends the loop only if the reader fails
    // to stop by itself. The count is of successful reads, and it must match the packet's area,
    // not the claimed size.
    while (reader.ReadU8(&byte) && read < 40000)
        ++read;
    EXPECT_EQ(kPacketMaxBodySize, read);
}

}
