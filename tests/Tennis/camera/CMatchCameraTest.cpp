/*
 * Drives the match camera one frame at a time and checks its eye, target, field of view, zoom,
 * shake and frustum rebuilds. The fixture builds a match on a recording test bed and takes the
 * camera from it; tests place players, choose a mode and whom to follow, then call Frame with
 * milliseconds and that frame's keys. Camera state carries over between frames, so several tables
 * of cases depend on their order. Expected values are fixed numbers or come from a copy of the
 * spring formula kept here. The frustum is a shared instance, which the fixture saves and
 * restores.
 */
#include "client/Tennis/camera/CMatchCamera.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "client/camera/CFrustum.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingMatchMaps.h"
#include "tests/support/match/ScriptedMatchControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Key codes as the tests put them into the scripted input's released and held sets.
const int kTab = 15;
const int kLeftAlt = 56;
const int kRightAlt = 184;

// The spring the camera's views follow their goals with, by its definition: p pulled toward the
// anchor, damped by how the anchor moved from q.
D3DXVECTOR3 Spring(const D3DXVECTOR3& p, const D3DXVECTOR3& anchor, const D3DXVECTOR3& q, float dt, float stiffness,
                   float damping, float restLength)
{
    // d points from the anchor to p, so a negative sum pulls p inward and a distance under
    // restLength pushes it out. For p and q 50 from the anchor, dt 0.1, stiffness 2.5, damping 0.5
    // and rest 1, the step is 0.1 x (2.5 - 122.5) = -12, which is 12 toward the anchor.
    const D3DXVECTOR3 d = p - anchor;
    const float length = D3DXVec3Length(&d);
    // This close to the anchor there is no usable direction to divide out, so the point stays
    // where it is.
    if (length < 0.001f)
        return p;
    const D3DXVECTOR3 n = d / length;
    const D3DXVECTOR3 moved = q - anchor;
    return p + n * dt * (dt * D3DXVec3Dot(&moved, &d) / length * damping + (restLength - length) * stiffness);
}

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const char* why)
{
    // A thousandth leaves room for float rounding in the sines and springs; values that must match
    // exactly are compared with EXPECT_EQ instead.
    EXPECT_NEAR(expected.x, actual.x, 1e-3f) << why;
    EXPECT_NEAR(expected.y, actual.y, 1e-3f) << why;
    EXPECT_NEAR(expected.z, actual.z, 1e-3f) << why;
}

// A town map 30 units across with the local map character standing where the test puts it.
class MapCharacterDouble : public IMatchMapCharacter
{
public:
    D3DXVECTOR3 GetPosition() const override { return position; }
    D3DXVECTOR3 GetFacing() const override { return D3DXVECTOR3(0, 0, 1); }
    void GetCell(int* column, int* row) const override { *column = cellColumn, *row = cellRow; }
    bool IsDead() const override { return false; }
    int16_t GetId() const override { return 1; }
    void SendMove(const D3DXVECTOR3*, int, int, int, int) override {}

    D3DXVECTOR3 position{ 0, 0, 0 };
    int cellColumn = 0;
    int cellRow = 0;
};

class MapWithCharacter : public RecordingMatchMaps
{
public:
    // The comma expression fills in both sizes and then returns true. The depth is negative
    // because the map extends toward negative z.
    bool GetWorldSize(float* width, float* depth) override { return *width = 30.0f, *depth = -30.0f, true; }
    IMatchMapCharacter* GetLocalMapCharacter() override { return &character; }

    MapCharacterDouble character;
};

// A match manager (so its camera) on the match test bed in a local room, with the devices of the
// test; the shared frustum the camera rebuilds is put back afterwards.
class MatchCamera : public testing::Test
{
protected:
    // The copy has to be declared before the guard that reads it. On teardown the match and its
    // camera go before the guard writes the copy back, so no later rebuild can undo the restore.
    CFrustum m_savedFrustum = *CFrustum::GetInstance();
    ScopedReset m_frustum{ [this] { *CFrustum::GetInstance() = m_savedFrustum; } };
    MatchTestBed bed{ 3 };
    ScriptedMatchControls controls;
    ScopedMatchRoom room{ 6, 0 };
    TennisGameMgr match{ &bed.engine };
    CMatchCamera* camera = match.GetCamera();

