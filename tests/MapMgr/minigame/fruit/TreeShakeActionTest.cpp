/*
 * Plays the local player's tree shake from the press to the moment the player is free again, and
 * checks the requests sent, the motions played and the times at which waiting stops. With the
 * local server the answers come back by themselves; with ScriptedServer a test sets the action's
 * flags and the tree's state by hand, so it can also leave an answer out. The action looks at its
 * flags once a frame, which is why the checks around a time limit keep a frame or two of distance.
 */
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"
#include "tests/MapMgr/minigame/fruit/FruitTreeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

// The local player's shake of a fruit tree at a fixed frame time: against the local server of
// the quest map, and against a scripted server (the test sets the answers' flags as the house
// room does) for the waits the action bounds.
namespace
{

// The first seed from which the C library's first draw gives that song.
unsigned SeedForSong(int song)
{
    // The song must be 0 to 4, the remainders of 5; for another value the search would not end.
    // The draw that proves a seed also uses it up, so the caller has to seed again with the
    // result.
    for (unsigned seed = 1;; ++seed)
    {
        std::srand(seed);
        if (std::rand() % 5 == song)
            return seed;
    }
}

// The player stands idle long enough for the action to take a press, then uses the tree.
void UseTree(ShakeBed* bed)
{
    // One frame more than the delay, so that rounding in the summed frame times cannot make the
    // press come too early.
    bed->Frames(PlayerTreeShakeAction::kRetryDelay + kFrame);
    // A failed ASSERT marks the test as failed but ends only this helper, not the test that called
    // it.
    ASSERT_TRUE(UseFruitTree(bed->local, bed->local->GetTreeShakeAction(), 0, 4, 6));
}

// The shake as a scripted server answers it: the reply (with or without fruit) and the tree set
// shaking, as the house room does for the local player.
void StartScriptedShake(ShakeBed* bed, bool hasFruit)
{
    UseTree(bed);
    // The press is only noted by UseTree; the request goes out with this frame. Its text is the
    // command number and then the payload bytes, low byte first: column 4 is 04 00 and row 6 is 06
    // 00.
    bed->Frame();
    ASSERT_EQ(std::vector<std::string>{ "11305 04 00 06 00" }, bed->Requests());
    // No frame runs between this call and the end of the helper, so the action meets the reply,
    // the fruit flag and the shaking tree together.
    bed->Action()->SetReplyReceived();
    if (hasFruit)
        bed->Action()->SetHasFruit();
    GathererMgr::GetInstance()->StartTreeShake(0, 4, 6);
}

// This holds before a shake has begun too, so a wait that starts before the first frame needs a
// second condition to show that something has happened.
bool Free(ShakeBed* bed)
{
    return bed->Action()->GetState() == PlayerTreeShakeAction::INACTIVE && bed->local->GetBusyAction() == 0;
}

ShakeBed::Options ScriptedServer()
{
    // With the local server off, a test that sets no flag plays a server that stays silent.
    ShakeBed::Options options;
    options.localServer = false;
    options.treeHasFruit = false;
    return options;
}

}

TEST(TreeShakeAction, TheSongIsTheCLibrarysDrawModuloFiveAndItsScoreIsSent)
{
    for (int song = 0; song < 5; ++song)
    {
        ShakeBed bed;
        UseTree(&bed);
        // Seeded after UseTree, because the song has to be the first draw from here on.
        // SeedForSong runs before the outer call and leaves the generator advanced, and srand then
        // rewinds it.
        std::srand(SeedForSong(song));
        // FramesUntil gives the time that passed, or a negative number when the limit ran out
        // first. For song 3 the second request is "11326 03 00 00": one byte for the song, then
        // the score.
        ASSERT_GE(bed.FramesUntil([&] { return bed.Requests().size() == 2; }, 5.0f), 0.0f) << song;
        // Played without a press: a score of 0.
        EXPECT_EQ(std::vector<std::string>({ "11305 04 00 06 00", "11326 0" + std::to_string(song) + " 00 00" }),
                  bed.Requests());
    }
}

