/*
 * Plays facial emotions from a fixture motion list and checks the timeline each one lays down and
 * the skin each frame shows. Binding picks a motion list by player type and model and starts the
 * idle face if there is one; PlayEmotion or PlayFacial then replaces the timeline, and Update
 * shows a skin and moves the time on. Most checks read either the end times of the timeline or the
 * skins of a row of steps. The motion lists are shared by the process, so the fixture resets them
 * around a test.
 */
#include "client/actors/FacialEmotionPlayer.h"

#include "engine/include/KepExports.h"
#include "tests/actors/MotionListFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// A character of model 0 whose motion list is the fixtures' MotionCases.ini.
class FacialEmotions : public testing::Test
{
protected:
    void SetUp() override
    {
        // Some faces draw a random stretch, so a fixed seed makes a run repeatable.
        std::srand(5);
        ASSERT_TRUE(LoadMotionFixture(0, "Res/Script/ETC/MotionCases.ini"));
    }

    std::vector<float> EndTimes() const
    {
        std::vector<float> ends;
        for (const FacialEmotionPlayer::TimelineEntry& entry : face.GetTimeline())
            ends.push_back(entry.m_endSeconds);
        return ends;
    }

    // Feeds the steps to the face one by one and collects the skin each Update gives. The start
    // value of -2 is neither a skin nor the -1 of an unbound face, so an Update that stored
    // nothing would show.
    std::vector<int> Skins(const std::vector<float>& steps)
    {
        std::vector<int> skins;
        for (float seconds : steps)
        {
            int skin = -2;
            face.Update(seconds, &skin);
            skins.push_back(skin);
        }
        return skins;
    }

    TennisFixtureTree m_tree;
    ScopedMotionLists m_lists;
    FacialEmotionPlayer face;
};

void ExpectTimes(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // Stops here on different sizes, since the loop indexes both lists by the size of the first.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_NEAR(expected[index], actual[index], 1e-5f) << index;
}

}

TEST_F(FacialEmotions, BindingACharacterStartsItsIdleFaceRepeatedAsItsRecordSays)
{
    ASSERT_TRUE(face.Bind(0, 0, 0));
    EXPECT_EQ(0, face.GetHandle());
    ASSERT_NE(nullptr, face.GetCurrent());
    EXPECT_EQ("MT_RootIdle", face.GetCurrent()->m_name);
    // Blink (0.1 s then 0.2 s) laid down three times for Repeat 2.
    ExpectTimes({ 0.1f, 0.3f, 0.4f, 0.6f, 0.7f, 0.9f }, EndTimes());
    // Each frame shows the skin of the time before its step; past the end the idle starts again
    // (its last frame would be skin 1).
    EXPECT_EQ((std::vector<int>{ 0, 0, 1, 1, 0, 0 }), Skins({ 0.05f, 0.1f, 0.3f, 0.2f, 0.3f, 0.0f }));
    // The restart laid the timeline down anew instead of appending to it: six entries again, not
    // twelve.
    ExpectTimes({ 0.1f, 0.3f, 0.4f, 0.6f, 0.7f, 0.9f }, EndTimes());
}

TEST_F(FacialEmotions, AnUnboundFaceOrAnUnknownModelPlaysNothing)
{
    int animation = 7;
    EXPECT_FALSE(face.PlayEmotion("MT_Fun", &animation));
    // A failed call overwrites the caller's number with -1 rather than leaving the 7.
    EXPECT_EQ(-1, animation);
    EXPECT_FALSE(face.PlayFacial("MT_Fun"));
    int skin = 7;
    face.Update(0.1f, &skin);
    EXPECT_EQ(-1, skin);
    // Player type 0 has no model 5, so no handle is found and the face stays unbound.
    EXPECT_FALSE(face.Bind(0, 0, 5));
    EXPECT_EQ(-1, face.GetHandle());
    ASSERT_TRUE(face.Bind(1, 0, 0));
    EXPECT_FALSE(face.PlayEmotion("MT_Nowhere", &animation));
    EXPECT_NE(std::string::npos, std::string(KepGetTraceMsgA()).find("There is no emotion by that name (MT_Nowhere)"));
}

TEST_F(FacialEmotions, AnEmotionGivesItsAnimationByModeAndAFacelessOneKeepsTheRunningFace)
{
    struct Case
    {
        int mode;
        const char* motion;
        int animation;
    };
    for (const Case& c : { Case{ 0, "MT_Fun", 121 }, Case{ 1, "MT_Fun", 12 }, Case{ 0, "MT_QVM_CHAT_IDLE", -1 },
                           Case{ 1, "MT_QVM_CHAT_IDLE", 3 } })
    {
        ASSERT_TRUE(face.Bind(c.mode, 0, 0));
        // Gives the face something other than the idle to run, so that the comparison below can
        // tell a kept face from a restarted idle.
        ASSERT_TRUE(face.PlayEmotion("MT_Stretch", nullptr));
        const std::vector<float> before = EndTimes();
        int animation = -2;
        ASSERT_TRUE(face.PlayEmotion(c.motion, &animation));
        // An animation of -1 is no failure: MT_QVM_CHAT_IDLE has none in mode 0, and PlayEmotion
        // still returns true.
        EXPECT_EQ(c.animation, animation) << c.mode << " " << c.motion;
        EXPECT_EQ(c.motion, face.GetCurrent()->m_name);
        if (std::string(c.motion) == "MT_QVM_CHAT_IDLE")
            ExpectTimes(before, EndTimes());
    }
    // PlayFacial of a faceless motion fails and changes nothing.
    EXPECT_FALSE(face.PlayFacial("MT_QVM_CHAT_IDLE"));
}