    // Takes the id first, whereas CreatePlayer takes the control type first. The orbit tests rely
    // on type 0 being the local player and type 1 not being it.
    CTennisPlayer* AddPlayer(int id, const D3DXVECTOR3& position, int controlType = 0)
    {
        CTennisPlayer* player = match.CreatePlayer(controlType, id, 0);
        player->SetPosition(position);
        player->SetDirection(D3DXVECTOR3(0, 0, 1));
        return player;
    }

    // One frame of t ms with the keys released this frame.
    void Frame(float t, std::set<int> released = {}, std::set<int> held = {})
    {
        // The keys are set before Update and cleared after it, so a release counts for one frame
        // and a held key does not leak into the next.
        controls.input.m_released = released;
        controls.input.m_held = held;
        camera->Update(t);
        controls.input.m_released.clear();
        controls.input.m_held.clear();
    }

    int Transforms() const
    {
        // Counts over the whole log since the bed was made, so tests compare running totals.
        return static_cast<int>(std::count_if(bed.engine.log.begin(), bed.engine.log.end(),
                                              [](const std::string& entry)
                                              { return entry.rfind("SetTransform", 0) == 0; }));
    }
};
}

TEST_F(MatchCamera, ChangesNothingBeforeAPlayerIsFollowed)
{
    // The player exists but FollowPlayer is not called, and that alone keeps play mode still. The
    // map modes differ: they run without a followed player, as RunsTheMapModesWithoutAMap shows.
    AddPlayer(0, D3DXVECTOR3(10, 0, -100));
    camera->SetMode(CMatchCamera::kModePlay);
    camera->Shake(0.5f, 1.0f);
    const D3DXMATRIX view = camera->GetViewMatrix();
    for (int frame = 0; frame < 5; ++frame)
        Frame(100.0f, { kTab });
    EXPECT_EQ(view, camera->GetViewMatrix());
    EXPECT_EQ(D3DXVECTOR3(0, 60, -125), camera->GetEye());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), camera->GetShakeOffset()) << "not even the shake moves";
    EXPECT_EQ(CMatchCamera::kViewBroadcast, camera->GetView());
    EXPECT_EQ(0, camera->GetFrustumBuilds());
}

TEST_F(MatchCamera, CyclesThePlayViewsWithTabUnlessAltIsHeld)
{
    camera->FollowPlayer(AddPlayer(0, D3DXVECTOR3(0, 0, -100)));
    camera->SetMode(CMatchCamera::kModePlay);
    struct Case
    {
        std::set<int> held;
        int view;
        float fov;
        const char* why;
    };
    // The cases chain, each starting from the view the last one left. Baseline sets 30 degrees and
    // follow sets 20, while broadcast keeps what it finds, so coming back to it from follow still
    // reads 20.
    const Case cases[] = {
        { {}, CMatchCamera::kViewBaseline, 30.0f, "broadcast to baseline" },
        { { kLeftAlt }, CMatchCamera::kViewBaseline, 30.0f, "left Alt held" },
        { { kRightAlt }, CMatchCamera::kViewBaseline, 30.0f, "right Alt held" },
        { {}, CMatchCamera::kViewFollow, 20.0f, "baseline to follow" },
        { {}, CMatchCamera::kViewBroadcast, 20.0f, "follow to broadcast" },
        { {}, CMatchCamera::kViewBaseline, 30.0f, "and round again" },
    };
    for (const Case& c : cases)
    {
        Frame(16.0f, { kTab }, c.held);
        EXPECT_EQ(c.view, camera->GetView()) << c.why;
        EXPECT_EQ(c.fov, camera->GetFov()) << c.why;
    }
    EXPECT_NE(bed.engine.log.end(), std::find(bed.engine.log.begin(), bed.engine.log.end(), "EnableFog 1"));
}

