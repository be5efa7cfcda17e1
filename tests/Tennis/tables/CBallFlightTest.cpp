/*
 * Checks how a shot becomes a bouncing flight and how the ball then moves along it. BuildFlight
 * turns a shot record into segment 0, up to the first landing, and segment 1 after it;
 * BuildNextBounce(k) then fills segment 2 anew for each later bounce. A segment is a cubic curve
 * of four control points with a start speed, an end speed and an acceleration between them. The
 * tests edit rows of the sample table before they build, so the expected numbers rest on those
 * edits and on the sample values left in place.
 */
#include "client/Tennis/tables/CBallFlight.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "tests/Tennis/TennisFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// Fields that are not passed in, such as m_addedSpeed, keep the record's defaults; a test that
// needs another value sets it on the returned copy before building.
CShotRecord Shot(int type, D3DXVECTOR3 start, D3DXVECTOR3 displacement, float curve = 0.0f)
{
    CShotRecord shot;
    shot.m_shotType = type;
    shot.m_start = start;
    shot.m_displacement = displacement;
    shot.m_curve = curve;
    return shot;
}

// The edge cases' shot: from (0, 20, -30) by (0, 0, 60).
CShotRecord BaseShot(int type)
{
    return Shot(type, D3DXVECTOR3(0, 20, -30), D3DXVECTOR3(0, 0, 60));
}

// Compares each axis by itself, so the tolerance limits the error per axis and not the distance
// between the points.
void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance, const char* why)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << why;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << why;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << why;
}

class BallFlight : public testing::Test
{
protected:
    std::unique_ptr<CBallSetTable> table = MakeSampleBallTable();
    CBallFlight flight;

    // The flight works on the fixture's own table and not on a snapshot: an edit through Row after
    // this call still shows in the next BuildFlight.
    void SetUp() override { flight.SetBallSettings(table.get()); }
    // Use this only for types that have a row in the sample table. The row comes back by
    // reference, so writes change the table itself.
    BallSetRow& Row(int type) { return *table->FindRow(kShotTypeNames[type]); }
};

}

