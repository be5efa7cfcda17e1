#include "tests/support/files/TempDirectory.h"
#include "tests/support/screens/ClientDriver.h"
#include "tests/support/screens/ClientRoad.h"

#include <gtest/gtest.h>

// The road through the screens on the real client over the sample installation, under Wine.
// Each screen joins the road as it is built.
namespace
{

const WORD kSpace = 0x39;
// How long a drawn sign (a bubble, a card, a mark) may take to show once its packet has come: a
// loaded machine draws a frame in seconds, not tens of milliseconds.
const DWORD kSignMs = 20000;
// The middle of the sample publisher logo (data/Res/GuiRes/Logo/EU/LogoPub_EU.draw).
const uint32_t kPublisherBlue = 0x1E4FB8;
// The house's overview of the hut's interior: the floor under the default script's table (cell 6,
// 7), and a free spot of the floor to put it.
const int kHouseTableX = 437, kHouseTableY = 385;
const int kHouseFloorX = 620, kHouseFloorY = 500;

// The sample installation against the default script, logged in as "player" with the layouts of
// newGui, up to the lobby; the first step that fails is named.
testing::AssertionResult ReachSampleLobby(ClientRoad& road, const std::string& folder, bool newGui)
{
    const bool reached = road.Prepare(folder, "", false) && road.UseNewGui(newGui) && road.StartClient() &&
                         road.ReachLogin(60000) && road.LogIn("player", "password") && road.Connect() &&
                         road.EnterLobby();
    if (reached)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << road.Failure();
}

TEST(StageRoad, StartsOnTheLogoScreenAndSpaceEndsIt)
{
    TempDirectory folder;
    ASSERT_TRUE(ClientDriver::MakeInstallation(folder.Path()));
    ClientDriver client;
    ASSERT_TRUE(client.Start(folder.Path())) << client.ErrorText();
    ASSERT_TRUE(client.WaitForLine(ClientDriver::StageLine(-1, 4), 60000)) << client.ErrorText();
    ScreenCapture shot;
    bool showsPublisher = false;
    for (int attempt = 0; attempt < 100 && !showsPublisher; ++attempt)
    {
        showsPublisher = client.Shot(&shot) && shot.IsNear(shot.Width() / 2, shot.Height() / 2, kPublisherBlue, 10);
        if (!showsPublisher)
            Sleep(100);
    }
    EXPECT_TRUE(showsPublisher) << std::hex << shot.Pixel(shot.Width() / 2, shot.Height() / 2);
    EXPECT_TRUE(client.PressKeyUntilLine(kSpace, ClientDriver::StageLine(4, 1), 30000)) << client.ErrorText();
    EXPECT_EQ(0u, client.Close());
}

// A fresh account against the development server, with either main menu and lobby (UseNewGUI):
// logged in with typed keys, a first character made through the popups, btConnect entering a
// channel and the main menu, where the new character stands dressed (its default racket in hand)
// in the view beside the buttons, btMultiplayer with No to the tutorial question, and the lobby's
// first page filled with the server's rooms.
class StageRoadToLobby : public testing::TestWithParam<bool>
{
};

TEST_P(StageRoadToLobby, LogsInMakesAFirstCharacterAndReachesTheLobby)
{
    const bool newGui = GetParam();
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(road.Prepare(folder.Path(), ClientRoad::ServerScript("FreshUser.script"), false)) << road.Failure();
    ASSERT_TRUE(road.UseNewGui(newGui)) << road.Failure();
    ASSERT_TRUE(road.StartClient()) << road.Failure();
    ASSERT_TRUE(road.ReachLogin(60000)) << road.Failure();
    EXPECT_FALSE(road.ShowsCharSelect());
    ASSERT_TRUE(road.LogIn("rallyfan", "secret12")) << road.Failure();
    EXPECT_FALSE(road.ShowsLogin());
    ASSERT_TRUE(road.CreateFirstCharacter("acer")) << road.Failure();
    ASSERT_TRUE(road.Connect()) << road.Failure();
    EXPECT_FALSE(road.ShowsCharSelect());
    EXPECT_TRUE(road.ShowsMainMenuCharacter(10000)) << road.Failure();
    for (ClientRoad::MainMenuPopup popup :
         { ClientRoad::kOptionsPopup, ClientRoad::kGuildPopup, ClientRoad::kMessengerPopup, ClientRoad::kMyInfoPopup })
    {
        ASSERT_TRUE(road.OpenMainMenuPopup(popup)) << road.Failure();
        ASSERT_TRUE(road.CloseMainMenuPopup(popup)) << road.Failure();
    }
    ASSERT_TRUE(road.EnterLobby()) << road.Failure();
    EXPECT_FALSE(road.ShowsMainMenu());
    // Six rows of the server's eight rooms.
    int filled = 0;
    road.WaitUntil([&] { return (filled = road.FilledLobbyRows()) >= 6; }, kSignMs);
    EXPECT_EQ(6, filled);

    const std::string trace = road.Client().ErrorText();
    size_t at = 0;
    for (const auto& step : { std::make_pair(-1, 4), std::make_pair(4, 1), std::make_pair(1, 2), std::make_pair(2, 3),
                              std::make_pair(3, 5) })
    {
        const size_t found = trace.find(ClientDriver::StageLine(step.first, step.second), at);
        EXPECT_NE(std::string::npos, found) << step.first << " -> " << step.second << "\n" << trace;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(std::string::npos, trace.find("refused")) << trace;
    EXPECT_EQ(std::string::npos, trace.find("secret12"));
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kLogin 4001", 1000));
    // The lobby announces itself and asks for its first page: the second lobby by its filter.
    EXPECT_TRUE(server.WaitForTranscript(newGui ? "kFilteredRoomListRequest 5100" : "kRoomListRequest 5005", 10000));
    const std::string transcript = server.ReadTranscript();
    EXPECT_NE(std::string::npos, transcript.find("(user \"rallyfan\"")) << transcript;
    EXPECT_EQ(std::string::npos, transcript.find("secret12"));
    EXPECT_EQ(std::string::npos, transcript.find(newGui ? "kRoomListRequest 5005" : "kFilteredRoomListRequest 5100"))
        << transcript;
    // The main menu's visit, the game mode of the lobby (0), the lobby's arrival, in this order.
    at = 0;
    for (const char* seen : { "kSelectModel 4126", "kCreateCharacter 4123", "kCharacterLogin 4201", " 9081,",
                              " 4209, 4 bytes: 00000000", " 9082," })
    {
        const size_t found = transcript.find(seen, at);
        EXPECT_NE(std::string::npos, found) << seen << "\n" << transcript;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's account has three pets: btPetPickup of the second lobby (the classic one
// shows it in its pet mode only) opens the pick-up over the lobby, which asks for the list again.
TEST(StageRoad, OpensThePetPickupFromTheLobbyWithTheSamplePets)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    EXPECT_FALSE(road.ShowsPetPickup());
    ASSERT_TRUE(road.OpenPetPickup()) << road.Failure();
    EXPECT_TRUE(road.Server().WaitForTranscript("kPetListRequest 5402", 10000));
    const std::string trace = road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, trace.find("the pet pickup popup")) << trace;
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's game rooms. With UseNewGUI on, a room made through the make-room popup by
// keys and mouse: the scripted user's ready comes, a typed line shows in the own bubble, and
// btStart runs the one-player set-up (6011, 6102, 6107, 6110) into the match screen. Its one game,
// hosted by the client against the scripted user, is played on the input hook (at most two returns
// a point) to its end: the finishing order, then the own result on the display, and the server's
// 6016 back to the room.
TEST(StageRoad, MakesAGameRoomFromTheLobbyAndPlaysItsMatchToTheResult)
{
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    ASSERT_TRUE(road.MakeGameRoom("Rally")) << road.Failure();
    DevServerProcess& server = road.Server();
    ASSERT_TRUE(server.WaitForTranscript("kMakeRoom 5001", 1000));
    EXPECT_TRUE(server.WaitForTranscript("kRoomReadyEcho 6006", 10000));
    // The own card (position 0, second from the left) and the scripted user's (position 1, third)
    // with that user's ready mark; the outer places stay empty.
    road.WaitUntil([&] { return road.ShowsReadyMark(2); }, kSignMs);
    EXPECT_TRUE(road.ShowsRoomCard(1));
    EXPECT_TRUE(road.ShowsRoomCard(2));
    EXPECT_FALSE(road.ShowsRoomCard(0));
    EXPECT_FALSE(road.ShowsRoomCard(3));
    EXPECT_TRUE(road.ShowsReadyMark(2));
    EXPECT_FALSE(road.ShowsReadyMark(1));
    // A typed line goes out, comes back under the own name and stands in a bubble at the own
    // position (0, the master's).
    const int bubbleBefore = road.RoomBubblePixels(0);
    ASSERT_TRUE(road.SayInRoom("hello")) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kRoomChatEcho 6008", 5000));
    int bubble = bubbleBefore;
    road.WaitUntil([&] { return (bubble = road.RoomBubblePixels(0)) >= bubbleBefore + 30; }, kSignMs);
    EXPECT_GE(bubble, bubbleBefore + 30) << bubbleBefore;
    ASSERT_TRUE(road.StartMatch()) << road.Failure();
    EXPECT_TRUE(road.Client().HasLine("match input: the local player plays")) << road.Client().ErrorText();
    ASSERT_TRUE(road.FinishMatch(240000)) << road.Failure();
    EXPECT_TRUE(road.ShowsMatchRanking());
    EXPECT_FALSE(road.ShowsMatchDetail());
    ASSERT_TRUE(road.ReachMatchDetail()) << road.Failure();
    EXPECT_FALSE(road.ShowsMatchRanking());
    ASSERT_TRUE(road.ReturnFromMatch(30000)) << road.Failure();

    // The client's host referee judged the points (the scripted user returns nothing) and one team
    // took the game and the match.
    const std::string trace = road.Client().ErrorText();
    EXPECT_NE(std::string::npos, trace.find("match point team")) << trace;
    EXPECT_TRUE(trace.find("games 1:0") != std::string::npos || trace.find("games 0:1") != std::string::npos) << trace;
    EXPECT_EQ(std::string::npos, trace.find("refused")) << trace;
    const std::string transcript = server.ReadTranscript();
    size_t at = 0;
    for (const char* seen : { "kRoomStart 6011", "kRoomMatchHost 6102", "kPeersConnected 6107", "kRoomMatchStart 6110",
                              "kMatchRoundStart 6206", "kMatchPoint 6207", "kMatchPointResult 6208", "kMatchOver 6212",
                              "kMatchOwnResult 6214", "kGameResultRank 6216", "kRoomBack 6016" })
    {
        const size_t found = transcript.find(seen, at);
        EXPECT_NE(std::string::npos, found) << seen << "\n" << transcript;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(0u, road.Client().Close());
}

// A battle room: the make-room popup's first mode goes out as 5001's mode 1, and the default
// script answers the room named "Battle" with a record of match type 1. Started from the game room
// and once in play, the match HUD draws the item slot panel, which only battle and guardian matches
// have: five light frames at the bottom (x = 376 + 56 i, y = 705) around the sample HUD textures'
// light-blue slot insides. The shot stays as play-battle.bmp beside the test program.
TEST(StageRoad, MakesABattleRoomAndShowsTheItemSlotsInItsMatch)
{
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    ASSERT_TRUE(road.MakeGameRoom("Battle")) << road.Failure();
    EXPECT_TRUE(road.Server().WaitForTranscript("kMakeRoom 5001", 1000));
    ASSERT_TRUE(road.StartMatch()) << road.Failure();
    // Each slot's frame (near white, 2 px in from its corner) and its inside (blue well above red,
    // unlike the green court and the black band under it).
    auto slotsShown = [](const ScreenCapture& shot)
    {
        int shown = 0;
        for (int slot = 0; slot < 5; ++slot)
        {
            const int x = 376 + 56 * slot;
            const uint32_t inside = shot.Pixel((x + 28) * shot.Width() / 1024, 716 * shot.Height() / 768);
            const int red = int(inside >> 16 & 0xFF), blue = int(inside & 0xFF);
            const bool frame = shot.IsNear((x + 2) * shot.Width() / 1024, 707 * shot.Height() / 768, 0xE0E0E0, 40);
            shown += frame && blue > red + 24 ? 1 : 0;
        }
        return shown == 5;
    };
    ScreenCapture shot;
    const bool shown = road.WaitUntil(
        [&] { return road.Client().Shot(&shot) && shot.Width() > 0 && shot.Height() > 0 && slotsShown(shot); },
        kSignMs);
    EXPECT_TRUE(shot.SaveBmp("play-battle.bmp"));
    const std::string trace = road.Client().ErrorText();
    EXPECT_TRUE(shown) << std::hex << shot.Pixel(404 * shot.Width() / 1024, 716 * shot.Height() / 768) << "\n"
                       << trace << road.Server().ReadTranscript();
    EXPECT_EQ(std::string::npos, trace.find("refused")) << trace;
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's guardian room, with the guardian game on in the copy's settings: the second
// lobby's btQuickGuardian enters it (5007 of mode 2) with its guardian slots, and btStart plays its
// guardian battle on the input hook. In play the client has made Titanor, the room's guardian
// partner, crystals come and go on the court and the guardian shows for each round's serve; the
// battle ends when a side is knocked out (or, were the client's side knocked out, on the
// server's reward-less 7505). The winners' reward cards show, turn face down, and the first one
// picked is revealed as the own pick (7506, 7507) before the server's 6016 back to the room, from
// which btBack leads to the lobby.
TEST(StageRoad, QuickJoinsAGuardianRoomAndPlaysItsBattleToAPickedRewardCard)
{
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    ASSERT_TRUE(road.Prepare(folder.Path(), "", false) && road.UseNewGui(true) && road.UseGuardianGame(true) &&
                road.StartClient() && road.ReachLogin(60000) && road.LogIn("player", "password") && road.Connect() &&
                road.EnterLobby())
        << road.Failure();
    ASSERT_TRUE(road.QuickJoinGuardianRoom()) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kRoomGuardianSlotInfo 7504", 10000));
    ASSERT_TRUE(road.StartMatch()) << road.Failure();
    ASSERT_TRUE(road.WaitForGuardianBattleView(90000)) << road.Failure();
    EXPECT_TRUE(road.Client().HasLine("match guardian partner 10: guardian 1, model 3, 100 hit points"));
    ASSERT_TRUE(road.FinishMatch(240000)) << road.Failure();
    const std::string transcript = server.ReadTranscript();
    if (transcript.find("match: won by team 0") != std::string::npos)
    {
        ASSERT_TRUE(road.PickGuardianReward(0, 30000)) << road.Failure();
        EXPECT_TRUE(server.WaitForTranscript("kGuardianItemsAdded 7508", 10000));
    }
    ASSERT_TRUE(road.ReturnFromMatch(30000)) << road.Failure();
    ASSERT_TRUE(road.LeaveGameRoom()) << road.Failure();

    // Rounds, not points: the guardian served for each side in turn, nothing was scored, and the
    // hit points the host reported ended the battle.
    const std::string trace = road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, trace.find("refused")) << trace;
    const std::string ended = server.ReadTranscript();
    size_t at = 0;
    for (const char* seen :
         { "kRoomStart 6011", "kRoomMatchStart 6110", "kMatchLineUp 6218", "kMatchGuardianRound 6220",
           "kHitPointChange 6221", "kHitPointResult 6222", "knocked out", "kMatchOver 6212", "kGuardianRewards 7505",
           "kRoomBack 6016", "kRoomBackFromMatch 6003", "unmarked guardian" })
    {
        const size_t found = ended.find(seen, at);
        EXPECT_NE(std::string::npos, found) << seen << "\n" << ended;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(std::string::npos, ended.find("kMatchRoundStart 6206")) << "no basic placement";
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's shop and pocket: btShop of the lobby, Gorvash's face bought through its
// cell and the checkout (the server's answer told with "bought"), btDressRoom to the pocket, the
// face worn by its cell's check box, and btBack back to the shop, which sends the worn parts.
TEST(StageRoad, BuysInTheShopAndWearsItInThePocket)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), false));
    ASSERT_TRUE(road.EnterShop()) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kShopOpened 9083", 10000));
    ASSERT_TRUE(road.BuyShopProduct(5, 0)) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kBuyProducts 7015", 1000));
    ASSERT_TRUE(road.EnterPocket()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kPocketOpened 9084", 10000));
    ASSERT_TRUE(road.WearPocketItem(4, 0)) << road.Failure();
    ASSERT_TRUE(road.LeavePocket()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kWearLook 7011", 10000)) << server.ReadTranscript();
    const std::string trace = road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, trace.find("refused")) << trace;
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's listed "Warm-up rally" (room 1, the first row: the rows go by room number,
// and the second is the private "Pets only", whose btJoin asks for a password) with the classic
// layouts: joined
// from its row's btJoin (5003), btReady sends 6005 and the server's echo shows the ready mark;
// the match's start follows (6102, 6104, 6105, 6110) up to the switch to the match screen.
TEST(StageRoad, JoinsAListedRoomInTheClassicLayoutAndStartsWhenReady)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), false));
    ASSERT_TRUE(road.WaitForLobbyRows(6, 30000)) << road.Failure();
    ASSERT_TRUE(road.JoinListedRoom(0)) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kEnterRoom 5003, 3 bytes: 010000", 1000)) << server.ReadTranscript();
    ASSERT_TRUE(server.WaitForTranscript("kRoomUserList 5012", 10000));
    // Cara masters the room at position 0 (second from the left), the client at position 1.
    road.WaitUntil([&] { return road.ShowsRoomCard(1) && road.ShowsRoomCard(2); }, kSignMs);
    EXPECT_TRUE(road.ShowsRoomCard(1));
    EXPECT_TRUE(road.ShowsRoomCard(2));
    EXPECT_FALSE(road.ShowsReadyMark(2));
    for (int attempt = 0; attempt < 5 && !server.WaitForTranscript("kRoomReady 6005", 0); ++attempt)
    {
        road.ClickRoomStart();
        server.WaitForTranscript("kRoomReady 6005", 3000);
    }
    EXPECT_TRUE(server.WaitForTranscript("kRoomReady 6005", 0)) << server.ReadTranscript();
    EXPECT_TRUE(server.WaitForTranscript("kRoomReadyEcho 6006", 5000));
    road.WaitUntil([&] { return road.ShowsReadyMark(2); }, kSignMs);
    EXPECT_TRUE(road.ShowsReadyMark(2)) << "the own ready mark, back from the server";
    EXPECT_TRUE(road.Client().WaitForLine("stage 6 -> 10", 15000)) << road.Client().ErrorText();
    EXPECT_FALSE(road.Client().HasLine("stage 6 -> 10 refused")) << road.Client().ErrorText();
    const std::string transcript = server.ReadTranscript();
    size_t at = 0;
    for (const char* seen : { "kRoomReady 6005", "kRoomReadyEcho 6006", "kRoomMatchHost 6102",
                              "kRoomProbeAddresses 6104", "kRoomProbesSent 6105", "kRoomMatchStart 6110" })
    {
        const size_t found = transcript.find(seen, at);
        EXPECT_NE(std::string::npos, found) << seen << "\n" << transcript;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's chat room "Town square" (room 5, the fifth row) from the lobby: joined from
// its row's btJoin (5003), the room shows its name plate over the court's scene; a line said in it
// comes back (6008) and shows in the room's chat history; a click on the floor goes to the server
// as a walk (6306), whose answer (6307) walks the avatar; btBack and Yes leave for the lobby (6001).
TEST(StageRoad, JoinsTheChatRoomFromTheLobbyWhereItsAvatarSpeaksAndWalks)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    ASSERT_TRUE(road.WaitForLobbyRows(6, 30000)) << road.Failure();
    ASSERT_TRUE(road.JoinChatRoom(4)) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kEnterRoom 5003, 3 bytes: 050000", 1000)) << server.ReadTranscript();
    ASSERT_TRUE(server.WaitForTranscript("kRoomInfo 6010", 10000));
    ASSERT_TRUE(road.SayInChatRoom("hello")) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kRoomChatEcho 6008", 5000));
    // The bubble stands a few seconds only, which a loaded machine's slow looks can miss: the line
    // in the chat history stays.
    EXPECT_TRUE(road.WaitForOwnChatLine(kSignMs)) << road.Failure();
    ASSERT_TRUE(road.ClickChatRoomFloor()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kChatRoomWalk 6307", 5000)) << server.ReadTranscript();
    EXPECT_TRUE(road.ShowsChatRoom());
    ASSERT_TRUE(road.LeaveChatRoom()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kRoomLeave 6001", 1000));
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's house room "Ria's house" (room 4, the fourth row: the lobby orders its rows by number) from the lobby: joined from
// its row's btJoin (5003), the room shows its plate over the hut of level 1 with the own member and
// Ria standing in it under their name tags; a click on the floor goes to the server as a walk
// target (6308), whose answer (6307) walks the member; btBack leaves at once (not the master).
TEST(StageRoad, JoinsAHouseRoomFromTheLobbyWhereTheMembersStandUnderTheirNameTags)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    ASSERT_TRUE(road.WaitForLobbyRows(6, 30000)) << road.Failure();
    ASSERT_TRUE(road.JoinHouseRoom(3)) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kEnterRoom 5003, 3 bytes: 040000", 1000)) << server.ReadTranscript();
    ASSERT_TRUE(server.WaitForTranscript("kHouseFurnitureList 9551", 10000));
    int tags = 0;
    road.WaitUntil([&] { return (tags = road.HouseRoomNameTagPixels()) >= 20; }, kSignMs);
    EXPECT_GE(tags, 20) << "the members' name tags over the hut";
    ASSERT_TRUE(road.ClickHouseRoomFloor()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kChatRoomWalk 6307", 5000)) << server.ReadTranscript();
    EXPECT_TRUE(road.ShowsHouseRoom());
    EXPECT_EQ(std::string::npos, road.Client().ErrorText().find("the house room (stage 8)"))
        << road.Client().ErrorText();
    ASSERT_TRUE(road.LeaveHouseRoom()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kRoomLeave 6001", 1000));
    EXPECT_EQ(0u, road.Client().Close());
}

// The yard of the house room "Ria's house": a floor click two cells south of the own member asks for
// the hut's way out (6308), whose step turns into a change of map (6410) that the server answers
// (6411) with the member on the yard's stand, and two fish in the pond; D casts (11205, granted)
// and the float comes down four cells south (11208); D again reels in (11212), the bait taken away
// (11125); a step east and D shake the fruit tree (11305), answered with fruit (11306), and its
// song plays over the scene; played out without a key it fails (11312) and the shake ends (11325);
// a step back west and D open the gardener's talk, which its OK ends. The shots stay as
// play-houseroom-fishing.bmp, play-houseroom-tree.bmp and play-houseroom-talk.bmp beside the test
// program.
TEST(StageRoad, WalksTheHouseRoomsYardWhereItCastsShakesTheFruitTreeAndTalksToTheGardener)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    ASSERT_TRUE(road.WaitForLobbyRows(6, 30000)) << road.Failure();
    ASSERT_TRUE(road.JoinHouseRoom(3)) << road.Failure();
    DevServerProcess& server = road.Server();
    ASSERT_TRUE(server.WaitForTranscript("kHouseFurnitureList 9551", 10000));
    ASSERT_TRUE(road.WaitForHouseRoomViewAtRest(30000)) << road.Failure();
    ASSERT_TRUE(road.WalkIntoHouseYard()) << road.Failure() << "\n" << server.ReadTranscript();
    EXPECT_TRUE(server.WaitForTranscript("kHouseWalkRequest 6308, 5 bytes: 0008000c00", 0)) << server.ReadTranscript();
    EXPECT_TRUE(server.WaitForTranscript("kMapChangeRequest 6410, 9 bytes: 010c0000000a000000", 0));
    EXPECT_TRUE(server.WaitForTranscript("kFishSpawn 11005", 0));

    ASSERT_TRUE(road.CastIntoYardPond()) << road.Failure();
    // (60, -3, -70): the cell four south of the stand.
    EXPECT_TRUE(server.WaitForTranscript("kCreateBait 11208, 12 bytes: 00007042000040c000008cc2", 0))
        << server.ReadTranscript();
    EXPECT_TRUE(road.WaitForHouseRoomViewAtRest(30000)) << road.Failure();
    EXPECT_TRUE(road.WaitForYardFloat(15000)) << road.Failure();
    EXPECT_TRUE(road.SaveShot("play-houseroom-fishing.bmp"));
    ASSERT_TRUE(road.ReelInFromYardPond()) << road.Failure();

    ASSERT_TRUE(road.WaitForHouseRoomViewAtRest(30000)) << road.Failure();
    ASSERT_TRUE(road.ShakeYardTree()) << road.Failure() << "\n" << server.ReadTranscript();
    EXPECT_TRUE(server.WaitForTranscript("kShakeTree 11305, 4 bytes: 0e000a00", 0)) << server.ReadTranscript();
    EXPECT_TRUE(road.WaitForTaiko(15000)) << road.Failure();
    EXPECT_TRUE(road.SaveShot("play-houseroom-tree.bmp"));
    ASSERT_TRUE(road.WaitForYardTreeDone(60000)) << road.Failure() << "\n" << server.ReadTranscript();
    EXPECT_TRUE(server.WaitForTranscript("kTreeShakeEnded 11325", 0)) << server.ReadTranscript();

    ASSERT_TRUE(road.WaitForHouseRoomViewAtRest(30000)) << road.Failure();
    ASSERT_TRUE(road.TalkToYardGardener()) << road.Failure();
    EXPECT_TRUE(road.SaveShot("play-houseroom-talk.bmp"));
    ASSERT_TRUE(road.EndYardTalk()) << road.Failure();
    EXPECT_TRUE(road.ShowsHouseRoom());
    ASSERT_TRUE(road.LeaveHouseRoom()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kRoomLeave 6001", 1000));
    EXPECT_EQ(0u, road.Client().Close());
}

// The own house room's dungeon, with the dungeon quests offered (the quest switch, which has no
// configuration key, on for this client): the lobby's chat-room popup makes "My Room ^.~" as a
// house (5001), which the client masters alone; btQuestList, the first quest's start and Yes ask
// for a gate beside the own member (9800), which the server opens (9801, seed 7316) with two moss
// sprites on the first floor (9805, 6312 each); a floor click walks the member onto the gate (6308,
// 6307), which asks for the first floor (6410), and the server's change of map (6411) puts it
// there: the floor's tiles lit around it and a sprite in view. btBack and Yes leave the room. The
// shot stays as play-dungeon.bmp beside the test program.
TEST(StageRoad, WalksTheOwnHouseRoomThroughItsDungeonGateOntoARandomFloorWithItsMonsters)
{
    TempDirectory folder;
    ClientRoad road;
    road.UseQuestSwitch(true);
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), true));
    ASSERT_TRUE(road.MakeOwnHouseRoom()) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kMakeRoom 5001", 0));
    ASSERT_TRUE(road.OpenQuestList()) << road.Failure();
    ASSERT_TRUE(road.StartFirstQuest()) << road.Failure();
    // Quest 1, the cell right of the own member (8, 10), the hut's interior.
    EXPECT_TRUE(server.WaitForTranscript("kDungeonGateOpen 9800, 7 bytes: 01000000090a00", 0))
        << server.ReadTranscript();
    ASSERT_TRUE(road.Client().WaitForLine("dungeon gate: quest 1 open at 9,10 of map 0, seed 7316", 5000))
        << road.Client().ErrorText();
    ASSERT_TRUE(road.WalkIntoDungeonGate()) << road.Failure() << "\n" << server.ReadTranscript();
    // The click asked for the gate's cell, and the gate for the floor where that seed's gate leads.
    EXPECT_TRUE(server.WaitForTranscript("kHouseWalkRequest 6308, 5 bytes: 0009000a00", 0));
    EXPECT_TRUE(server.WaitForTranscript("kMapChangeRequest 6410, 9 bytes: 030400000009000000", 0));
    // The floor's tiles lit around the member and a sprite beside it.
    const bool shown = road.WaitForDungeonView(10000);
    EXPECT_TRUE(road.SaveShot("play-dungeon.bmp"));
    EXPECT_TRUE(shown) << road.Failure();
    EXPECT_TRUE(road.Client().HasLine("house room: the own member moved to map 3 cell 4,9, on a random floor"))
        << road.Client().ErrorText();
    ASSERT_TRUE(road.LeaveHouseRoom()) << road.Failure();
    EXPECT_TRUE(server.WaitForTranscript("kRoomLeave 6001", 1000));
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's ranking, from the classic lobby's btRanking: the first page's ten rows
// (gold emblems) and the own rank; btNextPage asks for page 2, whose rows show silver emblems;
// btBack returns to the lobby.
TEST(StageRoad, OpensTheRankingPagesItAndGoesBackToTheLobby)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(ReachSampleLobby(road, folder.Path(), false));
    ASSERT_TRUE(road.OpenRanking()) << road.Failure();
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kRankingPage 8304", 10000));
    EXPECT_TRUE(server.WaitForTranscript("kRankingSearchAnswer 8302", 10000));
    road.WaitUntil([&] { return road.ShownRankingRows() >= 10 && road.ShowsOwnRanking(); }, kSignMs);
    EXPECT_EQ(10, road.ShownRankingRows());
    EXPECT_TRUE(road.ShowsOwnRanking());
    EXPECT_TRUE(road.ShowsRankingEmblem(0, ClientRoad::kRankingGoldEmblem)) << std::hex << road.RankingRowEmblem(0);

    const char* secondPage = "kRankingPageRequest 8303, 10 bytes: 00000000000002000000";
    for (int attempt = 0; attempt < 5 && !server.WaitForTranscript(secondPage, 0); ++attempt)
    {
        road.ClickRankingNextPage();
        server.WaitForTranscript(secondPage, 3000);
    }
    EXPECT_TRUE(server.WaitForTranscript(secondPage, 0)) << server.ReadTranscript();
    road.WaitUntil([&] { return road.ShowsRankingEmblem(9, ClientRoad::kRankingSilverEmblem); }, kSignMs);
    EXPECT_TRUE(road.ShowsRankingEmblem(0, ClientRoad::kRankingSilverEmblem)) << std::hex << road.RankingRowEmblem(0);
    EXPECT_EQ(10, road.ShownRankingRows());

    ASSERT_TRUE(road.LeaveRanking()) << road.Failure();
    const std::string trace = road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, trace.find("the ranking (stage 16)")) << trace;
    EXPECT_EQ(0u, road.Client().Close());
}

// The sample turns single mode on: btSingleplayer of the second main menu opens the single mode's
// location menu (17), which asks for the quest log (8710); the answer (8711) opens the locked
// challenge location from the next entry on. Its first place opens the tutorial's lesson menu on its
// court in game type 5, whose exit asks, and Yes leads back to the single mode, now with the
// location; its btBack returns to the main menu. Entered again, the location's map-mode popup starts
// its challenge (8712): the challenge screen (18) with the local match in play.
TEST(StageRoad, ReachesTheSingleModeItsTutorialAndAChallengeFromTheMainMenu)
{
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    ASSERT_TRUE(road.Prepare(folder.Path(), "", false) && road.StartClient() && road.ReachLogin(60000) &&
                road.LogIn("player", "password") && road.Connect())
        << road.Failure();
    ASSERT_TRUE(road.EnterSingleMode()) << road.Failure();
    EXPECT_TRUE(road.Client().HasLine(ClientDriver::StageLine(3, 17))) << road.Client().ErrorText();
    EXPECT_TRUE(road.Server().WaitForTranscript("<- kMapQuestLogRequest 8710", 10000)) << "the quest log asked for";
    EXPECT_TRUE(road.Server().WaitForTranscript("-> kMapQuestLog 8711", 10000)) << "and sent";
    EXPECT_TRUE(road.ShowsSingleModeLocation(1)) << "a challenge location without conditions";
    EXPECT_FALSE(road.ShowsSingleModeLocation(3)) << "the log's answer counts from the next entry";
    ASSERT_TRUE(road.EnterTutorial()) << road.Failure();
    EXPECT_TRUE(road.Server().WaitForTranscript(" 4209, 4 bytes: 05000000", 10000)) << "the tutorial's game type";
    ASSERT_TRUE(road.LeaveTutorial()) << road.Failure();
    EXPECT_TRUE(road.ShowsSingleModeLocation(3)) << "the quest log opened the location";
    ASSERT_TRUE(road.LeaveSingleMode()) << road.Failure();
    ASSERT_TRUE(road.EnterSingleMode()) << road.Failure();
    ASSERT_TRUE(road.OpenSingleModeLocation(3)) << road.Failure();
    ASSERT_TRUE(road.StartChallenge()) << road.Failure();
    EXPECT_TRUE(road.Server().WaitForTranscript("<- kChallengeStart 8712, 2 bytes: 6700", 10000))
        << "challenge 103 begun";
    EXPECT_TRUE(road.Client().HasLine("match input: the local player plays auto:2")) << road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, road.Client().ErrorText().find("refused")) << road.Client().ErrorText();
    EXPECT_EQ(0u, road.Client().Close());
}

