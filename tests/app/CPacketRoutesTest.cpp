/*
 * Checks how an arriving packet finds the part of the client that handles it. The route table is
 * first compared with the hostile server's command list and with what the owners' own handlers
 * accept. Built packets then go through the real main session, and their effect is looked for in
 * the stage log, in the latest engine trace and in the account, inventory and messenger data.
 * Those places are shared by the whole process, so the tests clear the log or write a marker trace
 * before the packet whose effect they judge.
 */
#include "client/app/CPacketRoutes.h"
#include "client/data/CMessenger.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/guild/CGuildPackets.h"
#include "engine/include/KepExports.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/net/GameNetHarness.h"
#include "tools/devserver/DevHostile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{

using namespace GameProtocol;

// The whole entry must match, so looking for "stage1.OnPacket 500" is not satisfied by
// "stage1.OnPacket 5006".
bool Logged(const std::string& entry)
{
    return std::find(StageLog().begin(), StageLog().end(), entry) != StageLog().end();
}

// Finds part of a trace, as the text looked for may stand inside a longer line. Only the latest
// trace is held: a later one replaces it, so this must be asked before anything else is traced.
bool TraceHas(const std::string& text)
{
    return std::string(KepGetTraceMsgA()).find(text) != std::string::npos;
}

// These words are compared with the owner labels written in the tests below, so changing one here
// means changing it there. A route without a case gives "?", which equals none of those labels.
const char* RouteName(PacketRoute route)
{
    switch (route)
    {
    case PacketRoute::Relay:
        return "relay";
    case PacketRoute::StageManager:
        return "stage manager";
    case PacketRoute::Account:
        return "account";
    case PacketRoute::Inventory:
        return "inventory";
    case PacketRoute::Messenger:
        return "messenger";
    case PacketRoute::DungeonGate:
        return "dungeon gate";
    case PacketRoute::CurrentStage:
        return "current stage";
    }
    return "?";
}

// "none" stands for a command without a row, so a missing row shows up as a failed comparison
// instead of a null pointer.
std::string RouteOf(int command)
{
    const PacketRouteRow* row = CPacketRoutes::Find(command);
    return row != nullptr ? RouteName(row->route) : "none";
}

// Fake stages under the stage manager over the real main session, both handed down by the
// client's own wiring: a packet arrives at the session as its connection hands it over.
class PacketRoutesTest : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the manager is used further down. The log is
        // cleared last, so that nothing written while entering stage 1 can be taken for the effect
        // of a packet.
        StageManagerFixture::SetUp();
        ASSERT_TRUE(sessions.Main()->Initialize(CClientNet::kModeBoth, true));
        CMessenger::GetInstance()->Reset();
        CInventory::GetInstance()->ResetForTests();
        manager->ChangeStage(1);
        StageLog().clear();
    }

    void TearDown() override
    {
        StageManagerFixture::TearDown();
        // The inventory and the messenger outlive the fixture, so they are emptied again for
        // whichever test runs next.
        CInventory::GetInstance()->ResetForTests();
        CMessenger::GetInstance()->Reset();
    }

    // The received copy is a temporary that lives until the end of this statement, so it stays
    // valid for the whole call and is gone afterwards.
    void Arrive(const CSendPacket& sent) { sessions.Main()->OnReceivePacket(Received(sent).get()); }

    // The order of these members matters: the other two are given the clock, so it has to be
    // constructed before them and destroyed after them.
    ManualClock clock;
    ScopedClock scopedClock{ &clock };
    GameNetHarness sessions{ clock };
};

TEST(PacketRoutes, EveryCommandHasOneRow)
{
    std::set<int> commands;
    for (int index = 0; index < CPacketRoutes::GetRowCount(); ++index)
        EXPECT_TRUE(commands.insert(CPacketRoutes::GetRows()[index].command).second)
            << CPacketRoutes::GetRows()[index].command;
    EXPECT_EQ(nullptr, CPacketRoutes::Find(5555));
    EXPECT_EQ(nullptr, CPacketRoutes::Find(-1));
}

// The development server's hostile mode sends every command of the table, so a command added to
// it is tried with garbage too.
TEST(PacketRoutes, TheHostileServerSendsEveryCommandOfTheTable)
{
    const std::vector<int16_t>& hostile = DevHostile::GetCommands();
    for (int index = 0; index < CPacketRoutes::GetRowCount(); ++index)
    {
        const int16_t command = CPacketRoutes::GetRows()[index].command;
        // The check runs one way: each row must be in the hostile list, while that list may hold
        // further commands.
        EXPECT_NE(hostile.end(), std::find(hostile.begin(), hostile.end(), command)) << command;
    }
}