TEST(TreeShakeAction, WithFruitThePlayerShakesPlaysReportsAndPicksTheFruitUp)
{
    ShakeBed bed;
    UseTree(&bed);
    // Starts with the state before the first frame and grows only on a change, so the list shows
    // the order of the states however long each one lasts.
    std::vector<int> states{ bed.Action()->GetState() };
    bool played = false;
    bool held = false;
    bool fruitSeen = false;
    // The wait's condition also samples what is visible for a short while only, such as the song,
    // the fruit and the hand holding it. Each flag stays true once it was seen.
    const float took = bed.FramesUntil(
        [&]
        {
            if (states.back() != bed.Action()->GetState())
                states.push_back(bed.Action()->GetState());
            played = played || bed.Taiko()->IsActive();
            ClientFruit* fruit = GathererMgr::GetInstance()->GetFruit(1);
            fruitSeen = fruitSeen || fruit != nullptr;
            if (fruit != nullptr && bed.local->GetPlayedMotion() == MapCharacter::MotionPickUp &&
                fruit->GetState() == ClientFruit::kStateReady)
            {
                D3DXVECTOR3 hand;
                bed.local->GetHeldItemBonePosition(&hand);
                held = held || fruit->GetPosition() == hand;
            }
            if (bed.Action()->GetState() == PlayerTreeShakeAction::SHAKING ||
                bed.Action()->GetState() == PlayerTreeShakeAction::PICKING)
            {
                EXPECT_EQ(PlayerTreeShakeAction::kBusyShaking, bed.local->GetBusyAction());
            }
            // The player is still free when the wait begins. Asking for a second state keeps the
            // wait from ending right there.
            return states.size() > 1 && Free(&bed);
        },
        20.0f);
    ASSERT_GE(took, 0.0f);
    EXPECT_EQ(std::vector<int>({ PlayerTreeShakeAction::INACTIVE, PlayerTreeShakeAction::SHAKING,
                                 PlayerTreeShakeAction::PICKING, PlayerTreeShakeAction::END,
                                 PlayerTreeShakeAction::INACTIVE }),
              states);
    EXPECT_TRUE(played);
    EXPECT_TRUE(fruitSeen);
    EXPECT_TRUE(held) << "the fruit in the hand while the picking motion plays";
    EXPECT_EQ(nullptr, GathererMgr::GetInstance()->GetFruit(1)) << "picked up";
    const std::vector<std::string> requests = bed.Requests();
    ASSERT_EQ(2u, requests.size());
    // Only the command at the start is compared, since this test does not choose the song.
    EXPECT_EQ(0u, requests[1].find("11326 ")) << requests[1];
    EXPECT_EQ(std::vector<int>({ GameProtocol::kShakeTreeReply, GameProtocol::kFruitDropped }),
              bed.receiver.Commands());
    // Shake, stand, turn to the fruit, pick it up, stand.
    EXPECT_EQ(
        std::vector<int>({ MapCharacter::MotionShakeTree, MapCharacter::MotionChatIdle, MapCharacter::MotionTurnOnly,
                           MapCharacter::MotionPickUp, MapCharacter::MotionChatIdle }),
        bed.Motions());
    EXPECT_EQ(-1, FakeServer::GetInstance()->GetTree(0)->GetOwner()) << "the server's tree is free again";
}

TEST(TreeShakeAction, ATreeWithoutFruitIsShakenWithoutASongUntilTheServerEndsIt)
{
    ShakeBed::Options options;
    options.treeHasFruit = false;
    ShakeBed bed(options);
    UseTree(&bed);
    bool played = false;
    // Waits for the server's end and not for the free player, so that the measured 3 s do not
    // include the standing up afterwards.
    const float took = bed.FramesUntil(
        [&]
        {
            played = played || bed.Taiko()->IsActive();
            return bed.Action()->IsShakeEnded();
        },
        5.0f);
    EXPECT_NEAR(3.0f, took, 0.2f) << "the local server ends an empty shake after 3 s";
    ASSERT_GE(bed.FramesUntil([&] { return Free(&bed); }, 1.0f), 0.0f);
    EXPECT_FALSE(played);
    // Neither a score nor an end is sent, because without a song there is nothing to report.
    EXPECT_EQ(std::vector<std::string>{ "11305 04 00 06 00" }, bed.Requests());
    EXPECT_EQ(std::vector<int>({ MapCharacter::MotionShakeTree, MapCharacter::MotionChatIdle }), bed.Motions());
    EXPECT_EQ(ClientFruitTree::kShakeIdle, GathererMgr::GetInstance()->GetTreeShakeState(0, 4, 6));
}