TEST_F(MatchCamera, ShakesByAtMostNineHundredthsRenewedEveryStepForItsDuration)
{
    camera->FollowPlayer(AddPlayer(0, D3DXVECTOR3(0, 0, -100)));
    camera->SetMode(CMatchCamera::kModePlay);
    // In the baseline view the eye sits exactly on its anchor when nothing shakes, so the shake
    // can be checked by adding the offset to the anchor.
    Frame(20.0f, { kTab });
    camera->Shake(0.1f, 0.4f);
    D3DXVECTOR3 last = camera->GetShakeOffset();
    int renewals = 0;
    int activeFrames = 0;
    // Frames of 20 ms: a new offset every second frame (0.04 s >= 0.03 s).
    for (int frame = 1; frame <= 24; ++frame)
    {
        // Read before the frame, because the shake may end inside it and that last frame has its
        // own check below.
        const bool wasActive = camera->IsShaking();
        Frame(20.0f);
        const D3DXVECTOR3 offset = camera->GetShakeOffset();
        for (float component : { offset.x, offset.y, offset.z })
        {
            EXPECT_LE(std::fabs(component), 0.09f + 1e-6f) << "frame " << frame;
            EXPECT_NEAR(std::round(component * 100.0f), component * 100.0f, 1e-3f) << "whole hundredths";
        }
        // An even frame has just renewed the offset, so an odd one has counted 0.02 s, short of
        // the 0.03 s step.
        if (frame % 2 == 1 && wasActive)
        {
            EXPECT_EQ(last, offset) << "no new offset within 0.03 s, frame " << frame;
        }
        // A new draw equal to the old one goes uncounted. About ten renewals fit into 0.4 s, so
        // the check below asks for no more than four.
        renewals += wasActive && offset != last;
        activeFrames += camera->IsShaking();
        if (wasActive && !camera->IsShaking())
        {
            // The offset drawn in the ending frame is not applied: the eye is the anchor.
            EXPECT_EQ(camera->GetAnchor(), camera->GetEye());
        }
        else if (camera->IsShaking())
        {
            EXPECT_EQ(camera->GetAnchor() + offset, camera->GetEye());
        }
        last = offset;
    }
    // 0.4 s is 20 frames of 20 ms. The shake ends in the 20th, leaving 19 active ones, unless
    // float rounding lets it last one frame more.
    EXPECT_GE(activeFrames, 19);
    EXPECT_LE(activeFrames, 20);
    EXPECT_GT(renewals, 3);
}

TEST_F(MatchCamera, GivesNoShakeBelowAHundredth)
{
    camera->FollowPlayer(AddPlayer(0, D3DXVECTOR3(0, 0, -100)));
    camera->SetMode(CMatchCamera::kModePlay);
    // Offsets are whole hundredths smaller than the strength, so 0.005 leaves nothing but 0. Each
    // frame of 40 ms is longer than the renewal step, and ten of them cover the 0.4 s.
    camera->Shake(0.005f, 0.4f);
    for (int frame = 0; frame < 10; ++frame)
        Frame(40.0f);
    EXPECT_FALSE(camera->IsShaking());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), camera->GetShakeOffset());
}

