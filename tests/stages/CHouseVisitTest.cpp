/*
 * Walks CHouseVisit through fake screens while the main session talks over loopback to servers
 * played by scripts. A test hands the client a channel list, starts a request and pumps manager
 * frames, on which the visit advances. Results are read from the stage log, which holds the
 * notifications the screens got, and from the packets the servers received. The visit is a
 * singleton and the screens keep their switches in statics, so both are reset before each test. A
 * server's script is laid out before the client connects to it.
 */
#include "client/stages/CHouseVisit.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedServer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

namespace
{

// The screens a visit walks through: the main menu (3) and the chat room (7) leave for the lobby
// on 67, the lobby (5) changes to the channel of 53 when told to, the shop (9) does nothing.
class WalkStage : public FakeStage
{
public:
    void OnNotify(int code, void* object, int value) override
    {
        FakeStage::OnNotify(code, object, value);
        // The reaction depends on the code alone, not on the screen, because the same class stands
        // in all four slots.
        if (code == CHouseVisit::NotifyLeaveForLobby)
            ::ChangeStage(CHouseVisit::StageLobby);
        // The room number is read as 16 bits, so a larger one arrives cut: 70012 becomes 4476.
        if (code == CHouseVisit::NotifyJoinRoom && object != nullptr)
            s_joinedRoom = *static_cast<const uint16_t*>(object);
        // With the switch off, the lobby takes the request to change channel and stays where it
        // is, so a test can see what the visit does when no change follows.
        if (code != CHouseVisit::NotifyChangeChannel || !s_lobbyReconnects)
            return;
        const CChannelInfo* channel = static_cast<const CChannelInfo*>(object);
        // The channel list carries the port as a signed short, so 50000 travels as -15536. The
        // cast to uint16_t gives 50000 again even if the field was sign-extended.
        GetGameNet()->ConnectGameServer(channel->m_host, uint16_t(channel->m_port), false);
    }

