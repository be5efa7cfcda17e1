/*
 * Checks how the special gauge turns points into marks. Added points set how far the bar may grow,
 * frames make it grow toward that width, and a full bar is exchanged for a mark while slots are
 * free. Marks are spent oldest first. Setup clears what was gathered, so it has to come before
 * points are added, and the drawing test compares the quads in the order they are drawn.
 */
#include "client/Tennis/shots/CSpecialGauge.h"
#include "tests/Tennis/shots/GaugeDraws.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A gauge of three slots and 30 points a bar, fed then run in frames of 20 ms.
struct FedGauge
{
    // Add comes last because Setup empties the points and marks.
    FedGauge(int slots, int step, int added)
    {
        gauge.Init();
        gauge.Setup(slots, step);
        gauge.Add(added);
    }
    void Run(float seconds)
    {
        // The small margin stops float rounding from adding a frame: 0.5 s has to be 25 steps of
        // 0.02 and not 26.
        for (float run = 0.0f; run < seconds - 0.001f; run += 0.02f)
            gauge.Update(20.0f);
    }
    CSpecialGauge gauge;
};

TEST(SpecialGauge, FillsABarInAboutTwoSecondsOnceItsPointsAreIn)
{
    // Add counts one point more than it is given: 29 makes the 30 of a bar.
    FedGauge fed(3, 30, 29);
    EXPECT_EQ(30, fed.gauge.GetPoints());
    fed.Run(1.88f);
    EXPECT_EQ(0, fed.gauge.GetValue());
    fed.Run(0.04f);
    EXPECT_EQ(1, fed.gauge.GetValue());
    EXPECT_EQ(0, fed.gauge.GetPoints());
    EXPECT_EQ(0.0f, fed.gauge.GetFill());
}

TEST(SpecialGauge, StopsAtTheWidthItsPointsAllow)
{
    // Fourteen added points count as 15, half of a 30 point bar, so the bar stops at 114 however
    // long it runs and yields no mark.
    FedGauge fed(3, 30, 14);
    fed.Run(5.0f);
    EXPECT_FLOAT_EQ(114.0f, fed.gauge.GetFill());
    EXPECT_EQ(0, fed.gauge.GetValue());
}

TEST(SpecialGauge, StaysStillWithoutSlots)
{
    FedGauge fed(0, 30, 100);
    fed.Run(3.0f);
    EXPECT_EQ(0.0f, fed.gauge.GetFill());
    EXPECT_EQ(0, fed.gauge.GetValue());
}

TEST(SpecialGauge, HoldsNoMoreMarksThanSlotsAndStillEmptiesTheBar)
{
    // With all slots taken the full bar is still spent: points and fill return to zero while the
    // marks stay at three.
    FedGauge fed(3, 30, 29);
    fed.gauge.AddMark(0);
    fed.gauge.AddMark(0);
    fed.gauge.AddMark(0);
    ASSERT_EQ(3, fed.gauge.GetValue());
    fed.Run(2.0f);
    EXPECT_EQ(3, fed.gauge.GetValue());
    EXPECT_EQ(0, fed.gauge.GetPoints());
    EXPECT_EQ(0.0f, fed.gauge.GetFill());
}

TEST(SpecialGauge, SpendsTheOldestMarkAndRefusesWhenEmpty)
{
    CSpecialGauge gauge;
    gauge.Setup(2, 30);
    // An empty gauge answers -1 and its count does not go below zero; otherwise RemoveMark returns
    // the value the mark was added with.
    EXPECT_EQ(-1, gauge.RemoveMark());
    EXPECT_EQ(0, gauge.GetValue());
    gauge.AddMark(0);
    gauge.AddMark(0);
    EXPECT_EQ(0, gauge.RemoveMark());
    EXPECT_EQ(1, gauge.GetValue());
}

TEST(SpecialGauge, ClampsItsSlotsAndStepAndClearsOnSetup)
{
    struct Case
    {
        int slots;
        int step;
        int slotCount;
        int stepKept;
    };
    // Slots are held to 0 to 3 and the step to at least 1, so { 5, 0 } becomes three slots and a
    // step of 1.
    const Case cases[] = { { -1, 30, 0, 30 }, { 5, 0, 3, 1 }, { 2, -4, 2, 1 }, { 3, 12, 3, 12 } };
    for (const Case& c : cases)
    {
        CSpecialGauge gauge;
        gauge.Setup(3, 30);
        gauge.AddMark(0);
        gauge.Add(10);
        // The second Setup runs on a gauge with a mark and points in it, which shows that both are
        // cleared.
        gauge.Setup(c.slots, c.step);
        EXPECT_EQ(c.slotCount, gauge.GetSlotCount()) << c.slots;
        EXPECT_EQ(c.stepKept, gauge.GetStep()) << c.step;
        EXPECT_EQ(0, gauge.GetValue()) << c.slots;
        EXPECT_EQ(0, gauge.GetPoints()) << c.slots;
    }
    CSpecialGauge tutorial;
    tutorial.SetFullMode(50);
    EXPECT_EQ(3, tutorial.GetSlotCount());
    EXPECT_EQ(50, tutorial.GetStep());
}

TEST(SpecialGauge, DrawsItsSlotsAndMarksInPlace)
{
    GaugeBed draws;
    FedGauge fed(3, 30, 14);
    fed.Run(0.5f);
    fed.gauge.AddMark(0);
    fed.gauge.AddMark(0);
    fed.gauge.Render(nullptr);
    const std::vector<DrawnQuad> quads = draws.Quads();
    struct Expected
    {
        float x;
        float y;
        float width;
        float height;
        const char* what;
    };
    // Half a second of growth is 60 wide. The first mark lies over the icon and the second in the
    // first slot, so three marks need the icon and only two slot quads.
    const Expected expected[] = {
        { 10, 684, 75, 74, "icon" },
        { 85, 711, 222, 47, "frame" },
        { 73, 722, 60, 25, "fill of half a second" },
        { 86, 684, 34, 34, "first slot" },
        { 120, 684, 34, 34, "second slot" },
        { 23, 696, 50, 50, "first mark" },
        { 87, 684, 32, 32, "second mark" },
    };
    // Stops the test on a wrong count, since the loop below indexes the expected table by the
    // number of drawn quads.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), quads.size());
    for (size_t i = 0; i < quads.size(); ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].x, quads[i].x) << expected[i].what;
        EXPECT_FLOAT_EQ(expected[i].y, quads[i].y) << expected[i].what;
        EXPECT_NEAR(expected[i].width, quads[i].width, 1e-3f) << expected[i].what;
        EXPECT_FLOAT_EQ(expected[i].height, quads[i].height) << expected[i].what;
    }
}

}