TEST_F(MatchCamera, SlidesTheBaselineViewOnlyPastItsDeadZoneAndNeverBeyondFortyFive)
{
    CTennisPlayer* player = AddPlayer(0, D3DXVECTOR3(0, 0, -100));
    camera->FollowPlayer(player);
    camera->SetMode(CMatchCamera::kModePlay);
    Frame(16.0f, { kTab });
    ASSERT_EQ(CMatchCamera::kViewBaseline, camera->GetView());
    EXPECT_EQ(D3DXVECTOR3(0, 0, -125), camera->GetTrackingPoint());
    struct Case
    {
        float playerX;
        float trackingX;
        const char* why;
    };
    // The cases build on each other. The zone reaches 20 to either side of the tracking point: a
    // player at 25 pulls it to 25 - 20 = 5, and one at 100 would pull it to 80 but the limit holds
    // it at 45. From there a player at 60 is 15 away and moves nothing.
    const Case cases[] = {
        { 15.0f, 0.0f, "15 sideways stays in the dead zone" },
        { 25.0f, 5.0f, "25 sideways moves the eye 5" },
        { 5.0f, 5.0f, "back inside the zone" },
        { 100.0f, 45.0f, "far right stops at 45" },
        { 60.0f, 45.0f, "inside the zone of the stop" },
        { -100.0f, -45.0f, "far left stops at -45" },
    };
    for (const Case& c : cases)
    {
        player->SetPosition(D3DXVECTOR3(c.playerX, 0, -100));
        Frame(16.0f);
        EXPECT_FLOAT_EQ(c.trackingX, camera->GetTrackingPoint().x) << c.why;
        // The eye stands 125 behind the tracking point at height 60 and looks at a point 25 above
        // it, so the three share one x and the view slides without turning.
        EXPECT_EQ(D3DXVECTOR3(c.trackingX, 60, -250), camera->GetEye()) << c.why;
        EXPECT_EQ(D3DXVECTOR3(c.trackingX, 25, -125), camera->GetTarget()) << c.why;
    }
}

TEST_F(MatchCamera, FramesThePlayersAndAimsAtSeventyFiveWhileOneServes)
{
    struct Case
    {
        D3DXVECTOR3 first;
        D3DXVECTOR3 second;
        bool secondShown;
        int secondState;
        float goal;
        const char* why;
    };
    // Play state 0 is the serving one. Hiding the second player takes the wide position out of the
    // framing, so the fourth goal equals the second, but a hidden server still brings the goal to
    // 75.
    const Case cases[] = {
        { { 0, 0, -30 }, { 0, 0, 30 }, true, 1, -120.0f, "both near the net" },
        { { 0, 0, -75 }, { 10, 0, 30 }, true, 1, -60.0f, "the farthest at 75 deep" },
        { { 0, 0, -75 }, { 72.5f, 0, 30 }, true, 1, 37.5f, "one out wide at 72.5" },
        { { 0, 0, -75 }, { 72.5f, 0, 30 }, false, 1, -60.0f, "a hidden player is not framed" },
        { { 0, 0, -30 }, { 0, 0, 30 }, true, 0, 75.0f, "one serving" },
        { { 0, 0, -30 }, { 0, 0, 30 }, false, 0, 75.0f, "a hidden player serving" },
    };
    for (const Case& c : cases)
    {
        // A bed and match of its own give every case a camera whose zoom starts at 0; the
        // fixture's camera would carry the last zoom over.
        MatchTestBed caseBed(3);
        TennisGameMgr caseMatch(&caseBed.engine);
        CTennisPlayer* first = caseMatch.CreatePlayer(0, 0, 0);
        CTennisPlayer* second = caseMatch.CreatePlayer(1, 1, 0);
        first->SetPosition(c.first);
        second->SetPosition(c.second);
        second->SetShown(c.secondShown);
        second->SetPlayState(c.secondState);
        CMatchCamera* caseCamera = caseMatch.GetCamera();
        caseCamera->FollowPlayer(first);
        caseCamera->SetMode(CMatchCamera::kModePlay);
        caseCamera->Update(16.0f);
        EXPECT_FLOAT_EQ(c.goal, caseCamera->GetZoomGoal()) << c.why;
        // One frame of 16 ms allows 180 x 0.016 = 2.88. The goals here are all farther than that
        // from 0, so the zoom becomes 2.88 or -2.88 by the goal's sign.
        EXPECT_NEAR(std::max(-180.0f * 0.016f, std::min(180.0f * 0.016f, c.goal)), caseCamera->GetZoom(), 1e-4f)
            << "180 a second toward the goal: " << c.why;
    }
}

