/*
 * Checks CLobbyStage by what it sends, shows and changes when controls are pressed or server
 * answers arrive. The fixture records packets, boxes, connects and pauses; a test forgets the
 * earlier ones, acts once and compares the rest. The room list feeds the rows, and the rows in
 * turn decide where the next page starts and which room a join enters. Quick joins are remembered,
 * so a failed one can be turned into a new room. The clock and the random numbers are under the
 * test's control, so limits and choices are exact.
 */
#include "client/stages/CLobbyStage.h"
#include "tests/stages/LobbyFixture.h"

#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/stages/CLobbyStage2.h"

namespace
{

class LobbyStageTest : public LobbyFixture<CLobbyStage>
{
};

using Lobby = CLobbyStage;

}

TEST_F(LobbyStageTest, LoadsItsLayoutWithRowsAndChannelButtons)
{
    EXPECT_STREQ("LOBBY", lobby->GetName());
    for (int index = 0; index < Lobby::RowCount; ++index)
        EXPECT_NE(nullptr, lobby->GetRow(index)) << index;
    for (int type = 0; type < Lobby::ChannelTypeCount; ++type)
        EXPECT_NE(nullptr, lobby->GetChannelButton(type)) << type;
    EXPECT_NE(nullptr, lobby->GetMakeRoom().GetLayout());
    EXPECT_NE(nullptr, lobby->GetFindRoomPopup().GetLayout());
}

TEST_F(LobbyStageTest, OpeningAsksForTheFirstPageInTheModeOfTheChannel)
{
    struct Case
    {
        int channelType;
        int gameMode;
        int sentMode;
    };
    // Channel type 0 forces mode 1 whatever the game mode is; on the other types the game mode is
    // sent as it stands.
    const Case cases[] = { { 1, 0, 0 }, { 3, 2, 2 }, { 0, 0, 1 }, { 0, 2, 1 } };
    for (const Case& c : cases)
    {
        g_clientContext.SetLoginOption(unsigned(c.channelType));
        g_clientContext.SetGameMode(c.gameMode);
        Forget();
        ASSERT_TRUE(lobby->OnOpen());
        ASSERT_EQ((std::vector<int>{ 5005, 9082 }), SentCommands()) << c.channelType << "/" << c.gameMode;
        // The body is the mode, the start as two bytes with the low one first, a fixed 2 and the
        // direction, 1 for forward.
        EXPECT_EQ(Bytes({ c.sentMode, 0, 0, 2, 1 }), Sent()[0].body) << c.channelType << "/" << c.gameMode;
        EXPECT_TRUE(Sent()[1].body.empty());
    }
}

TEST_F(LobbyStageTest, RoomListFillsRowsWithWholeRecordsOnly)
{
    Open();
    DeliverRoomList(9, { { 8, 0, 0, 2, false },
                         { 7, 0, 0, 2, false },
                         { 6, 0, 0, 2, false },
                         { 5, 0, 0, 2, false },
                         { 4, 0, 0, 2, false },
                         { 3, 0, 0, 2, false },
                         { 2, 0, 0, 2, false },
                         { 1, 0, 0, 2, false },
                         { 0, 0, 0, 2, false } });
    // Reading stops after six records and only then are they sorted: rooms 2, 1 and 0 come last in
    // the packet and are lost although their numbers are the lowest.
    EXPECT_EQ((std::vector<int>{ 3, 4, 5, 6, 7, 8 }), RowNumbers()) << "six read of nine, in order";
    // The packet does hold a record, but the negative count wins and nothing of it is read.
    DeliverRoomList(-1, { { 1, 0, 0, 2, false } });
    EXPECT_EQ((std::vector<int>{ -1, -1, -1, -1, -1, -1 }), RowNumbers()) << "a negative count empties the page";
    // Each record: 2 + 10 (name) + 5 + 3 bytes; the third cut inside its name.
    DeliverRoomList(3, { { 11, 0, 0, 2, false }, { 12, 1, 0, 8, false }, { 13, 0, 1, 4, false } }, 2 + 2 * 20 + 6);
    EXPECT_EQ((std::vector<int>{ 11, 12, -1, -1, -1, -1 }), RowNumbers()) << "a cut record is not shown";
    // The last argument keeps 2 bytes of count, two records of 20 and 6 bytes of the third, which
    // is its number and four bytes of its name. The list has to drop that part, not only the row.
    EXPECT_EQ(2, lobby->GetRoomList().GetCount());
}

