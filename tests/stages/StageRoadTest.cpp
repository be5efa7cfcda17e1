#include "ClientDriver.h"
#include "ClientRoad.h"
#include "TempDirectory.h"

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

// A fresh account against the development server: logged in with typed keys, a first character
// made through the popups, and btConnect entering a channel until the main menu is asked for.
TEST(StageRoad, LogsInMakesAFirstCharacterAndConnects)
{
    TempDirectory folder;
    ClientRoad road;
    ASSERT_TRUE(road.Prepare(folder.Path(), ClientRoad::ServerScript("FreshUser.script"), false)) << road.Failure();
    ASSERT_TRUE(road.StartClient()) << road.Failure();
    ASSERT_TRUE(road.ReachLogin(60000)) << road.Failure();
    EXPECT_FALSE(road.ShowsCharSelect());
    ASSERT_TRUE(road.LogIn("rallyfan", "secret12")) << road.Failure();
    EXPECT_FALSE(road.ShowsLogin());
    ASSERT_TRUE(road.CreateFirstCharacter("acer")) << road.Failure();
    ASSERT_TRUE(road.Connect()) << road.Failure();

    const std::string trace = road.Client().ErrorText();
    const size_t logo = trace.find(ClientDriver::StageLine(-1, 4));
    const size_t login = trace.find(ClientDriver::StageLine(4, 1));
    const size_t charSelect = trace.find(ClientDriver::StageLine(1, 2));
    EXPECT_TRUE(logo < login && login < charSelect && charSelect != std::string::npos) << trace;
    EXPECT_NE(std::string::npos, trace.find("stage 2 -> 3\n")) << trace;
    EXPECT_EQ(std::string::npos, trace.find("stage 2 -> 3 refused")) << trace;
    EXPECT_EQ(std::string::npos, trace.find("secret12"));
    DevServerProcess& server = road.Server();
    EXPECT_TRUE(server.WaitForTranscript("kLogin 4001", 1000));
    const std::string transcript = server.ReadTranscript();
    EXPECT_NE(std::string::npos, transcript.find("(user \"rallyfan\"")) << transcript;
    EXPECT_EQ(std::string::npos, transcript.find("secret12"));
    // The main menu announces every visit with 9081.
    EXPECT_TRUE(server.WaitForTranscript(" 9081,", 5000));
    for (const char* seen : { "kSelectModel 4126", "kCreateCharacter 4123", "kCharacterLogin 4201" })
        EXPECT_NE(std::string::npos, transcript.find(seen)) << seen;
    EXPECT_EQ(0u, road.Client().Close());
}

}