TEST_F(MatchCamera, KeepsTheZoomGoalWithNothingToFrame)
{
    CTennisPlayer* player = AddPlayer(0, D3DXVECTOR3(0, 0, -75));
    camera->FollowPlayer(player);
    camera->SetMode(CMatchCamera::kModePlay);
    Frame(16.0f);
    ASSERT_FLOAT_EQ(-60.0f, camera->GetZoomGoal());
    // With the one player hidden there is no position to work from, so the goal of the frame
    // before must stay instead of falling back to a default.
    player->SetShown(false);
    Frame(16.0f);
    EXPECT_FLOAT_EQ(-60.0f, camera->GetZoomGoal());
}

TEST_F(MatchCamera, StartsTheBroadcastViewAtItsPlaceBehindTheFollowedEnd)
{
    camera->FollowPlayer(AddPlayer(0, D3DXVECTOR3(0, 0, -100)));
    camera->SetMode(CMatchCamera::kModePlay);
    // A frame of no time sets up the view without letting the zoom move, so the starting place can
    // be read exactly.
    Frame(0.0f);
    EXPECT_EQ(D3DXVECTOR3(0, 163.14f, -364.69f), camera->GetEye());
    // The target lies 200 along the view's direction from the eye, at y 76.0794 and z -184.6332.
    EXPECT_NEAR(163.14f - 0.435303f * 200.0f, camera->GetTarget().y, 1e-3f);
    EXPECT_NEAR(-364.69f + 0.900284f * 200.0f, camera->GetTarget().z, 1e-3f);
    EXPECT_EQ(1, camera->GetFrustumBuilds());
}

TEST_F(MatchCamera, RebuildsTheFrustumOnlyForFovChangesOfMoreThanADegree)
{
    TennisFixtureTree tree;
    ASSERT_TRUE(camera->LoadAnimations("Res/Script/Cam/CamAnimList.xml"));
    CTennisPlayer* player = AddPlayer(0, D3DXVECTOR3(0, 0, -100));
    camera->FollowPlayer(player);
    camera->PlayAnimation(player, "Cycling");
    ASSERT_EQ(CMatchCamera::kModeAnimation, camera->GetMode());
    EXPECT_EQ(0, camera->GetAnimationSubject());
    Frame(500.0f);
    EXPECT_EQ(1, camera->GetFrustumBuilds()) << "the mode change rebuilds it";
    // Four more seconds of animation change the field of view between 30 and 31. One degree is not
    // more than one degree, so the frustum stays.
    for (int frame = 0; frame < 8; ++frame)
        Frame(500.0f);
    EXPECT_EQ(1, camera->GetFrustumBuilds()) << "30 and 31 degrees keep it";
    camera->PlayAnimation(player, "Steps");
    Frame(2500.0f);
    // Taken after the new animation has run for a while, so that a rebuild caused by its start is
    // not mistaken for the one caused by the jump to 50.
    const int builds = camera->GetFrustumBuilds();
    Frame(1.0f);
    EXPECT_EQ(50.0f, camera->GetFov());
    EXPECT_EQ(builds + 1, camera->GetFrustumBuilds()) << "30 to 50 degrees rebuilds it";
}