TEST_F(LobbyStageTest, PageButtonsAskFromTheRowsShown)
{
    struct Case
    {
        const char* name;
        std::vector<int> rooms;
        int button;
        int start;
        int forward;
    };
    // Left starts one below the first room shown, but rooms 0 and 1 ask from themselves. Right
    // goes one past the last room only when all six rows are full; otherwise the same page is
    // asked for again. Room 300 gives 301, sent as 45 and 1, so the high byte is checked too.
    const Case cases[] = {
        { "left from room 1 asks from 1", { 1, 2, 3 }, Lobby::IdRoomLeft, 1, 0 },
        { "left from room 0 asks from 0", { 0, 1 }, Lobby::IdRoomLeft, 0, 0 },
        { "left from room 5 asks from 4", { 5, 6, 7, 8, 9, 10 }, Lobby::IdRoomLeft, 4, 0 },
        { "left on an empty page asks from 0", {}, Lobby::IdRoomLeft, 0, 0 },
        { "right with fewer than six asks the same page", { 4, 5 }, Lobby::IdRoomRight, 4, 1 },
        { "right on a full page asks behind it", { 10, 11, 12, 13, 14, 300 }, Lobby::IdRoomRight, 301, 1 },
        { "right on an empty page asks from 0", {}, Lobby::IdRoomRight, 0, 1 },
    };
    Open();
    for (const Case& c : cases)
    {
        std::vector<ListedRoom> rooms;
        for (int number : c.rooms)
            rooms.push_back({ number, 0, 0, 2, false });
        DeliverRoomList(int(rooms.size()), rooms);
        // Without this step the button would fall within the wait after the last list request and
        // send nothing.
        clock.AdvanceMs(Lobby::ListThrottleMs);
        Forget();
        lobby->OnCommand(c.button);
        ASSERT_EQ(std::vector<int>{ 5005 }, SentCommands()) << c.name;
        EXPECT_EQ(Bytes({ 0, c.start & 0xFF, c.start >> 8, 2, c.forward }), Sent()[0].body) << c.name;
        EXPECT_EQ(-1, lobby->GetRowNumber(0)) << c.name << ": the page is emptied on every request";
    }
}

TEST_F(LobbyStageTest, PageButtonsWaitThreeHundredMillisecondsBetweenRequests)
{
    Open();
    lobby->OnCommand(Lobby::IdRoomRight);
    clock.AdvanceMs(299);
    // The press refused at 299 ms must not start the wait again, or the one a millisecond later
    // would be refused too.
    lobby->OnCommand(Lobby::IdRoomLeft);
    EXPECT_TRUE(SentCommands().empty()) << "too close to the request of opening";
    clock.AdvanceMs(1);
    lobby->OnCommand(Lobby::IdRoomRight);
    // The second press comes in the same millisecond as an accepted one and is dropped, so only
    // one request is sent.
    lobby->OnCommand(Lobby::IdRoomRight);
    EXPECT_EQ(std::vector<int>{ 5005 }, SentCommands());
}

TEST_F(LobbyStageTest, QuickJoinButtonsSendKindModeAndSize)
{
    struct Case
    {
        int id;
        int kind, mode, size;
    };
    // Unlike the other lobby's buttons, these name a size each time: 16 for chat rooms, 2 or 4 for
    // game rooms, 2 for pet rooms. Several ids share one request, such as 18 and 19.
    const Case cases[] = { { 18, 1, 0, 16 }, { 19, 1, 0, 16 }, { 20, 1, 1, 16 }, { 21, 1, 1, 16 },
                           { 22, 0, 1, 2 },  { 23, 0, 1, 4 },  { 24, 0, 0, 2 },  { 25, 0, 0, 4 },
                           { 26, 2, 1, 2 },  { 27, 2, 1, 2 },  { 28, 2, 0, 2 },  { 29, 2, 0, 2 } };
    Open();
    for (const Case& c : cases)
    {
        Forget();
        lobby->OnCommand(c.id);
        ASSERT_EQ(std::vector<int>{ 5007 }, SentCommands()) << c.id;
        EXPECT_EQ(Bytes({ c.kind, c.mode, c.size, 0 }), Sent()[0].body) << c.id;
    }
}

