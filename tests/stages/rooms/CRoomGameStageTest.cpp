// Both game-room layouts over the match test bed's engine, one table where they agree: the start
// rule, F5, the idle master, bubbles, the peer set-up of a match, moves and swaps (observers
// too), the closed places, the match type of the second layout, and ids the server names that
// have no card or bubble list.

#include "client/stages/rooms/CRoomGameStage.h"
#include "client/actors/MotionManager.h"
#include "client/data/CEmotionList.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/chat/CGuiCtrlChatListBox.h"
#include "client/popups/room/CGuiCtrlRoomCharCard.h"
#include "client/popups/room/CGuiCtrlSpectator.h"
#include "client/stages/rooms/CRoomGameStage2.h"
#include "tests/stages/rooms/RoomFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

namespace
{

// Each typed test runs once per layout on a fixture of its own. Tests deliver server packets by
// command number, then compare what the room sent, which boxes it showed and what its cards, user
// list and match players hold. Members of the fixture need "this->", because the base class
// depends on the template parameter.
template <class Room>
class GameRoomTest : public RoomFixture<Room>
{
protected:
    // Serves as the expected value where the layouts differ, so that one test body covers both
    // without a branch.
    static constexpr bool kSecond = std::is_same<Room, CRoomGameStage2>::value;

    // The room entered, we the master of a doubles room of four (game type 0).
    void EnterAsMaster(const std::vector<RoomUser>& others, int players = 4, int matchType = 0)
    {
        // The order matters: the room must be entered before packets reach it, and its settings
        // come before its users. Forget comes last, so that a test sees only what is sent or shown
        // after the set-up.
        this->Enter();
        this->DeliverRoom(0, matchType, players);
        // The fields are id, name, master and ready; the sixth marks an observer. "Me" takes id 0,
        // so the others passed in must use different ids.
        std::vector<RoomUser> users = { { 0, L"Me", 1 } };
        users.insert(users.end(), others.begin(), others.end());
        this->DeliverUsers(users);
        this->Forget();
    }
    // Returns -1 for an empty body, which no byte can equal. The index is not checked, so a caller
    // must first assert how many packets were sent.
    int SentByte(size_t index) const { return this->Sent()[index].body.empty() ? -1 : this->Sent()[index].body[0]; }
};

using GameRooms = testing::Types<CRoomGameStage, CRoomGameStage2>;
TYPED_TEST_SUITE(GameRoomTest, GameRooms);

}

TYPED_TEST(GameRoomTest, TheLayoutLoadsAndBindsFromTheBuiltTree)
{
    // These are ASSERTs because the lines below dereference the cards.
    for (int position = 0; position < 4; ++position)
        ASSERT_NE(nullptr, this->room->GetCard(position)) << position;
    // A position is not the offset of its control's id: position 0 uses the second card control
    // and position 2 the first. Code that computes a card id from a position must go through this
    // mapping.
    EXPECT_EQ(1, this->room->GetCard(0)->GetID() - CRoomGameStageBase::IdFirstCard);
    EXPECT_EQ(0, this->room->GetCard(2)->GetID() - CRoomGameStageBase::IdFirstCard);
    ASSERT_NE(nullptr, this->room->GetChatEdit());
    EXPECT_EQ(this->kSecond, this->room->GetChatListBox() != nullptr);
    EXPECT_EQ(this->kSecond, this->room->GetObserverCard(0) != nullptr);
}

TYPED_TEST(GameRoomTest, AnotherUsersInformationIsReadOnlyAndClosesWhenHeLeaves)
{
    this->EnterAsMaster({ { 1, L"Cara" }, { 2, L"Dan" } });
    this->ExpectReadOnlyInformationOn(1, L"Cara");
    // A fatal failure inside the helper only returns from the helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(this->HasFatalFailure());
    // Both steps act on the same open window, so their order counts: Dan's leaving must not close
    // Cara's information, and then Cara's own leaving must.
    const struct
    {
        int leaves;
        bool open;
    } steps[] = { { 2, true }, { 1, false } };
    for (const auto& step : steps)
    {
        this->DeliverShorts(5016, { step.leaves });
        EXPECT_EQ(step.open, this->MyInfo()->IsOpen()) << step.leaves << " left";
    }
}

