/*
 * Plays tutorial lessons against a real match manager, ball and two players, and checks how the
 * guide judges, counts, answers and reports them. SetUp builds the match and switches the guide
 * on; a test then calls Start for a lesson, Unmute if it looks at feedback, and Attempt to fly a
 * feed and a reply while the guide updates. Where the ball does not matter, OnItemUsed raises the
 * count directly. Results are read from the guide, from the recording engine, sound and session of
 * the test bed, and from the recorded warning line. The zone tests need no match, since they call
 * static functions.
 */
#include "client/Tennis/tutorial/CInGameTutorial.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CShotRecord.h"
#include "client/Tennis/tutorial/ILessonTextScreen.h"
#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingMatchMaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kStroke = 0;
const int kSlice = 1;
const int kLob = 2;
const int kSmash = 3;
const int kServe = 7;
const int kGBreak = 8;
// One frame for the guide, whose Update takes seconds; the ball's Update takes the same frame as
// 16 milliseconds.
const float kFrameSeconds = 0.016f;

// The tutorial screen's warning line: "show KEY" and "hide", in order.
class RecordingLessonText : public ILessonTextScreen
{
public:
    // SetLessonTextScreen hands back the screen it replaces, which the destructor installs again.
    // Copying is deleted because a copy's destructor would put the old screen back while this one
    // is still in use.
    RecordingLessonText() : m_previous(SetLessonTextScreen(this)) {}
    ~RecordingLessonText() override { SetLessonTextScreen(m_previous); }
    RecordingLessonText(const RecordingLessonText&) = delete;
    RecordingLessonText& operator=(const RecordingLessonText&) = delete;

    void ShowLessonText(const char* textKey) override { calls.push_back(std::string("show ") + textKey); }
    void HideLessonText() override { calls.push_back("hide"); }

    std::vector<std::string> calls;

private:
    ILessonTextScreen* m_previous;
};

// The account's tutorial progress, put back after the test.
class ScopedTutorialProgress
{
public:
    // The old progress is read in the initializer list, before the body overwrites it.
    explicit ScopedTutorialProgress(int progress) : m_before(g_userInfo.GetTutorialProgress())
    {
        g_userInfo.SetTutorialProgress(static_cast<uint8_t>(progress));
    }
    ~ScopedTutorialProgress() { g_userInfo.SetTutorialProgress(m_before); }
    ScopedTutorialProgress(const ScopedTutorialProgress&) = delete;
    ScopedTutorialProgress& operator=(const ScopedTutorialProgress&) = delete;

private:
    uint8_t m_before;
};

// A shot of the local player (id 0) from hit point (hitX, hitZ) to the landing point (landX, landZ).
CShotRecord LocalShot(int type, float hitX, float hitZ, float landX, float landZ, int charge = 0)
{
    CShotRecord shot;
    shot.m_shotType = type;
    shot.m_playerId = 0;
    shot.m_chargeLevel = charge;
    shot.m_start = D3DXVECTOR3(hitX, 20, hitZ);
    // The displacement is relative to the hit point: a hit at z -105 that should land at z 85 gets
    // 85 - (-105) = 190.
    shot.m_displacement = D3DXVECTOR3(landX - hitX, 0, landZ - hitZ);
    return shot;
}