TEST_F(BallFlight, FollowsGoldenPointsOfAStandardShot)
{
    // The horizontal length is sqrt(10^2 + 120^2) = 120.416. A third of it times the relative
    // height 0.45 gives the height of both inner points, 40.139 x 0.45 = 18.062. The curve of 3 is
    // added to x at both: 5 - 10 / 3 + 3 = 4.667 and 5 - 20 / 3 + 3 = 1.333.
    CShotRecord shot = Shot(HitAct_Stroke, D3DXVECTOR3(5, 12, -40), D3DXVECTOR3(-10, 0, 120), 3.0f);
    shot.m_addedSpeed = 1.0f;
    flight.BuildFlight(shot);
    const D3DXVECTOR3* curve0 = flight.GetCurve(0);
    ExpectNear(D3DXVECTOR3(5, 12, -40), curve0[0], 1e-4f, "P0 is the start");
    ExpectNear(D3DXVECTOR3(4.666667f, 18.062392f, 0.0f), curve0[1], 1e-3f, "P1");
    ExpectNear(D3DXVECTOR3(1.333333f, 18.062392f, 40.0f), curve0[2], 1e-3f, "P2");
    ExpectNear(D3DXVECTOR3(-5, 1.08f, 80), curve0[3], 1e-4f, "P3 lands at the rest height");
    D3DXVECTOR3 point;
    // The point is the cubic Bezier blend of the control points. At 0.5 the weights are 1, 3, 3
    // and 1 over 8, so x is (5 + 14 + 4 - 5) / 8 = 2.25.
    flight.GetCurvePoint(&point, 0, 0.5f);
    ExpectNear(D3DXVECTOR3(2.25f, 15.181794f, 20.0f), point, 1e-3f, "curve 0 at 0.5");
    flight.GetCurvePoint(&point, 0, 0.2f);
    ExpectNear(D3DXVECTOR3(4.44f, 14.822588f, -16.0f), point, 1e-3f, "curve 0 at 0.2");
    EXPECT_NEAR(122.63984f, flight.GetPathLength(0), 1e-2f);

    // The first bounce keeps 0.4 of the horizontal length, 120.416 x 0.4 = 48.166. Its inner
    // height is the previous one times 0.5 and the damping of 0.9, 18.062 x 0.45 = 8.128.
    const D3DXVECTOR3* curve1 = flight.GetCurve(1);
    ExpectNear(curve0[3], curve1[0], 1e-5f, "segment 1 starts at the first landing");
    ExpectNear(D3DXVECTOR3(-6.261022f, 8.128076f, 95.909361f), curve1[1], 1e-3f, "P1 of curve 1");
    ExpectNear(D3DXVECTOR3(-8.422043f, 8.128076f, 111.818722f), curve1[2], 1e-3f, "P2 of curve 1");
    ExpectNear(D3DXVECTOR3(-11.483065f, 1.08f, 127.728083f), curve1[3], 1e-3f, "P3 of curve 1");
    flight.GetCurvePoint(&point, 1, 0.5f);
    ExpectNear(D3DXVECTOR3(-7.566532f, 6.366057f, 103.864041f), point, 1e-3f, "curve 1 at 0.5");
    EXPECT_NEAR(49.693377f, flight.GetPathLength(1), 1e-2f);

    // The start speed is 120.416 / 100 x 20 + 8 plus the added 1, which makes 33.083, and the end
    // speed is 0.665 of it. Segment 1 starts at 0.435 and ends at 0.38 of segment 0's end speed.
    EXPECT_NEAR(33.083189f, flight.GetStartSpeed(0), 1e-3f);
    EXPECT_NEAR(22.000321f, flight.GetEndSpeed(0), 1e-3f);
    EXPECT_NEAR(9.570140f, flight.GetStartSpeed(1), 1e-3f);
    EXPECT_NEAR(8.360122f, flight.GetEndSpeed(1), 1e-3f);
    // Acceleration ties the two speeds to the path length: (end^2 - start^2) / (2 x length / 10).
    // For segment 0 that is (484.01 - 1094.50) / 24.528 = -24.889. The length is divided by 10
    // because a speed of 1 covers 10 units a second.
    EXPECT_NEAR(-24.889272f, flight.GetAccel(0), 1e-2f);
    EXPECT_NEAR(-2.182980f, flight.GetAccel(1), 1e-3f);
    EXPECT_EQ(CBallFlight::kPathPoints, flight.GetPathPointCount(0));
    EXPECT_EQ(0xFFFF0000u, flight.GetControlPolygon(0)[0].colour);
    EXPECT_EQ(0xFF00FFFFu, flight.GetControlPolygon(1)[0].colour);
}

TEST_F(BallFlight, ArcHeightIsTheSplitTimesTheRelativeHeight)
{
    struct Case
    {
        float divide;
        float height;
        float arc;
    };
    // (60 / Bound0Divide) x h; a divisor of 0 (mended) puts the inner points on the start, at height 0.
    for (const Case& c :
         { Case{ 3.0f, 0.5f, 10.0f }, Case{ 4.0f, 1.2f, 18.0f }, Case{ 6.0f, 0.0f, 0.0f }, Case{ 0.0f, 2.0f, 0.0f } })
    {
        Row(HitAct_Stroke).m_divide[0] = c.divide;
        Row(HitAct_Stroke).m_height[0] = c.height;
        flight.BuildFlight(BaseShot(HitAct_Stroke));
        EXPECT_FLOAT_EQ(c.arc, flight.GetCurve(0)[1].y) << c.divide << " " << c.height;
        EXPECT_FLOAT_EQ(c.arc, flight.GetCurve(0)[2].y) << c.divide << " " << c.height;
    }
    EXPECT_FLOAT_EQ(-30.0f, flight.GetCurve(0)[1].z);
    // An absolute height wins over the relative one, the hit-height flag over both.
    Row(HitAct_Stroke).m_absHeight[0] = 25.0f;
    // The divisor 0 and the height 2 of the last case are still set, so the relative height would
    // give 0, and 25 can come only from the absolute one. That one stays set below, where the flag
    // gives the start height of 20 instead.
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    EXPECT_FLOAT_EQ(25.0f, flight.GetCurve(0)[1].y);
    Row(HitAct_Stroke).m_hitHeight[0] = 1;
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    EXPECT_FLOAT_EQ(20.0f, flight.GetCurve(0)[2].y);
}

