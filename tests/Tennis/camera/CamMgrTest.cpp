/*
 * Checks the camera's Bezier paths by the points and lengths they give, then the manager that
 * plays animations made of such paths. The manager tests load animations from the fixture tree,
 * start one by name and step it by fixed times, comparing eye, target and fov after an update. A
 * frame starts out filled with -1, so a value still at -1 shows that the update wrote nothing.
 */
#include "client/Tennis/camera/CamMgr.h"
#include "client/Tennis/camera/CamBezierPath.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Leaves y and z at zero, so x alone tells where on the path an evaluated point lies. Build comes
// after the last point because padding and length shares depend on the whole list.
CamBezierPath PathAlongX(const std::vector<float>& xs)
{
    CamBezierPath path;
    for (float x : xs)
        path.AddControlPoint(D3DXVECTOR3(x, 0, 0));
    path.Build();
    return path;
}

// Eye, target and fov of one frame of the manager.
struct Frame
{
    D3DXVECTOR3 eye{ -1, -1, -1 };
    D3DXVECTOR3 target{ -1, -1, -1 };
    float fov = -1.0f;
};

// Makes a new frame for each call, so nothing an earlier update wrote can pass for this one's
// result.
Frame Step(CamMgr* manager, float seconds, const D3DXMATRIX* subject = nullptr, const D3DXMATRIX* ball = nullptr)
{
    Frame frame;
    manager->Update(seconds, subject, ball, &frame.eye, &frame.target, &frame.fov);
    return frame;
}
}

TEST(CamBezierPath, CountsASegmentAtFourSevenAndTenPointsAndPadsAnOpenOne)
{
    struct Case
    {
        int points;
        int segments;
        int pointsBuilt;
        const char* why;
    };
    // Neighbouring segments share an end point, so n segments need 3n + 1 points. Five points
    // leave 5 mod 3 = 2, two more are added and (7 - 1) / 3 gives 2 segments. With six the
    // remainder is 0, and (6 - 1) / 3 rounds down to 1.
    const Case cases[] = {
        { 3, 0, 3, "three points make no segment" },
        { 4, 1, 4, "four points are one segment" },
        { 5, 2, 7, "five points are padded to seven" },
        { 6, 1, 6, "six points keep their one segment: 6 mod 3 adds nothing" },
        { 7, 2, 7, "seven points are two segments" },
        { 10, 3, 10, "ten points are three segments" },
    };
    for (const Case& c : cases)
    {
        std::vector<float> xs;
        for (int point = 0; point < c.points; ++point)
            xs.push_back(static_cast<float>(point));
        const CamBezierPath path = PathAlongX(xs);
        EXPECT_EQ(c.segments, path.GetSegmentCount()) << c.why;
        EXPECT_EQ(c.pointsBuilt, path.GetPointCount()) << c.why;
    }
}

TEST(CamBezierPath, WalksSegmentsByTheirShareOfTheLength)
{
    // Straight segments of lengths 2, 3 and 5 with their control points at thirds.
    const CamBezierPath path = PathAlongX({ 0, 2.0f / 3, 4.0f / 3, 2, 3, 4, 5, 5 + 5.0f / 3, 5 + 10.0f / 3, 10 });
    // Control points at thirds make a cubic run evenly along its line, so the shares follow by
    // hand: lengths 2, 3 and 5 of 10 give 0.2, 0.3 and 0.5.
    ASSERT_EQ(3u, path.GetFractions().size());
    EXPECT_NEAR(0.2f, path.GetFractions()[0], 1e-4f);
    EXPECT_NEAR(0.3f, path.GetFractions()[1], 1e-4f);
    EXPECT_NEAR(0.5f, path.GetFractions()[2], 1e-4f);
    EXPECT_NEAR(10.0f, path.GetTotalLength(), 1e-3f);
    // t = 0.6 is segment 2 at local parameter 0.2: x = 5 + 5 x 0.2.
    EXPECT_NEAR(6.0f, path.Evaluate(0.6f).x, 1e-3f);
    // Half of the first share of 0.2, so the local parameter is 0.5 and x = 2 x 0.5.
    EXPECT_NEAR(1.0f, path.Evaluate(0.1f).x, 1e-3f);
    EXPECT_NEAR(10.0f, path.Evaluate(1.0f).x, 1e-3f);
}

TEST(CamBezierPath, AnswersItsLastPointWithoutASegmentAndItsFirstWithoutLength)
{
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), PathAlongX({}).Evaluate(0.5f));
    // The answer is the point added last, 2, and not the farthest one, 4.
    EXPECT_EQ(D3DXVECTOR3(2, 0, 0), PathAlongX({ 1, 4, 2 }).Evaluate(0.5f));
    // Four points do form a segment; without the rule for tiny lengths, t = 0.8 would give about
    // 7.0024.
    const CamBezierPath still = PathAlongX({ 7, 7.001f, 7.002f, 7.003f });
    EXPECT_EQ(D3DXVECTOR3(7, 0, 0), still.Evaluate(0.8f)) << "a path of length 0.003 stays at its first point";
}