TEST(TreeShakeAction, AFailedSongSendsTheEndOnceAndTheServersEndFreesThePlayer)
{
    ShakeBed::Options options;
    // With this setting the song fails on its own, as the test never plays a note.
    options.taiko["Miss_To_Fail"] = "INT 0";
    ShakeBed bed(options);
    UseTree(&bed);
    // Free alone would hold before the first frame. A request sent and a second motion show that
    // the shake has really run.
    ASSERT_GE(
        bed.FramesUntil([&] { return Free(&bed) && !bed.Requests().empty() && bed.Motions().size() == 2; }, 10.0f),
        0.0f);
    // The end request, 11312, has no payload, which leaves only the blank after its number.
    EXPECT_EQ(std::vector<std::string>({ "11305 04 00 06 00", "11312 " }), bed.Requests());
    EXPECT_EQ(std::vector<int>({ GameProtocol::kShakeTreeReply, GameProtocol::kTreeShakeEnded }),
              bed.receiver.Commands());
    EXPECT_EQ(nullptr, GathererMgr::GetInstance()->GetFruit(1));
}

TEST(TreeShakeAction, WithoutAReplyThePlayerIsFreedAfterTenSecondsAndMayTryAgain)
{
    ShakeBed bed(ScriptedServer());
    UseTree(&bed);
    bed.Frame();
    // The request went out in the frame before, so this stops two frames short of the limit and
    // the next two reach it.
    bed.Frames(PlayerTreeShakeAction::kAnswerLimit - 2 * kFrame);
    EXPECT_EQ(PlayerTreeShakeAction::kBusyShaking, bed.local->GetBusyAction()) << "still waiting";
    bed.Frames(2 * kFrame);
    EXPECT_EQ(0, bed.local->GetBusyAction());
    EXPECT_EQ(PlayerTreeShakeAction::INACTIVE, bed.Action()->GetState());
    EXPECT_STREQ("Possible hacking attempt...\n", KepGetTraceMsgA());
    // Half a second later a press asks again.
    bed.Frames(PlayerTreeShakeAction::kRetryDelay + kFrame);
    ASSERT_TRUE(UseFruitTree(bed.local, bed.local->GetTreeShakeAction(), 0, 4, 6));
    bed.Frame();
    EXPECT_EQ(std::vector<std::string>({ "11305 04 00 06 00", "11305 04 00 06 00" }), bed.Requests());
}

TEST(TreeShakeAction, AFailedSongThatTheServerNeverEndsFreesThePlayerTenSecondsLater)
{
    ShakeBed::Options options = ScriptedServer();
    options.taiko["Miss_To_Fail"] = "INT 0";
    ShakeBed bed(options);
    StartScriptedShake(&bed, true);
    ASSERT_GE(bed.FramesUntil([&] { return bed.Requests().size() == 2; }, 5.0f), 0.0f);
    // The action waits for an answer from the moment the end request went out. Comparing the whole
    // list shows that it is not sent again during that wait.
    bed.Frames(PlayerTreeShakeAction::kAnswerLimit - 2 * kFrame);
    EXPECT_EQ(std::vector<std::string>({ "11305 04 00 06 00", "11312 " }), bed.Requests()) << "sent once";
    EXPECT_FALSE(Free(&bed));
    ASSERT_GE(bed.FramesUntil([&] { return Free(&bed); }, 1.0f), 0.0f);
}

TEST(TreeShakeAction, AScoreAnsweredWithAnEndFreesThePlayerAtOnce)
{
    ShakeBed bed(ScriptedServer());
    StartScriptedShake(&bed, true);
    ASSERT_GE(bed.FramesUntil([&] { return bed.Requests().size() == 2; }, 5.0f), 0.0f);
    // The server answers the score with an end where a fruit could have come, so the player goes
    // from SHAKING to END and the motions below hold no turn and no picking up.
    bed.Action()->SetShakeEnded();
    GathererMgr::GetInstance()->StopTreeShake(0, 4, 6);
    // Seen in the next frame, the state changes in the one after.
    EXPECT_GE(bed.FramesUntil([&] { return bed.Action()->GetState() == PlayerTreeShakeAction::END; }, 2 * kFrame),
              0.0f);
    ASSERT_GE(bed.FramesUntil([&] { return Free(&bed); }, 1.0f), 0.0f);
    EXPECT_EQ(std::vector<int>({ MapCharacter::MotionShakeTree, MapCharacter::MotionChatIdle }), bed.Motions());
}