TEST_F(BallFlight, ALobBelowTheMinimumStartsThereAndEndsAtItsShareOf0_65)
{
    struct Case
    {
        int type;
        float added;
        float start;
        float end;
        const char* why;
    };
    table->m_startMinSpeed = 30.0f;
    // The added speed counts before the minimum is applied: 20 + 40 = 60 passes 30 and ends at 60
    // x 0.7 = 42. A lob raised to the minimum ends at 30 x 0.65 = 19.5, and the stroke at 20 x
    // 0.665 = 13.3.
    const Case cases[] = {
        { HitAct_Lob, 0.0f, 30.0f, 19.5f, "60 / 100 x 20 + 8 = 20 is below 30" },
        { HitAct_Lob, 40.0f, 60.0f, 42.0f, "above the minimum the lob's own 0.7 holds" },
        { HitAct_Stroke, 0.0f, 20.0f, 13.3f, "the minimum is the lob's only" },
    };
    for (const Case& c : cases)
    {
        CShotRecord shot = BaseShot(c.type);
        shot.m_addedSpeed = c.added;
        flight.BuildFlight(shot);
        EXPECT_NEAR(c.start, flight.GetStartSpeed(0), 1e-4f) << c.why;
        EXPECT_NEAR(c.end, flight.GetEndSpeed(0), 1e-4f) << c.why;
        // Right after a build, before the first advance, the current speed is the start speed.
        EXPECT_FLOAT_EQ(c.start, flight.GetCurrentSpeed(0)) << c.why;
    }
}

TEST_F(BallFlight, LaterBouncesAreDampedByTheBounceCountDownToATenth)
{
    Row(HitAct_Stroke).m_absHeight[1] = 20.0f;
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    // Segment 1 is built with k = 1.
    EXPECT_FLOAT_EQ(18.0f, flight.GetCurve(1)[1].y);
    const float scales[] = { 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.1f, 0.1f };
    for (int k = 2; k < 12; ++k)
    {
        // The height is scaled by 1 - 0.1 x k, held at 0.1 from k = 9 on: k = 2 gives 20 x 0.8 =
        // 16, and k = 11 still gives 2. The call also leaves the new bounce in segment 1, so each
        // result builds on the calls before it.
        flight.BuildNextBounce(k);
        EXPECT_NEAR(20.0f * scales[k - 2], flight.GetCurve(2)[1].y, 1e-4f) << k;
        EXPECT_NEAR(20.0f * scales[k - 2], flight.GetCurve(2)[2].y, 1e-4f) << k;
        // The next bounce derives from this one.
        EXPECT_EQ(flight.GetCurve(2)[3], flight.GetCurve(1)[3]);
    }
    EXPECT_FLOAT_EQ(1.0f, CBallFlight::GetBounceHeightScale(0, 10));
    EXPECT_FLOAT_EQ(0.1f, CBallFlight::GetBounceHeightScale(10, 0));
}

TEST_F(BallFlight, ABounceDownToTheGroundIsFlattenedAndRolls)
{
    Row(HitAct_Stroke).m_absHeight[1] = 1.5f;
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    // 1.35, 1.2 and 1.05 still arc; 0.9 at k = 4 rolls at the rest height.
    const float heights[] = { 1.2f, 1.05f, CBallFlight::kRestHeight };
    // A height of 1.05 is already under the rest height of 1.08 and is still kept, while 0.9 is
    // flattened. The limit for rolling therefore lies between those two and is not the rest height
    // itself.
    for (int k = 2; k <= 4; ++k)
    {
        flight.BuildNextBounce(k);
        EXPECT_NEAR(heights[k - 2], flight.GetCurve(2)[1].y, 1e-5f) << k;
    }
    for (int point = 0; point < 4; ++point)
        EXPECT_FLOAT_EQ(CBallFlight::kRestHeight, flight.GetCurve(2)[point].y) << point;
    // The first segment of a shot is never damped or flattened.
    Row(HitAct_Stroke).m_absHeight[0] = 0.5f;
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    EXPECT_FLOAT_EQ(0.5f, flight.GetCurve(0)[1].y);
}