TEST_F(LobbyStageTest, QuickJoinWithoutARoomMakesOneFromTheSameRequest)
{
    SetCourts();
    Open();
    lobby->OnCommand(24);
    // Drops the quick join's own 5007, so the only command left below is the request to make a
    // room.
    Forget();
    // This lobby draws the name first and the court second, the other way round from CLobbyStage2.
    // Kind, mode and size are settled by the button and draw nothing.
    s_randoms = { 3, 1 };
    DeliverResult(Lobby::CommandEnterRoomResult, -3, 0, 0, 0);
    ASSERT_EQ(std::vector<int>{ 5001 }, SentCommands());
    // Name ROOMNAME_04, game court 2 (second of 0 and 2), level range 5, public.
    EXPECT_EQ(MakeRoomBody(g_clientContext.GetNumberedText("ROOMNAME_01", 3), { 0, 0, 0, 2, 0, 2, 5 }), Sent()[0].body);

    // The new quick join replaces the remembered one; the room made next must be a chat room, not
    // the game room again.
    lobby->OnCommand(18);
    Forget();
    s_randoms = { 7, 0 };
    DeliverResult(Lobby::CommandEnterRoomResult, -3, 0, 0, 0);
    ASSERT_EQ(std::vector<int>{ 5001 }, SentCommands());
    // A chat room: chat court 1 (first of 1 and 2), no level range.
    EXPECT_EQ(MakeRoomBody(g_clientContext.GetNumberedText("ROOMNAME_01", 7), { 1, 0, 0, 16, 0, 1, 255 }),
              Sent()[0].body);
}

TEST_F(LobbyStageTest, RoomAnswersLeadToTheRoomStageOrSayWhy)
{
    struct Case
    {
        const char* name;
        int command;
        int result, kind, chatKind, court;
        int stage;
        std::vector<int> sent;
        const char* box;
        // -1 is the value set before the answer, so it means that the answer left the room kind
        // alone.
        int roomKind;
    };
    const int Make = Lobby::CommandMakeRoomResult;
    const int Enter = Lobby::CommandEnterRoomResult;
    // Failures to enter with -1, -4, -5 or -6 ask for the list again, as the page shown may be out
    // of date, while the pet failures only show their box. Chat kind 0x100 has the low byte 0 and
    // so leads to stage 7 like kind 0. Command 9550 goes out only for a house room the player
    // made, not for one entered.
    const Case cases[] = {
        { "made game room", Make, 0, 0, 0, 0, 6, {}, nullptr, -1 },
        { "made pet room", Make, 0, 2, 1, 0, 6, {}, nullptr, -1 },
        { "made square chat room", Make, 0, 1, 0, 3, 7, {}, nullptr, 0 },
        { "made house chat room", Make, 0, 1, 1, 3, 8, { 9550 }, nullptr, 1 },
        { "chat kind by its low byte", Make, 0, 1, 0x100, 3, 7, {}, nullptr, 0 },
        { "unknown chat kind", Make, 0, 1, 5, 3, 5, {}, nullptr, -1 },
        { "make: pet energy", Make, -7, 2, 0, 0, 5, {}, "MSG_PET_ENERGY_IS_LOW", -1 },
        { "make: pet dead", Make, -8, 2, 0, 0, 5, {}, "MSG_PET_IS_DEAD", -1 },
        { "make: no pet", Make, -9, 2, 0, 0, 5, {}, "MSG_NO_PET_PICKUP", -1 },
        { "make: other failure shows nothing", Make, -2, 0, 0, 0, 5, {}, nullptr, -1 },
        { "entered game room", Enter, 0, 0, 0, 0, 6, {}, nullptr, -1 },
        { "entered house room sends no 9550", Enter, 0, 1, 1, 2, 8, {}, nullptr, 1 },
        { "banned", Enter, -4, 0, 0, 0, 5, { 5005 }, "MSG_BAN", -1 },
        { "wrong password", Enter, -5, 0, 0, 0, 5, { 5005 }, "MSG_INVAILD_PASSWORD", -1 },
        { "level limit", Enter, -6, 0, 0, 0, 5, { 5005 }, "MSG_LEVEL_LIMITED_ROOM", -1 },
        { "playing", Enter, -1, 0, 0, 0, 5, { 5005 }, "MSG_FAILED_ENTER_ROOM", -1 },
        { "enter: pet energy", Enter, -7, 2, 0, 0, 5, {}, "MSG_PET_ENERGY_IS_LOW", -1 },
        { "enter: no pet", Enter, -9, 2, 0, 0, 5, {}, "MSG_NO_PET_PICKUP", -1 },
    };
    for (const Case& c : cases)
    {
        // Opened anew for each case, because an accepted answer has left the lobby for stage 6, 7
        // or 8.
        Open();
        g_clientContext.SetRoomKind(-1);
        DeliverResult(c.command, c.result, c.kind, c.chatKind, c.court);
        EXPECT_EQ(c.stage, manager->GetCurrentIndex()) << c.name;
        EXPECT_EQ(c.sent, SentCommands()) << c.name;
        EXPECT_EQ(c.box != nullptr ? std::vector<std::wstring>{ Text(c.box) } : std::vector<std::wstring>{},
                  this->boxHost.Texts())
            << c.name;
        EXPECT_EQ(c.roomKind, g_clientContext.GetRoomKind()) << c.name;
        // Only the chat room stages are checked here: they need the game mode 1 and the court from
        // the answer.
        if (c.stage == 7 || c.stage == 8)
        {
            EXPECT_EQ(1, g_clientContext.GetGameMode()) << c.name;
            EXPECT_EQ(c.court, g_clientContext.GetCourt()) << c.name;
        }
    }
}

