// The quest map on a real device under Wine over the built sample tree: the sample project's town
// with the user's character made on its start cell and the map camera following it, the character,
// the town's ground and the layout's buttons read back from the display; and the character casting
// from the town's fishing spot with the local mini-game server answering, the float come down on the
// pond (the water read back around it) with the line drawn towards it; and the character walked to
// the town's fruit tree, shaking it by the action key, playing the rhythm game's song by the same
// key to full marks and the fruit falling (the trunk and the apple read back). The pictures stay as
// play-questmap.bmp, play-questmap-fishing.bmp, play-questmap-tree.bmp (the song playing over the
// tree) and play-questmap-tree-fruit.bmp (the fruit fallen) beside the test program; tools/play
// turns them into build/play-questmap*.png.

#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/QuestMapReceiver.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/minigame/server/ServerFruitTree.h"
#include "client/MapMgr/objects/MapMatchEffects.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/data/UserInfo.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/input/CPlayerControlInput.h"
#include "client/stages/solo/CQuestStage.h"
#include "engine/include/IKepEngine.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/FixedLiveMatch.h"
#include "tests/support/match/ScriptedMatchControls.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include "tests/support/handdown/ScopedCustomControlTypes.h"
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
    for (int shift : { 16, 8, 0 })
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
    return Channel(pixel, 0) > 120 && Channel(pixel, 0) > Channel(pixel, 16) + 60 &&
           Channel(pixel, 0) > Channel(pixel, 8);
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
    return D3DXVECTOR3((projected.x + 1.0f) * 0.5f * kWidth, (1.0f - (projected.y + 1.0f) * 0.5f) * kHeight,
                       projected.z);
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
    POINT screen = { static_cast<LONG>((clip.x + 1.0f) * 0.5f * kWidth),
                     static_cast<LONG>((1.0f - clip.y) * 0.5f * kHeight) };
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
    return Strip{ static_cast<int>(foot.x) - 12, static_cast<int>(foot.x) + 12, static_cast<int>(head.y),
                  static_cast<int>(foot.y) };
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
    // Bounded by time, not by looks: a loaded display shows a frame seconds after it was drawn.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 20000;)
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
        live.match = match.get();
        g_userInfo.ResetForTests();
        g_userInfo.AddChar(0, 10, true);
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        g_userInfo.GetCurrentChar()->m_roomId = 1;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
    }
    ~QuestMapScreen()
    {
        root.Destroy();
        live.match = nullptr;
        match.reset();
    }

    IKepEngine* engine;
    ScopedHandDown<IKepEngine, SetDisplayEngine> display;
    ScopedCustomControlTypes customTypes;
    MapMatchMaps matchMaps{ MapMgr::GetInstance() };
    ScopedHandDown<IMatchMaps, SetMatchMaps> handedMaps{ &matchMaps };
    ScopedReset maps{ [] { MapMgr::GetInstance()->ResetForTests(); } };
    ScopedReset tree{ [] { MapQuadTree::GetInstance()->Release(); } };
    ScopedReset lists{ []
                       {
                           MapObjRes::GetInstance()->Clear();
                           MapHouseRes::GetInstance()->Clear();
                       } };
    ScopedReset user{ [] { g_userInfo.ResetForTests(); } };
    std::unique_ptr<TennisGameMgr> match;
    // The match as the screens made here ask their host for it.
    FixedLiveMatch live;
    CGuiRoot root;
};

// The quest map's game type, so the local server sets up the pond and the tree of the spawn file,
// with its receiver and the match's effects handed down as start-up hands them.
struct QuestMapMiniGames
{
    QuestMapMiniGames() { g_clientContext.SetGameMode(FakeServer::kQuestMapGameType); }