TEST_F(BallFlight, LaterBouncesKeepSegmentOnesSpeedsAndShrinkByReduceDist)
{
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    // Later bounces all start at 0.435 and end at 0.38 of this one speed. Their speeds do not
    // shrink from bounce to bounce; only the length does.
    const float end1 = flight.GetEndSpeed(1);
    flight.BuildNextBounce(2);
    const float first = flight.GetPathLength(2);
    EXPECT_NEAR(0.4f * 0.4f * 60.0f, first, 1e-3f);
    for (int k = 3; k < 6; ++k)
    {
        flight.BuildNextBounce(k);
        EXPECT_NEAR(end1 * 0.435f, flight.GetStartSpeed(2), 1e-4f);
        EXPECT_NEAR(end1 * 0.38f, flight.GetEndSpeed(2), 1e-4f);
    }
    // The bounces k = 3, 4 and 5 each keep 0.4 of the length before them, so 9.6 becomes 9.6 x
    // 0.064 = 0.6144.
    EXPECT_NEAR(first * 0.4f * 0.4f * 0.4f, flight.GetPathLength(2), 1e-4f);
}

TEST_F(BallFlight, ASmashFliesStraightFromTheRacketToItsLanding)
{
    Row(HitAct_Smash).m_height[0] = 5.0f;
    for (int type : { HitAct_Smash, HitAct_GBreakShot })
    {
        Row(type).m_height[0] = 5.0f;
        // The relative height of 5 and the curve of 6 would push the inner points far up and
        // sideways if they were used, so a straight line shows that these two types ignore both.
        CShotRecord shot = Shot(type, D3DXVECTOR3(4, 30, -30), D3DXVECTOR3(-8, 0, 60), 6.0f);
        flight.BuildFlight(shot);
        const D3DXVECTOR3* curve = flight.GetCurve(0);
        const D3DXVECTOR3 line = curve[3] - curve[0];
        for (int inner = 1; inner <= 2; ++inner)
        {
            D3DXVECTOR3 cross;
            D3DXVECTOR3 offset = curve[inner] - curve[0];
            // The length of the cross product is the length of the line times the distance of the
            // point from it. The line is about 67 units long, so a result under 0.01 keeps the
            // point within about 0.00015 of it.
            D3DXVec3Cross(&cross, &line, &offset);
            EXPECT_NEAR(0.0f, D3DXVec3Length(&cross), 1e-2f) << type << " point " << inner << " lies on the line";
        }
        D3DXVECTOR3 middle;
        flight.GetCurvePoint(&middle, 0, 0.5f);
        EXPECT_LT(middle.y, 30.0f) << "no arc above the racket";
    }
}

TEST_F(BallFlight, ACobraBendsOneWayThenTheOther)
{
    // Start and landing are both at x = 0, so only the inner points move the ball sideways. At
    // 0.25 their weights are 0.4219 and 0.1406, which gives 5 x 0.2813 = 1.406; at 0.75 the
    // weights swap and give -1.406.
    flight.BuildFlight(Shot(HitAct_Att_Cobra, D3DXVECTOR3(0, 20, -30), D3DXVECTOR3(0, 0, 60), 5.0f));
    EXPECT_FLOAT_EQ(5.0f, flight.GetCurve(0)[1].x);
    EXPECT_FLOAT_EQ(-5.0f, flight.GetCurve(0)[2].x);
    D3DXVECTOR3 early, late;
    flight.GetCurvePoint(&early, 0, 0.25f);
    flight.GetCurvePoint(&late, 0, 0.75f);
    EXPECT_GT(early.x, 0.5f);
    EXPECT_LT(late.x, -0.5f);
    EXPECT_NEAR(early.x, -late.x, 1e-4f);
    // A standard shot bends both inner points the same way.
    flight.BuildFlight(Shot(HitAct_Stroke, D3DXVECTOR3(0, 20, -30), D3DXVECTOR3(0, 0, 60), 5.0f));
    EXPECT_FLOAT_EQ(5.0f, flight.GetCurve(0)[2].x);
    // The next segment keeps 0.3 of the curve.
    EXPECT_FLOAT_EQ(1.5f, flight.GetSegment(1).m_curve);
}