TYPED_TEST(GameRoomTest, TheStartRuleAsksForAFullRoomOfReadyUsers)
{
    struct Case
    {
        const char* why;
        int players;
        int matchType;
        std::vector<RoomUser> others;
        std::vector<int> closed;
        bool everyoneReady;
        bool starts;
    };
    // Readiness and the start are separate checks. With places 0 to 2 filled in a room of four,
    // the open place 3 makes IsEveryoneReady false. Closing it makes that true, but three players
    // against four still block the start, except with match type 2. The observer Eve is not ready
    // and yet blocks nothing.
    const Case cases[] = {
        { "everyone ready", 2, 0, { { 1, L"Ann", 0, 1 } }, {}, true, true },
        { "one not ready", 2, 0, { { 1, L"Ann", 0, 0 } }, {}, false, false },
        { "an empty open place", 4, 0, { { 1, L"Ann", 0, 1 }, { 2, L"Bob", 0, 1 } }, {}, false, false },
        { "a closed place does not count", 4, 0, { { 1, L"Ann", 0, 1 }, { 2, L"Bob", 0, 1 } }, { 3 }, true, false },
        { "match type 2 does not compare the count",
          4,
          2,
          { { 1, L"Ann", 0, 1 }, { 2, L"Bob", 0, 1 } },
          { 3 },
          true,
          true },
        { "an observer is no player", 2, 0, { { 1, L"Ann", 0, 1 }, { 5, L"Eve", 0, 0, 0, 1 } }, {}, true, true },
        { "a player count beyond the four places",
          200,
          0,
          { { 1, L"Ann", 0, 1 }, { 2, L"Bob", 0, 1 }, { 3, L"Cid", 0, 1 } },
          {},
          true,
          false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        this->EnterAsMaster(c.others, c.players, c.matchType);
        // Places are closed on the cards directly, after the users are in, so this test does not
        // depend on how the closing packet is read.
        for (int position : c.closed)
            this->room->GetCard(position)->SetClosed(true);
        EXPECT_EQ(c.everyoneReady, this->room->IsEveryoneReady());
        this->room->OnCommand(CRoomGameStageBase::IdStart);
        // The list is compared whole: a refused start must send nothing at all, not merely no
        // 6011.
        EXPECT_EQ(c.starts ? std::vector<int>({ 6011 }) : std::vector<int>(), this->SentCommands());
        // Leaving for the lobby lets the next case enter the room afresh, without this case's
        // users or closed places.
        this->manager->ChangeStage(5);
    }
}

TYPED_TEST(GameRoomTest, F5StartsForTheMasterAndTogglesReadyForOthers)
{
    this->EnterAsMaster({ { 1, L"Ann", 0, 1 } }, 2);
    this->room->MsgProc(WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(std::vector<int>({ 6011 }), this->SentCommands());
    EXPECT_TRUE(this->room->IsStartRequested());

    // The second half enters again as an ordinary member: Ann is the master and we have id 1.
    this->manager->ChangeStage(5);
    this->Enter();
    this->DeliverRoom(0, 0, 2);
    this->DeliverUsers({ { 0, L"Ann", 1 }, { 1, L"Me" } });
    this->Forget();
    this->room->MsgProc(WM_KEYDOWN, VK_F5, 0);
    // The server's answer marks user 1 ready. It has to come between the two key presses, since
    // the value sent is the opposite of the ready state the room holds: first 1, then 0.
    CSendPacket ready(6006);
    ready.AddShort(1);
    ready.AddByte(1);
    this->Deliver(ready);
    this->room->MsgProc(WM_KEYDOWN, VK_F5, 0);
    // An ASSERT, since SentByte below indexes both packets.
    ASSERT_EQ(std::vector<int>({ 6005, 6005 }), this->SentCommands());
    EXPECT_EQ(1, this->SentByte(0));
    EXPECT_EQ(0, this->SentByte(1));
    // The second press only asked to be unready and no 6006 answered it, so the user still counts
    // as ready and may not leave.
    this->room->OnCommand(CRoomGameStageBase::IdBack);
    EXPECT_EQ(std::vector<std::wstring>({ this->Text("MSG_READY_CANNOT_QUIT") }), this->boxHost.Texts());
}

TYPED_TEST(GameRoomTest, AnIdleMasterLeavesAfterThirtySecondsUnlessChatOrALonelyAvatarHoldsTheTimer)
{
    this->EnterAsMaster({ { 1, L"Ann", 0, 1 } }, 2);
    // The frames total 40 seconds by the second one, past the limit, but the chat line between
    // them restarts the count, so only 20 have run. The further 10001 ms make 30001, just over
    // thirty seconds.
    this->room->FrameMove(20000);
    this->room->OnChatSent(L"wait");
    this->room->FrameMove(20000);
    EXPECT_TRUE(this->SentCommands().empty());
    this->room->FrameMove(10001);
    EXPECT_EQ(std::vector<int>({ 6001 }), this->SentCommands());
    EXPECT_EQ(std::vector<std::wstring>({ this->Text("MSG_KICKED_AS_NOT_START_GAME") }), this->boxHost.Texts());

    this->manager->ChangeStage(5);
    this->EnterAsMaster({ { 1, L"Ann", 0, 1 } }, 2);
    // Only the avatar goes; Ann stays in the user list. With one player left in the match the
    // timer stays at zero rather than pausing, so 40 seconds of frames do not remove the master.
    this->match->RemovePlayer(1);
    this->room->FrameMove(20000);
    this->room->FrameMove(20000);
    EXPECT_TRUE(this->SentCommands().empty());
    EXPECT_FLOAT_EQ(0.0f, this->room->GetIdleTimer());
}

TYPED_TEST(GameRoomTest, APositionKeepsItsThreeNewestBubblesForFiveSeconds)
{
    this->EnterAsMaster({ { 1, L"Ann" }, { 5, L"Eve", 0, 0, 0, 1 } });
    // One line more than a position keeps: "one" is pushed out, which leaves "two" at index 0 as
    // the oldest and "four" at index 2 as the newest.
    for (const wchar_t* line : { L"one", L"two", L"three", L"four" })
        this->room->AddChatLine(L"Ann", line, 0);
    // Neither an observer's line nor one from an unknown name may land on a player's position.
    this->room->AddChatLine(L"Eve", L"watching", 0);
    this->room->AddChatLine(L"Nobody", L"hello", 0);
    ASSERT_EQ(3, this->room->GetBubbleCount(1));
    EXPECT_EQ(L"two", this->room->GetBubble(1, 0)->m_text);
    EXPECT_EQ(L"four", this->room->GetBubble(1, 2)->m_text);
    for (int position : { 0, 2, 3 })
        EXPECT_EQ(0, this->room->GetBubbleCount(position));
    // The limit is inclusive: at exactly 5000 ms the bubbles stay, and one millisecond later they
    // go. The four lines were added at the same clock time, so they expire together.
    this->clock.AdvanceMs(5000);
    this->room->DropExpiredBubbles();
    EXPECT_EQ(3, this->room->GetBubbleCount(1));
    this->clock.AdvanceMs(1);
    this->room->DropExpiredBubbles();
    EXPECT_EQ(0, this->room->GetBubbleCount(1));
}

TYPED_TEST(GameRoomTest, ABlockedCardsChatShowsNoBubbleUnlessSpecial)
{
    this->EnterAsMaster({ { 1, L"Ann" } });
    // The block is looked up on the speaker's card. The last argument of AddChatLine is the line's
    // kind: 0 is held back by the block, 6 passes it.
    this->room->GetCard(1)->SetChatBlocked(true);
    this->room->AddChatLine(L"Ann", L"hidden", 0);
    EXPECT_EQ(0, this->room->GetBubbleCount(1));
    this->room->AddChatLine(L"Ann", L"shown", 6);
    EXPECT_EQ(1, this->room->GetBubbleCount(1));
}

TYPED_TEST(GameRoomTest, AnEmoticonPlaysItsMotionOnTheSpeakerOnlyAndLoveOrBowMovesNobody)
{
    // The avatars with their models and motion lists, and the emoticons, as start-up loads them.
    ScopedPlayerModels models;
    ASSERT_TRUE(models.IsLoaded());
    // Set up before the load, so the shared emotion list is emptied on every way out of the test,
    // a failed ASSERT included.
    ScopedReset emotions{ [] { CEmotionList::GetInstance()->Clear(); } };
    ASSERT_TRUE(
        CEmotionList::GetInstance()->Load("Res/Script/Word/Emotion.xml", g_clientContext.GetLanguageSuffix(true)));
    struct Case
    {
        const wchar_t* text;
        const char* motion;
    };
    // A null motion means that nobody may change, either because the emoticon has no body motion
    // in a match or because the text is no emoticon.
    const Case cases[] = {
        { L":)", "MT_Fun" }, { L">:(", "MT_Angry" }, { L"<3", nullptr }, { L"(bow)", nullptr }, { L"hello", nullptr },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
        this->EnterAsMaster({ { 1, L"Ann" }, { 2, L"Bob" } });
        std::vector<CTennisPlayer*> players;
        for (int id : { 0, 1, 2 })
        {
            players.push_back(this->match->FindPlayerById(id));
            ASSERT_NE(nullptr, players.back()) << id;
        }
        // The players were pushed in the order of ids 0, 1, 2, so index 1 is Ann, the speaker.
        CTennisPlayer* ann = players[1];
        // The room's idle motion started on every model before the line.
        for (CTennisPlayer* player : players)
            player->UpdateModel(16.0f);
        std::vector<int> motionsBefore;
        std::vector<const MotionRecord*> facesBefore;
        std::vector<D3DXVECTOR3> placesBefore;
        for (CTennisPlayer* player : players)
        {
            // Without a running motion the comparison below would prove nothing.
            ASSERT_NE(-1, player->GetCurrentMotion()) << player->GetId();
            motionsBefore.push_back(player->GetCurrentMotion());
            facesBefore.push_back(player->GetFace().GetCurrent());
            placesBefore.push_back(player->GetPosition());
        }
        this->room->AddChatLine(L"Ann", c.text, 0);
        // The models are advanced once more so that a motion started by the line shows before the
        // comparison.
        for (CTennisPlayer* player : players)
            player->UpdateModel(16.0f);
        EXPECT_EQ(1, this->room->GetBubbleCount(1)) << "the line shows as a bubble either way";
        for (size_t index = 0; index < players.size(); ++index)
        {
            const CTennisPlayer* player = players[index];
            // The state from before the line is what everyone is expected to keep; it is replaced
            // only for Ann, and only when the case names a motion.
            int expected = motionsBefore[index];
            const MotionRecord* face = facesBefore[index];
            if (player == ann && c.motion != nullptr)
            {
                // The name is looked up in the motions of the face, and the record found also
                // gives the body animation that belongs to it, so one lookup yields both expected
                // values.
                face = MotionManager::GetInstance()->FindMotion(player->GetFace().GetHandle(), c.motion);
                ASSERT_NE(nullptr, face);
                expected = face->m_matchAnimation;
                // If the expected animation were the one already playing, a line that moved
                // nothing would pass unnoticed.
                ASSERT_NE(motionsBefore[index], expected);
            }
            EXPECT_EQ(expected, player->GetCurrentMotion()) << "player " << player->GetId();
            // The match set has no body motion for love or the bow: only the face would show them.
            EXPECT_EQ(face, player->GetFace().GetCurrent()) << "player " << player->GetId();
            EXPECT_EQ(placesBefore[index], player->GetPosition()) << "player " << player->GetId();
        }
        this->manager->ChangeStage(5);
    }
}

TYPED_TEST(GameRoomTest, TheHostOfAOnePlayerMatchReportsAtOnceAndALargerOneGreetsTheUdpTest)
{
    this->EnterAsMaster({});
    // The first byte says whether we are the host, the second how many players the match has.
    // Alone there is no peer to test, so 6107 goes out without a datagram.
    this->DeliverBytes(6102, { 1, 1 });
    EXPECT_EQ(std::vector<int>({ 6107 }), this->SentCommands());
    EXPECT_TRUE(this->datagrams.TakeSent().empty());
    EXPECT_TRUE(GetGameNet()->IsHost());
    EXPECT_TRUE(GetRelayNet()->IsHost());
    this->Forget();
    // The address and port of the UDP test go straight to the game net, not through the room. They
    // must be known before the two-player case, whose greeting is sent there.
    CSendPacket udpTest(5908);
    udpTest.AddWString(L"127.0.0.1", 256);
    udpTest.AddShort(4321);
    GetGameNet()->OnReceivePacket(Received(udpTest).get());
    this->DeliverBytes(6102, { 1, 2 });
    EXPECT_TRUE(this->SentCommands().empty());
    const auto sent = this->datagrams.TakeSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(6103, sent[0].datagram.command);
    // The socket address holds its port in network byte order, hence ntohs.
    EXPECT_EQ(4321, ntohs(sent[0].destination.sin_port));
    // A zero takes the host role back from both nets, so it does not linger from the earlier
    // answers.
    this->DeliverBytes(6102, { 0 });
    EXPECT_FALSE(GetGameNet()->IsHost());
    EXPECT_FALSE(GetRelayNet()->IsHost());
}

TYPED_TEST(GameRoomTest, ProbesGoFourTimesToEachAddressAndMoreThanFourAddressesAreIgnored)
{
    struct Case
    {
        int count;
        int datagrams;
        bool reported;
    };
    // Two addresses give 2 x 4 = 8 datagrams. None at all is still reported with 6105, while five
    // are dropped whole: no datagram to the first four and no report.
    const Case cases[] = { { 0, 0, true }, { 2, 8, true }, { 5, 0, false } };
    this->EnterAsMaster({});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        CSendPacket probes(6104);
        probes.AddShort(int16_t(c.count));
        for (int index = 0; index < c.count; ++index)
            probes.AddWString(L"127.0.0.1", 256);
        this->Deliver(probes);
        const auto sent = this->datagrams.TakeSent();
        EXPECT_EQ(size_t(c.datagrams), sent.size());
        for (const auto& datagram : sent)
        {
            // The packet carries addresses only, so the command and the port are the same for each
            // probe.
            EXPECT_EQ(9999, datagram.datagram.command);
            EXPECT_EQ(29999, ntohs(datagram.destination.sin_port));
        }
        EXPECT_EQ(c.reported ? std::vector<int>({ 6105 }) : std::vector<int>(), this->SentCommands());
        this->Forget();
    }
}

TYPED_TEST(GameRoomTest, RefusedStartsShowTheirMessageAndAConnectionFailureDropsThePeers)
{
    this->EnterAsMaster({ { 1, L"Ann", 0, 1 } }, 2);
    this->DeliverShorts(6118, { -3 });
    EXPECT_EQ(std::vector<std::wstring>({ this->Text("MSG_EVERYBODY_MUST_PRESS_READY") }), this->boxHost.Texts());
    this->Forget();
    this->DeliverShorts(6118, { -6 });
    EXPECT_EQ(std::vector<std::wstring>({ this->Text("MSG_NET_CONNECTION_ERROR") }), this->boxHost.Texts());
    this->Forget();
    // Unlike the two results above, -7 shows no message: the room simply asks for the start again.
    this->DeliverShorts(6118, { -7 });
    EXPECT_EQ(std::vector<int>({ 6011 }), this->SentCommands());
    EXPECT_TRUE(this->boxHost.boxes.empty());
}

TYPED_TEST(GameRoomTest, AMoveCarriesCardBubblesPlayerAndOwnPeerId)
{
    this->EnterAsMaster({ { 1, L"Ann" } });
    this->room->AddChatLine(L"Me", L"moving", 0);
    // The three shorts are the result, the old id and the new id; 0 means the move was granted.
    this->DeliverShorts(6022, { 0, 0, 3 });
    // The player keeps its place in the list and only its id changes, so 3 stands before 1.
    EXPECT_EQ(std::vector<int>({ 3, 1 }), this->PlayerIds());
    EXPECT_EQ(1, this->match->FindPlayerById(3)->GetTeam());
    EXPECT_EQ(3, GetGameNet()->GetMyPeerId());
    EXPECT_STREQ(L"Me", this->room->GetCard(3)->GetCharacter().m_name);
    EXPECT_STREQ(L"", this->room->GetCard(0)->GetCharacter().m_name);
    EXPECT_EQ(1, this->room->GetBubbleCount(3));
    EXPECT_EQ(0, this->room->GetBubbleCount(0));
    // A negative result refuses the move, so the peer id stays 3 although the ids named are valid.
    this->DeliverShorts(6022, { -1, 3, 2 });
    EXPECT_EQ(3, GetGameNet()->GetMyPeerId());
}

TYPED_TEST(GameRoomTest, ASwapExchangesCardsBubblesPlayersAndOwnPeerId)
{
    this->EnterAsMaster({ { 1, L"Ann" } });
    this->room->AddChatLine(L"Ann", L"swap", 0);
    // A swap has no result field, just the two ids. We go from 0 to 1, and Ann's card and bubble
    // come to 0.
    this->DeliverShorts(6023, { 0, 1 });
    EXPECT_EQ(1, this->match->GetLocalPlayer()->GetId());
    EXPECT_EQ(1, this->match->GetLocalPlayer()->GetTeam());
    EXPECT_EQ(1, GetGameNet()->GetMyPeerId());
    EXPECT_STREQ(L"Ann", this->room->GetCard(0)->GetCharacter().m_name);
    EXPECT_EQ(1, this->room->GetBubbleCount(0));
}

TYPED_TEST(GameRoomTest, IdsWithoutACardChangeOnlyTheListThePlayersAndThePeerId)
{
    this->EnterAsMaster({ { 1, L"Ann" } });
    this->room->AddChatLine(L"Ann", L"bye", 0);
    // Position 9 has no card and no bubble list. Ann's old card and bubbles are still cleared,
    // while her user record and player live on under the new id.
    this->DeliverShorts(6022, { 0, 1, 9 });
    EXPECT_EQ(std::vector<int>({ 0, 9 }), this->UserIds());
    EXPECT_EQ(0, this->room->GetBubbleCount(1));
    EXPECT_STREQ(L"", this->room->GetCard(1)->GetCharacter().m_name);
    EXPECT_NE(nullptr, this->match->FindPlayerById(9));
    this->DeliverShorts(6004, { 9 });
    EXPECT_EQ(1, this->Users()->FindById(9)->m_master);
    // One side of the swap has a card and the other has none; our player and peer id must follow
    // to 9 all the same.
    this->DeliverShorts(6023, { 9, 0 });
    EXPECT_EQ(9, GetGameNet()->GetMyPeerId());
    EXPECT_EQ(9, this->match->GetLocalPlayer()->GetId());
    // Neither id belongs to a user, so the list stays as the previous swap left it.
    this->DeliverShorts(6023, { 12, 40 });
    EXPECT_EQ(std::vector<int>({ 9, 0 }), this->UserIds());
}

TYPED_TEST(GameRoomTest, ClosedPlacesReadOneByteACardOfTheLayout)
{
    this->EnterAsMaster({});
    CSendPacket four(7501);
    for (int value : { 0, 1, 0, 1 })
        four.AddByte(uint8_t(value));
    this->Deliver(four);
    // Four bytes suffice for the first layout, which closes card 1. The second drops the whole
    // body as too short instead of applying the part that is there.
    EXPECT_EQ(!this->kSecond, this->room->GetCard(1)->IsClosed()) << "the second layout needs 8 bytes";
    CSendPacket eight(7501);
    for (int value : { 1, 0, 1, 0, 1, 1, 1, 1 })
        eight.AddByte(uint8_t(value));
    // The first layout reads its four bytes and ignores the rest. Card 1 opens again there, so the
    // packet sets each place anew rather than only closing some.
    this->Deliver(eight);
    EXPECT_TRUE(this->room->GetCard(0)->IsClosed());
    EXPECT_FALSE(this->room->GetCard(1)->IsClosed());
}

TYPED_TEST(GameRoomTest, OnlyTheSecondLayoutTakesAMatchTypeChange)
{
    this->EnterAsMaster({});
    this->DeliverBytes(6323, { 2 });
    // The first layout keeps the 0 it was entered with.
    EXPECT_EQ(this->kSecond ? 2 : 0, this->room->GetRoomRecord().m_settings[0]);
    EXPECT_EQ(this->kSecond, this->room->GetControl(CRoomGameStageBase::IdGuardianMapImage)->IsActive());
}

TYPED_TEST(GameRoomTest, TheRoomsSettingsTellTheServerItsGameType)
{
    // The room's information (6010) in both layouts and the second layout's match type change
    // (6323) set the game type, and so report it (4209).
    for (int gameType : { 0, 1, 2 })
    {
        SCOPED_TRACE(gameType);
        this->Enter();
        // Remembers how many packets were already out, so that only reports caused by the two
        // deliveries below are counted.
        const size_t first = this->bed.Packets().size();
        this->DeliverRoom(gameType, 0, 4);
        this->DeliverBytes(6323, { 1 });
        // The match type change is delivered to both layouts, but only the second acts on it and
        // reports the unchanged game type a second time.
        const std::vector<int> expected =
            this->kSecond ? std::vector<int>{ gameType, gameType } : std::vector<int>{ gameType };
        EXPECT_EQ(expected, this->GameModesSentSince(first));
        EXPECT_EQ(gameType, g_clientContext.GetGameMode());
    }
}

TYPED_TEST(GameRoomTest, TheRoomClosingShowsWhyAndGoesToTheLobby)
{
    this->EnterAsMaster({ { 1, L"Ann" } });
    this->DeliverShorts(6002, { 1 });
    EXPECT_EQ(5, this->manager->GetCurrentIndex());
    EXPECT_EQ(std::vector<std::wstring>({ this->Text("MSG_EXIT_ROOMMASTER") }), this->boxHost.Texts());
    // Leaving the room must also empty the match, or its players would carry over into the next
    // room.
    EXPECT_EQ(0, this->match->GetPlayerCount());
}

TYPED_TEST(GameRoomTest, TheMatchStartAsksForTheMatchScreen)
{
    this->EnterAsMaster({});
    this->DeliverShorts(6110, {});
    // Slot 10 is a fake here: the switch is asked for and made.
    EXPECT_EQ(10, this->manager->GetCurrentIndex());
    EXPECT_EQ(1, this->Users()->GetCount()) << "the users stay for the match";
}

namespace
{
using SecondRoomTest = RoomFixture<CRoomGameStage2>;
}

TEST_F(SecondRoomTest, ObserversHaveTheirOwnCardsAndJoinTheChatList)
{
    Enter();
    DeliverRoom(0, 0, 4);
    DeliverUsers({ { 0, L"Me", 1 }, { 1, L"Ann" }, { 6, L"Eve", 0, 0, 0, 1 } });
    // Observer cards count from id 5: Eve with id 6 is on card 1, and Ann, moved to 5 below, gets
    // card 0.
    EXPECT_STREQ(L"Eve", room->GetObserverCard(1)->GetCharacter().m_name);
    DeliverShorts(6004, { 6 });
    EXPECT_EQ(1, Users()->FindById(6)->m_master);
    room->AddChatLine(L"Eve", L"go Ann", 0);
    room->AddChatLine(L"Me", L"thanks", 0);
    EXPECT_EQ(2, room->GetChatListBox()->GetMessages().GetMessageCount());
    DeliverShorts(6022, { 0, 1, 5 });
    // Team 2 is the observers' team, so the move changes Ann's team along with her card.
    EXPECT_EQ(2, match->FindPlayerById(5)->GetTeam());
    EXPECT_STREQ(L"Ann", room->GetObserverCard(0)->GetCharacter().m_name);
    EXPECT_STREQ(L"", room->GetCard(1)->GetCharacter().m_name);
}

TEST_F(SecondRoomTest, EscInTheChatLineLeavesUnlessTheUserIsReady)
{
    Enter();
    DeliverRoom(0, 0, 2);
    DeliverUsers({ { 0, L"Ann", 1 }, { 1, L"Me", 0, 1 } });
    Forget();
    room->OnEditEscape(CRoomGameStage2::IdChatEdit);
    EXPECT_EQ(std::vector<std::wstring>({ Text("MSG_READY_CANNOT_QUIT") }), boxHost.Texts());
    EXPECT_TRUE(SentCommands().empty());
    // The record is changed directly, with no packet, to show that the ready mark alone decides:
    // the same key now leaves with 6001.
    Users()->FindById(1)->m_ready = 0;
    room->OnEditEscape(CRoomGameStage2::IdChatEdit);
    EXPECT_EQ(std::vector<int>({ 6001 }), SentCommands());
}