TEST_F(MatchCamera, ReturnsFromAFinishedAnimationToPlayOrToTheMapFollow)
{
    TennisFixtureTree tree;
    ASSERT_TRUE(camera->LoadAnimations("Res/Script/Cam/CamAnimList.xml"));
    CTennisPlayer* player = AddPlayer(0, D3DXVECTOR3(0, 0, -100));
    camera->FollowPlayer(player);
    camera->PlayAnimation(player, "CAM_NOT_LOADED");
    EXPECT_EQ(0, camera->GetMode()) << "an unknown name changes nothing";
    camera->PlayAnimation(player, "Four");
    Frame(2000.0f);
    EXPECT_EQ(CMatchCamera::kModePlay, camera->GetMode());
    EXPECT_EQ(0, camera->GetAnimationSubject()) << "play keeps the subject for the follow view";
    // Town mode decides where a finished animation returns to: the same clip now ends in the map
    // follow, and the subject is dropped to -1 instead of kept.
    camera->SetTownMode();
    camera->PlayAnimation(player, "Four");
    Frame(2000.0f);
    EXPECT_EQ(CMatchCamera::kModeMapFollow, camera->GetMode());
    EXPECT_EQ(-1, camera->GetAnimationSubject());
}

// The follow view: the target held to the court near the followed end, the eye's offset growing
// with the animation subject's depth (none: depth 0), the eye sprung toward its anchor and looking
// straight along z at the view's height.
TEST_F(MatchCamera, PlacesTheFollowViewByTheSubjectsDepthBehindAHeldTarget)
{
    TennisFixtureTree tree;
    ASSERT_TRUE(camera->LoadAnimations("Res/Script/Cam/CamAnimList.xml"));
    CTennisPlayer* player = AddPlayer(0, D3DXVECTOR3(20, 0, -100));
    camera->FollowPlayer(player);
    camera->SetMode(CMatchCamera::kModePlay);
    // Two releases are needed, from broadcast through baseline to follow.
    Frame(16.0f, { kTab });
    Frame(16.0f, { kTab });
    ASSERT_EQ(CMatchCamera::kViewFollow, camera->GetView());
    struct Case
    {
        bool subject;
        D3DXVECTOR3 anchor;
        float height;
        const char* why;
    };
    // Without a subject a = 0: offset (0, 80.14, -150), height 20. A subject at depth 70, a = 0.5:
    // offset (0, 91.64, -215), height 12.5. The target (20, -100) is held to z -40.
    const Case cases[] = {
        { false, { 20, 80.14f, -190 }, 20.0f, "no animation subject" },
        { true, { 20, 91.64f, -255 }, 12.5f, "the subject 70 deep" },
    };
    for (const Case& c : cases)
    {
        if (c.subject)
        {
            // The subject is set by playing an animation to its end, since returning to play keeps
            // it. The player is moved first, so the depth of 70 is already in place.
            player->SetPosition(D3DXVECTOR3(20, 0, -70));
            camera->PlayAnimation(player, "Four");
            Frame(2000.0f);
            ASSERT_EQ(CMatchCamera::kModePlay, camera->GetMode());
            ASSERT_EQ(0, camera->GetAnimationSubject());
            Frame(16.0f);
        }
        // Eye and anchor are read before the frame because the spring needs both old values, the
        // eye as its p and the old anchor as its q.
        const D3DXVECTOR3 eye = camera->GetEye();
        const D3DXVECTOR3 anchor = camera->GetAnchor();
        Frame(100.0f);
        // The anchor is the held target plus the offset, so with the subject 70 deep its z is -40
        // - 215 = -255. The player's own z of -70 does not enter the target.
        ExpectNear(c.anchor, camera->GetAnchor(), c.why);
        const D3DXVECTOR3 sprung = Spring(eye, c.anchor, anchor, 0.1f, 2.5f, 0.5f, 1.0f);
        ExpectNear(sprung, camera->GetEye(), c.why);
        ExpectNear(D3DXVECTOR3(sprung.x, c.height, -40.0f), camera->GetTarget(), c.why);
        EXPECT_EQ(20.0f, camera->GetFov()) << c.why;
    }
}

