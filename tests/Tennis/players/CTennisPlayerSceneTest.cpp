#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/AnimatedKepObject.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

const float kFrameMs = 16.0f;
const float kPi = 3.14159265f;

// The 27 town motions of the sample character: the chat room's idle, walk and seat loop, the
// sit-down, stand-up and emotes play once in a second.
std::vector<RecordedAnimation> TownAnimations()
{
    std::vector<RecordedAnimation> animations(27, RecordedAnimation{ 1.0f, true });
    for (int motion = 14; motion <= 20; ++motion)
        animations[static_cast<size_t>(motion)] = RecordedAnimation{ 1.0f, false };
    return animations;
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The chat room (game type 1, screen 7) on the sample tree: the local character made with the
// town set, whose animations run on their own, frames of 16 ms with an empty input record.
class ChatRoomPlayer : public testing::Test
{
protected:
    SampleFixtureTree tree;
    MatchTestBed bed{ 59 };
    ScopedClock clockHanded{ &bed.clock };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 1, 0 };
    std::vector<RecordedAnimation> town = TownAnimations();
    std::unique_ptr<TennisGameMgr> mgr;

    void SetUp() override
    {
        bed.stage.currentScene = SceneKind::ChatRoom;
        RunAnimationsOnTheirOwn(&bed.engine, &town);
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    // Standing at the centre facing +z after its first frame.
    CTennisPlayer* Make(int model = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(0, 0, model);
        EXPECT_NE(nullptr, player);
        if (player == nullptr)
            return nullptr;
        player->SetLocal(true);
        player->SetPosition(D3DXVECTOR3(0, 0, 0));
        player->SetDirection(D3DXVECTOR3(0, 0, 1));
        Frame(player);
        EXPECT_EQ(CTennisPlayer::kSceneIdle, player->GetRequestedMotion());
        bed.engine.log.clear();
        return player;
    }

    void Frame(CTennisPlayer* player) { player->Update(MatchInputRecord{}, kFrameMs); }

    void Walk(CTennisPlayer* player, const D3DXVECTOR3& target)
    {
        player->SetWalkTarget(target);
        player->SetWalkingToTarget(1);
        player->SetWalkMotionPending(1);
    }

    // Frames until the action settles on the one asked for (bounded).
    void FramesUntilAction(CTennisPlayer* player, int action)
    {
        for (int frame = 0; frame < 500 && player->GetSceneAction() != action; ++frame)
            Frame(player);
        ASSERT_EQ(action, player->GetSceneAction());
    }

    size_t Count(const std::string& entry) const
    {
        return static_cast<size_t>(std::count(bed.engine.log.begin(), bed.engine.log.end(), entry));
    }

    // The log entry of the player's model for this call.
    static std::string ModelCall(CTennisPlayer* player, const std::string& call)
    {
        return static_cast<RecordingKepObject*>(player->GetModelObject())->name + "." + call;
    }
};

// A click behind the character: it turns on the spot at 3 pi radians a second, walks at 60 units a
// second once it faces the target, and stops the first frame it moves away from it.
TEST_F(ChatRoomPlayer, TurnsThenWalksToTheTargetAndStopsOnTheFirstFrameMovingAway)
{
    CTennisPlayer* player = Make();
    ASSERT_NE(nullptr, player);
    const D3DXVECTOR3 target(0, 0, -30);
    Walk(player, target);
    const D3DXVECTOR3 toTarget(0, 0, -1);
    const float turn = 3.0f * kPi * kFrameMs / 1000.0f;
    int turningFrames = 0;
    while (Dot(player->GetDirection(), toTarget) < 0.95f && turningFrames < 100)
    {
        const D3DXVECTOR3 before = player->GetDirection();
        Frame(player);
        ++turningFrames;
        EXPECT_EQ(D3DXVECTOR3(0, 0, 0), player->GetPosition()) << "turning on the spot, frame " << turningFrames;
        EXPECT_EQ(CTennisPlayer::kSceneWalk, player->GetSceneAction());
        EXPECT_EQ(CTennisPlayer::kSceneWalk, player->GetRequestedMotion());
        if (player->GetDirection() != toTarget)
        {
            EXPECT_NEAR(turn, std::acos(std::min(1.0f, Dot(before, player->GetDirection()))), 1e-4f) << turningFrames;
        }
    }
    EXPECT_EQ(toTarget, player->GetDirection()) << "snapped onto the walk direction once within 0.95";
    // Half a turn less the aligned cone: about 18 frames of 0.15 rad.
    EXPECT_EQ(static_cast<int>(std::ceil((kPi - std::acos(0.95f)) / turn)), turningFrames);

    std::vector<float> distances{ Distance(player->GetPosition(), target) };
    for (int frame = 0; frame < 100 && player->IsWalking(); ++frame)
    {
        Frame(player);
        distances.push_back(Distance(player->GetPosition(), target));
    }
    ASSERT_FALSE(player->IsWalking());
    const size_t last = distances.size() - 1;
    for (size_t step = 1; step < last; ++step)
        EXPECT_NEAR(0.96f, distances[step - 1] - distances[step], 1e-3f) << "60 units a second, step " << step;
    EXPECT_GT(distances[last], distances[last - 1]) << "the walk ends on the first frame that moved away";
    EXPECT_EQ(33u, distances.size()) << "31 steps toward the target, the 32nd past it";
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), player->GetVelocity());
    EXPECT_EQ(CTennisPlayer::kSceneIdle, player->GetSceneAction());
    EXPECT_EQ(CTennisPlayer::kSceneIdle, player->GetRequestedMotion());

    // The local player's marker at the target, stopped when the walk ends.
    const auto marker =
        std::find_if(bed.engine.log.begin(), bed.engine.log.end(),
                     [](const std::string& entry)
                     { return entry.rfind("PlayEffect ", 0) == 0 && entry.find(" 0,0.5,-30 ") != std::string::npos; });
    ASSERT_NE(bed.engine.log.end(), marker);
    EXPECT_EQ(0, player->GetWalkMarkerEffect());
    EXPECT_NE(bed.engine.log.end(),
              std::find_if(marker, bed.engine.log.end(),
                           [](const std::string& entry) { return entry.rfind("StopEffect ", 0) == 0; }));
}