    const int gameType = g_clientContext.GetGameMode();
    ScopedReset gameTypeBack{ [type = gameType] { g_clientContext.SetGameMode(type); } };
    QuestMapReceiver managers;
    ScopedObjectHandDown<FakeServer, IMiniGameReceiver, &FakeServer::SetReceiver> receiverHanded{
        FakeServer::GetInstance(), &managers
    };
    // The match the effects play from, set once the test's screen made it.
    FixedLiveMatch live;
    MapMatchEffects effects{ &live };
    ScopedHandDown<IMapEffects, SetMapEffects> effectsHanded{ &effects };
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
        stage.SetMatchHost(&screen.live);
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
        auto showsGround = [&front](const ScreenCapture& picture)
        {
            for (uint32_t ground : { kGrassLight, kGrassDark, kPath })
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
        // Once two looks in a row agree on the strip: a display lagging behind the frames would
        // still show the character.
        ScreenCapture previous;
        EXPECT_TRUE(CaptureUntil(engine, root, stage, &alone,
                                 [&](const ScreenCapture& picture)
                                 {
                                     const bool settled = showsGround(picture) && previous.Width() == kWidth &&
                                                          ChangedPixels(previous, picture, strip) == 0;
                                     previous = picture;
                                     return settled;
                                 }));
        local->m_scale = CQuestStage::CharacterScale;
        ScreenCapture shown;
        int changed = 0;
        EXPECT_TRUE(CaptureUntil(engine, root, stage, &shown,
                                 [&](const ScreenCapture& picture)
                                 {
                                     changed = ChangedPixels(alone, picture, strip);
                                     return changed > 100;
                                 }))
            << changed << " pixels of the character's strip changed";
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
    QuestMapMiniGames miniGames;
    QuestMapScreen screen(&device);
    miniGames.live.match = screen.match.get();
    IKepEngine* engine = screen.engine;
    {
        CQuestStage stage;
        stage.SetMatchHost(&screen.live);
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

namespace
{

// The town's fruit tree: the FruitTree spot of data/Res/MapSet/Test/Town.qvm.txt, where
// Test.ini's Tree_Spawn puts the local server's tree.
const int kTreeCol = 40;
const int kTreeRow = 30;
// The player shakes it from the cell north-east of it: the trailing camera (south of the player)
// sees the tree in front of the character, and the fruit, which lands a quarter of the way from
// the player to the tree, clear of both.
const int kStandCol = 41;
const int kStandRow = 29;
// A press is judged two frames after the key (the event runs after the characters, the action
// hands it on in the next frame), so it goes when the next note is this near: judged within half
// a frame of the note.
const float kPressLead = 0.083f;

// The tree's trunk (data/Res/MapRes/EventRes/Mesh00/Tree_Shake_Trunk.draw, 0x5A3A1E) lit or
// shaded: a dark brown.
bool IsTrunkBrown(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r < 150 && r > g + 12 && g > b + 8;
}

// The apple's red skin (Item_Apple_Skin.draw, 0xC82014), lit or shaded; redder than the
// character's coat.
bool IsAppleRed(uint32_t pixel)
{
    const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
    return r > 100 && r > 3 * g && r > 3 * b;
}

// The stage's frames, with the action key pressed on those the test asks for.
struct KeyedFrames
{
    void Draw(bool pressD)
    {
        controls.input.m_pressed.clear();
        if (pressD)
            controls.input.m_pressed.insert(KEP_KEY_D);
        DrawFrame(engine, *root, *stage);
        controls.input.m_pressed.clear();
    }

    IKepEngine* engine;
    CGuiRoot* root;
    CQuestStage* stage;
    ScriptedMatchControls& controls;
};

// The first note of the song the judging has not dealt with that a press plays; null when none
// is left. Its millisecond in *key.
const TaikoNote* NextPlayableNote(const TaikoSong& song, int* key)
{
    for (const auto& entry : song.notes)
    {
        const TaikoNote& note = entry.second;
        if (note.passed || note.button < TaikoMgr::kButtonNote1 || note.button > TaikoMgr::kButtonNote4)
            continue;
        *key = entry.first;
        return &note;
    }
    return nullptr;
}

}

TEST(QuestStageSmoke, ShakesTheFruitTreeByTheActionKeyPlaysTheSongAndTheFruitFalls)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel quest map fruit tree smoke");
    ASSERT_TRUE(device.IsReady());
    // The song drawn and the tree's regrowth come from the C library's generator.
    std::srand(75);
    QuestMapMiniGames miniGames;
    QuestMapScreen screen(&device);
    miniGames.live.match = screen.match.get();
    ScriptedMatchControls controls;
    IKepEngine* engine = screen.engine;
    // The shake asks for a basket in the character's second tool slot.
    g_userInfo.GetCurrentChar()->m_toolSlots[1] = 12;
    {
        CQuestStage stage;
        stage.SetMatchHost(&screen.live);
        stage.CreateWithId(&screen.root, 13);
        ASSERT_TRUE(stage.OnOpen());
        KeyedFrames frames{ engine, &screen.root, &stage, controls };
        MapCharacter* local = MapMgr::GetInstance()->GetLocalPlayer();
        ASSERT_NE(nullptr, local);
        GathererMgr* gatherer = GathererMgr::GetInstance();
        ClientFruitTree* tree = gatherer->FindTree(0, kTreeCol, kTreeRow);
        ASSERT_NE(nullptr, tree) << "the town's fruit-tree event makes the tree";
        ServerFruitTree* serverTree = FakeServer::GetInstance()->GetTree(0);
        ASSERT_EQ(kTreeCol, serverTree->GetColumn());
        ASSERT_EQ(kTreeRow, serverTree->GetRow());

        // From the start cell the character walks to the tree and turns to it (bounded: 30 s of
        // frames).
        ASSERT_TRUE(local->MoveTo(0, kStandCol, kStandRow));
        local->SetWalkAndFace(kTreeCol, kTreeRow, kStandCol, kStandRow);
        auto facesTree = [local]
        {
            int col = -1;
            int row = -1;
            local->GetFacingCell(&col, &row);
            return local->GetMovementState() == MapCharacter::MovementIdle && !local->HasWalkAndFacePending() &&
                   col == kTreeCol && row == kTreeRow;
        };
        int frame = 0;
        for (; frame < 900 && !facesTree(); ++frame)
            frames.Draw(false);
        int col = -1;
        int row = -1;
        local->GetCell(&col, &row);
        ASSERT_TRUE(facesTree()) << "at " << col << "," << row << " state " << local->GetMovementState();
        EXPECT_EQ(kStandCol, col);
        EXPECT_EQ(kStandRow, row);
        // The camera settles behind the character (bounded: 20 s of frames).
        const D3DXVECTOR3 feet = local->GetPosition();
        const D3DXVECTOR3 trailing(feet.x, 49.9051f, feet.z - 49.086464f);
        CMatchCamera* camera = screen.match->GetCamera();
        for (frame = 0; frame < 600; ++frame)
        {
            const D3DXVECTOR3 away = camera->GetEye() - trailing;
            if (D3DXVec3Length(&away) < 0.5f)
                break;
            frames.Draw(false);
        }
        EXPECT_LT(frame, 600) << "the eye stays at " << camera->GetEye().x << ", " << camera->GetEye().z;
        // The local server's tree grows its fruit after its interval of its own clock.
        FakeServer::GetInstance()->Update(serverTree->GetInterval());
        ASSERT_EQ(1, serverTree->GetFruitCount());

        // The action key at the tree: 11305, the server's 11306 with fruit, the tree shaking and
        // the song started.
        PlayerTreeShakeAction* action = local->GetTreeShakeAction();
        TaikoMgr* taiko = gatherer->GetTaikoMgr();
        frames.Draw(true);
        bool playing = false;
        for (frame = 0; frame < 90 && !playing; ++frame)
        {
            frames.Draw(false);
            playing = action->GetState() == PlayerTreeShakeAction::SHAKING && taiko->IsActive();
        }
        ASSERT_TRUE(playing) << "state " << action->GetState() << " step " << action->GetStep();
        EXPECT_TRUE(action->HasFruit());
        EXPECT_EQ(ClientFruitTree::kShakeShaking, tree->GetShakeState());
        EXPECT_EQ(PlayerTreeShakeAction::kBusyShaking, local->GetBusyAction());

        // The song played by the action key, each note pressed as it reaches the drum; the picture
        // once a few notes are hit, with the tree's trunk in front of the character.
        const TaikoSong* song = taiko->GetSong(taiko->GetCurrentSong());
        ASSERT_NE(nullptr, song);
        const D3DXVECTOR3 trunk(kTreeCol * 5.0f, 2.0f, -kTreeRow * 5.0f);
        ScreenCapture shown;
        bool treeSeen = false;
        int pressedFor = -1;
        for (frame = 0; frame < 900 && taiko->IsActive(); ++frame)
        {
            int key = -1;
            const TaikoNote* note = NextPlayableNote(*song, &key);
            const bool press = note != nullptr && key != pressedFor && note->time - taiko->GetSongTime() < kPressLead;
            if (press)
                pressedFor = key;
            frames.Draw(press);
            if (treeSeen || taiko->GetHits() < 6 || !shown.CaptureClientArea(engine->GetWindowHandle()) ||
                shown.Width() != kWidth)
                continue;
            const D3DXVECTOR3 trunkAt = OnScreen(engine, trunk);
            treeSeen = AnyNear(shown, static_cast<int>(trunkAt.x), static_cast<int>(trunkAt.y), 4, IsTrunkBrown);
            if (treeSeen)
            {
                EXPECT_TRUE(shown.SaveBmp(TestProgramPath("play-questmap-tree.bmp")));
            }
        }
        EXPECT_TRUE(treeSeen) << "the trunk's brown in front of the character while the song plays";
        EXPECT_EQ(TaikoMgr::kResultSuccess, taiko->GetResult());
        EXPECT_EQ(song->noteCount, taiko->GetHits()) << "every note hit";
        EXPECT_EQ(100, taiko->GetScorePercent());

        // The score answered with 11330: the fruit falls between the tree and the player; the
        // picture while it bounces where it landed.
        const int slot = local->GetFruitSlot();
        ClientFruit* fruit = nullptr;
        bool fruitSeen = false;
        for (frame = 0; frame < 150 && !fruitSeen; ++frame)
        {
            frames.Draw(false);
            fruit = gatherer->GetFruit(slot);
            if (fruit == nullptr || fruit->GetFallPhase() != ClientFruit::kPhaseBouncing ||
                !shown.CaptureClientArea(engine->GetWindowHandle()) || shown.Width() != kWidth)
                continue;
            const D3DXVECTOR3 fruitAt = OnScreen(engine, fruit->GetPosition());
            fruitSeen = AnyNear(shown, static_cast<int>(fruitAt.x), static_cast<int>(fruitAt.y), 4, IsAppleRed);
        }
        EXPECT_TRUE(shown.SaveBmp(TestProgramPath("play-questmap-tree-fruit.bmp")));
        EXPECT_TRUE(fruitSeen) << "the apple's red where the fruit lies";

        // The fruit picked up, the tree still and the player free again (bounded: 10 s of frames).
        for (frame = 0; frame < 300; ++frame)
        {
            if (action->GetState() == PlayerTreeShakeAction::INACTIVE && local->GetBusyAction() == 0)
                break;
            frames.Draw(false);
        }
        EXPECT_EQ(0, local->GetBusyAction());
        EXPECT_EQ(nullptr, gatherer->GetFruit(slot)) << "picked up";
        EXPECT_EQ(ClientFruitTree::kShakeIdle, tree->GetShakeState());
        EXPECT_EQ(0, serverTree->GetFruitCount());
        stage.OnClose();
        stage.Destroy();
    }
}