TEST_F(LobbyStageTest, ShortRoomAnswersChangeNothing)
{
    Open();
    for (int command : { Lobby::CommandMakeRoomResult, Lobby::CommandEnterRoomResult })
    {
        // The longest of these is 7 bytes, and even then the whole answer is ignored: a success
        // changes no stage and a failure shows no box. Nothing is forgotten between the rounds, so
        // a packet or a box from one would fail every later check.
        for (int cut : { 0, 1, 3, 6, 7 })
        {
            DeliverResult(command, 0, 1, 1, 2, cut);
            DeliverResult(command, -4, 0, 0, 0, cut);
            EXPECT_EQ(5, manager->GetCurrentIndex()) << command << " cut to " << cut;
            EXPECT_TRUE(SentCommands().empty()) << command << " cut to " << cut;
            EXPECT_TRUE(this->boxHost.boxes.empty()) << command << " cut to " << cut;
        }
    }
}

TEST_F(LobbyStageTest, RowJoinEntersPublicRoomsAndAsksPrivateOnesForThePassword)
{
    Open();
    DeliverRoomList(2, { { 4, 0, 0, 2, false }, { 9, 0, 1, 4, true } });
    lobby->OnNotify(CGuiCtrlRoomInfo::NotifyJoin, lobby->GetRow(0), 0);
    ASSERT_EQ(std::vector<int>{ 5003 }, SentCommands());
    // The room number goes as two bytes, low byte first, followed by a 0 in place of a password.
    EXPECT_EQ(Bytes({ 4, 0, 0 }), Sent()[0].body);

    Forget();
    lobby->OnNotify(CGuiCtrlRoomInfo::NotifyJoin, lobby->GetRow(1), 0);
    // A private room sends nothing yet; its number is kept for the popup, which has to get the
    // password first.
    EXPECT_TRUE(SentCommands().empty());
    EXPECT_EQ(&lobby->GetPasswordPopup(), lobby->GetActivePopup());
    EXPECT_EQ(9, lobby->GetPasswordRoomNumber());
    lobby->ClosePopup();

    // An empty row and an object that is no row of this lobby join nothing.
    lobby->OnNotify(CGuiCtrlRoomInfo::NotifyJoin, lobby->GetRow(2), 0);
    // The object comes as a plain pointer, so the lobby can only tell a row by comparing addresses
    // with its own rows. Reading through this one as a row would run past an int.
    int stranger = 0;
    lobby->OnNotify(CGuiCtrlRoomInfo::NotifyJoin, &stranger, 0);
    EXPECT_TRUE(SentCommands().empty());
}