// Every command an owner's own switch takes (offered an empty body) has its row for that owner,
// and no owner's row names a command it does not take: the table and the handlers agree.
TEST_F(PacketRoutesTest, TheTableAndTheOwnersSwitchesAgree)
{
    CReceivePacket packet;
    std::map<int, std::string> taken;
    // The counter is an int because a 16-bit one could not pass 32767, its largest value, and the
    // loop would not end.
    for (int command = 0; command <= 32767; ++command)
    {
        const auto offer = [&](const char* owner, auto take)
        {
            // One packet serves all the offers, so its command, empty body and read position are
            // set again each time; otherwise an owner would start where the one before it stopped
            // reading.
            packet.SetCommand(static_cast<int16_t>(command));
            packet.SetBodySize(0);
            packet.Rewind();
            if (!take())
                return;
            // A command already in the map was accepted by an earlier owner in this same round, so
            // two owners claim it.
            EXPECT_EQ(0u, taken.count(command)) << command << " taken by " << taken[command] << " and " << owner;
            taken[command] = owner;
        };
        offer("relay", [&] { return sessions.Main()->HandleRelayPacket(&packet); });
        offer("stage manager", [&] { return manager->HandlePacket(&packet); });
        offer("account", [&] { return g_userInfo.HandlePacket(&packet); });
        offer("inventory", [&] { return CInventory::GetInstance()->HandlePacket(&packet); });
        offer("messenger", [&] { return CMessenger::GetInstance()->HandlePacket(&packet); });
        // Guild replies are recognised by their command alone, without offering the packet to a
        // stage, and must be routed to the current stage.
        if (CGuildPackets::IsReply(static_cast<int16_t>(command)))
            taken[command] = "current stage";
    }
    // First direction: what an owner accepted must have a row naming that owner. A command without
    // a row compares as "none" and fails.
    for (const auto& owner : taken)
        EXPECT_EQ(owner.second, RouteOf(owner.first)) << owner.first;
    for (int index = 0; index < CPacketRoutes::GetRowCount(); ++index)
    {
        const PacketRouteRow& row = CPacketRoutes::GetRows()[index];
        // No handler of these two routes was offered packets above, so the map cannot confirm
        // their rows.
        if (row.route == PacketRoute::CurrentStage || row.route == PacketRoute::DungeonGate)
            continue;
        EXPECT_EQ(1u, taken.count(row.command)) << row.command << " is routed to " << RouteName(row.route);
    }
}

TEST_F(PacketRoutesTest, APacketOfEachRouteReachesItsOwnerAndNoOtherThroughTheMainSession)
{
    CSendPacket relayFailed(kRelayFailed);
    CSendPacket money(kMoneyUpdate);
    money.AddInt(300);
    money.AddInt(4000);
    CSendPacket characters(kCharacterList);
    characters.AddInt(77);
    characters.AddInt(1500);
    characters.AddByte(0);
    characters.AddInt(0);
    characters.AddByte(0);
    characters.AddByte(0);
    CSendPacket received(kItemsReceived);
    received.AddShort(0);
    received.AddShort(0);
    CSendPacket friends(kFriendList);
    friends.AddByte(1);
    friends.AddInt(9);
    friends.AddWString(L"Cara", 12);
    friends.AddByte(2);
    friends.AddShort(4);
    CSendPacket rooms(kRoomList);
    rooms.AddShort(0);
    CSendPacket gate(kDungeonGateOpened);
    gate.AddByte(0);
    struct Case
    {
        const char* route;
        const CSendPacket* packet;
        // A plain function pointer, so the lambdas below can capture nothing; the manager is
        // passed in for the case that needs it.
        bool (*reached)(CStageManager* manager);
    };
    // Each check looks for a trace its owner alone leaves, such as the 300 sent as the first
    // integer of the money packet turning up as cash. The dungeon gate's check always holds, so
    // that case rests on the general checks in the loop.
    const Case cases[] = {
        { "relay", &relayFailed,
          [](CStageManager* manager)
          {
              return manager->IsMessageBoxOpen() &&
                     std::wcsstr(manager->GetMessageBox().GetStatic(CGuiPopMessageBox::IdMessage)->GetText(),
                                 L"NETERR_RELAYSERVER_PROBLEM") != nullptr;
          } },
        { "stage manager", &money,
          [](CStageManager*) { return g_userInfo.GetCash() == 300 && Logged("stage1.Refresh"); } },
        { "account", &characters, [](CStageManager*) { return g_userInfo.IsListReceived(); } },
        { "inventory", &received, [](CStageManager*) { return Logged("stage1.OnNotify 37 0"); } },
        { "messenger", &friends, [](CStageManager*) { return CMessenger::GetInstance()->GetFriendCount() == 1; } },
        { "current stage", &rooms, [](CStageManager*) { return Logged("stage1.OnPacket 5006"); } },
        { "dungeon gate", &gate, [](CStageManager*) { return true; } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.route);
        EXPECT_EQ(test.route, RouteOf(test.packet->GetCommand()));
        StageLog().clear();
        // Replaces whatever the previous case traced last, so the "no owner" check below cannot be
        // answered by an older message.
        KepTraceA("before %d\n", test.packet->GetCommand());
        Arrive(*test.packet);
        EXPECT_TRUE(test.reached(manager));
        // The stage may log OnPacket for its own route only. The room list, command 5006, must
        // give "stage1.OnPacket 5006", while the inventory case reaches the stage as OnNotify and
        // must not log OnPacket.
        const bool stageOwns = std::string(test.route) == "current stage";
        EXPECT_EQ(stageOwns, Logged("stage1.OnPacket " + std::to_string(test.packet->GetCommand())));
        EXPECT_FALSE(TraceHas("no owner"));
        // The relay case opens a message box, which would otherwise still be open during the next
        // cases.
        manager->CloseMessageBox();
    }
}