TEST_F(BallFlight, DragonAndUnderShotsDiveAndTunnel)
{
    Row(HitAct_Att_Dragon).m_absHeight[0] = 60.0f;
    // For this type the row's absolute height sets only the first inner point; the second gets a
    // height of its own, where a stroke has both at the same height.
    flight.BuildFlight(BaseShot(HitAct_Att_Dragon));
    EXPECT_FLOAT_EQ(60.0f, flight.GetCurve(0)[1].y);
    EXPECT_FLOAT_EQ(-10.0f, flight.GetCurve(0)[2].y);
    Row(HitAct_Att_Under).m_absHeight[0] = -20.0f;
    // A control point below the court does not put the ball there, since inner points only pull
    // the curve. At 0.2 the height is 0.512 x 20 - 0.384 x 20 + 0.096 x 90, about 11.2.
    flight.BuildFlight(BaseShot(HitAct_Att_Under));
    EXPECT_FLOAT_EQ(-20.0f, flight.GetCurve(0)[1].y);
    EXPECT_FLOAT_EQ(90.0f, flight.GetCurve(0)[2].y);
    // Its next arc goes by the size of the height below the court: |-20| x 0.5 x 0.9.
    EXPECT_FLOAT_EQ(9.0f, flight.GetCurve(1)[1].y);
}

TEST_F(BallFlight, FindsWhereThePathCrossesAPlane)
{
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    float t = -1.0f;
    D3DXVECTOR3 point;
    // The inner points split the stroke in thirds, so z runs evenly as -30 + 60t, 2 units per
    // sample at 30 steps. The plane at 0 belongs to t = 0.5, and the tolerance below allows two
    // samples.
    ASSERT_TRUE(flight.PointAtZ(0.0f, 0, &t, &point));
    EXPECT_FLOAT_EQ(std::round(t * 30.0f), t * 30.0f) << "a sampled parameter, not interpolated";
    EXPECT_NEAR(0.0f, point.z, 60.0f / 30.0f * 2.0f);
    EXPECT_FALSE(flight.PointAtZ(100.0f, 0, &t, &point)) << "a plane the path never reaches";
    EXPECT_FALSE(flight.PointAtZ(0.0f, 2, &t, &point)) << "segment 2 is never sampled";
    // Here the height runs from 20 through inner points at 9 down to 1.08, and it passes 5 at
    // about t = 0.8.
    ASSERT_TRUE(flight.PointAtHeightFalling(5.0f, 0, &t, &point));
    EXPECT_GE(t, 0.5f);
    EXPECT_FALSE(flight.PointAtHeightFalling(100.0f, 0, &t, &point));

    // Travelling toward -z the crossing is found with the direction of the plane's sign.
    flight.BuildFlight(Shot(HitAct_Stroke, D3DXVECTOR3(0, 20, 30), D3DXVECTOR3(0, 0, -60)));
    // Now z is 30 - 60t and reaches -10 at t = 2/3. The window of 2.5 on either side leaves room
    // for one sample of 2 units, not for two.
    ASSERT_TRUE(flight.PointAtZ(-10.0f, 0, &t, &point));
    EXPECT_GT(point.z, -12.5f);
    EXPECT_LT(point.z, -7.5f);
}

TEST_F(BallFlight, MeasuresThePathFromTheBallToAPlane)
{
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    // The arguments are the segment, the ball's z and the plane's z. Segment 0 lands at z = 30, so
    // a plane at 30.5 lies past its end and the whole path counts.
    EXPECT_NEAR(flight.GetPathLength(0), flight.PathLengthToZ(0, -30.0f, 30.5f), 1e-3f);
    EXPECT_LT(flight.PathLengthToZ(0, 0.0f, 30.5f), flight.GetPathLength(0));
    EXPECT_GT(flight.PathLengthToZ(0, 0.0f, 30.5f), 0.0f);
    // The ball already on segment 1 is not on path 0.
    EXPECT_FLOAT_EQ(0.0f, flight.PathLengthToZ(0, 35.0f, 40.0f));
    // Path 1 is measured from its start when the ball is not on it.
    EXPECT_NEAR(flight.PathLengthToZ(1, 30.0f, 100.0f), flight.PathLengthToZ(1, -50.0f, 100.0f), 1e-5f);
    // Segment 1 runs from z = 30 to 30 + 0.4 x 60 = 54, so a plane at 100 takes in all of it.
    EXPECT_NEAR(flight.GetPathLength(1), flight.PathLengthToZ(1, -50.0f, 100.0f), 1e-3f);
}

