/*
 * Drives a match manager through its input steps and checks what reaches the players, the move
 * target and the cameras. The keyboard's part comes from a global key snapshot that the tests fill
 * by hand, while the mouse, the key codes and the local source's name come from scripted controls.
 * An input source set for a player takes the place of the snapshot, and the automatic source is
 * also run by itself, frame by frame. Tests that change the room or the source's name do so first
 * and then make a new manager.
 */
#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/input/CAutoMatchInput.h"
#include "client/Tennis/input/CMatchKeyScript.h"
#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/CShotRecord.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/camera/KepCamera.h"
#include "client/config/CClientConfig.h"
#include "client/data/items/CInventory.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingMatchMaps.h"
#include "tests/support/match/ScriptedMatchControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace
{

const float kPi = 3.14159265f;

// The record as one line: "x y z | shots | extras".
std::string Describe(const MatchInputRecord& record)
{
    // The middle number, y, stays 0 in these tests; up and down go to z. Right and down with S and
    // Space held read "1 0 -1 | 1 0 1 0 | 0 0 0 0". Comparing one whole line also catches a field
    // that should have stayed clear.
    std::string text = std::to_string(static_cast<int>(record.m_axisX)) + " " +
                       std::to_string(static_cast<int>(record.m_axisY)) + " " +
                       std::to_string(static_cast<int>(record.m_axisZ)) + " |";
    for (uint8_t pressed : record.m_shotPressed)
        text += " " + std::to_string(pressed);
    text += " |";
    for (uint8_t pressed : record.m_extraPressed)
        text += " " + std::to_string(pressed);
    return text;
}

// The global free camera as the test found it, put back on every way out.
class ScopedFreeCamera
{
public:
    ScopedFreeCamera()
    {
        GetKepCamera()->GetEye(&m_eye);
        GetKepCamera()->GetLookAt(&m_lookAt);
    }
    ~ScopedFreeCamera()
    {
        const D3DXVECTOR3 up(0, 1, 0);
        GetKepCamera()->ClearModes();
        GetKepCamera()->SetView(&m_eye, &m_lookAt, &up);
    }
    ScopedFreeCamera(const ScopedFreeCamera&) = delete;
    ScopedFreeCamera& operator=(const ScopedFreeCamera&) = delete;

private:
    D3DXVECTOR3 m_eye;
    D3DXVECTOR3 m_lookAt;
};

// A match manager on the sample tree in a local singles room, its devices scripted; the key
// snapshot, the inventory and the delayed calls are put back afterwards.
class MatchInput : public testing::Test
{
protected:
    // Declared first, so the sample folder and its key are in force before the other members are
    // built and until they are gone.
    SampleFixtureTree m_tree;
    MatchTestBed bed{ 5 };
    ScriptedMatchControls controls;
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };
    ScopedReset m_inventory{ [] { CInventory::GetInstance()->ResetForTests(); } };
    ScopedMatchRoom m_room{ 6, 0 };
    // Declared last and so destroyed first, while the engine it was given a pointer to still
    // exists.
    std::unique_ptr<TennisGameMgr> mgr;

    void SetUp() override { MakeManager(); }

    void MakeManager()
    {
        // The old manager has to go before the new one is made: in a single reset the new one
        // would be built while the old still lived.
        mgr.reset();
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    // A snapshot with every part set: right, down, S and Space, Delete and Page Down.
    static void HoldEveryKey()
    {
        CPlayerControlInput* keys = CPlayerControlInput::GetInstance();
        keys->m_horizontal = 1.0f;
        keys->m_vertical = -1.0f;
        // Slots 0 and 2 of one row and 1 and 3 of the other are set, so a copy that is shifted or
        // mixes up the rows gives a different line.
        keys->m_actionPressed[0] = keys->m_actionPressed[2] = 1;
        keys->m_specialPressed[1] = keys->m_specialPressed[3] = 1;
    }

    // Looking straight down from 500 above the centre, 90 degrees high on a 4:3 screen: the
    // cursor's offset from the middle of the 1024 x 768 screen maps to (x, z) on the floor.
    void LookStraightDown()
    {
        // Looking along -y, the up vector cannot be +y, which would be parallel to the view; with
        // +z the top of the screen points to greater z.
        const D3DXVECTOR3 eye(0, 500, 0);
        const D3DXVECTOR3 at(0, 0, 0);
        const D3DXVECTOR3 up(0, 0, 1);
        D3DXMatrixLookAtLH(&bed.engine.view, &eye, &at, &up);
        // At 90 degrees the half height seen at the floor equals the distance, 500, and the half
        // width is 500 x 4 / 3, about 667. The cursor (768, 192), half way to the right and upper
        // edges, therefore falls on x = 333.3, z = 250.
        D3DXMatrixPerspectiveFovLH(&bed.engine.projection, kPi / 2, 4.0f / 3.0f, 1.0f, 10000.0f);
    }
};

TEST_F(MatchInput, CopiesTheSnapshotUnlessBlockedAndTheExtraKeysOnlyWithTheSpecialItem)
{
    struct Case
    {
        bool blocked;
        bool specialItem;
        const char* record;
    };
    const Case cases[] = {
        { false, false, "1 0 -1 | 1 0 1 0 | 0 0 0 0" },
        { false, true, "1 0 -1 | 1 0 1 0 | 0 1 0 1" },
        { true, true, "0 0 0 | 0 0 0 0 | 0 0 0 0" },
        { true, false, "0 0 0 | 0 0 0 0 | 0 0 0 0" },
    };
    HoldEveryKey();
    for (const Case& c : cases)
    {
        CInventory::GetInstance()->SetSpecialItem11ForTests(c.specialItem);
        mgr->SetInputBlocked(c.blocked);
        EXPECT_EQ(c.blocked, mgr->IsInputBlocked());
        MatchInputRecord record;
        // Filled with junk first, so a field that ReadKeyboardInput leaves untouched shows up,
        // above all when blocked, where the zeros must be written.
        std::memset(&record, 0x5A, sizeof(record));
        mgr->ReadKeyboardInput(&record);
        EXPECT_EQ(c.record, Describe(record)) << "blocked " << c.blocked << ", item " << c.specialItem;
    }
}

TEST_F(MatchInput, GivesThePlayersTheKeyboardsRecordExceptInTheChatRoom)
{
    for (int gameType : { 6, 1 })
    {
        ScopedMatchRoom room(gameType, 0);
        MakeManager();
        CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
        ASSERT_NE(nullptr, local);
        // With the item and every part of the snapshot set, zeros in the chat room can only come
        // from the room, not from a missing key.
        CInventory::GetInstance()->SetSpecialItem11ForTests(true);
        HoldEveryKey();
        mgr->Update(100.0f);
        EXPECT_EQ(gameType == 1 ? "0 0 0 | 0 0 0 0 | 0 0 0 0" : "1 0 -1 | 1 0 1 0 | 0 1 0 1",
                  Describe(local->GetInput()))
            << "game type " << gameType;
    }
}

TEST_F(MatchInput, StillSkipsTheIntroOnAShotKeyWhileTheChatHasTheKeyboard)
{
    ScopedMatchRoom online(0, 0);
    // The intro's end sends 6113 once; a shot key going down sends it once more.
    for (int shotKey : { 0, 1 })
    {
        MakeManager();
        ASSERT_NE(nullptr, mgr->CreatePlayer(0, 0, 0));
        ASSERT_TRUE(mgr->BeginMatch());
        mgr->StartIntro();
        // The intro's flight has ended.
        mgr->GetCamera()->StopAnimation();
        mgr->SetInputBlocked(true);
        CPlayerControlInput::GetInstance()->m_actionPressed[1] = static_cast<unsigned char>(shotKey);
        bed.session.sent.clear();
        mgr->Update(16.0f);
        const std::vector<int16_t> sent = bed.session.SentCommands();
        // With the flight over, the first pass counts 1 command and the second 1 + 1 = 2, although
        // input is blocked in both: the block empties the players' record, not the check for a
        // shot key.
        EXPECT_EQ(1 + shotKey, std::count(sent.begin(), sent.end(), GameProtocol::kMatchIntroDone))
            << "shot key " << shotKey;
    }
}

TEST_F(MatchInput, CastsTheMouseRayThroughTheCursorOnTheTakenScreen)
{
    LookStraightDown();
    struct Case
    {
        POINT cursor;
        D3DXVECTOR3 direction;
    };
    // x = (2 cx / 1024 - 1) / 0.75 to the right (+x), y = -(2 cy / 768 - 1) up the screen (+z).
    const Case cases[] = {
        { { 512, 384 }, D3DXVECTOR3(0, -1, 0) },
        { { 768, 192 }, D3DXVECTOR3(2.0f / 3.0f, -1, 0.5f) },
        { { 0, 768 }, D3DXVECTOR3(-4.0f / 3.0f, -1, -1) },
    };
    for (const Case& c : cases)
    {
        controls.cursor = c.cursor;
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        mgr->GetMouseRay(&origin, &direction);
        EXPECT_NEAR(0.0f, origin.x, 1e-3f);
        EXPECT_NEAR(500.0f, origin.y, 1e-3f);
        EXPECT_NEAR(0.0f, origin.z, 1e-3f);
        // The direction is not of unit length: its depth along the view is 1. For the cursor (768,
        // 192) x is (1.5 - 1) / 0.75 = 2/3 and z is -(0.5 - 1) = 0.5; times the height of 500 that
        // gives the floor point.
        EXPECT_NEAR(c.direction.x, direction.x, 1e-4f) << c.cursor.x << "," << c.cursor.y;
        EXPECT_NEAR(c.direction.y, direction.y, 1e-4f) << c.cursor.x << "," << c.cursor.y;
        EXPECT_NEAR(c.direction.z, direction.z, 1e-4f) << c.cursor.x << "," << c.cursor.y;
    }
}

// The frame's camera step hands the free camera's view to the engine; the pick is driven alone
// here, under the view the test sets.
TEST_F(MatchInput, PicksAFloorPointFartherThanTwelveUnitsForOneFrame)
{
    ScopedMatchRoom chatRoom(1, 0);
    MakeManager();
    CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
    ASSERT_NE(nullptr, local);
    LookStraightDown();
    struct Case
    {
        POINT cursor;
        D3DXVECTOR3 player;
        bool pressed;
        bool set;
        D3DXVECTOR3 target;
        const char* why;
    };
    // The floor is a square of two triangles sharing the edge B-C, so the first two cases pick one
    // point in each. Their x is 2/3 x 500 = 333.3 and their z 0.5 x 500 = 250, with the signs
    // turned for the second. The last two hit the centre, with the player just within and just
    // beyond 12 units.
    const Case cases[] = {
        { { 768, 192 },
          D3DXVECTOR3(0, 0, 0),
          true,
          true,
          D3DXVECTOR3(1000.0f / 3.0f, 0, 250),
          "the far triangle (D, B, C)" },
        { { 256, 576 },
          D3DXVECTOR3(0, 0, 0),
          true,
          true,
          D3DXVECTOR3(-1000.0f / 3.0f, 0, -250),
          "the near triangle (A, B, C)" },
        { { 768, 192 }, D3DXVECTOR3(0, 0, 0), false, false, D3DXVECTOR3(0, 0, 0), "no click" },
        { { 512, 384 }, D3DXVECTOR3(11.9f, 0, 0), true, false, D3DXVECTOR3(0, 0, 0), "11.9 from the player" },
        { { 512, 384 }, D3DXVECTOR3(0, 0, 12.1f), true, true, D3DXVECTOR3(0, 0, 0), "12.1 from the player" },
    };
    for (const Case& c : cases)
    {
        controls.cursor = c.cursor;
        controls.input.leftPressed = c.pressed;
        local->SetPosition(c.player);
        mgr->PickMoveTarget(16.0f);
        ASSERT_EQ(c.set, mgr->IsMoveTargetSet()) << c.why;
        if (c.set)
        {
            EXPECT_NEAR(c.target.x, mgr->GetMoveTarget().x, 0.01f) << c.why;
            EXPECT_NEAR(c.target.y, mgr->GetMoveTarget().y, 0.01f) << c.why;
            EXPECT_NEAR(c.target.z, mgr->GetMoveTarget().z, 0.01f) << c.why;
        }
        // The second call runs with the button up and must withdraw the target, so that a click
        // gives one frame's target and no more.
        controls.input.leftPressed = false;
        mgr->PickMoveTarget(16.0f);
        EXPECT_FALSE(mgr->IsMoveTargetSet()) << c.why << ": the frame after";
    }
}

TEST_F(MatchInput, PicksNothingOffTheFloorSquareOrWithoutAPlayerOrDevices)
{
    ScopedMatchRoom chatRoom(1, 0);
    MakeManager();
    LookStraightDown();
    controls.input.leftPressed = true;
    controls.cursor = POINT{ 768, 192 };
    mgr->PickMoveTarget(16.0f);
    EXPECT_FALSE(mgr->IsMoveTargetSet()) << "no local player";

    CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
    ASSERT_NE(nullptr, local);
    controls.hasInput = false;
    mgr->PickMoveTarget(16.0f);
    EXPECT_FALSE(mgr->IsMoveTargetSet()) << "no devices";

    // From 10 above the far end, looking along the court and a little down: the floor is met at
    // z = 1100, past the square's edge at 1000.
    controls.hasInput = true;
    // The middle of the screen sends the ray straight from the eye to the look-at point, down 10
    // over 2000 units. The projection set earlier stays in use; only the view is replaced.
    controls.cursor = POINT{ 512, 384 };
    const D3DXVECTOR3 eye(0, 10, -900);
    const D3DXVECTOR3 at(0, 0, 1100);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&bed.engine.view, &eye, &at, &up);
    mgr->PickMoveTarget(16.0f);
    EXPECT_FALSE(mgr->IsMoveTargetSet()) << "off the square";
}

