#include "ClientDriver.h"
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
    // The login screen is not built yet: the switch to it is traced and refused.
    EXPECT_TRUE(client.PressKeyUntilLine(kSpace, ClientDriver::StageLine(4, 1), 30000)) << client.ErrorText();
    EXPECT_EQ(0u, client.Close());
}

}