// With every tutorial lesson done (a script of its own), the tutorial's menu offers free play:
// btTutoFree opens the quest room (14) with its local match in play, and its btBack leads back to
// the tutorial.
TEST(StageRoad, PlaysTheTutorialsFreePlayInTheQuestRoomAndGoesBackToTheTutorial)
{
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    ASSERT_TRUE(road.Prepare(folder.Path(), ClientRoad::ServerScript("TutorialDone.script"), false) &&
                road.StartClient() && road.ReachLogin(60000) && road.LogIn("player", "password") && road.Connect())
        << road.Failure();
    ASSERT_TRUE(road.EnterSingleMode()) << road.Failure();
    ASSERT_TRUE(road.EnterTutorial()) << road.Failure();
    ASSERT_TRUE(road.EnterFreePlay()) << road.Failure();
    ASSERT_TRUE(road.LeaveFreePlay()) << road.Failure();
    ASSERT_TRUE(road.LeaveTutorial()) << road.Failure();
    EXPECT_EQ(std::string::npos, road.Client().ErrorText().find("refused")) << road.Client().ErrorText();
    EXPECT_EQ(0u, road.Client().Close());
}

// btMyHome of the second main menu opens the house (15) with the hut's interior and the server's
// table on it (cell 6, 7); a click picks the table up, it follows the pointer, a second click puts
// it down; btBack and Yes send the moved table (9552: one record, owned -1, placed 7001) and lead
// back to the main menu.
TEST(StageRoad, MovesAPieceInTheHouseWithTheMouseAndReportsItOnLeaving)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(road.Prepare(folder.Path(), "", false) && road.StartClient() && road.ReachLogin(60000) &&
                road.LogIn("player", "password") && road.Connect())
        << road.Failure();
    ASSERT_TRUE(road.EnterHouse()) << road.Failure();
    EXPECT_TRUE(road.Server().WaitForTranscript("kHouseFurnitureRequest 9550", 1000));
    // The floor between the table's legs, and an empty spot of the floor nearer the front.
    ASSERT_TRUE(road.MoveHousePiece(kHouseTableX, kHouseTableY, kHouseFloorX, kHouseFloorY)) << road.Failure();
    EXPECT_TRUE(road.Client().HasLine("house piece held at cell 6,7\n")) << road.Client().ErrorText();
    ASSERT_TRUE(road.LeaveHouse()) << road.Failure();
    DevServerProcess& server = road.Server();
    ASSERT_TRUE(server.WaitForTranscript("kHouseFurnitureArrange 9552, 18 bytes: 0100ffffffff591b0000411f0000", 5000))
        << server.ReadTranscript();
    // The table stands elsewhere now.
    EXPECT_FALSE(
        server.WaitForTranscript("kHouseFurnitureArrange 9552, 18 bytes: 0100ffffffff591b0000411f000000000607", 0));
    EXPECT_EQ(std::string::npos, road.Client().ErrorText().find("refused")) << road.Client().ErrorText();
    EXPECT_EQ(0u, road.Client().Close());
}

INSTANTIATE_TEST_SUITE_P(UseNewGui, StageRoadToLobby, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "NewGui" : "Classic"; });

}