TEST(TreeShakeAction, AScoreNeverAnsweredFreesThePlayerTenSecondsLater)
{
    ShakeBed bed(ScriptedServer());
    StartScriptedShake(&bed, true);
    ASSERT_GE(bed.FramesUntil([&] { return bed.Requests().size() == 2; }, 5.0f), 0.0f);
    bed.Frames(PlayerTreeShakeAction::kAnswerLimit - 2 * kFrame);
    EXPECT_EQ(PlayerTreeShakeAction::SHAKING, bed.Action()->GetState());
    const float took = bed.FramesUntil([&] { return bed.Action()->GetState() == PlayerTreeShakeAction::END; }, 1.0f);
    EXPECT_GE(took, 0.0f);
    // Two of the three frames were held back above, and one more is allowed for the state to
    // change.
    EXPECT_LE(took, 3 * kFrame);
    ASSERT_GE(bed.FramesUntil([&] { return Free(&bed); }, 1.0f), 0.0f);
}

TEST(TreeShakeAction, ASongWithoutAnEndFailsTenSecondsAfterItsLastNote)
{
    ShakeBed::Options options = ScriptedServer();
    options.songs = ShakeSongs(false);
    ShakeBed bed(options);
    StartScriptedShake(&bed, true);
    // The last note is at 1 s of the song.
    const float took = bed.FramesUntil([&] { return bed.Requests().size() == 2; }, 15.0f);
    EXPECT_NEAR(1.0f + TaikoMgr::kEndlessSongLimit, took, 0.2f);
    EXPECT_EQ(std::vector<std::string>({ "11305 04 00 06 00", "11312 " }), bed.Requests());
}

TEST(TreeShakeAction, AnEmptyShakeTheServerNeverEndsFreesThePlayerTenSecondsLater)
{
    ShakeBed bed(ScriptedServer());
    StartScriptedShake(&bed, false);
    // The reply came without fruit, so there is no song and no further request, and the wait for
    // the server's end is all that is left.
    bed.Frames(PlayerTreeShakeAction::kAnswerLimit - kFrame);
    EXPECT_EQ(PlayerTreeShakeAction::SHAKING, bed.Action()->GetState());
    // More than the missing frame is allowed, since the player passes through END before being
    // free.
    ASSERT_GE(bed.FramesUntil([&] { return Free(&bed); }, 1.5f), 0.0f);
    EXPECT_EQ(std::vector<std::string>{ "11305 04 00 06 00" }, bed.Requests());
}

TEST(TreeShakeAction, OnlyAFreePlayerAtAnIdleTreeOrAShakerAtItsShakingTreeIsHeard)
{
    struct Case
    {
        const char* what;
        int busy;
        bool shaking;
        bool heard;
    };
    // In the busy column 0 is free, 1 fishing and 3 shaking. Player and tree have to agree: a free
    // player is turned away from a tree that already shakes, and a shaking player from a tree that
    // stands idle.
    const Case cases[] = {
        { "free at an idle tree", 0, false, true },     { "free at a shaking tree", 0, true, false },
        { "fishing at an idle tree", 1, false, false }, { "shaking at its shaking tree", 3, true, true },
        { "shaking at an idle tree", 3, false, false },
    };
    for (const Case& c : cases)
    {
        // No frame is run around the press, so this tests the answer of UseFruitTree and not what
        // the action does with it.
        ShakeBed bed(ScriptedServer());
        bed.local->SetBusyAction(c.busy);
        if (c.shaking)
            GathererMgr::GetInstance()->StartTreeShake(0, 4, 6);
        EXPECT_EQ(c.heard, UseFruitTree(bed.local, bed.local->GetTreeShakeAction(), 0, 4, 6)) << c.what;
    }
    ShakeBed bed(ScriptedServer());
    EXPECT_FALSE(UseFruitTree(bed.local, bed.local->GetTreeShakeAction(), 0, 9, 9)) << "no tree";
}