    // Static because the stage table makes the screens through a plain function and a test never
    // holds the object.
    inline static bool s_lobbyReconnects = true;
    // -1 means that no join notification has come, which no room number can be confused with, as
    // those are unsigned.
    inline static int s_joinedRoom = -1;
};

const StageTableRow* WalkStageTable()
{
    // Static storage keeps the returned pointer valid after the call and starts the slots not
    // named below as zeros.
    static StageTableRow table[CStageManager::StageCount];
    for (int index : { 3, 5, 7, 9 })
        table[index] = { MakeStage<WalkStage>, nullptr };
    return table;
}

struct Channel
{
    int16_t id;
    uint8_t type;
    uint16_t port;
};

// The stage manager with the walk's screens over the real main session, logged in to a game
// server played by a script ("connected"); a second script plays another channel's server.
class HouseVisitTest : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        StageManagerFixture::SetUp();
        // The singleton outlives a single test, so a walk left over from an earlier one would go
        // on in this one's frames.
        CHouseVisit::GetInstance()->Reset();
        WalkStage::s_lobbyReconnects = true;
        WalkStage::s_joinedRoom = -1;
        g_userInfo.AddChar(0, 7, false);
        CCharInfo* character = g_userInfo.GetCurrentChar();
        character->m_created = 1;
        // The grade check of the invitation test rests on this level: 10 is above the limit of 5
        // on channel 5.
        character->m_level = 10;
        std::wcscpy(character->m_name, L"Ace");
        ASSERT_TRUE(GetGameNet()->Initialize(CClientNet::kModeBoth, true));
        // Both servers listen before the test body runs, since the tests write their ports into
        // channel lists and the client connects to them.
        ASSERT_TRUE(connected.Listen());
        ASSERT_TRUE(other.Listen());
    }

    void TearDown() override
    {
        CHouseVisit::GetInstance()->Reset();
        StageManagerFixture::TearDown();
    }

    const StageTableRow* StageTable() override { return WalkStageTable(); }

    // The server's part of a character login, and of the logout when the client leaves it.
    static void PlayGameServer(ScriptedServer& server, bool left)
    {
        // Called before the client connects, so these calls queue steps for the server to play
        // later; waiting here would block the test before there is anyone to talk to.
        server.SendKeyPlain();
        server.AwaitCommand(GameProtocol::kCharacterLogin);
        CSendPacket reply(GameProtocol::kCharacterLoginReply);
        reply.AddShort(0);
        reply.AddByte(1);
        server.Send({ ScriptedServer::Packet(reply) });
        // A server the walk is going to leave must also answer the logout. Pass true only for a
        // test that moves on to another server.
        if (!left)
            return;
        server.AwaitCommand(GameProtocol::kLogout);
        server.Send({ ScriptedServer::Packet(GameProtocol::kLogoutReply) });
    }

    void LogIn(bool left = false)
    {
        // The script comes first so that the connect below, which reports the result of the login,
        // finds a server ready to answer.
        PlayGameServer(connected, left);
        ASSERT_TRUE(GetGameNet()->ConnectGameServer(L"127.0.0.1", connected.GetPort(), false));
    }

    void GiveChannels(const std::vector<Channel>& channels)
    {
        CSendPacket list(GameProtocol::kChannelList);
        list.AddByte(uint8_t(channels.size()));
        for (const Channel& channel : channels)
        {
            list.AddShort(channel.id);
            list.AddByte(channel.type);
            list.AddWString(L"127.0.0.1", CChannelInfo::HostUnits - 1);
            list.AddShort(int16_t(channel.port));
            list.AddShort(0);
        }
        // The list goes straight into the session's packet handler, so it needs no server and also
        // works without a login.
        GetGameNet()->OnReceivePacket(Received(list).get());
        ASSERT_EQ(int(channels.size()), GetGameNet()->GetChannelCount());
    }

    // Everything the client sent before is with the server once a keep-alive sent now is.
    static void Flush(ScriptedServer& server)
    {
        // TCP keeps the order of what is sent, so this marker cannot overtake an earlier request.
        // Without it, an empty result from Requests could just mean that the packet was still on
        // its way.
        CSendPacket marker(GameProtocol::kKeepAlive);
        ASSERT_TRUE(GetGameNet()->SendTCP(&marker));
        server.AwaitCommand(GameProtocol::kKeepAlive);
        ASSERT_TRUE(server.WaitIdle());
    }

    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            manager->Frame(16.0f);
    }

    // The requests a server got after the login, by command.
    static std::vector<ScriptedServer::Received> Requests(ScriptedServer& server, int16_t command)
    {
        std::vector<ScriptedServer::Received> found;
        for (const ScriptedServer::Received& received : server.GetReceived())
        {
            if (received.command == command)
                found.push_back(received);
        }
        return found;
    }

    static int Count(const std::string& entry) { return int(std::count(StageLog().begin(), StageLog().end(), entry)); }

    static void AddText(std::vector<uint8_t>* bytes, const wchar_t* text)
    {
        for (const wchar_t* at = text;; ++at)
        {
            // Low byte first, two bytes a character, and the terminator is written before the loop
            // ends: "Ace" gives eight bytes, an empty text two.
            bytes->push_back(uint8_t(*at & 0xFF));
            bytes->push_back(uint8_t(*at >> 8));
            if (*at == L'\0')
                break;
        }
    }

    // Must stay declared before scoped and sessions, which refer to it: members are destroyed in
    // reverse order, so the clock outlives both.
    ManualClock clock;
    ScopedClock scoped{ &clock };
    MessageBoxRecorder boxes;
    GameNetHarness sessions{ clock };
    ScopedPlayerDataLinks playerData;
    ScriptedServer connected;
    ScriptedServer other;
};