TEST(CamMgr, LoadsEveryAnimationOfTheListAndPlaysThemByExactName)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    EXPECT_EQ(6, manager.GetAnimationCount());
    ASSERT_NE(nullptr, manager.Find("Five"));
    EXPECT_STREQ("Five", manager.Find("Five")->m_name);
    EXPECT_EQ(7, manager.Find("Five")->m_steps[0]->m_eyePath.GetPointCount());
    EXPECT_EQ(2, manager.Find("Five")->m_steps[0]->m_eyePath.GetSegmentCount());
    EXPECT_EQ(2, manager.Find("Seven")->m_steps[0]->m_eyePath.GetSegmentCount());
    EXPECT_EQ(1, manager.Find("Seven")->m_steps[0]->m_targetPath.GetSegmentCount());
    EXPECT_TRUE(manager.Find("Cycling")->m_cycle);
    EXPECT_FALSE(manager.Find("Four")->m_cycle);
    // Loading alone starts nothing: the manager counts as finished until Play has found a name.
    EXPECT_TRUE(manager.IsFinished());
    EXPECT_FALSE(manager.Play("four")) << "names compare with their case";
    EXPECT_TRUE(manager.Play("Four"));
    EXPECT_FALSE(manager.IsFinished());
}

TEST(CamMgr, ReadsKeywordsInAnyCase)
{
    TennisFixtureTree tree;
    std::unique_ptr<CamAnim> anim = CamMgr::LoadAnimFile("Res/Script/Cam/Four.txt");
    ASSERT_NE(nullptr, anim);
    ASSERT_EQ(1u, anim->m_steps.size());
    EXPECT_EQ(2.0f, anim->m_steps[0]->m_time);
    EXPECT_EQ(40.0f, anim->m_steps[0]->m_fov);
    EXPECT_EQ(4, anim->m_steps[0]->m_eyePath.GetPointCount());
    EXPECT_EQ(4, anim->m_steps[0]->m_targetPath.GetPointCount());
}

TEST(CamMgr, StopsTheListAtABadEntryKeepingTheAnimationsBeforeIt)
{
    struct Case
    {
        const char* list;
        bool loaded;
        std::vector<std::string> kept;
        const wchar_t* box;
        const char* why;
    };
    // Entries are added as they are read and a failure does not take them back, so a false result
    // can still leave animations loaded. A null box means that no message is shown.
    const Case cases[] = {
        { "Res/Script/Cam/Repeated.xml", false, { "Four" }, nullptr, "a repeated name stops silently" },
        { "Res/Script/Cam/NoPath.xml",
          false,
          { "Four" },
          L"(277) : [ERROR] Could not find label. \"Path\"",
          "no Path" },
        { "Res/Script/Cam/NoName.xml", false, {}, L"(276) : [ERROR] Could not find label. \"Name\"", "no Name" },
        { "Res/Script/Cam/MissingFile.xml", false, { "Four" }, nullptr, "an animation file that is not there" },
        { "Res/Script/Cam/Empty.xml", true, {}, nullptr, "a list without animations" },
        { "Res/Script/Cam/NoList.xml", false, {}, nullptr, "no list file" },
    };
    TennisFixtureTree tree;
    for (const Case& c : cases)
    {
        MessageBoxRecorder boxes;
        CamMgr manager;
        EXPECT_EQ(c.loaded, manager.LoadList(c.list)) << c.why;
        EXPECT_EQ(static_cast<int>(c.kept.size()), manager.GetAnimationCount()) << c.why;
        for (const std::string& name : c.kept)
            EXPECT_NE(nullptr, manager.Find(name.c_str())) << c.why;
        // An ASSERT, because the checks below read the first box and need it to exist.
        ASSERT_EQ(c.box != nullptr ? 1u : 0u, boxes.Boxes().size()) << c.why;
        if (c.box != nullptr)
        {
            EXPECT_NE(std::wstring::npos, boxes.Boxes()[0].text.find(L".\\Tennis\\CamMgr")) << c.why;
            EXPECT_NE(std::wstring::npos, boxes.Boxes()[0].text.find(c.box)) << c.why;
        }
    }
}

TEST(CamMgr, EndsAStepOfTwoSecondsOnTheFourthHalfSecondEvaluatedAtItsEnd)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    ASSERT_TRUE(manager.Play("Four"));
    // Each call adds 0.5 of 2 seconds, a quarter of the way from x = 0 to x = 3. The fourth
    // reaches 2.0 and is evaluated at parameter 1, giving 3.0.
    const float expectedX[] = { 0.75f, 1.5f, 2.25f, 3.0f };
    for (int call = 0; call < 4; ++call)
    {
        // Asked before the update, since the fourth call both writes the last frame and ends the
        // animation.
        EXPECT_FALSE(manager.IsFinished()) << "call " << call;
        const Frame frame = Step(&manager, 0.5f);
        EXPECT_NEAR(expectedX[call], frame.eye.x, 1e-4f) << "call " << call;
        EXPECT_NEAR(10.0f + expectedX[call], frame.target.z, 1e-4f) << "call " << call;
        EXPECT_EQ(40.0f, frame.fov);
    }
    EXPECT_TRUE(manager.IsFinished());
    const Frame idle = Step(&manager, 0.5f);
    EXPECT_EQ(-1.0f, idle.eye.x) << "nothing is written once the animation has ended";
}