// The orbit round the local player at its preset: pitch -30, distance 150, yaw 0, height 0.
TEST_F(MatchCamera, PutsTheOrbitEyeAtItsPresetPitchAndDistance)
{
    camera->SetMode(CMatchCamera::kModeOrbit);
    camera->FollowPlayer(AddPlayer(0, D3DXVECTOR3(20, 0, 50)));
    // The eye turns about a point 1 above the player while the target is raised by 10. 150 x cos
    // 30 = 129.90381 is added to z 50, and 150 x sin 30 = 75 to y 1.
    Frame(16.0f);
    ExpectNear(D3DXVECTOR3(20, 10, 50), camera->GetTarget(), "the player, raised by 10");
    // (0, 0, 150) pitched down 30 degrees, then moved to (20, 1, 50).
    ExpectNear(D3DXVECTOR3(20, 76, 179.90381f), camera->GetEye(), "150 back and 75 up");
    EXPECT_EQ(30.0f, camera->GetFov());
}

// The map follow springs its lead toward the map character and trails it by its fixed offset;
// the map orbit (after its reset: pitch -22.4, distance 55.6, yaw 180, height -3.4, every point
// on the character's cell) springs its target toward the character and keeps the eye 3 inside
// the map's width.
TEST_F(MatchCamera, TrailsAndOrbitsTheMapCharacterByTheirPresets)
{
    MapWithCharacter map;
    map.character.position = D3DXVECTOR3(30, 0, -40);
    camera->SetTownMode();
    // The lead moves 12 along (0.6, 0, -0.8) to (7.2, 0, -9.6), and the eye trails it by (0,
    // 49.9051, -49.086464). The target is the character's own position, with no spring.
    Frame(100.0f);
    // From the origin toward (30, 0, -40): 50 away, pulled by 0.1 s x (2.5 x 0.1 - 2.5 x 49) = -12.
    ExpectNear(D3DXVECTOR3(7.2f, 49.9051f, -58.686464f), camera->GetEye(), "the map follow's eye");
    ExpectNear(D3DXVECTOR3(30, 0, -40), camera->GetTarget(), "the map follow's target");

    map.character.position = D3DXVECTOR3(33, 0, -38);
    // The expected centre fits cells of 5 units: x is 6 x 5 + 2.5 = 32.5 and z is -8 x 5 + 2.5 =
    // -37.5. The reset goes by the cell, not by the exact position of (33, 0, -38).
    map.character.cellColumn = 6;
    map.character.cellRow = 8;
    camera->SetMode(CMatchCamera::kModeMapOrbit);
    camera->ResetMapOrbit();
    ExpectNear(D3DXVECTOR3(32.5f, 0, -37.5f), camera->GetTarget(), "the cell's centre");
    Frame(100.0f);
    // The height of 6.6 is the raise of 10 with the preset's -3.4. The eye does not use it: its y
    // is 1 + 55.6 x sin 22.4, and its z lies 55.6 x cos 22.4 = 51.405 behind the target's.
    ExpectNear(D3DXVECTOR3(32.4043f, 6.6f, -37.4043f), camera->GetTarget(), "sprung toward the character");
    // (0, 0, 55.6) pitched down 22.4 degrees, turned round, at (x, 1, z); x held to 30 - 3.
    ExpectNear(D3DXVECTOR3(27.0f, 22.187513f, -88.809061f), camera->GetEye(), "the map orbit's eye");
}

TEST_F(MatchCamera, KeepsTheLastViewWhenTheCloseFollowedPlayerHasGone)
{
    camera->FollowPlayer(AddPlayer(7, D3DXVECTOR3(10, 0, -100)));
    camera->SetMode(CMatchCamera::kModeCloseFollow);
    Frame(16.0f);
    EXPECT_EQ(2, Transforms()) << "mode 0 hands its view and projection to the engine itself";
    const D3DXMATRIX view = camera->GetViewMatrix();
    D3DXMATRIX expected;
    // The eye is the player's position plus (30, 30, 80), and the point looked at is 20 above the
    // player.
    const D3DXVECTOR3 eye(40, 30, -20);
    const D3DXVECTOR3 at(10, 20, -100);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
    EXPECT_EQ(expected, view);
    // Without the player the frame returns before handing anything to the engine, so the transform
    // count stays at 2 and the old matrix remains.
    match.RemovePlayer(7);
    Frame(16.0f);
    EXPECT_EQ(2, Transforms());
    EXPECT_EQ(view, camera->GetViewMatrix());
}