// The mouse as the player uses it: a press and release on a row's btJoin (its place in the
// layout) enters that row's room; the rows list the rooms in order of their numbers.
TEST_F(LobbyStageTest, AClickOnARowsJoinButtonEntersItsRoom)
{
    Open();
    // Sent out of order on purpose: the second row has to enter room 2, although the second record
    // is room 1.
    DeliverRoomList(4, { { 3, 0, 1, 4, false }, { 1, 0, 0, 2, false }, { 2, 0, 0, 2, false }, { 7, 0, 0, 2, false } });
    const int rooms[] = { 1, 2, 3, 7 };
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        Forget();
        // The rows at (24, 140) in two columns 392 apart and lines 76 apart; btJoin at (316, 36)
        // of a row, 60 x 26.
        const LPARAM point = MAKELPARAM(24 + (row % 2) * 392 + 346, 140 + (row / 2) * 76 + 49);
        // The point is the middle of the button: 346 is 316 plus half of 60, and 49 is 36 plus
        // half of 26. For the last row, index 3, that gives (762, 265).
        lobby->MsgProc(WM_MOUSEMOVE, 0, point);
        lobby->MsgProc(WM_LBUTTONDOWN, MK_LBUTTON, point);
        lobby->MsgProc(WM_LBUTTONUP, 0, point);
        ASSERT_EQ(std::vector<int>{ 5003 }, SentCommands());
        EXPECT_EQ(Bytes({ rooms[row], 0, 0 }), Sent()[0].body);
    }
}

TEST_F(LobbyStageTest, MakeRoomNotificationFollowsTheGameMode)
{
    struct Case
    {
        int gameMode;
        int kind;
    };
    Open();
    // The kind equals the game mode here, whereas CLobbyStage2 decides by the channel type.
    for (const Case& c : { Case{ 0, 0 }, Case{ 1, 1 }, Case{ 2, 2 } })
    {
        g_clientContext.SetGameMode(c.gameMode);
        Forget();
        lobby->OnNotify(Lobby::NotifyMakeRoom, nullptr, 0);
        ASSERT_EQ(std::vector<int>{ 5001 }, SentCommands()) << c.gameMode;
        EXPECT_EQ(c.kind, KindAfterName(Sent()[0].body)) << c.gameMode;
    }
}

TEST_F(LobbyStageTest, ChannelButtonsChangeToTheBestChannelOfTheirType)
{
    CChannelInfo expert = {};
    std::wcscpy(expert.m_name, L"Expert 2");
    expert.m_type = 4;
    Open();

    s_best = &expert;
    lobby->OnCommand(Lobby::IdFirstChannel + 4);
    EXPECT_EQ(std::vector<int>{ 4 }, s_bestAsked);
    ASSERT_EQ(1u, s_connects.size());
    // The order differs from opening, where the list request 5005 comes before 9082.
    EXPECT_EQ((std::vector<int>{ 9082, 5005 }), SentCommands()) << "done";
    EXPECT_TRUE(lobby->GetChannelButton(4)->GetChecked());
    EXPECT_EQ(0, g_clientContext.GetGameMode());

    Forget();
    // From here the connect fails. The lobby has to show a box and ask for nothing, since there is
    // no new channel to list rooms from.
    s_connectAnswer = false;
    lobby->OnCommand(Lobby::IdFirstChannel + 1);
    EXPECT_EQ(std::vector<std::wstring>{ Text("NETERR_CHAR_LOGIN_FAILED") }, this->boxHost.Texts()) << "failed";
    EXPECT_TRUE(SentCommands().empty());

    Forget();
    s_best = nullptr;
    // A click checks the radio button before its command arrives, so this puts the group in the
    // state the lobby has to undo.
    lobby->GetChannelButton(2)->SetCheckedInGroup(true, true, false);
    lobby->OnCommand(Lobby::IdFirstChannel + 2);
    EXPECT_TRUE(lobby->GetChannelButton(4)->GetChecked()) << "no channel: the connected one checked again";
    // One connect succeeded and one failed; without a best channel no third one is tried.
    EXPECT_EQ(2u, s_connects.size());

    // The earlier questions are dropped, so the check below sees only those of the last two
    // buttons.
    s_bestAsked.clear();
    lobby->OnCommand(Lobby::IdFirstChannel + 7);
    lobby->OnCommand(Lobby::IdFirstChannel + 8);
    EXPECT_TRUE(s_bestAsked.empty()) << "the buttons of types 7 and 8 do nothing here";
}