TEST_F(MatchInput, PicksInTheFrameOnlyInTheChatRoom)
{
    // The frame hands the free camera's view on: looking down on the centre of the floor.
    ScopedFreeCamera camera;
    GetKepCamera()->SetMode(KEP_CAMERA_FREE);
    // The eye is 1 off the vertical, since a view straight down would be parallel to the +y up
    // vector.
    const D3DXVECTOR3 eye(0, 500, -1);
    const D3DXVECTOR3 at(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    GetKepCamera()->SetView(&eye, &at, &up);
    controls.input.leftPressed = true;
    for (int gameType : { 1, 6 })
    {
        ScopedMatchRoom room(gameType, 0);
        MakeManager();
        CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
        ASSERT_NE(nullptr, local);
        // 50 from the picked centre, well past the 12 units within which a click is ignored, so in
        // either room the distance is not what decides.
        local->SetPosition(D3DXVECTOR3(50, 0, 0));
        mgr->Update(16.0f);
        EXPECT_EQ(gameType == 1, mgr->IsMoveTargetSet()) << "game type " << gameType;
        // In the other room the tolerance is 0: the target must still hold exactly its zeros, not
        // merely be unset.
        EXPECT_NEAR(0.0f, mgr->GetMoveTarget().x, gameType == 1 ? 0.1f : 0.0f);
        EXPECT_NEAR(0.0f, mgr->GetMoveTarget().z, gameType == 1 ? 0.1f : 0.0f);
    }
}

TEST_F(MatchInput, KeepsTheFreeCamerasFieldOfViewBetweenTenAndOneHundredFiftyDegrees)
{
    ScopedFreeCamera camera;
    GetKepCamera()->SetMode(KEP_CAMERA_FREE);
    struct Case
    {
        int key;
        int frames;
        float expected;
        const char* why;
    };
    // 5 degrees a second from 60, frames of 100 ms.
    const Case cases[] = {
        { 39, 20, 50.0f, "';' for 2 s" },      { 40, 20, 70.0f, "''' for 2 s" }, { 39, 2000, 10.0f, "';' for 200 s" },
        { 40, 2000, 150.0f, "''' for 200 s" }, { 0, 20, 60.0f, "no key" },
    };
    for (const Case& c : cases)
    {
        MakeManager();
        EXPECT_FLOAT_EQ(60.0f, mgr->GetFreeCameraFov());
        controls.input.m_held = { c.key };
        // 20 frames of 100 ms are 2 s and move the angle by 2 x 5 = 10 degrees, to 50 or 70. 2000
        // frames would move it by 1000, so those cases show the limits of 10 and 150 holding.
        for (int frame = 0; frame < c.frames; ++frame)
            mgr->UpdateFreeCamera(100.0f);
        // The projection's element _22, checked next, is the cotangent of half the vertical angle;
        // pi / 360 halves the degrees and turns them to radians at once. For 50 degrees it is 1 /
        // tan 25, about 2.14.
        EXPECT_NEAR(c.expected, mgr->GetFreeCameraFov(), 1e-3f) << c.why;
        // The camera's projection, handed to the engine, has that field of view.
        EXPECT_NEAR(1.0f / std::tan(c.expected * kPi / 360.0f), bed.engine.projection._22, 1e-3f) << c.why;
    }
}

// Leaving the free camera marks the match camera's mode as changed, so its next follow starts the
// mode afresh; the first frame's follow of the local player took the mark of its making.
TEST_F(MatchInput, TogglesTheFreeCameraWithKeypadEightOnlyWithDebugKeys)
{
    ScopedFreeCamera camera;
    GetKepCamera()->SetMode(KEP_CAMERA_FREE);
    for (int debugKeys : { 0, 1 })
    {
        ScopedValue<int> debug(g_clientConfig.m_enableDebugKey, debugKeys);
        MakeManager();
        ASSERT_NE(nullptr, mgr->CreatePlayer(0, 0, 0));
        // The key stays in the pressed list for both frames, so the second Update counts as
        // another press and turns the free camera off again.
        controls.input.m_pressed = { 72 };
        mgr->Update(16.0f);
        EXPECT_EQ(debugKeys == 1, mgr->IsFreeCameraOn()) << "debug keys " << debugKeys;
        EXPECT_FALSE(mgr->GetCamera()->IsModeChanged()) << "debug keys " << debugKeys;
        mgr->Update(16.0f);
        EXPECT_FALSE(mgr->IsFreeCameraOn()) << "debug keys " << debugKeys << ", pressed again";
        EXPECT_EQ(debugKeys == 1, mgr->GetCamera()->IsModeChanged()) << "debug keys " << debugKeys;
    }
}

// A map of 8 x 6 tiles of 10 units, whose centre is (40, -30).
class TiledMap : public RecordingMatchMaps
{
public:
    // The comma expression sets both sizes and yields its last operand, true. Half of 8 x 10 is 40
    // and half of 6 x 10 is 30, the latter on the negative z side.
    bool GetTileGridSize(int* width, int* height) override { return *width = 8, *height = 6, true; }
};

// The town view runs the camera as the match's frame does. The house's overview, not active yet,
// is centred and made active by the reset to the local player, and that first frame still shows the
// free camera; the frames after it show the overview.
TEST_F(MatchInput, ShowsTheFreeCameraOnTheOverviewsFirstTownFrameAndTheOverviewAfter)
{
    ScopedFreeCamera camera;
    GetKepCamera()->SetMode(KEP_CAMERA_FREE);
    const D3DXVECTOR3 eye(0, 500, -1);
    const D3DXVECTOR3 at(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    GetKepCamera()->SetView(&eye, &at, &up);
    TiledMap map;
    mgr->ResetToDefaultSky();
    mgr->SetCameraMode(CMatchCamera::kModeMapOverview);
    const CMatchCamera* overview = mgr->GetCamera();
    bed.engine.viewsSet.clear();

    mgr->UpdateTownView(16.0f);
    EXPECT_EQ(40.0f, overview->GetMapCentreX());
    EXPECT_EQ(-30.0f, overview->GetMapCentreZ());
    ASSERT_EQ(1u, bed.engine.viewsSet.size());
    EXPECT_EQ(*GetKepCamera()->GetViewMatrix(), bed.engine.viewsSet[0]) << "the free camera's view";

    for (int frame = 1; frame < 3; ++frame)
    {
        mgr->UpdateTownView(16.0f);
        ASSERT_EQ(static_cast<size_t>(frame + 1), bed.engine.viewsSet.size());
        EXPECT_EQ(overview->GetViewMatrix(), bed.engine.viewsSet.back()) << "the overview's view, frame " << frame;
        // The two views must differ, or the equalities above would not show that the camera
        // changed over.
        EXPECT_NE(bed.engine.viewsSet[0], bed.engine.viewsSet.back()) << frame;
    }
}

TEST_F(MatchInput, DrivesAPlayerByItsSourceAndTheOthersByTheKeyboard)
{
    CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
    CTennisPlayer* other = mgr->CreatePlayer(0, 1, 1);
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, other);
    // The first frame after loading counts 300 ms: it runs before the script starts.
    mgr->Update(16.0f);
    CMatchKeyScript script;
    // 17 is the length of the text. Up is held from 0 to 150 ms and A pressed at 200 for a single
    // frame: with frames of 100 ms, Up falls in the frames starting at 0 and 100, A in the one at
    // 200, and the fourth is empty.
    ASSERT_TRUE(script.Parse("0 Up 150\n200 A 0\n", 17, nullptr));
    mgr->SetInputSource(1, std::unique_ptr<IMatchInputSource>(new CScriptMatchInput(script)));
    // The keyboard is held all through, so anything of it leaking into the scripted player's
    // record shows. The extra keys stay 0 for want of the special item.
    HoldEveryKey();
    const char* const scripted[] = { "0 0 1 | 0 0 0 0 | 0 0 0 0", "0 0 1 | 0 0 0 0 | 0 0 0 0",
                                     "0 0 0 | 0 1 0 0 | 0 0 0 0", "0 0 0 | 0 0 0 0 | 0 0 0 0" };
    for (const char* expected : scripted)
    {
        mgr->Update(100.0f);
        EXPECT_EQ(expected, Describe(other->GetInput()));
        EXPECT_EQ("1 0 -1 | 1 0 1 0 | 0 0 0 0", Describe(local->GetInput()));
    }
    mgr->SetInputSource(1, nullptr);
    EXPECT_EQ(nullptr, mgr->GetInputSource(1));
    mgr->Update(100.0f);
    EXPECT_EQ("1 0 -1 | 1 0 1 0 | 0 0 0 0", Describe(other->GetInput()));
}

TEST_F(MatchInput, MakesTheLocalPlayersSourceFromTheNameStartUpHandsDown)
{
    TempDirectory folder;
    ASSERT_TRUE(folder.WriteFile("serve.txt", "# toss and release\n0 S 0\n300 S 0\n"));
    // The line lacks its third value, so the script does not parse; like a missing file or a bad
    // limit after auto, that leaves the player on the keyboard.
    ASSERT_TRUE(folder.WriteFile("broken.txt", "0 S\n"));
    struct Case
    {
        std::string name;
        const char* kind;
    };
    const Case cases[] = {
        { "", "keyboard" },
        { "auto", "auto" },
        { "auto:2", "auto" },
        { "auto:x", "keyboard" },
        { folder.Join("serve.txt"), "script" },
        { folder.Join("broken.txt"), "keyboard" },
        { folder.Join("missing.txt"), "keyboard" },
    };
    for (const Case& c : cases)
    {
        // Set before the manager is made, which is when the name is turned into a source.
        controls.localSource = c.name;
        MakeManager();
        IMatchInputSource* source = mgr->GetLocalInputSource();
        const char* kind = source == nullptr                                     ? "keyboard"
                           : dynamic_cast<CAutoMatchInput*>(source) != nullptr   ? "auto"
                           : dynamic_cast<CScriptMatchInput*>(source) != nullptr ? "script"
                                                                                 : "other";
        EXPECT_STREQ(c.kind, kind) << c.name;
    }

    // The script plays the local player, not the remote one.
    controls.localSource = folder.Join("serve.txt");
    MakeManager();
    CTennisPlayer* remote = mgr->CreatePlayer(1, 1, 1);
    CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, remote);
    // The first frame counts 300 ms whatever it is given, so it takes the press at 0 and the next
    // frame starts at 300, where the second press is due.
    mgr->Update(16.0f);
    EXPECT_EQ("0 0 0 | 1 0 0 0 | 0 0 0 0", Describe(local->GetInput()));
    EXPECT_EQ("0 0 0 | 0 0 0 0 | 0 0 0 0", Describe(remote->GetInput()));
    mgr->Update(100.0f);
    EXPECT_EQ("0 0 0 | 1 0 0 0 | 0 0 0 0", Describe(local->GetInput())) << "the second press at 300 ms";
}