TEST_F(MatchCamera, KeepsTheOrbitWithoutALocalPlayer)
{
    camera->SetMode(CMatchCamera::kModeOrbit);
    // Control type 1 makes this player followed but not local, and the orbit needs a local one.
    // The target therefore keeps the raw position, without the raise of 10.
    camera->FollowPlayer(AddPlayer(1, D3DXVECTOR3(10, 0, -100), 1));
    Frame(16.0f);
    EXPECT_EQ(D3DXVECTOR3(10, 0, -100), camera->GetTarget()) << "the follow snapped it; nothing orbits";
    camera->FollowPlayer(AddPlayer(0, D3DXVECTOR3(20, 0, 50)));
    Frame(16.0f);
    EXPECT_EQ(D3DXVECTOR3(20, 10, 50), camera->GetTarget());
    // Measured from the orbit's pivot at height 1, not from the target at height 10; from the
    // target the length would not be 150.
    const D3DXVECTOR3 arm = camera->GetEye() - D3DXVECTOR3(20, 1, 50);
    EXPECT_NEAR(150.0f, D3DXVec3Length(&arm), 1e-2f);
}

TEST_F(MatchCamera, IgnoresAMoveRequestOutsideTheFourDirections)
{
    camera->SetTownMode();
    camera->SetMode(CMatchCamera::kModeMapOverview);
    // Directions run from 0 to 3, so these are the nearest values outside on both sides. The
    // centre stays at 0, and the eye is the overview's own place for that centre.
    camera->SetMoveRequest(4);
    camera->SetMoveRequest(-1);
    Frame(1.0f);
    EXPECT_EQ(0.0f, camera->GetMapCentreX());
    EXPECT_EQ(0.0f, camera->GetMapCentreZ());
    EXPECT_EQ(D3DXVECTOR3(0, 85.551605f, -108.14822f), camera->GetEye());
}

TEST_F(MatchCamera, RunsTheMapModesWithoutAMap)
{
    camera->SetTownMode();
    EXPECT_EQ(CMatchCamera::kModeMapFollow, camera->GetMode());
    // No player is followed here, yet the frustum is built once, so map modes do not wait for one
    // as play mode does.
    Frame(16.0f);
    EXPECT_EQ(D3DXVECTOR3(0, 60, -125), camera->GetEye()) << "no map character: the view is only composed";
    EXPECT_EQ(1, camera->GetFrustumBuilds());
    for (int direction = 0; direction < 4; ++direction)
    {
        // The mode is set again for every direction, so each request starts from a newly entered
        // overview.
        camera->SetMode(CMatchCamera::kModeMapOverview);
        camera->SetMoveRequest(direction);
        Frame(1.0f);
        EXPECT_EQ(0.0f, camera->GetMapCentreX()) << "a map of no tiles keeps the centre at its corner";
        EXPECT_EQ(0.0f, camera->GetMapCentreZ());
    }
    camera->CenterOnMap();
    EXPECT_EQ(0.0f, camera->GetMapCentreX());
    camera->SetMode(CMatchCamera::kModeMapOrbit);
    camera->ResetMapOrbit();
    Frame(16.0f);
    // With no map character the reset and the frame leave the camera's starting eye and target,
    // even after the overview frames.
    EXPECT_EQ(D3DXVECTOR3(0, 60, -125), camera->GetEye());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), camera->GetTarget());
    // Leaving town mode also ends the map orbit, so the camera goes to play rather than staying in
    // a map mode without a map scene.
    camera->LeaveTownMode();
    EXPECT_FALSE(camera->IsMapScene());
    EXPECT_EQ(CMatchCamera::kModePlay, camera->GetMode());
}