// The wanted channel 1 is on the second server while the login is on channel 2, so the walk has to
// leave the main menu, change channel once and only then ask for the room.
TEST_F(HouseVisitTest, OwnHouseFromTheMainMenuPassesTheLobbyChangesToChannelOneOnceAndAsksForTheRoom)
{
    LogIn(true);
    GiveChannels({ { 1, 0, other.GetPort() }, { 2, 0, connected.GetPort() } });
    PlayGameServer(other, false);
    CSendPacket house(GameProtocol::kHouseInfo);
    house.AddByte(3);
    for (int value : { 120, 4, 9 })
        house.AddInt(value);
    for (int bonus = 0; bonus < 4; ++bonus)
        house.AddByte(0);
    ASSERT_TRUE(g_userInfo.HandlePacket(Received(house).get()));
    manager->ChangeStage(3);
    CHouseVisit::GetInstance()->RequestOwnHouse();
    EXPECT_TRUE(CHouseVisit::GetInstance()->IsActive());

    Frames(6);
    EXPECT_FALSE(CHouseVisit::GetInstance()->IsActive());
    EXPECT_EQ(5, manager->GetCurrentIndex());
    EXPECT_EQ(1, Count("stage3.OnNotify 67 0"));
    EXPECT_EQ(1, Count("stage5.OnNotify 53 0"));
    EXPECT_EQ(1, CHouseVisit::GetInstance()->GetCurrentChannel());
    Flush(other);
    // The request must go to the new channel's server only; one sent before the change would turn
    // up here.
    EXPECT_TRUE(Requests(connected, CHouseVisit::CommandCreateRoom).empty());
    const std::vector<ScriptedServer::Received> rooms = Requests(other, CHouseVisit::CommandCreateRoom);
    ASSERT_EQ(1u, rooms.size());
    std::vector<uint8_t> expected;
    AddText(&expected, L"My Room ^.~");
    // The 3 is the first byte of the house info given above.
    for (uint8_t byte : { 1, 1, 0, 16, 0, 3, 255 })
        expected.push_back(byte);
    AddText(&expected, L"Ace");
    EXPECT_EQ(expected, rooms[0].body);
}

TEST_F(HouseVisitTest, AFriendsRoomIsJoinedByRequestOrThroughTheLobby)
{
    LogIn();
    GiveChannels({ { 4, 1, connected.GetPort() } });
    manager->ChangeStage(7);
    struct Case
    {
        bool byRequest;
        const wchar_t* name;
    };
    const Case cases[] = { { true, L"Bartholomew_Q" }, { false, L"Cara" } };
    for (const Case& test : cases)
    {
        manager->ChangeStage(7);
        WalkStage::s_joinedRoom = -1;
        // 70012 does not fit in 16 bits, which shows that only the low part, 4476, reaches the
        // lobby's notification.
        CHouseVisit::GetInstance()->RequestFriendHouse(test.name, 4, 70000 + 12);
        CHouseVisit::GetInstance()->CheckChannelGrade(test.byRequest);
        Frames(4);
        EXPECT_FALSE(CHouseVisit::GetInstance()->IsActive()) << test.byRequest;
        EXPECT_EQ(test.byRequest ? -1 : (70012 & 0xFFFF), WalkStage::s_joinedRoom);
        // The log is not cleared between the cases, so the one by request has to run first: after
        // the other, its count would be 1 instead of 0.
        EXPECT_EQ(test.byRequest ? 0 : 1, Count("stage5.OnNotify 31 2"));
    }
    Flush(connected);
    const std::vector<ScriptedServer::Received> joins = Requests(connected, CHouseVisit::CommandJoinByRequest);
    ASSERT_EQ(1u, joins.size());
    std::vector<uint8_t> expected;
    // The friend's name is cut to twelve characters.
    AddText(&expected, L"Bartholomew_");
    // The channel follows the name as two bytes, low byte first: 4, 0.
    expected.push_back(4);
    expected.push_back(0);
    EXPECT_EQ(expected, joins[0].body);
}