// A tutorial match on the sample data in game type 5 on the tutorial screen (stage 11): the local
// player (id 0) on the near half, the feeding player (id 1) across the net, ball 0, and the guide
// opened as the screen opens it.
class InGameTutorial : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so mgr goes before the text screen, the room and the
    // engine it was given. The raw pointers below are not owned here and must not be used once mgr
    // is reset.
    SampleFixtureTree tree;
    MatchTestBed bed{ 134 };
    ScriptedGuiSystem gui;
    ScopedGuiSystem guiHanded{ &gui };
    ScopedMatchRoom room{ 5, 0 };
    ScopedTutorialProgress progress{ 0 };
    RecordingLessonText text;
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisBall* ball = nullptr;
    CTennisPlayer* local = nullptr;
    CTennisPlayer* feeder = nullptr;
    CInGameTutorial* guide = nullptr;

    void SetUp() override
    {
        // Warnings appear only on the tutorial scene, so tests that expect one depend on this.
        bed.stage.currentScene = SceneKind::Tutorial;
        gui.engine = &bed.engine;
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        ball = mgr->CreateBall();
        local = mgr->CreatePlayer(0, 0, 0);
        feeder = mgr->CreatePlayer(1, 1, 0);
        ASSERT_NE(nullptr, ball);
        ASSERT_NE(nullptr, local);
        ASSERT_NE(nullptr, feeder);
        local->SetLocal(true);
        guide = &mgr->GetTutorial();
        guide->LoadTalk();
        guide->SetActive(true);
    }

    void Start(int lesson, int progressBefore = 0)
    {
        // Progress is written again on each call, so a loop over cases does not inherit what the
        // lesson before it reached.
        g_userInfo.SetTutorialProgress(static_cast<uint8_t>(progressBefore));
        guide->LoadTalk();
        guide->SetLesson(lesson);
        guide->StartLesson();
        // The recordings are cleared last, so whatever SetLesson and StartLesson caused does not
        // enter the counts a test makes afterwards.
        bed.sound.entries.clear();
        bed.session.sent.clear();
        text.calls.clear();
    }

    // Past the first two seconds, in which no feedback is shown or heard.
    void Unmute() { guide->RenderFeedback(CInGameTutorial::kMuteMs); }

    // One attempt: the feeder's ball flies toward the local player, who returns it with reply
    // (seen by the guide as the hit planner reports a hit); the guide judges every frame until the
    // reply has landed once. The feeding player's next ball arms the next attempt.
    void Attempt(const CShotRecord& reply)
    {
        CShotRecord feed;
        feed.m_shotType = kStroke;
        feed.m_playerId = feeder->GetId();
        // The feed starts at z 110 and travels -170, so it is aimed at z -60 on the local player's
        // half.
        feed.m_start = D3DXVECTOR3(0, 20, 110);
        feed.m_displacement = D3DXVECTOR3(0, 0, -170);
        ball->Reset();
        ball->QueueShot(0.0f, 0, &feed, true);
        // A queued shot stays pending until an update of the ball takes it. The limit of 20 frames
        // turns a feed that is never taken into a failed assertion instead of an endless loop.
        for (int frame = 0; frame < 20 && ball->HasPendingShot(); ++frame)
            ball->Update(16.0f);
        ASSERT_FALSE(ball->HasPendingShot()) << "the feed was taken";
        ASSERT_EQ(feeder->GetId(), ball->GetLastHitterId());
        guide->MarkActionDone();

        CShotRecord shot = reply;
        // The reply is set 0.05 past the ball's present place on its segment, so it is still
        // pending when the guide hears of the hit. With a parameter already passed, the next
        // assertion could not be relied on.
        ball->QueueShot(ball->GetSegmentParameter() + 0.05f, 0, &shot, true);
        ASSERT_TRUE(ball->HasPendingShot());
        guide->OnPlayerHit();
        guide->Update(kFrameSeconds);
        // Both conditions are needed: while the reply is pending the ball still flies the feed,
        // and once it is taken the reply has yet to bounce. 2000 frames of 16 ms allow 32 seconds
        // of flight.
        for (int frame = 0; frame < 2000 && (ball->HasPendingShot() || ball->GetBounceCount() < 1); ++frame)
        {
            // The ball moves first, so the guide judges the position of the current frame,
            // including the one in which the bounce happens.
            ball->Update(16.0f);
            guide->Update(kFrameSeconds);
        }
        ASSERT_FALSE(ball->HasPendingShot());
        ASSERT_GE(ball->GetBounceCount(), 1);
    }

    int Sounds(int index) const
    {
        int count = 0;
        // Entries are compared as whole strings, so index 1 does not also count an entry such as
        // 12.
        for (const std::string& entry : bed.sound.entries)
            count += entry == std::to_string(index) ? 1 : 0;
        return count;
    }
};

