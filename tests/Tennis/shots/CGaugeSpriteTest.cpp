/*
 * Checks how a gauge bar's fraction grows with time and how that fraction turns into drawn quads.
 * FillingBar sets up a bar that is ready to grow. The tests change a condition, advance the bar
 * with Update and read the fraction, or render it and read the quads that GaugeBed recorded.
 */
#include "client/Tennis/shots/CGaugeSprite.h"
#include "tests/Tennis/shots/GaugeDraws.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Right and bottom are exclusive: 0 to 200 by 100 to 120 is the bar's 200 x 20.
RECT Source(int left, int top, int right, int bottom)
{
    RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}

// A visible, filling bar 200 x 20 at (100, 50), with both extra layers when asked.
struct FillingBar
{
    explicit FillingBar(int frozen, bool layers = false)
    {
        const RECT under = Source(0, 0, 210, 30);
        const RECT over = Source(0, 40, 220, 80);
        // A null source asks for no layer, while the layer sizes are passed either way. Bar and
        // layers differ in width, so a quad can be told by its width.
        bar.Setup(frozen, 7, Source(0, 100, 200, 120), 200, 20, layers ? &under : nullptr, 210, 30,
                  layers ? &over : nullptr, 220, 40);
        bar.SetPosition(100, 50);
        bar.SetVisible(true);
        bar.SetFilling(true);
    }
    CGaugeSprite bar;
};

TEST(GaugeSprite, GrowsOverItsDurationUnlessFrozenStoppedOrHidden)
{
    struct Case
    {
        int frozen;
        bool filling;
        bool visible;
        float fraction;
        const char* why;
    };
    // The first row grows by 0.5 of 2 seconds, which is 0.25. Each other row changes one condition
    // and must stay at 0.
    const Case cases[] = {
        { 0, true, true, 0.25f, "a quarter of the duration" },
        { 1, true, true, 0.0f, "frozen" },
        { 0, false, true, 0.0f, "not filling" },
        { 0, true, false, 0.0f, "hidden" },
    };
    for (const Case& c : cases)
    {
        FillingBar filling(c.frozen);
        filling.bar.SetFillDuration(2.0f);
        filling.bar.SetFilling(c.filling);
        filling.bar.SetVisible(c.visible);
        filling.bar.Update(0.5f);
        EXPECT_FLOAT_EQ(c.fraction, filling.bar.GetFraction()) << c.why;
    }
    // No duration is set here. The two steps add up to 1.5 seconds, yet the fraction stops at 1
    // and the width at 200.
    FillingBar full(0);
    full.bar.Update(0.75f);
    full.bar.Update(0.75f);
    EXPECT_FLOAT_EQ(1.0f, full.bar.GetFraction());
    EXPECT_FLOAT_EQ(200.0f, full.bar.GetBaseDrawnWidth());
}

TEST(GaugeSprite, FillsAtOnceForADurationTooShortToCount)
{
    for (float duration : { 0.0f, 0.005f, -1.0f })
    {
        FillingBar filling(0);
        filling.bar.SetFillDuration(duration);
        // The bar is full as soon as the duration is set, before any Update, and a later Update
        // leaves it at 1.
        EXPECT_FLOAT_EQ(1.0f, filling.bar.GetFraction()) << duration;
        filling.bar.Update(0.1f);
        EXPECT_FLOAT_EQ(1.0f, filling.bar.GetFraction()) << duration;
    }
}

TEST(GaugeSprite, ClampsTheFractionItIsGiven)
{
    CGaugeSprite bar;
    bar.SetFraction(1.5f);
    EXPECT_FLOAT_EQ(1.0f, bar.GetFraction());
    bar.SetFraction(-0.5f);
    EXPECT_FLOAT_EQ(0.0f, bar.GetFraction());
}

TEST(GaugeSprite, DrawsTheSecondLayerUnderAndTheThirdOverAtOnePlace)
{
    GaugeBed draws;
    FillingBar filling(0, true);
    filling.bar.Update(0.5f);
    filling.bar.Render(nullptr);
    const std::vector<DrawnQuad> quads = draws.Quads();
    ASSERT_EQ(3u, quads.size());
    // The widths are in drawing order. Only the middle quad follows the fraction, half of 200; the
    // layers keep their full width.
    const float widths[] = { 210.0f, 100.0f, 220.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(100.0f, quads[i].x) << i;
        EXPECT_FLOAT_EQ(50.0f, quads[i].y) << i;
        EXPECT_FLOAT_EQ(widths[i], quads[i].width) << i;
    }
}

TEST(GaugeSprite, DrawsNothingHiddenOrAfterAReset)
{
    GaugeBed draws;
    FillingBar hidden(0);
    hidden.bar.SetVisible(false);
    hidden.bar.Render(nullptr);
    FillingBar reset(0);
    // Growing the bar first means that the fraction of 0 below comes from Reset and not from a bar
    // that never filled.
    reset.bar.Update(0.5f);
    reset.bar.Reset();
    EXPECT_FALSE(reset.bar.IsSetUp());
    EXPECT_FALSE(reset.bar.IsVisible());
    EXPECT_EQ(0.0f, reset.bar.GetFraction());
    reset.bar.Render(nullptr);
    EXPECT_TRUE(draws.Quads().empty());
}

}
