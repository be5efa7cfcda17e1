// The quest map on a real device under Wine over the built sample tree: the sample project's town
// with the user's character made on its start cell and the map camera following it, the character,
// the town's ground and the layout's buttons read back from the display; and the character casting
// from the town's fishing spot with the local mini-game server answering, the float come down on the
// pond (the water read back around it) with the line drawn towards it. The pictures stay as
// play-questmap.bmp and play-questmap-fishing.bmp beside the test program (tools/play shows the
// first).

#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/minigame/FakeServer.h"
#include "client/MapMgr/minigame/PlayerFishingAction.h"
#include "client/MapMgr/minigame/QuestMapReceiver.h"
#include "client/MapMgr/objects/MapMatchEffects.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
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

#include <algorithm>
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

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The pond's water (data/Res/MapRes/Tile/Pond/PondWater.draw), lit or shaded.
bool IsPondWater(uint32_t pixel)
{
    return Channel(pixel, 0) > 120 && Channel(pixel, 0) > Channel(pixel, 16) + 60 && Channel(pixel, 0) > Channel(pixel, 8);
}

// The line's pale grey (0xCCCCCC, over whatever it crosses).
bool IsLineGrey(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r > 130 && std::abs(r - g) < 35 && std::abs(g - b) < 35;
}

// A world point where the engine's current camera shows it on the 1024 x 768 screen.
D3DXVECTOR3 OnScreen(IKepEngine* engine, const D3DXVECTOR3& point)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    engine->GetTransform(2, &view);
    engine->GetTransform(3, &projection);
    const D3DXMATRIX both = view * projection;
    D3DXVECTOR3 projected;
    D3DXVec3TransformCoord(&projected, &point, &both);
    return D3DXVECTOR3((projected.x + 1.0f) * 0.5f * kWidth, (1.0f - (projected.y + 1.0f) * 0.5f) * kHeight, projected.z);
}

// Whether a pixel within radius of (x, y) answers the test.
bool AnyNear(const ScreenCapture& shown, int x, int y, int radius, bool (*test)(uint32_t))
{
    for (int dy = -radius; dy <= radius; ++dy)
    {
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < shown.Width() && py < shown.Height() && test(shown.Pixel(px, py)))
                return true;
        }
    }
    return false;
}

// Where a world point lies on the screen by the view and projection the engine holds now.
POINT Project(IKepEngine* engine, const D3DXVECTOR3& point)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    engine->GetTransform(2, &view);
    engine->GetTransform(3, &projection);
    const D3DXMATRIX both = view * projection;
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &both);
    POINT screen = {static_cast<LONG>((clip.x + 1.0f) * 0.5f * kWidth), static_cast<LONG>((1.0f - clip.y) * 0.5f * kHeight)};
    return screen;
}

// A standing figure's strip: twelve pixels either side of its feet's point, up to its head's.
struct Strip
{
    int left;
    int right;
    int top;
    int bottom;
};

Strip StripOf(IKepEngine* engine, const D3DXVECTOR3& feet, float height)
{
    const POINT foot = Project(engine, feet);
    const POINT head = Project(engine, D3DXVECTOR3(feet.x, feet.y + height, feet.z));
    return Strip{static_cast<int>(foot.x) - 12, static_cast<int>(foot.x) + 12, static_cast<int>(head.y),
                 static_cast<int>(foot.y)};
}

// Pixels of the strip that differ clearly between two pictures.
int ChangedPixels(const ScreenCapture& before, const ScreenCapture& after, const Strip& strip)
{
    int changed = 0;
    for (int y = std::max(0, strip.top); y <= std::min(kHeight - 1, strip.bottom); ++y)
    {
        for (int x = std::max(0, strip.left); x <= std::min(kWidth - 1, strip.right); ++x)
            changed += Difference(before.Pixel(x, y), after.Pixel(x, y)) > 60 ? 1 : 0;
    }
    return changed;
}

// Draws and captures until the picture holds (bounded: 50 tries, 50 ms apart); false when it never
// did.
template <class Holds>
bool CaptureUntil(IKepEngine* engine, CGuiRoot& root, CQuestStage& stage, ScreenCapture* shown, Holds holds)
{
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        DrawFrame(engine, root, stage);
        Sleep(50);
        if (shown->CaptureClientArea(engine->GetWindowHandle()) && shown->Width() == kWidth && holds(*shown))
            return true;
    }
    return false;
}