TEST(AutoMatchInputName, TakesAReturnLimitAfterAutoAndRefusesAnythingButDigits)
{
    struct Case
    {
        const char* name;
        bool taken;
        int limit;
    };
    // Digits alone may follow the colon: 9999 is taken, 10000 is not, and neither is a number too
    // long for an int. A limit of 0 is valid and is not the same as no limit.
    const Case cases[] = {
        { "auto", true, CAutoMatchInput::kNoReturnLimit },
        { "auto:2", true, 2 },
        { "auto:0", true, 0 },
        { "auto:9999", true, 9999 },
        { "auto:x", false, 0 },
        { "auto:", false, 0 },
        { "auto:-1", false, 0 },
        { "auto:2x", false, 0 },
        { "auto: 2", false, 0 },
        { "auto:10000", false, 0 },
        { "auto:99999999999999999999", false, 0 },
        { "autos", false, 0 },
    };
    for (const Case& c : cases)
    {
        int limit = 12345;
        std::string error;
        EXPECT_EQ(c.taken, CAutoMatchInput::ParseName(c.name, &limit, &error)) << c.name;
        if (c.taken)
            EXPECT_EQ(c.limit, limit) << c.name;
        else
            EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_FALSE(CAutoMatchInput::IsAutoName("autos")) << "a key script may be named so";
    EXPECT_FALSE(CAutoMatchInput::IsAutoName(nullptr));
}

TEST_F(MatchInput, AutoWithALimitReturnsAtMostThatManyBallsAPointThenLetsThemGo)
{
    CTennisBall* ball = mgr->CreateBall();
    CTennisPlayer* hitter = mgr->CreatePlayer(0, 0, 0);
    CTennisPlayer* receiver = mgr->CreatePlayer(0, 1, 0);
    ASSERT_NE(nullptr, ball);
    ASSERT_NE(nullptr, hitter);
    ASSERT_NE(nullptr, receiver);
    hitter->SetCourtSide(0);
    hitter->SetDirection(D3DXVECTOR3(0, 0, -1));
    receiver->SetCourtSide(1);
    receiver->SetDirection(D3DXVECTOR3(0, 0, 1));
    receiver->SetPlayState(1);
    const auto strike = [&](CTennisPlayer* by, float fromZ, float toZ)
    {
        CShotRecord shot;
        shot.m_start = D3DXVECTOR3(0.0f, 12.0f, fromZ);
        // The shot holds a displacement, not a target: from 95 to -60 it is -155. The striker's id
        // travels with the shot.
        shot.m_displacement = D3DXVECTOR3(0.0f, 0.0f, toZ - fromZ);
        shot.m_shotType = HitAct_Stroke;
        shot.m_playerId = by->GetId();
        ball->ApplyShot(shot);
    };
    const auto strikeAtReceiver = [&]() { strike(hitter, 95.0f, -60.0f); };
    strikeAtReceiver();
    // A place from which the receiver's planner reaches the ball.
    uint8_t nearRow = 0;
    bool placed = false;
    // Tries spots one unit apart until the planner gives a row. Both loop conditions test placed,
    // so the receiver is left standing on the first spot that works, and the same place serves for
    // all the balls that follow.
    for (float z = -118.0f; z < -20.0f && !placed; z += 1.0f)
    {
        for (float x = -10.0f; x <= 10.0f && !placed; x += 1.0f)
        {
            receiver->SetPosition(D3DXVECTOR3(x, 0, z));
            placed = receiver->GetHitPlanner()->CanReachBall(&nearRow, ball) != CHitPlanner::kNoRow;
        }
    }
    ASSERT_TRUE(placed);

    struct Case
    {
        const char* name;
        // Per ball of two points of three balls each: swung at it.
        std::string swings;
    };
    // One digit a ball, 1 for a swing. With a limit of 2 the third ball of a point is let go, and
    // the second point starts from a fresh count: 110 110, not 110 000.
    const Case cases[] = {
        { "auto", "111 111" },
        { "auto:2", "110 110" },
        { "auto:0", "000 000" },
    };
    for (const Case& c : cases)
    {
        int limit = 0;
        std::string error;
        ASSERT_TRUE(CAutoMatchInput::ParseName(c.name, &limit, &error)) << error;
        CAutoMatchInput source(limit);
        std::string swings;
        for (int point = 0; point < 2; ++point)
        {
            // The new round's ball, out of play until it is served.
            ball->Reset();
            MatchInputRecord waiting{};
            // The same source plays both points. This frame, with the ball out of play, lets it
            // see the break between them, after which its count starts again.
            source.Fill(mgr.get(), receiver, 16.0f, &waiting);
            swings += point > 0 ? " " : "";
            for (int shot = 0; shot < 3; ++shot)
            {
                strikeAtReceiver();
                MatchInputRecord record{};
                source.Fill(mgr.get(), receiver, 16.0f, &record);
                swings += record.m_shotPressed[0] != 0 ? "1" : "0";
                // The ball goes back over the net (or is let go) before the next one comes.
                strike(receiver, -95.0f, 60.0f);
                // A frame with the receiver's own ball in flight separates two incoming ones, so
                // that the next is taken as a new ball.
                MatchInputRecord away{};
                source.Fill(mgr.get(), receiver, 16.0f, &away);
            }
        }
        EXPECT_EQ(c.swings, swings) << c.name;
    }
}

TEST_F(MatchInput, AutoTossesAndReleasesTheServeAfterItsDelaysOnlyForTheServer)
{
    struct Case
    {
        int playState;
        int roundRole;
        std::vector<int> pressedAtMs;
    };
    const int toss = static_cast<int>(CAutoMatchInput::kTossDelayMs);
    const int release = toss + static_cast<int>(CAutoMatchInput::kReleaseDelayMs);
    // Play state 0 with round role 1 is the server about to serve. The other two cases change one
    // of these each and must never press.
    const Case cases[] = {
        { 0, 1, { toss, release } },
        { 0, 3, {} },
        { 1, 1, {} },
    };
    for (const Case& c : cases)
    {
        CTennisPlayer player;
        player.SetPlayState(c.playState);
        player.SetRoundRole(c.roundRole);
        CAutoMatchInput source;
        std::vector<int> pressed;
        // Frames of 50 ms for 8 s.
        for (int end = 50; end <= 8000; end += 50)
        {
            MatchInputRecord record{};
            source.Fill(mgr.get(), &player, 50.0f, &record);
            // A press is noted by the end of its frame and compared exactly, which works for
            // delays that are multiples of the 50 ms frame. Running on to 8 s shows that no third
            // press follows.
            if (record.m_shotPressed[0] != 0)
                pressed.push_back(end);
            EXPECT_EQ("0 0 0 | " + std::string(record.m_shotPressed[0] ? "1" : "0") + " 0 0 0 | 0 0 0 0",
                      Describe(record));
        }
        EXPECT_EQ(c.pressedAtMs, pressed) << "play state " << c.playState << ", role " << c.roundRole;
    }
}

TEST_F(MatchInput, AutoServesAgainOnceThePlayerHasLeftTheServe)
{
    CTennisPlayer player;
    player.SetPlayState(0);
    player.SetRoundRole(1);
    CAutoMatchInput source;
    int presses = 0;
    const float frame = 100.0f;
    // The ten spare frames added in the loop make sure that both presses of a serve have come and
    // show that waiting longer brings no more.
    const int framesPerServe =
        static_cast<int>((CAutoMatchInput::kTossDelayMs + CAutoMatchInput::kReleaseDelayMs) / frame);
    for (int serve = 0; serve < 2; ++serve)
    {
        for (int step = 0; step < framesPerServe + 10; ++step)
        {
            MatchInputRecord record{};
            source.Fill(mgr.get(), &player, frame, &record);
            presses += record.m_shotPressed[0];
        }
        // One frame in the rally ends the serve for the source, so its delays start over when
        // state 0 returns: two serves of two presses make 4.
        player.SetPlayState(1);
        MatchInputRecord rally{};
        source.Fill(mgr.get(), &player, frame, &rally);
        player.SetPlayState(0);
    }
    EXPECT_EQ(4, presses);
}

TEST_F(MatchInput, AutoSwingsOnceAtEachBallComingWithinItsPlannersReachWithItsSpecialWhileItHoldsAMark)
{
    CTennisBall* ball = mgr->CreateBall();
    CTennisPlayer* hitter = mgr->CreatePlayer(0, 0, 0);
    CTennisPlayer* receiver = mgr->CreatePlayer(0, 1, 0);
    ASSERT_NE(nullptr, ball);
    ASSERT_NE(nullptr, hitter);
    ASSERT_NE(nullptr, receiver);
    hitter->SetCourtSide(0);
    hitter->SetPosition(D3DXVECTOR3(0, 0, 100));
    hitter->SetDirection(D3DXVECTOR3(0, 0, -1));
    receiver->SetCourtSide(1);
    receiver->SetDirection(D3DXVECTOR3(0, 0, 1));
    receiver->SetPlayState(1);
    receiver->SetPosition(D3DXVECTOR3(100, 0, -100));
    CAutoMatchInput source;
    // A stroke from the far baseline landing at z = -60; the receiver wide of it first.
    const auto strike = [&](CTennisPlayer* by, float fromZ, float toZ)
    {
        CShotRecord shot;
        shot.m_start = D3DXVECTOR3(0.0f, 12.0f, fromZ);
        shot.m_displacement = D3DXVECTOR3(0.0f, 0.0f, toZ - fromZ);
        shot.m_shotType = HitAct_Stroke;
        shot.m_playerId = by->GetId();
        ball->ApplyShot(shot);
    };
    // The one shot button pressed (0 the first, 2 the special), -1 for none.
    const auto button = [&]()
    {
        MatchInputRecord record{};
        source.Fill(mgr.get(), receiver, 16.0f, &record);
        int down = -1;
        // A second button down turns the answer into 9, which no check expects: with 0 and 2 down
        // it goes -1, 0, 9.
        for (int index = 0; index < 4; ++index)
            down = record.m_shotPressed[index] != 0 ? (down < 0 ? index : 9) : down;
        return down;
    };
    const auto pressed = [&]() { return button() == 0; };
    strike(hitter, 95.0f, -60.0f);
    EXPECT_FALSE(pressed()) << "out of reach";
    // Somewhere along the ball's path behind its landing the planner finds a row.
    uint8_t nearRow = 0;
    bool placed = false;
    for (float z = -118.0f; z < -20.0f && !placed; z += 1.0f)
    {
        for (float x = -10.0f; x <= 10.0f && !placed; x += 1.0f)
        {
            receiver->SetPosition(D3DXVECTOR3(x, 0, z));
            placed = receiver->GetHitPlanner()->CanReachBall(&nearRow, ball) != CHitPlanner::kNoRow;
        }
    }
    ASSERT_TRUE(placed);
    // The same ball was refused while out of reach, so such a frame does not use up the one swing
    // it is given.
    EXPECT_TRUE(pressed()) << "within reach";
    EXPECT_FALSE(pressed()) << "once for this ball";
    strike(receiver, -95.0f, 60.0f);
    EXPECT_FALSE(pressed()) << "its own ball going away";
    strike(hitter, 95.0f, -60.0f);
    EXPECT_TRUE(pressed()) << "the next ball coming";
    receiver->GetSpecialGauge()->Setup(1, 30);
    receiver->GetSpecialGauge()->AddMark(0);
    strike(receiver, -95.0f, 60.0f);
    EXPECT_EQ(-1, button()) << "its own ball going away";
    strike(hitter, 95.0f, -60.0f);
    EXPECT_EQ(2, button()) << "a mark held: the special";
    // No Update runs the player's hit here, so the test takes the mark away itself to get the
    // first button back.
    receiver->GetSpecialGauge()->RemoveMark();
    strike(receiver, -95.0f, 60.0f);
    EXPECT_EQ(-1, button()) << "its own ball going away";
    strike(hitter, 95.0f, -60.0f);
    EXPECT_EQ(0, button()) << "the mark spent";
    receiver->SetPlayState(0);
    EXPECT_FALSE(pressed()) << "serving, not in the rally";
}

}