// A user entering where it stands: nothing to normalise, the walk ends at once.
TEST_F(ChatRoomPlayer, EndsAWalkToWhereItStandsAtOnce)
{
    CTennisPlayer* player = Make();
    ASSERT_NE(nullptr, player);
    Walk(player, D3DXVECTOR3(0.005f, 0, 0));
    Frame(player);
    EXPECT_FALSE(player->IsWalking());
    EXPECT_FALSE(player->IsWalkStarting());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 1), player->GetDirection());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), player->GetPosition());
    EXPECT_EQ(CTennisPlayer::kSceneIdle, player->GetSceneAction());

    // Walking elsewhere, then sent to where it stands: it stops there.
    Walk(player, D3DXVECTOR3(0, 0, 30));
    Frame(player);
    Frame(player);
    ASSERT_TRUE(player->IsWalking());
    Walk(player, player->GetPosition());
    Frame(player);
    EXPECT_FALSE(player->IsWalking());
    EXPECT_EQ(CTennisPlayer::kSceneIdle, player->GetSceneAction());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), player->GetVelocity());
    const D3DXVECTOR3 facing = player->GetDirection();
    EXPECT_FALSE(std::isnan(facing.x) || std::isnan(facing.z));
}

// Seated, an emote plays on the face only: the body keeps its seat.
TEST_F(ChatRoomPlayer, PlaysASeatedEmoteOnTheFaceAndStaysSeated)
{
    CTennisPlayer* player = Make();
    ASSERT_NE(nullptr, player);
    player->SetPendingAction(CTennisPlayer::kSceneSitDown);
    FramesUntilAction(player, CTennisPlayer::kSceneSeated);
    EXPECT_EQ(1u, Count(ModelCall(player, "PlayAnimation 14 0 200"))) << "the sit-down played once";
    EXPECT_EQ(CTennisPlayer::kSceneSeated, player->GetRequestedMotion());

    player->SetPendingAction(17);
    for (int frame = 0; frame < 120; ++frame)
        Frame(player);
    EXPECT_EQ(CTennisPlayer::kSceneSeated, player->GetSceneAction());
    EXPECT_EQ(CTennisPlayer::kSceneSeated, player->GetRequestedMotion());
    EXPECT_EQ(0u, Count(ModelCall(player, "PlayAnimation 17 0 0")));
    EXPECT_EQ(0u, Count(ModelCall(player, "PlayAnimation 17 0 200")));
    EXPECT_EQ(0u, Count(ModelCall(player, "PlayAnimation 15 0 200"))) << "it never stood up";

    // Standing up, then standing.
    player->SetPendingAction(CTennisPlayer::kSceneStandUp);
    FramesUntilAction(player, CTennisPlayer::kSceneIdle);
    EXPECT_EQ(1u, Count(ModelCall(player, "PlayAnimation 15 0 200")));
    EXPECT_EQ(CTennisPlayer::kSceneIdle, player->GetRequestedMotion());
}

// A standing emote plays whole, then the character stands again; model 3 neither blends into it
// nor out of it.
TEST_F(ChatRoomPlayer, PlaysAStandingEmoteAndBlendsItExceptOnModel3)
{
    struct Case
    {
        int model;
        int blend;
    };
    for (const Case& c : { Case{ 0, 200 }, Case{ 3, 0 } })
    {
        mgr->RemoveAllPlayers();
        CTennisPlayer* player = Make(c.model);
        ASSERT_NE(nullptr, player);
        player->SetPendingAction(16);
        Frame(player);
        EXPECT_EQ(1u, Count(ModelCall(player, "PlayAnimation 16 0 " + std::to_string(c.blend)))) << c.model;
        EXPECT_EQ(16, player->GetSceneAction());
        FramesUntilAction(player, CTennisPlayer::kSceneIdle);
        EXPECT_EQ(1u, Count(ModelCall(player, "PlayAnimation 11 0 " + std::to_string(c.blend)))) << c.model;
    }
}

}