// The map manager, its quadtree and resource lists on the engine, the match maps handed down, the
// match manager, and the user
// with one character (room position 1), all put back when it goes.
struct QuestMapScreen
{
    explicit QuestMapScreen(SampleGuiDevice* device) : engine(device->Engine()), display(engine)
    {
        CGuiCustomControl::RegisterTypes();
        MapMgr::GetInstance()->SetEngine(engine);
        MapQuadTree::GetInstance()->Build();
        MapObjRes::GetInstance()->Load();
        MapHouseRes::GetInstance()->Load();
        match.reset(new TennisGameMgr(engine));
        match->Init();
        g_userInfo.ResetForTests();
        g_userInfo.AddChar(0, 10, true);
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        g_userInfo.GetCurrentChar()->m_roomId = 1;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
    }
    ~QuestMapScreen()
    {
        root.Destroy();
        match.reset();
    }

    IKepEngine* engine;
    ScopedHandDown<IKepEngine, SetDisplayEngine> display;
    MapMatchMaps matchMaps{MapMgr::GetInstance()};
    ScopedHandDown<IMatchMaps, SetMatchMaps> handedMaps{&matchMaps};
    ScopedReset maps{[] { MapMgr::GetInstance()->ResetForTests(); }};
    ScopedReset tree{[] { MapQuadTree::GetInstance()->Release(); }};
    ScopedReset lists{[] {
        MapObjRes::GetInstance()->Clear();
        MapHouseRes::GetInstance()->Clear();
    }};
    ScopedReset user{[] { g_userInfo.ResetForTests(); }};
    std::unique_ptr<TennisGameMgr> match;
    CGuiRoot root;
};

}

TEST(QuestStageSmoke, DrawsTheCharacterOnItsStartCellWithTheCameraTrailingIt)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel quest map smoke");
    ASSERT_TRUE(device.IsReady());
    QuestMapScreen screen(&device);
    IKepEngine* engine = screen.engine;
    CGuiRoot& root = screen.root;
    TennisGameMgr* match = screen.match.get();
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

        // The map camera (mode 6) trails the character: its eye springs to a point above and behind
        // the character's feet, in the quest map's milliseconds (bounded: 20 s of frames).
        const D3DXVECTOR3 feet = local->GetPosition();
        const D3DXVECTOR3 trailing(feet.x, 49.9051f, feet.z - 49.086464f);
        CMatchCamera* camera = match->GetCamera();
        int frames = 0;
        for (; frames < 600; ++frames)
        {
            DrawFrame(engine, root, stage);
            const D3DXVECTOR3 away = camera->GetEye() - trailing;
            if (D3DXVec3Length(&away) < 0.5f)
                break;
        }
        EXPECT_EQ(CMatchCamera::kModeMapFollow, camera->GetMode());
        EXPECT_LT(frames, 600) << "the eye stays at " << camera->GetEye().x << ", " << camera->GetEye().y << ", "
                               << camera->GetEye().z;

        // The town's ground in front of the character on the display: the sample's grass (two
        // shades) or its path.
        const POINT front = Project(engine, D3DXVECTOR3(feet.x, 0.0f, feet.z - 15.0f));
        auto showsGround = [&front](const ScreenCapture& picture) {
            for (uint32_t ground : {kGrassLight, kGrassDark, kPath})
            {
                if (Difference(picture.Pixel(front.x, front.y), ground) <= 40)
                    return true;
            }
            return false;
        };
        ScreenCapture alone;
        EXPECT_TRUE(CaptureUntil(engine, root, stage, &alone, showsGround))
            << std::hex << "the ground in front shows 0x" << alone.Pixel(front.x, front.y);
        // The map alone (the character shrunk to nothing), then the character drawn over its cell.
        const Strip strip = StripOf(engine, feet, 20.0f * CQuestStage::CharacterScale);
        local->m_scale = 0.0f;
        EXPECT_TRUE(CaptureUntil(engine, root, stage, &alone, showsGround));
        local->m_scale = CQuestStage::CharacterScale;
        ScreenCapture shown;
        int changed = 0;
        EXPECT_TRUE(CaptureUntil(engine, root, stage, &shown, [&](const ScreenCapture& picture) {
            changed = ChangedPixels(alone, picture, strip);
            return changed > 100;
        })) << changed << " pixels of the character's strip changed";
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
}