TEST_F(FacialEmotions, PlayingTheLoopingEmotionAgainDoesNotRestartItsFace)
{
    ASSERT_TRUE(face.Bind(0, 0, 0));
    // The second step shows time 0.25, which lies in Blink's second frame (0.1 to 0.3), so skin 1.
    // A restarted face would show skin 0 there.
    const std::vector<int> straight = Skins({ 0.25f, 0.1f });
    ASSERT_TRUE(face.Bind(0, 0, 0));
    Skins({ 0.25f });
    int animation = -2;
    ASSERT_TRUE(face.PlayEmotion("MT_RootIdle", &animation));
    EXPECT_EQ(0, animation);
    EXPECT_EQ(straight[1], Skins({ 0.1f })[0]);
    // Another emotion with a face (Smile, then Blink three times) replaces the idle's face, and
    // once it is over the idle's face comes back.
    ASSERT_TRUE(face.PlayEmotion("MT_Fun", &animation));
    ExpectTimes({ 0.5f, 0.6f, 0.8f, 0.9f, 1.1f, 1.2f, 1.4f }, EndTimes());
    // The times shown are 0, 0, 0.5, 0.6, 0.8, 0.9 and 1.1. A time equal to a frame's end belongs
    // to the next frame, so 0.5 is already Blink.
    EXPECT_EQ((std::vector<int>{ 1, 1, 0, 1, 0, 1, 0 }), Skins({ 0.0f, 0.5f, 0.1f, 0.2f, 0.1f, 0.2f, 5.0f }));
    // The step of 5 s ran past the end at 1.4 s, and that same Update put the idle's face back.
    ExpectTimes({ 0.1f, 0.3f, 0.4f, 0.6f, 0.7f, 0.9f }, EndTimes());
}

TEST_F(FacialEmotions, ARandomStretchLengthensTheFramesInProportion)
{
    ASSERT_TRUE(face.Bind(0, 0, 0));
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        std::srand(seed);
        ASSERT_TRUE(face.PlayFacial("MT_Stretch"));
        const std::vector<float> ends = EndTimes();
        ASSERT_EQ(2u, ends.size());
        EXPECT_GE(ends[1], 0.2f - 1e-5f) << seed;
        EXPECT_LE(ends[1], 0.699f + 1e-5f) << seed;
        // Both frames grow by one factor, so the first still ends halfway: a total of 0.6 s has
        // its ends at 0.3 and 0.6.
        EXPECT_NEAR(ends[0] * 2.0f, ends[1], 1e-5f) << seed;
        EXPECT_FLOAT_EQ(ends[1], face.GetTotalSeconds());
    }
}

TEST_F(FacialEmotions, AStretchedFaceWhoseFramesSumTo0IsLaidDownUnstretched)
{
    // A pet has no idle face to come back to.
    ASSERT_TRUE(LoadMotionFixture(5, "Res/Script/ETC/MotionCases.ini"));
    // Player type 3 with model 0 uses slot 5, which is why the list was loaded there.
    ASSERT_TRUE(face.Bind(0, 3, 0));
    EXPECT_EQ(nullptr, face.GetCurrent());
    int animation = -2;
    ASSERT_TRUE(face.PlayEmotion("MT_Still", &animation));
    EXPECT_EQ(2, animation);
    // A sum of 0 gives no proportion to stretch by, so both entries keep their length of 0.
    ExpectTimes({ 0.0f, 0.0f }, EndTimes());
    EXPECT_EQ(0.0f, face.GetTotalSeconds());
    // Nothing to show before the end: the face stays on the last frame.
    EXPECT_EQ((std::vector<int>{ 0, 0 }), Skins({ 0.1f, 0.1f }));
}

TEST_F(FacialEmotions, ATimelineStopsGrowingAt4096EntriesTraced)
{
    ASSERT_TRUE(face.Bind(0, 0, 0));
    ASSERT_TRUE(face.PlayEmotion("MT_Endless", nullptr));
    EXPECT_EQ(FacialEmotionPlayer::kMaxTimelineEntries, face.GetTimeline().size());
    // 4096 entries of 0.01 s each.
    EXPECT_NEAR(40.96f, face.GetTotalSeconds(), 1e-3f);
    EXPECT_NE(std::string::npos, std::string(KepGetTraceMsgA()).find("The face of MT_Endless stops at 4096 entries"))
        << KepGetTraceMsgA();
}