TEST(CamMgr, CarriesAStepsOverflowIntoTheNextAndDropsItAtACycle)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    ASSERT_TRUE(manager.Play("Cycling"));
    struct Case
    {
        float seconds;
        float x;
        float fov;
        int stepAfter;
        float timeAfter;
    };
    // Position and fov come from the step running when the call began; index and time are what it
    // leaves for the next call. In the first row x is the end of step 0, 3, and 1.5 - 1 = 0.5 goes
    // to step 1. In the third row 0.75 + 0.5 runs past the end too, but the excess is lost, so the
    // fourth row counts from 0.
    const Case frames[] = {
        { 1.5f, 3.0f, 30.0f, 1, 0.5f }, // step 0 ends at 1; half a second carries over
        { 0.25f, 5.25f, 31.0f, 1, 0.75f },
        { 0.5f, 6.0f, 31.0f, 0, 0.0f }, // the last step ends; the cycle starts again at 0
        { 0.5f, 1.5f, 30.0f, 0, 0.5f },
    };
    for (const Case& c : frames)
    {
        const Frame frame = Step(&manager, c.seconds);
        EXPECT_NEAR(c.x, frame.eye.x, 1e-4f);
        EXPECT_EQ(c.fov, frame.fov);
        EXPECT_EQ(c.stepAfter, manager.GetStepIndex());
        EXPECT_NEAR(c.timeAfter, manager.GetStepTime(), 1e-5f);
        EXPECT_FALSE(manager.IsFinished());
    }
}

TEST(CamMgr, EndsAStepOfNoTimeAtOnceEvaluatedAtOne)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    ASSERT_TRUE(manager.Play("Steps"));
    EXPECT_NEAR(3.0f, Step(&manager, 2.5f).eye.x, 1e-4f);
    EXPECT_EQ(1, manager.GetStepIndex());
    EXPECT_EQ(0.0f, manager.GetStepTime()) << "no overflow is divided by a step without time";
    // Even an update of zero seconds ends this step. Its parameter is taken as 1, as time over
    // duration would be 0 / 0, and its end is shown for one frame.
    const Frame still = Step(&manager, 0.0f);
    EXPECT_NEAR(10.0f, still.eye.x, 1e-4f);
    EXPECT_EQ(50.0f, still.fov);
    EXPECT_EQ(2, manager.GetStepIndex());
    EXPECT_NEAR(21.5f, Step(&manager, 0.5f).eye.x, 1e-4f);
}

TEST(CamMgr, MovesLinkedStepsWithTheSubjectOrTheBallFrame)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    D3DXMATRIX subject;
    D3DXMATRIX ball;
    // The two frames shift along different axes, so the eye tells which was applied: x = 5 for the
    // subject, y = 7 for the ball.
    D3DXMatrixTranslation(&subject, 5, 0, 0);
    D3DXMatrixTranslation(&ball, 0, 7, 0);
    ASSERT_TRUE(manager.Play("Linked"));
    EXPECT_EQ(D3DXVECTOR3(5, 0, 10), Step(&manager, 0.5f, &subject, &ball).eye);
    // The ball is passed here too, yet y stays 0: it does not stand in for a missing subject.
    EXPECT_EQ(D3DXVECTOR3(0, 0, 10), Step(&manager, 0.5f, nullptr, &ball).eye) << "no subject frame: world space";
    EXPECT_EQ(D3DXVECTOR3(0, 7, 10), Step(&manager, 0.5f, &subject, &ball).eye);
}

TEST(CamMgr, ClearEndsTheRunningAnimationBeforeDeletingIt)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    ASSERT_TRUE(manager.Play("Seven"));
    Step(&manager, 0.25f);
    // The manager must forget the running animation as it deletes it, or the update below would
    // read freed memory.
    manager.Clear();
    EXPECT_TRUE(manager.IsFinished());
    EXPECT_EQ(0, manager.GetAnimationCount());
    EXPECT_EQ(-1.0f, Step(&manager, 0.25f).eye.x);
}

TEST(CamMgr, KeepsTheCurrentAnimationWhenANameIsNotLoaded)
{
    TennisFixtureTree tree;
    CamMgr manager;
    ASSERT_TRUE(manager.LoadList("Res/Script/Cam/CamAnimList.xml"));
    ASSERT_TRUE(manager.Play("Four"));
    Step(&manager, 0.5f);
    EXPECT_FALSE(manager.Play("CAM_NOT_THERE"));
    EXPECT_FALSE(manager.IsFinished());
    // Half a second before the failed Play and half after make 1.0 of 2 seconds, so x = 1.5. A
    // restart would give 0.75.
    EXPECT_NEAR(1.5f, Step(&manager, 0.5f).eye.x, 1e-4f);
}