TEST(QuestStageSmoke, CastsFromTheFishingSpotOntoThePondWithTheLineDrawnToTheFloat)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel quest map fishing smoke");
    ASSERT_TRUE(device.IsReady());
    // The quest map's game type: the local server sets up the pond of the spawn file.
    const int gameType = g_clientContext.GetGameMode();
    ScopedReset gameTypeBack{[gameType] { g_clientContext.SetGameMode(gameType); }};
    g_clientContext.SetGameMode(FakeServer::kQuestMapGameType);
    // The quest map's receiver and the match's effects as start-up hands them down.
    QuestMapReceiver managers;
    ScopedObjectHandDown<FakeServer, IMiniGameReceiver, &FakeServer::SetReceiver> receiverHanded{FakeServer::GetInstance(),
                                                                                                   &managers};
    MapMatchEffects effects;
    ScopedHandDown<IMapEffects, SetMapEffects> effectsHanded{&effects};
    QuestMapScreen screen(&device);
    IKepEngine* engine = screen.engine;
    {
        CQuestStage stage;
        stage.CreateWithId(&screen.root, 13);
        ASSERT_TRUE(stage.OnOpen());
        ASSERT_TRUE(FakeServer::GetInstance()->IsActive()) << "the sample settings read";
        MapCharacter* local = MapMgr::GetInstance()->GetLocalPlayer();
        ASSERT_NE(nullptr, local);
        // South of the town's fishing spot (11, 34), facing it: the cast lands four cells north, on
        // (11, 31) in the pond.
        const D3DXVECTOR3 spot(55.0f, 0.0f, -170.0f);
        local->SetCell(11, 35);
        const D3DXVECTOR3 landing(55.0f, -3.0f, -155.0f);
        // The map camera trails the character from behind, so the cast goes away from the eye.
        PlayerFishingAction* action = local->GetFishingAction();
        for (int frame = 0; frame < 30; ++frame)
            DrawFrame(engine, screen.root, stage);
        action->StartTowards(spot);
        bool waiting = false;
        for (int frame = 0; frame < 300 && !waiting; ++frame)
        {
            DrawFrame(engine, screen.root, stage);
            waiting = action->GetState() == PlayerFishingAction::WAIT4FISH;
        }
        ASSERT_TRUE(waiting) << "state " << action->GetState() << " step " << action->GetStep();
        EXPECT_EQ(landing, action->GetFloat()->GetPosition());
        ScreenCapture shown;
        bool onPond = false;
        int lineSeen = 0;
        for (int attempt = 0; attempt < 50 && !(onPond && lineSeen >= 3); ++attempt)
        {
            DrawFrame(engine, screen.root, stage);
            Sleep(50);
            if (!shown.CaptureClientArea(engine->GetWindowHandle()) || shown.Width() != kWidth)
                continue;
            const D3DXVECTOR3 floatAt = OnScreen(engine, action->GetFloat()->GetPosition());
            // Around the float, which is drawn large this near the eye.
            onPond = AnyNear(shown, static_cast<int>(floatAt.x), static_cast<int>(floatAt.y), 24, IsPondWater);
            D3DXVECTOR3 tip;
            local->GetHeldItemBonePosition(&tip);
            const D3DXVECTOR3 tipAt = OnScreen(engine, tip);
            lineSeen = 0;
            // The way's last part before the float (the character hides the rod tip's end), clear of
            // the float itself.
            for (int step = 12; step <= 18; ++step)
            {
                const float t = step / 20.0f;
                const D3DXVECTOR3 at = tipAt + (floatAt - tipAt) * t;
                lineSeen += AnyNear(shown, static_cast<int>(at.x), static_cast<int>(at.y), 8, IsLineGrey) ? 1 : 0;
            }
        }
        EXPECT_TRUE(shown.SaveBmp(TestProgramPath("play-questmap-fishing.bmp")));
        const D3DXVECTOR3 floatAt = OnScreen(engine, landing);
        EXPECT_TRUE(onPond) << "the float at " << floatAt.x << "," << floatAt.y << " shows 0x" << std::hex
                            << shown.Pixel(static_cast<int>(floatAt.x), static_cast<int>(floatAt.y));
        EXPECT_GE(lineSeen, 3) << "line pixels between the rod tip and the float";
        EXPECT_EQ(PlayerFishingAction::kBusyFishing, local->GetBusyAction());
        stage.OnClose();
        stage.Destroy();
    }
}
