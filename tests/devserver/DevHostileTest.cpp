/*
 * Tests garbage packets made from a seed and a number, the text that sets up a burst of them, and
 * the run that sends the burst. A run gets its parsed settings and the known bodies first;
 * OnRequest then starts a burst and Update sends what is due through the link. Times are passed in
 * as plain numbers and the link only records, so these tests need neither a server nor real
 * waiting.
 */
#include "tools/devserver/DevHostile.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "tools/devserver/DevMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{
// The well-formed bodies that garbage is made from, 18 and 6 bytes long. The tests also measure
// each made body against them.
const std::map<int16_t, std::vector<uint8_t>> kBodies = {
    { kRoomList, { 2, 0, 1, 0, 0, 0, 'R', 0, 0, 0, 2, 0, 0, 0, 'S', 0, 0, 0 } },
    { kNotice, { 'h', 0, 'i', 0, 0, 0 } },
};

struct Sent
{
    int connection;
    int16_t command;
    size_t size;
};

class RecordingLink : public IDevMatchLink
{
public:
    // Keeps plain values and not the pointer, so the records do not depend on how long the packet
    // lives.
    void SendToConnection(int connection, CSendPacket* packet) override
    {
        sent.push_back({ connection, packet->GetCommand(), size_t(packet->GetPacketLength() - kPacketHeaderSize) });
    }
    void Note(const std::string& text) override { notes += text + "\n"; }

    std::vector<Sent> sent;
    std::string notes;
};

// Tells whether a command number has an entry in the protocol's name table.
bool IsNamed(int16_t command)
{
    return std::any_of(std::begin(kCommandNames), std::end(kCommandNames),
                       [&](const CommandName& entry) { return entry.command == command; });
}

// A failure is sent again from its seed: the same seed and number make the same packet, another
// seed other packets.
TEST(DevHostile, MakesEachPacketAgainFromItsSeedAndNumber)
{
    // Two separate objects with one seed, so equal packets cannot come from state kept inside a
    // single object.
    const DevHostile first(1021, kBodies);
    const DevHostile again(1021, kBodies);
    const DevHostile other(1022, kBodies);
    size_t differing = 0;
    for (uint64_t index = 0; index < 200; ++index)
    {
        const DevHostilePacket made = first.Make(index);
        const DevHostilePacket remade = again.Make(index);
        EXPECT_EQ(made.command, remade.command) << index;
        EXPECT_EQ(made.body, remade.body) << index;
        EXPECT_EQ(made.steps, remade.steps) << index;
        const DevHostilePacket another = other.Make(index);
        differing += another.command != made.command || another.body != made.body ? 1 : 0;
    }
    // Two seeds may make the same packet at some number by chance, so not all 200 have to differ.
    EXPECT_GT(differing, 150u);
}

// Every kind of garbage comes within a few hundred packets, and each fits one packet.
TEST(DevHostile, SendsEveryKindOfGarbageAndEachFitsAPacket)
{
    const DevHostile hostile(7, kBodies);
    const std::vector<int16_t>& commands = DevHostile::GetCommands();
    // One packet can count in several of these, for example as both endless and longer.
    size_t unknown = 0, whole = 0, endless = 0, shorter = 0, longer = 0;
    for (uint64_t index = 0; index < 500; ++index)
    {
        const DevHostilePacket made = hostile.Make(index);
        ASSERT_LE(made.body.size(), size_t(kPacketMaxBodySize)) << index;
        ASSERT_FALSE(made.steps.empty()) << index;
        const bool handled = std::find(commands.begin(), commands.end(), made.command) != commands.end();
        // A command outside the handled list must be truly unknown: without a name, and below the
        // end marks so that it cannot be mistaken for the end of a burst.
        if (!handled)
        {
            EXPECT_FALSE(IsNamed(made.command)) << made.command;
            EXPECT_LT(made.command, DevHostile::kFirstEndMark);
            ++unknown;
            continue;
        }
        const auto known = kBodies.find(made.command);
        // Without a known body there is nothing to compare the made one with.
        if (known == kBodies.end())
            continue;
        whole += made.body == known->second ? 1 : 0;
        // Looks for the words at the very start of the steps, not anywhere in them.
        endless += made.steps.find("no zero") == 0 ? 1 : 0;
        shorter += made.body.size() < known->second.size() ? 1 : 0;
        longer += made.body.size() > known->second.size() ? 1 : 0;
    }
    // The seed is fixed, so these counts are the same on each run and cannot fail now and then.
    EXPECT_GT(unknown, 0u);
    EXPECT_GT(whole, 0u);
    EXPECT_GT(endless, 0u);
    EXPECT_GT(shorter, 0u);
    EXPECT_GT(longer, 0u);
}