TEST_F(BallFlight, TimeToCoverFollowsTheSpeedFloor)
{
    struct Case
    {
        float speed;
        float accel;
        float length;
        float seconds;
        const char* why;
    };
    // Lengths are divided by 10 before they meet a speed. At speed 10 and acceleration -10 a
    // length of 100 counts as 10: slowing to 2.0 covers (100 - 4) / 20 = 4.8 in 0.8 s, and the
    // other 5.2 take 2.6 s at 2.0, 3.4 s in all.
    const Case cases[] = {
        { 10.0f, 0.0f, 100.0f, 1.0f, "acceleration 0: distance / speed" },
        { 10.0f, 0.0005f, 100.0f, 1.0f, "below 0.001 counts as 0" },
        { 0.0f, 0.0f, 100.0f, 5.0f, "speed 0 without acceleration moves at the floor of 2.0" },
        { 10.0f, 5.0f, 100.0f, 0.828427f, "(sqrt(2ad + v^2) - v) / a" },
        { 10.0f, -10.0f, 40.0f, 0.552786f, "slowing, still above the floor" },
        { 10.0f, -10.0f, 100.0f, 3.4f, "slowing past the floor: 0.8 s to reach 2.0, then 5.2 at 2.0" },
        { 1.0f, 2.0f, 100.0f, 2.662278f, "held at 2.0 for 0.5 s, then accelerating" },
        { 1.0f, 2.0f, 5.0f, 0.25f, "covered while still held at 2.0" },
        { 1.0f, -3.0f, 100.0f, 5.0f, "never faster than the floor" },
        { 10.0f, -10.0f, 0.0f, 0.0f, "nothing to cover" },
        { 10.0f, -10.0f, -5.0f, 0.0f, "a negative distance is nothing to cover" },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.seconds, CBallFlight::TimeToCover(c.speed, c.accel, c.length), 1e-4f) << c.why;
    // 3 - 10 x 0.5 = -2 is raised to the floor of 2.0. The distance for 3, 10 and 0.5 s is (1.5 +
    // 1.25) x 10 = 27.5.
    EXPECT_FLOAT_EQ(2.0f, CBallFlight::SpeedAfter(3.0f, -10.0f, 0.5f));
    EXPECT_FLOAT_EQ(8.0f, CBallFlight::SpeedAfter(3.0f, 10.0f, 0.5f));
    EXPECT_FLOAT_EQ(27.5f, CBallFlight::StepDistance(3.0f, 10.0f, 0.5f));
    EXPECT_FLOAT_EQ(10.0f, CBallFlight::StepDistance(2.0f, -20.0f, 0.5f)) << "at the floor, never backwards";
}

// A frame moves the ball by (v s + a s^2 / 2) x 10 at the speed just set; only where that would
// not carry it forward (at the floor speed of 2.0 and -20, frames of 0.2 s and more) does it move
// at the floor speed instead.
TEST_F(BallFlight, StepsByTheFormulaWhereverItMovesTheBallForward)
{
    struct Case
    {
        float speed;
        float accel;
        float seconds;
        float distance;
        const char* why;
    };
    // At 2.0 and -20 the formula gives (2s - 10s^2) x 10, which falls to 0 at s = 0.2. At 0.19 s
    // it is (0.38 - 0.361) x 10 = 0.19 and is kept, so the distance jumps to 4.0 at 0.2 s.
    const Case cases[] = {
        { 2.0f, -20.0f, 0.016f, 0.2944f, "16 ms at the floor, slowing hard" },
        { 2.0f, -20.0f, 0.033f, 0.5511f, "33 ms at the floor, slowing hard" },
        { 2.0f, -3.5f, 0.016f, 0.31552f, "16 ms at the floor, slowing gently" },
        { 2.0f, -3.5f, 0.033f, 0.6409425f, "33 ms at the floor, slowing gently" },
        { 2.05f, -20.0f, 0.016f, 0.3024f, "16 ms just above the floor" },
        { 2.05f, -20.0f, 0.033f, 0.5676f, "33 ms just above the floor" },
        { 2.05f, -3.5f, 0.016f, 0.32352f, "16 ms just above the floor, slowing gently" },
        { 2.05f, -3.5f, 0.033f, 0.6574425f, "33 ms just above the floor, slowing gently" },
        { 2.0f, -20.0f, 0.19f, 0.19f, "0.19 s at the floor still moves forward by the formula" },
        { 2.0f, -20.0f, 0.2f, 4.0f, "0.2 s at the floor would not move it: the floor speed's 4.0" },
        { 2.0f, -20.0f, 0.5f, 10.0f, "0.5 s at the floor would move it back: the floor speed's 10.0" },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.distance, CBallFlight::StepDistance(c.speed, c.accel, c.seconds), 1e-5f) << c.why;
}