TEST(InGameTutorialZones, BordersCountAsInsideAndLessonEightMovesItsZonesWithTheCount)
{
    struct Case
    {
        int lesson, count;
        float x, z;
        bool inHit, inLanding;
    };
    // In lesson 1, x 60 is inside the hit zone and 60.01 is outside, so the edge itself belongs to
    // the zone. In lesson 8, the point (30, -95) is inside at count 0 but outside at count 1,
    // where (-30, -95) has taken its place.
    const Case cases[] = {
        { 1, 0, 60.0f, -105.0f + 47.5f, true, false }, { 1, 0, 60.01f, -105.0f, false, false },
        { 1, 0, 50.0f, 125.0f, false, true },          { 2, 0, 0.0f, -180.0f, true, false },
        { 7, 0, -60.0f, -130.0f, true, false },        { 7, 0, 0.0f, 2.0f, false, true },
        { 8, 0, 30.0f, -95.0f, true, false },          { 8, 1, 30.0f, -95.0f, false, false },
        { 8, 1, -30.0f, -95.0f, true, false },         { 8, 1, 50.0f, 62.0f, false, false },
        { 8, 2, 50.0f, 62.0f, false, true },           { 8, 6, 0.0f, -62.0f, true, false },
    };
    for (const Case& c : cases)
    {
        CInGameTutorial::Zone hit{}, landing{};
        ASSERT_TRUE(CInGameTutorial::GetShotZones(c.lesson, c.count, &hit, &landing));
        EXPECT_EQ(c.inHit, CInGameTutorial::IsInZone(hit, c.x, c.z))
            << c.lesson << " " << c.count << " " << c.x << " " << c.z;
        EXPECT_EQ(c.inLanding, CInGameTutorial::IsInZone(landing, c.x, c.z))
            << c.lesson << " " << c.count << " " << c.x << " " << c.z;
    }
    // These lessons have no shot zones. The call answers false even with null outputs, so a caller
    // may ask without giving room for a result.
    for (int lesson : { 0, 10, 13 })
        EXPECT_FALSE(CInGameTutorial::GetShotZones(lesson, 0, nullptr, nullptr)) << lesson;
}