TEST(DevHostileSettings, ReadsABoundedBurstByCommandNameOrNumber)
{
    struct Case
    {
        const char* text;
        bool valid;
        int16_t trigger;
        uint32_t seed;
    };
    // The fields are trigger, seed, milliseconds and packet count. The rows try 0 and a value too
    // large for both the time and the count, a missing and an extra field, and a negative seed.
    // The largest 32-bit seed must come through whole.
    const Case cases[] = {
        { "kRoomChat:1022:5000:250", true, kRoomChat, 1022 },
        { "6007:4294967295:1:1", true, kRoomChat, 4294967295u },
        { "kNoSuchCommand:1:5000:250", false, 0, 0 },
        { "kRoomChat:1:0:250", false, 0, 0 },
        { "kRoomChat:1:600001:250", false, 0, 0 },
        { "kRoomChat:1:5000:0", false, 0, 0 },
        { "kRoomChat:1:5000:100001", false, 0, 0 },
        { "kRoomChat:1:5000", false, 0, 0 },
        { "kRoomChat:1:5000:250:9", false, 0, 0 },
        { "kRoomChat:-1:5000:250", false, 0, 0 },
    };
    for (const Case& entry : cases)
    {
        DevHostileSettings settings;
        std::string error;
        EXPECT_EQ(entry.valid, settings.Parse(entry.text, &error)) << entry.text;
        // The error text has to be empty on success and filled on failure, so a caller can show it
        // as it is.
        EXPECT_EQ(entry.valid, error.empty()) << entry.text << ": " << error;
        if (entry.valid)
        {
            EXPECT_EQ(entry.trigger, settings.trigger) << entry.text;
            EXPECT_EQ(entry.seed, settings.seed) << entry.text;
        }
    }
}

// A burst starts once, on the connection that asked for its trigger, spreads its packets over its
// time and ends at its count, noting each packet's number before it.
TEST(DevHostileRun, StartsOnItsTriggerOnceAndEndsAtItsCount)
{
    DevHostileSettings settings;
    std::string error;
    // Ten packets over 1000 ms makes one every 100 ms.
    ASSERT_TRUE(settings.Parse("kRoomChat:5:1000:10", &error)) << error;
    DevHostileRun run({ settings }, kBodies);
    RecordingLink link;
    // Another command than the trigger, so the update after it must send nothing.
    run.OnRequest(3, kRoomList, 100, &link);
    run.Update(200, &link);
    EXPECT_TRUE(link.sent.empty());
    run.OnRequest(4, kRoomChat, 1000, &link);
    run.Update(1000, &link);
    // The first packet is due at the very moment of the trigger.
    EXPECT_EQ(1u, link.sent.size());
    run.Update(1500, &link);
    // Due at 1000, 1100, 1200, 1300, 1400 and 1500, which makes six; one late update sends all
    // that have become due.
    EXPECT_EQ(6u, link.sent.size());
    // The same request again starts nothing more.
    run.OnRequest(3, kRoomChat, 1600, &link);
    run.Update(2000, &link);
    // Long after the end, so a burst that ran past its count would show here.
    run.Update(9000, &link);
    // The ten packets, then the end mark of the first burst.
    ASSERT_EQ(11u, link.sent.size());
    // Connection 3 asked too, but only after the burst had started, so everything, the end mark
    // included, belongs to connection 4.
    for (const Sent& sent : link.sent)
        EXPECT_EQ(4, sent.connection);
    EXPECT_EQ(DevHostile::EndMark(0), link.sent.back().command);
    // The largest value a 16-bit command can hold.
    EXPECT_EQ(32767, DevHostile::EndMark(0));
    EXPECT_NE(std::string::npos, link.notes.find("hostile 5#0: ")) << link.notes;
    EXPECT_NE(std::string::npos, link.notes.find("hostile 5#9: ")) << link.notes;
    // Numbers start at 0, so ten packets end at 9. The colon in the searched text keeps 5#1 from
    // matching 5#10.
    EXPECT_EQ(std::string::npos, link.notes.find("hostile 5#10: ")) << link.notes;
    EXPECT_NE(std::string::npos, link.notes.find("hostile burst 5 ended: 10 packets sent, then the end mark 32767"))
        << link.notes;
}
}