TEST_F(BallFlight, AShotTypeWithoutARowFliesFlatOnAZeroedRowAndNothingIsNaN)
{
    struct Case
    {
        const CBallSetTable* table;
        int type;
        const char* why;
    };
    std::unique_ptr<CBallSetTable> rowless(new CBallSetTable);
    std::unique_ptr<CBallSetTable> zeroDivisors = MakeSampleBallTable();
    zeroDivisors->m_distDivide = 0.0f;
    // Both entries are cleared because segment 0 and the bounces after it use different ones.
    for (BallSetRow& row : zeroDivisors->m_rows)
        row.m_divide[0] = row.m_divide[1] = 0.0f;
    std::unique_ptr<CBallSetTable> overflowing = MakeSampleBallTable();
    for (BallSetRow& row : overflowing->m_rows)
    {
        row.m_reduceDist = 100000.0f;
        row.m_divide[0] = 1e-30f;
        row.m_bridge0[0] = 100000.0f;
    }
    const Case cases[] = {
        { nullptr, HitAct_Stroke, "no table" },
        { rowless.get(), HitAct_Lob, "a table without rows" },
        { table.get(), 25, "a shot type past the table" },
        { zeroDivisors.get(), HitAct_Smash, "every divisor 0" },
        { zeroDivisors.get(), HitAct_Att_Under, "every divisor 0, under-shot" },
        { overflowing.get(), HitAct_Stroke, "bounces that grow past float range and a split beyond it" },
    };
    for (const Case& c : cases)
    {
        flight.SetBallSettings(c.table);
        CShotRecord shot = BaseShot(c.type);
        flight.BuildFlight(shot);
        for (int k = 2; k < 5; ++k)
            flight.BuildNextBounce(k);
        // Each bounce is 100000 times as long as the one before. Bounce 7 is about 60 x 1e35 =
        // 6e36 and still fits a float; bounce 8 would be 6e41 and does not, so the four bounces
        // above are too few to overflow.
        for (int k = 5; k < 12 && c.table == overflowing.get(); ++k)
            flight.BuildNextBounce(k);
        // Values beyond float range may stay infinite, but never become NaN.
        const bool overflows = c.table == overflowing.get();
        auto holds = [overflows](float value) { return overflows ? !std::isnan(value) : std::isfinite(value); };
        for (int n = 0; n < 3; ++n)
        {
            for (int point = 0; point < 4; ++point)
            {
                const D3DXVECTOR3& control = flight.GetCurve(n)[point];
                EXPECT_TRUE(holds(control.x) && holds(control.y) && holds(control.z)) << c.why << " curve " << n;
            }
            EXPECT_TRUE(holds(flight.GetStartSpeed(n))) << c.why;
            EXPECT_TRUE(holds(flight.GetEndSpeed(n))) << c.why;
            EXPECT_TRUE(holds(flight.GetAccel(n))) << c.why;
            EXPECT_TRUE(holds(flight.GetPathLength(n))) << c.why;
            EXPECT_TRUE(holds(CBallFlight::TimeToCover(flight.GetStartSpeed(n), flight.GetAccel(n), 50.0f))) << c.why;
            EXPECT_TRUE(
                holds(CBallFlight::TimeToCover(flight.GetStartSpeed(n), flight.GetAccel(n), flight.GetPathLength(n))))
                << c.why;
            const float parameter = flight.AdvanceSegment(n, 0.016f);
            // Both comparisons are false for NaN, so this also fails on a NaN parameter, in the
            // overflowing case as well.
            EXPECT_TRUE(parameter >= 0.0f && parameter <= 1.0f) << c.why;
            EXPECT_TRUE(holds(flight.GetCurrentSpeed(n))) << c.why;
        }
        D3DXVECTOR3 point;
        flight.GetCurvePoint(&point, 2, 0.5f);
        EXPECT_TRUE(holds(point.x) && holds(point.y) && holds(point.z)) << c.why;
    }
    // Without a row a bounce keeps no length (ReduceDist 0): it lands at once, with no acceleration.
    flight.SetBallSettings(nullptr);
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    EXPECT_LT(flight.GetPathLength(1), 0.001f);
    EXPECT_FLOAT_EQ(0.0f, flight.GetAccel(1));
    // A path of no length counts as fully covered before any advance; travelled over length would
    // be 0 / 0 here.
    EXPECT_FLOAT_EQ(1.0f, flight.GetSegmentParameter(1));
    flight.BuildNextBounce(2);
    EXPECT_FLOAT_EQ(0.0f, flight.GetPathLength(2));
    EXPECT_FLOAT_EQ(0.0f, flight.GetAccel(2));
    EXPECT_FLOAT_EQ(1.0f, flight.AdvanceSegment(2, 0.016f));
}