TEST_F(PacketRoutesTest, AScreensCommandWithNoCurrentStageIsDroppedQuietly)
{
    // Destroyed, the manager has no current stage.
    manager->Destroy();
    // If the marker is still the latest trace after the packet, nothing was traced on its way.
    KepTraceA("marker\n");
    CSendPacket rooms(kRoomList);
    rooms.AddShort(0);
    Arrive(rooms);
    EXPECT_STREQ("marker\n", KepGetTraceMsgA());
}

// A command of no row reaches the current stage, as its screen may know it; the table traces it
// the first time.
TEST_F(PacketRoutesTest, AnUnknownCommandIsTracedOnceAndOfferedToTheCurrentStage)
{
    for (int16_t command : { int16_t(5555), int16_t(7666), int16_t(32767) })
    {
        SCOPED_TRACE(command);
        StageLog().clear();
        Arrive(CSendPacket(command));
        EXPECT_TRUE(TraceHas("Command " + std::to_string(command) +
                             " has no owner in the command table; offered to the current stage."))
            << KepGetTraceMsgA();
        EXPECT_TRUE(Logged("stage1.OnPacket " + std::to_string(command)));
        KepTraceA("marker\n");
        StageLog().clear();
        // The second packet has a body and the first had none: being traced once goes by the
        // command, not by the content.
        CSendPacket again(command);
        again.AddInt(1);
        Arrive(again);
        EXPECT_STREQ("marker\n", KepGetTraceMsgA());
        EXPECT_TRUE(Logged("stage1.OnPacket " + std::to_string(command)));
    }
    // With no current stage it goes nowhere.
    manager->Destroy();
    StageLog().clear();
    // This command was already traced in the loop, so only the empty stage log is of interest
    // here.
    Arrive(CSendPacket(int16_t(5555)));
    EXPECT_TRUE(StageLog().empty());
}

// A negative command, which no table can hold, is dropped by the main session and traced each time.
TEST_F(PacketRoutesTest, ANegativeCommandIsTracedAndDropped)
{
    // The two ends of the negative range of a 16-bit command.
    for (int16_t command : { int16_t(-1), int16_t(-32768) })
    {
        SCOPED_TRACE(command);
        StageLog().clear();
        Arrive(CSendPacket(command));
        EXPECT_TRUE(TraceHas("Command " + std::to_string(command) + " is no command; dropped.")) << KepGetTraceMsgA();
        EXPECT_TRUE(StageLog().empty());
    }
}

// A body its owner read past is traced as dropped, whoever its owner (owners that measure the body
// first trace their own refusal); a whole one is not.
TEST_F(PacketRoutesTest, ABodyCutShortIsTracedAsDropped)
{
    struct Case
    {
        const char* what;
        int16_t command;
        int bodySize;
        bool traced;
    };
    // Eight bytes hold the two four-byte integers of a balance, so nothing is missing. Three bytes
    // end inside the first integer of a character list, so its owner reads past the end.
    const Case cases[] = {
        { "a balance of 8 bytes", kMoneyUpdate, 8, false },
        { "a character list cut to 3", kCharacterList, 3, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The case that expects no trace needs a known latest message, not one left over from the
        // packet before.
        KepTraceA("marker\n");
        CSendPacket packet(test.command);
        for (int at = 0; at < test.bodySize; ++at)
            packet.AddByte(0);
        Arrive(packet);
        const std::string line = "Command " + std::to_string(test.command) + ": its " + std::to_string(test.bodySize) +
                                 "-byte body is cut short; what did not fit was dropped.";
        EXPECT_EQ(test.traced, TraceHas(line)) << KepGetTraceMsgA();
        manager->CloseMessageBox();
    }
}

}