TEST_F(HouseVisitTest, AnInvitationAcceptedInTheBoxChecksTheChannelsGrade)
{
    GiveChannels({ { 4, 1, connected.GetPort() }, { 5, 2, connected.GetPort() } });
    manager->ChangeStage(5);
    struct Case
    {
        int16_t channel;
        bool active;
        bool box;
    };
    // Channel 5 takes characters up to level 5 only; channel 9 is not in the list.
    const Case cases[] = { { 4, true, false }, { 5, false, true }, { 9, false, false } };
    for (const Case& test : cases)
    {
        manager->CloseMessageBox();
        CHouseVisit::GetInstance()->Reset();
        CHouseVisit::GetInstance()->RequestFriendHouse(L"Cara", test.channel, 2);
        // The request alone only remembers the friend; the walk starts once the channel's grade
        // has been checked.
        EXPECT_FALSE(CHouseVisit::GetInstance()->IsActive());
        // Stands for the accepted box: the manager passes the notification on to the grade check.
        manager->OnNotify(CStageManager::NotifyChannelGrade, nullptr, 0);
        EXPECT_EQ(test.active, CHouseVisit::GetInstance()->IsActive()) << test.channel;
        EXPECT_EQ(test.box, manager->IsMessageBoxOpen()) << test.channel;
        if (!test.box)
            continue;
        EXPECT_STREQ(g_clientContext.GetText("MSG_INVITE_FRIEND_RESULT_GRADE"),
                     manager->GetMessageBox().GetStatic(CGuiPopMessageBox::IdMessage)->GetText());
    }
}

TEST_F(HouseVisitTest, ABoxAStrangeScreenOrAMissingChannelEndsTheWalkWithNothingSent)
{
    LogIn();
    GiveChannels({ { 2, 0, connected.GetPort() } });
    struct Case
    {
        const char* why;
        int startStage;
        bool boxAfterFirstFrame;
    };
    // The own house's channel 1 is not in this list.
    const Case cases[] = {
        { "box", 3, true },
        { "shop", 9, false },
        { "unknown channel", 5, false },
    };
    for (const Case& test : cases)
    {
        manager->CloseMessageBox();
        manager->ChangeStage(test.startStage);
        // Cleared for each case so that the count of channel changes below covers this walk alone.
        StageLog().clear();
        CHouseVisit::GetInstance()->RequestOwnHouse();
        Frames(1);
        // The box opens in the middle of the walk, after one frame, and nobody answers it; the
        // walk has to end by itself.
        if (test.boxAfterFirstFrame)
            manager->ShowMessageBox(L"Leave the room?", CGuiPopMessageBox::ModeYesNo, 0, nullptr, 0);
        Frames(5);
        EXPECT_FALSE(CHouseVisit::GetInstance()->IsActive()) << test.why;
        EXPECT_EQ(0, Count("stage5.OnNotify 53 0")) << test.why;
    }
    Flush(connected);
    EXPECT_TRUE(Requests(connected, CHouseVisit::CommandCreateRoom).empty());
    EXPECT_TRUE(Requests(connected, CHouseVisit::CommandJoinByRequest).empty());
}

TEST_F(HouseVisitTest, TwoChannelsOnOneAddressEndTheWalkAfterOneChange)
{
    LogIn();
    // Sorted by type, channel 2 comes first and is the one found on the shared address.
    GiveChannels({ { 1, 1, connected.GetPort() }, { 2, 0, connected.GetPort() } });
    // The client stays on the address where it finds channel 2, so channel 1 is never reached. Ten
    // frames with one request for a change show that the visit gives up instead of asking again.
    WalkStage::s_lobbyReconnects = false;
    manager->ChangeStage(5);
    CHouseVisit::GetInstance()->RequestOwnHouse();
    Frames(10);
    EXPECT_FALSE(CHouseVisit::GetInstance()->IsActive());
    EXPECT_EQ(1, Count("stage5.OnNotify 53 0"));
    Flush(connected);
    EXPECT_TRUE(Requests(connected, CHouseVisit::CommandCreateRoom).empty());
}

}