// A loaded machine's frames (up to the shell's bound of 1,024 ms) still carry a slowing ball
// forward every frame to its landing.
TEST_F(BallFlight, ASlowingBallReachesItsLandingWhateverTheFrameLength)
{
    for (float seconds : { 1.0f / 60.0f, 0.25f, 0.5f, 1.024f })
    {
        // The flight is built again for each frame length, so that no run begins where the last
        // one ended.
        flight.BuildFlight(BaseShot(HitAct_Stroke));
        ASSERT_LT(flight.GetAccel(0), 0.0f) << "the sample stroke slows down";
        float parameter = 0.0f;
        float previous = 0.0f;
        for (int frame = 0; frame < 10000 && parameter < 1.0f; ++frame)
        {
            parameter = flight.AdvanceSegment(0, seconds);
            // Growth is required in every frame, the first included, because a slowing ball whose
            // step came out as 0 or less would hang in the air or move back. The frame limit only
            // keeps the loop finite.
            ASSERT_GT(parameter, previous) << seconds << " s frames, frame " << frame;
            previous = parameter;
        }
        EXPECT_FLOAT_EQ(1.0f, parameter) << seconds << " s frames";
    }
}

TEST_F(BallFlight, AdvancesAlongASegmentAtTheFlooredSpeed)
{
    flight.BuildFlight(BaseShot(HitAct_Stroke));
    const float length = flight.GetPathLength(0);
    float parameter = 0.0f;
    float previous = -1.0f;
    int frames = 0;
    while (parameter < 1.0f && frames < 10000)
    {
        parameter = flight.AdvanceSegment(0, 1.0f / 60.0f);
        EXPECT_GT(parameter, previous);
        EXPECT_GE(flight.GetCurrentSpeed(0), CBallFlight::kSpeedFloor);
        previous = parameter;
        ++frames;
    }
    EXPECT_FLOAT_EQ(1.0f, parameter);
    // The last frame may carry the ball past the end of the path: the distance travelled can
    // exceed the length, while the parameter stops at 1.
    EXPECT_GE(flight.GetTravelled(0), length);
    // The frame count matches the time to cover the path, within a frame.
    const float seconds = CBallFlight::TimeToCover(flight.GetStartSpeed(0), flight.GetAccel(0), length);
    // The loop counts whole frames, which can add up to one, and each frame sets the speed before
    // it moves the ball, which shifts the total slightly from the exact time; hence 1.5 frames of
    // tolerance.
    EXPECT_NEAR(seconds * 60.0f, static_cast<float>(frames), 1.5f);
}
