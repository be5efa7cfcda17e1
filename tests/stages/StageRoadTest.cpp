#include "tests/support/screens/ClientDriver.h"
#include "tests/support/screens/ClientRoad.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

// The road through the screens on the real client over the sample installation, under Wine.
// Each screen joins the road as it is built.
namespace
{

const WORD kSpace = 0x39;
// The middle of the sample publisher logo (data/Res/GuiRes/Logo/EU/LogoPub_EU.draw).
const uint32_t kPublisherBlue = 0x1E4FB8;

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
// channel and the main menu, btMultiplayer with No to the tutorial question, and the lobby's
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
    for (ClientRoad::MainMenuPopup popup : { ClientRoad::kOptionsPopup, ClientRoad::kGuildPopup,
                                             ClientRoad::kMessengerPopup, ClientRoad::kMyInfoPopup })
    {
        ASSERT_TRUE(road.OpenMainMenuPopup(popup)) << road.Failure();
        ASSERT_TRUE(road.CloseMainMenuPopup(popup)) << road.Failure();
    }
    ASSERT_TRUE(road.EnterLobby()) << road.Failure();
    EXPECT_FALSE(road.ShowsMainMenu());
    // Six rows of the server's eight rooms.
    int filled = 0;
    for (int attempt = 0; attempt < 100 && filled < 6; ++attempt)
    {
        filled = road.FilledLobbyRows();
        if (filled < 6)
            Sleep(100);
    }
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
    ASSERT_TRUE(road.Prepare(folder.Path(), "", false)) << road.Failure();
    ASSERT_TRUE(road.UseNewGui(true)) << road.Failure();
    ASSERT_TRUE(road.StartClient()) << road.Failure();
    ASSERT_TRUE(road.ReachLogin(60000)) << road.Failure();
    ASSERT_TRUE(road.LogIn("player", "password")) << road.Failure();
    ASSERT_TRUE(road.Connect()) << road.Failure();
    ASSERT_TRUE(road.EnterLobby()) << road.Failure();
    EXPECT_FALSE(road.ShowsPetPickup());
    ASSERT_TRUE(road.OpenPetPickup()) << road.Failure();
    EXPECT_TRUE(road.Server().WaitForTranscript("kPetListRequest 5402", 10000));
    const std::string trace = road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, trace.find("the pet pickup popup")) << trace;
    EXPECT_EQ(0u, road.Client().Close());
}

// The default script's game rooms. With UseNewGUI on, a room made through the make-room popup by
// keys and mouse: the scripted user's ready comes, and btStart runs the one-player set-up (6011, 6102, 6107, 6110) up to the switch to the match screen,
// which is not built and refuses it.
TEST(StageRoad, MakesAGameRoomFromTheLobbyAndStartsItsMatch)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(road.Prepare(folder.Path(), "", false)) << road.Failure();
    ASSERT_TRUE(road.UseNewGui(true)) << road.Failure();
    ASSERT_TRUE(road.StartClient()) << road.Failure();
    ASSERT_TRUE(road.ReachLogin(60000)) << road.Failure();
    ASSERT_TRUE(road.LogIn("player", "password")) << road.Failure();
    ASSERT_TRUE(road.Connect()) << road.Failure();
    ASSERT_TRUE(road.EnterLobby()) << road.Failure();
    ASSERT_TRUE(road.MakeGameRoom("Rally")) << road.Failure();
    DevServerProcess& server = road.Server();
    ASSERT_TRUE(server.WaitForTranscript("kMakeRoom 5001", 1000));
    EXPECT_TRUE(server.WaitForTranscript("kRoomReadyEcho 6006", 10000));
    for (int attempt = 0; attempt < 5 && !road.Client().HasLine("stage 6 -> 10"); ++attempt)
    {
        road.ClickRoomStart();
        road.Client().WaitForLine("stage 6 -> 10", 3000);
    }
    EXPECT_TRUE(road.Client().HasLine("stage 6 -> 10")) << road.Client().ErrorText();
    const std::string transcript = server.ReadTranscript();
    size_t at = 0;
    for (const char* seen : { "kRoomStart 6011", "kRoomMatchHost 6102", "kPeersConnected 6107", "kRoomMatchStart 6110" })
    {
        const size_t found = transcript.find(seen, at);
        EXPECT_NE(std::string::npos, found) << seen << "\n" << transcript;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(0u, road.Client().Close());
}

INSTANTIATE_TEST_SUITE_P(UseNewGui, StageRoadToLobby, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "NewGui" : "Classic"; });

}