TEST(InGameTutorialZones, MarksTheLessonsZonesAndLessonEightsPlacesUntilCountFour)
{
    struct Case
    {
        int lesson, count, zones;
        float firstX, firstWidth;
    };
    // Lesson 8 marks two zones up to count 3 and none from count 4, although GetShotZones still
    // gives it zones at count 6. Judging and marking therefore follow separate rules.
    const Case cases[] = {
        { 1, 0, 2, 0.0f, 120.0f }, { 3, 0, 2, 0.0f, 90.0f },  { 5, 0, 2, 0.0f, 90.0f }, { 7, 0, 2, 22.5f, 45.0f },
        { 8, 0, 2, 0.0f, 90.0f },  { 8, 3, 2, 0.0f, 120.0f }, { 8, 4, 0, 0.0f, 0.0f },  { 10, 0, 0, 0.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        CInGameTutorial::Zone zones[2] = {};
        ASSERT_EQ(c.zones, CInGameTutorial::GetMarkerZones(c.lesson, c.count, zones, 2)) << c.lesson << " " << c.count;
        // With no zones returned there is no first entry to compare, and the zeros in the row are
        // only fillers.
        if (c.zones > 0)
        {
            EXPECT_FLOAT_EQ(c.firstX, zones[0].x) << c.lesson;
            EXPECT_FLOAT_EQ(c.firstWidth, zones[0].width) << c.lesson;
        }
    }
    CInGameTutorial::Zone zones[2] = {};
    ASSERT_EQ(2, CInGameTutorial::GetMarkerZones(8, 1, zones, 2));
    EXPECT_FLOAT_EQ(-30.0f, zones[1].x) << "odd counts feed to the left";
    // The same lesson and count gave 2 zones above; with room for one the answer is the number
    // written, not the number that exist.
    EXPECT_EQ(1, CInGameTutorial::GetMarkerZones(8, 1, zones, 1)) << "never past the caller's room";
}

TEST_F(InGameTutorial, CountsACorrectShotThroughBothZonesWithAPictureASoundAndTheWarningHidden)
{
    Start(1);
    Unmute();
    Attempt(LocalShot(kStroke, 0, -105, 0, 85));
    EXPECT_EQ(1, guide->GetCount());
    EXPECT_EQ(5, guide->GetTarget());
    EXPECT_EQ(CInGameTutorial::kImageSuccess, guide->GetImage());
    EXPECT_EQ(1, Sounds(CInGameTutorial::kSoundSuccess));
    EXPECT_EQ(std::vector<std::string>{ "hide" }, text.calls);
    // Both marks are cleared once the attempt counts, so the next one has to meet both zones
    // again.
    EXPECT_FALSE(guide->IsHitZoneMet());
    EXPECT_FALSE(guide->IsLandingZoneMet());
}

TEST_F(InGameTutorial, AnswersAFailedAttemptOnceWithTheWarningOfWhatWentWrong)
{
    struct Case
    {
        const char* what;
        int lesson;
        CShotRecord shot;
        const char* warning;
    };
    // Rows differ from a good attempt in one respect where they can: the first keeps the points
    // that count in lesson 1 and changes only the shot type, and the third keeps the stroke but
    // hits at z -40. The second relies on LocalShot's default charge of 0.
    const Case cases[] = {
        { "a slice where a stroke is asked", 1, LocalShot(kSlice, 0, -105, 0, 85), "show GUI_TUT_WARNING_USE_S_KEY" },
        { "an uncharged stroke in the charge lesson", 2, LocalShot(kStroke, 0, -125, 0, 85),
          "show GUI_TUT_WARNING_CHARGE" },
        { "a hit outside the hit zone", 1, LocalShot(kStroke, 0, -40, 0, 85), "show GUI_TUT_WARNING_MOVEMENT" },
        { "a stroke in the lob lesson", 3, LocalShot(kStroke, 0, -62, 0, 62), "show GUI_TUT_WARNING_USE_A_KEY" },
        { "a stroke in the smash lesson", 6, LocalShot(kStroke, 0, -62, 0, 62), "show GUI_TUT_WARNING_SMASH" },
    };
    for (const Case& c : cases)
    {
        Start(c.lesson);
        Unmute();
        // Attempt keeps updating the guide until the reply has bounced, many frames after the
        // mistake. One sound and one warning show that the guide stops judging once it has
        // answered.
        Attempt(c.shot);
        EXPECT_EQ(0, guide->GetCount()) << c.what;
        EXPECT_EQ(CInGameTutorial::kImageFailure, guide->GetImage()) << c.what;
        EXPECT_EQ(1, Sounds(CInGameTutorial::kSoundFailure)) << c.what << ": one answer per attempt";
        EXPECT_EQ(std::vector<std::string>{ c.warning }, text.calls) << c.what;
        EXPECT_FALSE(guide->IsArmed()) << c.what;
    }
}

TEST_F(InGameTutorial, TakesTheSmashLessonsGuardBreakAndTheServeLessonsSmash)
{
    struct Case
    {
        int lesson;
        CShotRecord shot;
    };
    // Lesson 6 counts two shot types from the same points, guard break and smash, so a check for a
    // single type would fail one of the first two rows.
    const Case cases[] = {
        { 6, LocalShot(kGBreak, 0, -62, 0, 62) },
        { 6, LocalShot(kSmash, 0, -62, 0, 62) },
        { 7, LocalShot(kSmash, -30, -140, 22.5f, 32) },
        { 3, LocalShot(kLob, 0, -62, 0, 62) },
    };
    for (const Case& c : cases)
    {
        Start(c.lesson);
        Unmute();
        Attempt(c.shot);
        EXPECT_EQ(1, guide->GetCount()) << c.lesson << " " << c.shot.m_shotType;
    }
}

TEST_F(InGameTutorial, CountsAHitZoneMetOnceAndALandingZoneMetLater)
{
    Start(1);
    Unmute();
    // The hit at z -105 is inside the zone, but the landing at z 0 misses the other one.
    Attempt(LocalShot(kStroke, 0, -105, 0, 0));
    EXPECT_EQ(0, guide->GetCount());
    EXPECT_TRUE(guide->IsHitZoneMet()) << "a failed attempt keeps what it met";
    // This attempt is the reverse: the hit at z -40 is outside, the landing at z 85 is inside.
    // Together with the mark kept from the first attempt it completes one count.
    Attempt(LocalShot(kStroke, 0, -40, 0, 85));
    EXPECT_EQ(1, guide->GetCount());
}

TEST_F(InGameTutorial, ShowsAndPlaysNoFeedbackInTheFirstTwoSecondsButStillCounts)
{
    Start(1);
    Attempt(LocalShot(kStroke, 0, -105, 0, 85));
    EXPECT_EQ(1, guide->GetCount());
    EXPECT_EQ(CInGameTutorial::kImageNone, guide->GetImage());
    EXPECT_EQ(0, Sounds(CInGameTutorial::kSoundSuccess));

    // Attempt runs only Update, and the mute time advances in RenderFeedback, so nothing has
    // elapsed yet. 1999 ms leave the guide muted and 1 ms more reaches the 2000 that end it.
    guide->RenderFeedback(1999.0f);
    EXPECT_TRUE(guide->IsMuted());
    guide->RenderFeedback(1.0f);
    EXPECT_FALSE(guide->IsMuted());
}

TEST_F(InGameTutorial, DrawsThePictureForOneSecondFromItsHalfOfTheTexture)
{
    Start(10);
    Unmute();
    // In this lesson an item use counts at once, so a success picture can be had without flying a
    // ball.
    guide->OnItemUsed();
    EXPECT_EQ(1, guide->GetCount());
    EXPECT_EQ(1, Sounds(CInGameTutorial::kSoundSuccess));
    bed.engine.drawnVertices.clear();
    guide->RenderFeedback(600.0f);
    ASSERT_EQ(1u, bed.engine.drawnVertices.size());
    // The recorded draw is a block of bytes. Its size must cover four vertices before the copy,
    // which would otherwise read past its end.
    ASSERT_GE(bed.engine.drawnVertices[0].size(), 4 * sizeof(GuiVertex));
    GuiVertex corners[4];
    std::memcpy(corners, bed.engine.drawnVertices[0].data(), sizeof(corners));
    // Sprites sit half a pixel up and left so texels meet pixels.
    EXPECT_FLOAT_EQ(400.0f, corners[0].x + 0.5f);
    EXPECT_FLOAT_EQ(200.0f, corners[0].y + 0.5f);
    EXPECT_FLOAT_EQ(256.0f, corners[3].x - corners[0].x);
    EXPECT_EQ(CInGameTutorial::kImageSuccess, guide->GetImage());
    // 600 + 400 reaches the 1000 ms limit: this call still draws the picture and then drops it.
    // The 16 ms call after it adds nothing, which leaves two draws in all.
    guide->RenderFeedback(400.0f);
    EXPECT_EQ(CInGameTutorial::kImageNone, guide->GetImage()) << "gone after 1000 ms";
    guide->RenderFeedback(16.0f);
    EXPECT_EQ(2u, bed.engine.drawnVertices.size());
}

TEST_F(InGameTutorial, ReportsANewFurthestLessonOnlyWhenTheLessonsAreTakenInOrder)
{
    struct Case
    {
        int lesson, progressBefore;
        bool sent;
        int progressAfter, milestone;
        bool newProgress;
    };
    // Progress moves only when the lesson equals the progress before it: lesson 3 at progress 3
    // gives 4. Lesson 5 at progress 3 skips ahead and lesson 2 at progress 3 is a repeat, so both
    // leave it at 3 and send nothing. Lesson 10 does move to 11 but does not raise the new
    // progress flag.
    const Case cases[] = {
        { 3, 3, true, 4, 1, true },   { 10, 10, true, 11, 2, false }, { 0, 0, true, 1, 0, true },
        { 5, 3, false, 3, 0, false }, { 2, 3, false, 3, 0, false },
    };
    for (const Case& c : cases)
    {
        Start(c.lesson, c.progressBefore);
        // The item use raises the count whatever the lesson asks for, which brings each row to its
        // target without playing shots.
        for (int i = 0; i < guide->GetTarget(); ++i)
            guide->OnItemUsed();
        EXPECT_TRUE(guide->CheckLessonDone()) << c.lesson;
        EXPECT_TRUE(guide->IsLessonDone(c.lesson));
        EXPECT_FALSE(guide->IsLessonRunning());
        EXPECT_EQ(c.progressAfter, guide->GetTutorialProgress()) << c.lesson;
        EXPECT_EQ(c.progressAfter, g_userInfo.GetTutorialProgress()) << c.lesson;
        EXPECT_EQ(c.milestone, guide->GetMilestone()) << c.lesson;
        EXPECT_EQ(c.newProgress, guide->HasNewProgress()) << c.lesson;
        EXPECT_EQ(TennisGameMgr::kPhaseIdle, mgr->GetPhase());
        if (c.sent)
        {
            // The size is asserted first because the next lines read entry 0. The message body is
            // a single byte, the new progress.
            ASSERT_EQ(1u, bed.session.sent.size()) << c.lesson;
            EXPECT_EQ(GameProtocol::kTutorialProgress, bed.session.sent[0].command);
            EXPECT_EQ(std::vector<uint8_t>{ static_cast<uint8_t>(c.progressAfter) }, bed.session.sent[0].body);
        }
        else
        {
            EXPECT_TRUE(bed.session.sent.empty()) << c.lesson;
        }
    }
}

TEST_F(InGameTutorial, SendsNoProgressOutsideTheMainSessionsModes)
{
    Start(0, 0);
    // The mode is changed after Start, so the lesson itself begins as usual. Five counts meet
    // lesson 0's target, and the progress still rises to 1 locally; only the message is left out.
    bed.session.mode = 1;
    for (int i = 0; i < 5; ++i)
        guide->OnItemUsed();
    ASSERT_TRUE(guide->CheckLessonDone());
    EXPECT_TRUE(bed.session.sent.empty());
    EXPECT_EQ(1, guide->GetTutorialProgress());
}

TEST_F(InGameTutorial, CountsEachMovementPointOnceAndStopsMarkingIt)
{
    Start(0);
    // The player stands 7.5 away from (40, -60) on both axes and still reaches a point, so the
    // centre need not be hit exactly.
    local->SetPosition(D3DXVECTOR3(40 + 7.5f, 0, -60 - 7.5f));
    guide->Update(kFrameSeconds);
    local->SetPosition(D3DXVECTOR3(0, 0, -60));
    guide->Update(kFrameSeconds);
    // The player has not moved since the last update. A count that stays at 2 shows that standing
    // on a reached point does not count it again.
    guide->Update(kFrameSeconds);
    EXPECT_EQ(2, guide->GetCount());
    EXPECT_TRUE(guide->IsMovementPointReached(0));
    EXPECT_TRUE(guide->IsMovementPointReached(1));
    EXPECT_EQ(2, Sounds(CInGameTutorial::kSoundPointReached));

    bed.engine.drawnVertices.clear();
    guide->DrawMarkers();
    EXPECT_EQ(3u, bed.engine.drawnVertices.size()) << "the three points left";
}

TEST_F(InGameTutorial, MovesTheMarkerAlphaBetweenItsEndsAndDrawsNothingWithoutALesson)
{
    Start(1);
    guide->Update(0.2f);
    EXPECT_NEAR(0.4f, guide->GetMarkerAlpha(), 1e-5f);
    // Going from 0.1 to 0.3 in 0.4 seconds below is half a unit per second. At that rate one
    // second of falling from 0.4 would end at -0.1, so the value is held at 0.1 and the direction
    // turns.
    guide->Update(1.0f);
    EXPECT_NEAR(0.1f, guide->GetMarkerAlpha(), 1e-5f) << "clamped at the low end";
    guide->Update(0.4f);
    EXPECT_NEAR(0.3f, guide->GetMarkerAlpha(), 1e-5f) << "then rising";

    bed.engine.drawnVertices.clear();
    guide->DrawMarkers();
    EXPECT_EQ(2u, bed.engine.drawnVertices.size());
    // The recorded draws are not cleared here, so the total staying at 2 means that DrawMarkers
    // adds none once the final step has dropped the lesson.
    guide->StartFinalStep();
    guide->DrawMarkers();
    EXPECT_EQ(2u, bed.engine.drawnVertices.size());
    EXPECT_TRUE(guide->IsExitRequested());
    EXPECT_EQ(CInGameTutorial::kNoLesson, guide->GetLesson());
}

TEST_F(InGameTutorial, PutsTheServeBackAfterItsBallWasOnTheFarHalfForOneAndAHalfSeconds)
{
    Start(7);
    CShotRecord serve = LocalShot(kServe, -30, -140, 22.5f, 32);
    ball->Reset();
    ball->QueueShot(0.0f, 0, &serve, true);
    // Only the ball is updated in this loop. The guide has not yet seen it on the far half, so its
    // time there starts from zero with the updates below.
    for (int frame = 0; frame < 400 && (ball->HasPendingShot() || ball->GetPosition().z <= 0.0f); ++frame)
        ball->Update(16.0f);
    ASSERT_GT(ball->GetPosition().z, 0.0f);
    ASSERT_EQ(kServe, ball->GetCurrentShotType());
    ball->SetInPlay(true);
    // 1.0 second is not enough and 1.0 + 0.5 reaches the limit, so the time adds up over updates.
    // The ball is then taken out of play and moved to z -500.
    guide->Update(1.0f);
    EXPECT_TRUE(ball->IsInPlay());
    guide->Update(0.5f);
    EXPECT_FALSE(ball->IsInPlay());
    EXPECT_FLOAT_EQ(-500.0f, ball->GetPosition().z);
}

TEST_F(InGameTutorial, JudgesTheLocalPlayerAloneInTheReceiveLessonWithoutATeamMate)
{
    Start(8);
    Unmute();
    // Four counts are given without a ball to reach the later part of the lesson. The fixture
    // creates only the local player and the feeder, so the guide finds no team mate to judge.
    for (int i = 0; i < 4; ++i)
        guide->OnItemUsed();
    ASSERT_EQ(4, guide->GetCount());
    Attempt(LocalShot(kStroke, 30, -95, 0, 62));
    EXPECT_EQ(5, guide->GetCount()) << "no \"MyTeam\" player: the local player's shot counts";
}

TEST_F(InGameTutorial, ShowsWarningsOnlyOnTheTutorialScreen)
{
    // The failure picture is still expected on another scene; only the warning line depends on the
    // scene.
    bed.stage.currentScene = SceneKind::Lobby;
    Start(1);
    Unmute();
    Attempt(LocalShot(kSlice, 0, -105, 0, 85));
    EXPECT_EQ(CInGameTutorial::kImageFailure, guide->GetImage());
    EXPECT_TRUE(text.calls.empty());
}

TEST_F(InGameTutorial, GivesTheDrillPlayersTheirPlacesByLessonAndCount)
{
    struct Case
    {
        int lesson, count;
        D3DXVECTOR3 stand, aim;
        int action;
        float interval;
        int parameter;
    };
    // The outputs start at these same -1 values, so a row that holds -1 expects that output
    // unchanged. At lesson 8, count 6, that applies to the standing place while the aim is still
    // given.
    const D3DXVECTOR3 unset(-1, -1, -1);
    const Case cases[] = {
        { 0, 0, D3DXVECTOR3(0, 0, 110), D3DXVECTOR3(-35, 0, -55), -1, -1.0f, -1 },
        { 1, 2, D3DXVECTOR3(0, 0, 110), D3DXVECTOR3(35, 0, -55), 69, 4000.0f, 0 },
        { 5, 1, D3DXVECTOR3(0, 0, 110), D3DXVECTOR3(0, 0, -55), 69, 5000.0f, 0 },
        { 6, 4, D3DXVECTOR3(0, 0, 110), D3DXVECTOR3(-35, 0, -90), 69, 4000.0f, 2 },
        { 8, 3, D3DXVECTOR3(30, 0, 140), D3DXVECTOR3(-25, 0, -50), 20, 7000.0f, -1 },
        { 8, 6, unset, D3DXVECTOR3(0, 0, -55), -1, 7000.0f, -1 },
        { 10, 0, D3DXVECTOR3(0, 0, 70), D3DXVECTOR3(-35, 0, -55), -1, -1.0f, -1 },
    };
    for (const Case& c : cases)
    {
        Start(c.lesson);
        for (int i = 0; i < c.count; ++i)
            guide->OnItemUsed();
        D3DXVECTOR3 stand = unset, aim = unset;
        int action = -1, parameter = -1;
        float interval = -1.0f;
        guide->GetTargetPosition(&stand, &action, &interval, &parameter, &aim);
        EXPECT_EQ(c.stand, stand) << c.lesson << " " << c.count;
        EXPECT_EQ(c.aim, aim) << c.lesson << " " << c.count;
        EXPECT_EQ(c.action, action) << c.lesson << " " << c.count;
        EXPECT_FLOAT_EQ(c.interval, interval) << c.lesson << " " << c.count;
        EXPECT_EQ(c.parameter, parameter) << c.lesson << " " << c.count;
    }

    Start(8);
    for (int i = 0; i < 5; ++i)
        guide->OnItemUsed();
    D3DXVECTOR3 serve, move, aim = unset;
    int action = -1;
    guide->GetServePosition(&serve);
    guide->GetMovePosition(&move, &aim, &action);
    EXPECT_EQ(D3DXVECTOR3(-30, 0, 80), serve);
    EXPECT_EQ(D3DXVECTOR3(-30, 0, -100), move);
    EXPECT_EQ(D3DXVECTOR3(30, 0, 70), aim);
    EXPECT_EQ(66, action);
    Start(1);
    guide->GetServePosition(&serve);
    // The aim and the action may be null when a caller wants the place alone. Outside the receive
    // lesson both places lie at x and y -3000, far from any position used on the court.
    guide->GetMovePosition(&move, nullptr, nullptr);
    EXPECT_EQ(D3DXVECTOR3(-3000, -3000, 140), serve);
    EXPECT_EQ(D3DXVECTOR3(-3000, -3000, -140), move);
}

TEST_F(InGameTutorial, StartsEachLessonWithItsTargetOnTheRoomsMatchType)
{
    struct Case
    {
        int lesson, target, matchType;
    };
    const Case cases[] = { { 0, 5, 0 }, { 6, 5, 0 }, { 7, 3, 0 }, { 8, 6, 0 }, { 9, 3, 0 }, { 10, 3, 1 } };
    for (const Case& c : cases)
    {
        // No row expects 2, so the 0 or 1 read afterwards must have been written when the lesson
        // started.
        g_clientContext.SetMatchType(2);
        Start(c.lesson);
        EXPECT_EQ(c.target, guide->GetTarget()) << c.lesson;
        EXPECT_EQ(c.matchType, g_clientContext.GetMatchType()) << c.lesson;
        EXPECT_EQ(TennisGameMgr::kPhasePlay, mgr->GetPhase()) << c.lesson;
        EXPECT_TRUE(guide->IsMuted());
        EXPECT_TRUE(guide->IsArmed());
    }
}

TEST_F(InGameTutorial, LoadsItsPictureOnceWhenSwitchedOnAndReleasesItWithTheMatch)
{
    ASSERT_NE(nullptr, guide->GetTexture());
    // SetUp has already switched the guide on once. The same handle after switching off and on
    // shows that the picture is kept, not replaced.
    IKepTextureHandle* texture = guide->GetTexture();
    guide->SetActive(false);
    guide->SetActive(true);
    EXPECT_EQ(texture, guide->GetTexture());
    EXPECT_EQ(guide, CInGameTutorial::GetInstance());
    // The guide belongs to the manager, so the guide pointer dangles from here on and only the
    // static accessor may be asked.
    mgr.reset();
    EXPECT_EQ(nullptr, CInGameTutorial::GetInstance());
}

}

namespace
{

TEST_F(InGameTutorial, LoadsItsTalkScriptsThroughTheMapsAndClearsThemOnReset)
{
    // The recorder is created after SetUp's own LoadTalk, so it sees one index load, the one
    // below. The single clear comes from Reset.
    RecordingMatchMaps maps;
    guide->LoadTalk();
    guide->Reset();
    EXPECT_EQ(std::vector<std::string>({ "Res/Script/Talk/TalkList.ini" }), maps.talkIndexes);
    EXPECT_EQ(1, maps.talkClears);
}

}