TEST_F(LobbyStageTest, ChannelConnectedSetsTheGameModeByChannelAndLobby)
{
    struct Case
    {
        int selectedMode;
        int channelType;
        int gameMode;
    };
    // The selected mode decides on channel type 1, giving 0 or 2, but type 0 overrides it with
    // mode 1.
    const Case cases[] = { { 0, 1, 0 }, { 2, 1, 2 }, { 0, 0, 1 }, { 2, 0, 1 } };
    for (const Case& c : cases)
    {
        g_clientContext.SetSelectedMode(c.selectedMode);
        g_clientContext.SetLoginOption(1);
        Open();
        // Changed only after opening on type 1, so the mode and the checked button have to be
        // brought up to date by the notification.
        g_clientContext.SetLoginOption(unsigned(c.channelType));
        lobby->OnNotify(Lobby::NotifyChannelConnected, nullptr, 0);
        EXPECT_EQ(c.gameMode, g_clientContext.GetGameMode()) << c.selectedMode << "/" << c.channelType;
        EXPECT_EQ((std::vector<int>{ 9082, 5005 }), SentCommands());
        EXPECT_TRUE(lobby->GetChannelButton(c.channelType)->GetChecked());
    }
}

TEST_F(LobbyStageTest, ModeButtonsSwitchLobbiesAfterASecond)
{
    Open();
    g_clientConfig.m_enablePet = 0;
    // Two refusals in turn: with pets switched off the box speaks of work in progress, and with
    // them on it says that the character has no pet.
    lobby->OnCommand(Lobby::IdModeMatch);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_WORK_IN_PROGRESS") }, this->boxHost.Texts());
    g_clientConfig.m_enablePet = 1;
    Forget();
    lobby->OnCommand(Lobby::IdModeMatch);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_NO_PET") }, this->boxHost.Texts());
    // A refused switch must not reach the pause.
    EXPECT_TRUE(sleeper.pauses.empty());

    Forget();
    g_clientContext.SetSelectedMode(2);
    lobby->OnCommand(Lobby::IdModePet);
    // The pause goes to the fixture's recorder, so the second is checked without being waited for.
    EXPECT_EQ(std::vector<DWORD>{ 1000 }, sleeper.pauses);
    EXPECT_EQ(0, g_clientContext.GetSelectedMode());
    EXPECT_FALSE(lobby->IsPetLobby());
    EXPECT_EQ((std::vector<int>{ 5005, 9082 }), SentCommands()) << "opened again";
    // The two mode buttons take turns: the ordinary lobby shows IdModeMatch and the pet lobby
    // IdModePet, the one that leads back.
    EXPECT_TRUE(lobby->GetControl(Lobby::IdModeMatch)->IsActive());
    EXPECT_FALSE(lobby->GetControl(Lobby::IdModePet)->IsActive());
}

TEST_F(LobbyStageTest, PetLobbyShowsItsOwnQuickJoinsAndPickup)
{
    // Set before opening, because the choice between the two groups of quick joins is made from it
    // then.
    g_clientContext.SetSelectedMode(2);
    Open();
    EXPECT_TRUE(lobby->IsPetLobby());
    EXPECT_FALSE(lobby->GetControl(24)->IsActive()) << "normal quick join hidden";
    EXPECT_TRUE(lobby->GetControl(26)->IsActive()) << "pet quick join shown";
    EXPECT_TRUE(lobby->GetControl(Lobby::IdPetPickup)->IsActive());
    EXPECT_TRUE(lobby->GetControl(Lobby::IdModePet)->IsActive());
}

TEST(LobbyStageTable, SlotFiveHoldsTheLobbyOfUseNewGui)
{
    // Reads the real table and not one made for tests, to tie slot 5 to both lobbies. No fixture
    // is used, so both constructors have to work without an open lobby.
    const StageTableRow& row = CStageManager::GetStageTable()[5];
    ASSERT_NE(nullptr, row.m_classic);
    ASSERT_NE(nullptr, row.m_newGui);
    CStage* classic = row.m_classic();
    CStage* second = row.m_newGui();
    EXPECT_NE(nullptr, dynamic_cast<CLobbyStage*>(classic));
    EXPECT_NE(nullptr, dynamic_cast<CLobbyStage2*>(second));
    // The makers return plain pointers that belong to the caller. The casts are checked with
    // EXPECT, which does not leave the test early, so both objects are always freed.
    delete classic;
    delete second;
}
