// The quest map on a real device under Wine over the built sample tree: the sample project's town
// with the user's character made on its start cell, the town's ground and the layout's buttons read
// back from the display. The picture stays as play-questmap.bmp beside the test program (tools/play
// shows it).

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/camera/KepCamera.h"
#include "client/config/ClientLinks.h"
#include "client/data/UserInfo.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/stages/solo/CQuestStage.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{

const int kWidth = 1024;
const int kHeight = 768;
const float kFrameMs = 33.0f;
// The sample town's grass and path (data/Res/MapRes tiles) and the theme's button face
// (data/Res/GuiRes/Common.draw).
const uint32_t kGrassLight = 0x7CC05A;
const uint32_t kGrassDark = 0x5E9E44;
const uint32_t kPath = 0xD8C8A0;
const uint32_t kButtonFace = 0x5C82C0;

// One frame of the stage as the stage manager draws it, presented.
void DrawFrame(IKepEngine* engine, CGuiRoot& root, CQuestStage& stage)
{
    SampleGuiDevice::PumpMessages();
    engine->UpdateFrameTime();
    if (engine->BeginFrame() != 0)
        return;
    engine->Clear(0xFF000000);
    stage.FrameMove(kFrameMs);
    root.Render();
    engine->EndFrame();
    engine->Present(nullptr, nullptr);
}

int Difference(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift : {16, 8, 0})
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

}

TEST(QuestStageSmoke, DrawsTheSampleTownWithTheCharacterMadeOnItsStartCell)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel quest map smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    CGuiCustomControl::RegisterTypes();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine);
    ScopedReset maps{[] { MapMgr::GetInstance()->ResetForTests(); }};
    ScopedReset tree{[] { MapQuadTree::GetInstance()->Release(); }};
    ScopedReset lists{[] {
        MapObjRes::GetInstance()->Clear();
        MapHouseRes::GetInstance()->Clear();
    }};
    ScopedReset user{[] { g_userInfo.ResetForTests(); }};
    MapMgr::GetInstance()->SetEngine(engine);
    MapQuadTree::GetInstance()->Build();
    MapObjRes::GetInstance()->Load();
    MapHouseRes::GetInstance()->Load();
    std::unique_ptr<TennisGameMgr> match(new TennisGameMgr(engine));
    match->Init();
    g_userInfo.ResetForTests();
    g_userInfo.AddChar(0, 10, true);
    g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
    g_userInfo.GetCurrentChar()->m_roomId = 1;

    CGuiRoot root;
    root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
    {
        CQuestStage stage;
        stage.CreateWithId(&root, 13);
        ASSERT_NE(nullptr, stage.GetLayout());
        ASSERT_TRUE(stage.OnOpen());
        MapMgr* mapMgr = MapMgr::GetInstance();
        MapCharacter* local = mapMgr->GetLocalPlayer();
        ASSERT_NE(nullptr, local);
        int col = -1;
        int row = -1;
        int startCol = -2;
        int startRow = -2;
        local->GetCell(&col, &row);
        mapMgr->GetStartCell(&startCol, &startRow);
        EXPECT_EQ(startCol, col);
        EXPECT_EQ(startRow, row);

        // Without a match player the town view runs the free camera: the viewer puts it above and
        // behind the character's start cell, looking at it.
        const D3DXVECTOR3 feet = local->GetPosition();
        const D3DXVECTOR3 eye(feet.x, feet.y + 45.0f, feet.z - 60.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        KepCamera* freeCamera = GetKepCamera();
        if (freeCamera->GetSelectedMode() == nullptr)
            freeCamera->SetMode(KEP_CAMERA_FREE);
        freeCamera->SetView(&eye, &feet, &up);
        for (int frame = 0; frame < 30; ++frame)
            DrawFrame(engine, root, stage);
        // The town's ground around the start cell fills the middle of the picture: the sample's grass
        // (two shades) or its path.
        auto showsTown = [](uint32_t pixel) {
            for (uint32_t ground : {kGrassLight, kGrassDark, kPath})
            {
                if (Difference(pixel, ground) <= 40)
                    return true;
            }
            return false;
        };
        ScreenCapture shown;
        bool town = false;
        for (int attempt = 0; attempt < 50 && !town; ++attempt)
        {
            DrawFrame(engine, root, stage);
            Sleep(50);
            town = shown.CaptureClientArea(engine->GetWindowHandle()) && shown.Width() == kWidth &&
                   showsTown(shown.Pixel(kWidth / 2, kHeight / 2));
        }
        EXPECT_TRUE(town) << std::hex << "the middle shows 0x" << shown.Pixel(kWidth / 2, kHeight / 2);
        EXPECT_TRUE(shown.SaveBmp(TestProgramPath("play-questmap.bmp")));
        // The layout over the scene: btBack's face at the top right.
        EXPECT_TRUE(shown.IsNear(940, 14, kButtonFace, 40)) << std::hex << shown.Pixel(940, 14);
        local->GetCell(&col, &row);
        EXPECT_EQ(startCol, col);
        EXPECT_EQ(startRow, row);
        stage.OnClose();
        EXPECT_EQ(0, mapMgr->GetMapCount());
        stage.Destroy();
    }
    root.Destroy();
    match.reset();
}
