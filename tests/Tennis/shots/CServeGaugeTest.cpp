/*
 * Checks the serve gauge through the life of one serve: started, charged in millisecond frames,
 * released, then held on screen and faded out. Starting and releasing go through the same call,
 * Reset with true or false, and a charge that outlasts its fills releases itself. The grade
 * depends on where in a fill the release falls. Drawing is checked by the quads and vertices the
 * recording engine collects, and the aim marker by the point it settles on. Both need a started
 * gauge.
 */
#include "client/Tennis/shots/CServeGauge.h"
#include "client/Tennis/court/GroundDrawing.h"
#include "tests/Tennis/shots/GaugeDraws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// A charge started on the defaults (5 s a fill, a 1 s window, two fills), run through frames.
struct ChargedGauge
{
    // Reset(true) has to come before the frames, because time counts toward a charge that has
    // begun. An empty list gives a gauge that is started but has run no time, which the aim cases
    // use.
    explicit ChargedGauge(const std::vector<float>& framesMs)
    {
        gauge.Reset(true);
        for (float ms : framesMs)
            gauge.Update(ms);
    }
    CServeGauge gauge;
};

TEST(ServeGauge, GradesAReleaseInsideTheLastSecondOfAFill)
{
    struct Case
    {
        std::vector<float> framesMs;
        int grade;
        const char* why;
    };
    // Grade 2 needs a release in the last second of the current fill, whichever fill that is. With
    // 5000 and 4000 ms the first frame completes a fill and the second stands 4.0 s into the next,
    // where the window opens; 3000 ms instead of 4000 stops a second too early and grades 0.
    const Case cases[] = {
        { { 3900.0f }, 0, "a second and a tenth before the bar is full" },
        { { 4000.0f }, 2, "the window opens 4.0 s into the fill" },
        { { 2000.0f, 2000.0f }, 2, "the same time over two frames" },
        { { 4990.0f }, 2, "just before the fill ends" },
        { { 5000.0f, 4000.0f }, 2, "4.0 s into the second fill" },
        { { 5000.0f, 3000.0f }, 0, "early in the second fill" },
    };
    for (const Case& c : cases)
    {
        ChargedGauge charged(c.framesMs);
        // Shows that the grade read below comes from the Reset(false) in this test and not from
        // the gauge releasing itself.
        ASSERT_FALSE(charged.gauge.IsReleased()) << c.why;
        charged.gauge.Reset(false);
        EXPECT_TRUE(charged.gauge.IsReleased()) << c.why;
        EXPECT_FALSE(charged.gauge.IsCharging()) << c.why;
        EXPECT_EQ(c.grade, charged.gauge.GetChargeState()) << c.why;
    }
}

TEST(ServeGauge, ReleasesItselfUngradedAfterItsLastFill)
{
    // 9900 ms leaves the gauge 100 ms short of its two fills of 5 s, with one cycle counted. The
    // next 100 ms completes the second fill, and the gauge lets go with no grade, fill or power.
    ChargedGauge charged({ 5000.0f, 4900.0f });
    EXPECT_FALSE(charged.gauge.IsReleased());
    EXPECT_EQ(1, charged.gauge.GetCycleCount());
    charged.gauge.Update(100.0f);
    EXPECT_TRUE(charged.gauge.IsReleased());
    EXPECT_EQ(0, charged.gauge.GetChargeState());
    EXPECT_EQ(0.0f, charged.gauge.GetFraction());
    EXPECT_EQ(0.0f, charged.gauge.GetPower());
}

TEST(ServeGauge, TakesTheHitRowsValuesAndGivesPowerByTheFill)
{
    CServeGauge gauge;
    gauge.Setup(20.0f, 4.0f, 2.0f, 0.5f, 3);
    // Setup stores the values without starting a charge, so the gauge still counts as released
    // until Reset(true).
    EXPECT_TRUE(gauge.IsReleased());
    gauge.Reset(true);
    gauge.Update(1000.0f);
    EXPECT_FLOAT_EQ(0.5f, gauge.GetFraction());
    EXPECT_FLOAT_EQ(48.0f, gauge.GetBarHeight());
    // Power runs from the second Setup value to the first by the fill: 4 + 0.5 * (20 - 4) = 12.
    EXPECT_FLOAT_EQ(12.0f, gauge.GetPower());
    // 1500 ms of a 2000 ms fill is exactly where the 0.5 s window opens, so the release is graded.
    gauge.Update(500.0f);
    gauge.Reset(false);
    EXPECT_EQ(2, gauge.GetChargeState());
}

TEST(ServeGauge, FillsAtOnceWithoutAChargeTime)
{
    // Zero and negative charge times must not end in a division that gives infinity or NaN. Each
    // frame completes one fill whatever its length, so with two fills the second frame releases
    // the gauge.
    for (float chargeTime : { 0.0f, -1.0f })
    {
        CServeGauge gauge;
        gauge.Setup(10.0f, 0.0f, chargeTime, 1.0f, 2);
        gauge.Reset(true);
        gauge.Update(16.0f);
        EXPECT_EQ(1, gauge.GetCycleCount()) << chargeTime;
        EXPECT_TRUE(std::isfinite(gauge.GetFraction())) << chargeTime;
        gauge.Update(16.0f);
        EXPECT_TRUE(gauge.IsReleased()) << chargeTime;
        EXPECT_EQ(0, gauge.GetChargeState()) << chargeTime;
    }
}

TEST(ServeGauge, DrawsItsFrameAndBarBesideThePlayer)
{
    GaugeBed draws;
    RecordingTexture texture("InGameGUI06");
    ChargedGauge charged({ 2500.0f });
    const D3DXVECTOR3 player(400.0f, 500.0f, 0.5f);
    charged.gauge.Render(&texture, &player);
    const std::vector<DrawnQuad> quads = draws.Quads();
    ASSERT_EQ(2u, quads.size());
    // The frame stands 30 right of the player's screen point and 250 above it. The bar has its own
    // offset, and half a fill makes it 48 high, from y 400 down to 448.
    EXPECT_FLOAT_EQ(430.0f, quads[0].x);
    EXPECT_FLOAT_EQ(250.0f, quads[0].y);
    EXPECT_FLOAT_EQ(105.0f, quads[0].width);
    EXPECT_FLOAT_EQ(223.0f, quads[0].height);
    EXPECT_FLOAT_EQ(475.0f, quads[1].x);
    EXPECT_FLOAT_EQ(400.0f, quads[1].y);
    EXPECT_FLOAT_EQ(16.0f, quads[1].width);
    EXPECT_FLOAT_EQ(48.0f, quads[1].height);
}

TEST(ServeGauge, DrawsNothingForAPlayerOutOfViewOrAnEmptyBar)
{
    struct Case
    {
        bool hasPlayer;
        float depth;
        float chargedMs;
        size_t quads;
        const char* why;
    };
    // Depth counts as in view from 0 to 1 with both ends included. The case at 0.0 also has no
    // charge, so its single quad is the frame without a bar.
    const Case cases[] = {
        { false, 0.5f, 1000.0f, 0, "no local player" },     { true, -0.1f, 1000.0f, 0, "in front of the near plane" },
        { true, 1.1f, 1000.0f, 0, "behind the far plane" }, { true, 0.0f, 0.0f, 1, "an empty bar: the frame only" },
        { true, 1.0f, 1000.0f, 2, "at the far plane" },
    };
    for (const Case& c : cases)
    {
        GaugeBed draws;
        ChargedGauge charged({ c.chargedMs });
        const D3DXVECTOR3 player(400.0f, 500.0f, c.depth);
        charged.gauge.Render(nullptr, c.hasPlayer ? &player : nullptr);
        EXPECT_EQ(c.quads, draws.Quads().size()) << c.why;
    }
    GaugeBed draws;
    CServeGauge hidden;
    const D3DXVECTOR3 player(400.0f, 500.0f, 0.5f);
    hidden.Render(nullptr, &player);
    EXPECT_TRUE(draws.Quads().empty()) << "a gauge no serve has started";
}

TEST(ServeGauge, HoldsASecondAfterTheReleaseThenFadesAndHides)
{
    GaugeBed draws;
    ChargedGauge charged({ 2500.0f });
    charged.gauge.Reset(false);
    const D3DXVECTOR3 player(400.0f, 500.0f, 0.5f);
    struct Step
    {
        float ms;
        int alpha;
    };
    // The times add up to 999, 1000, 1350 and 1700 ms after the release. Full alpha lasts 1000 ms
    // and the fade takes 700, so 350 ms into it the alpha is 255 * 0.5, about 128.
    const Step steps[] = { { 999.0f, 255 }, { 1.0f, 255 }, { 350.0f, 128 }, { 350.0f, 0 } };
    for (const Step& step : steps)
    {
        charged.gauge.Update(step.ms);
        // Recorded quads pile up over the renders, so each step drops the earlier ones before it
        // counts its own two.
        draws.bed.engine.drawnVertices.clear();
        charged.gauge.Render(nullptr, &player);
        const std::vector<DrawnQuad> quads = draws.Quads();
        ASSERT_EQ(2u, quads.size()) << step.ms;
        EXPECT_NEAR(step.alpha, quads[0].alpha, 1) << step.ms;
        EXPECT_NEAR(step.alpha, quads[1].alpha, 1) << step.ms;
    }
    // The step at alpha 0 still drew both quads. The gauge is hidden after it, and a further
    // Render with no Update between adds none.
    EXPECT_FALSE(charged.gauge.IsShown());
    draws.bed.engine.drawnVertices.clear();
    charged.gauge.Render(nullptr, &player);
    EXPECT_TRUE(draws.Quads().empty());
}

TEST(ServeGauge, KeepsTheAimOnTheFarCourtOppositeTheServer)
{
    struct Case
    {
        D3DXVECTOR3 server;
        float axisX;
        float axisZ;
        float ms;
        float x;
        float z;
        const char* why;
    };
    // The aim starts at the server's x mirrored, so 10 gives -10. At 70 units a second 100 ms
    // moves it by 7 to -3, and 200 ms would reach 4 but is held at -3. From x 10 a whole second
    // would reach 80 and is held at 45.
    const Case cases[] = {
        { { 10, 0, -100 }, 0, 0, 16, -10.0f, 59.8f, "placed across from the server" },
        { { -10, 0, 100 }, 0, 0, 16, 10.0f, -59.8f, "from the other end" },
        { { 10, 0, -100 }, 1, 0, 100, -3.0f, 59.8f, "70 units a second toward the middle" },
        { { 10, 0, -100 }, 1, 0, 200, -3.0f, 59.8f, "never within 3 of the middle" },
        { { 0, 0, -100 }, 0, 0, 16, 3.0f, 59.8f, "a server on the middle aims right of it" },
        { { -10, 0, -100 }, 1, 0, 1000, 45.0f, 59.8f, "the side line" },
        { { 10, 0, -100 }, 0, -1, 1000, -10.0f, 28.0f, "the service line" },
        { { 10, 0, 100 }, 0, 1, 500, -10.0f, -60.0f, "steered from the +z end the axes turn" },
        { { 10, 0, 100 }, 0, -1, 1000, -10.0f, -28.0f, "the other end's service line" },
    };
    for (const Case& c : cases)
    {
        ChargedGauge charged({});
        charged.gauge.UpdateAimMarker(c.ms, c.axisX, c.axisZ, c.server);
        const D3DXVECTOR3 aim = charged.gauge.GetAimPoint();
        EXPECT_NEAR(c.x, aim.x, 1e-4f) << c.why;
        EXPECT_EQ(0.0f, aim.y) << c.why;
        EXPECT_NEAR(c.z, aim.z, 1e-4f) << c.why;
    }
    CServeGauge hidden;
    hidden.UpdateAimMarker(1000.0f, 1.0f, 1.0f, D3DXVECTOR3(10, 0, -100));
    EXPECT_EQ(0.0f, hidden.GetAimPoint().x) << "no serve, no aim";
}

TEST(ServeGauge, MarksTheAimOnTheGroundOnlyWhileShown)
{
    MatchTestBed bed;
    CServeGauge gauge;
    gauge.DrawAimMarker(&bed.engine);
    EXPECT_TRUE(bed.engine.drawnVertices.empty());
    gauge.Reset(true);
    gauge.UpdateAimMarker(16.0f, 0.0f, 0.0f, D3DXVECTOR3(10, 0, -100));
    gauge.DrawAimMarker(&bed.engine);
    ASSERT_EQ(1u, bed.engine.drawnVertices.size());
    // The engine records raw vertex bytes, so the first vertex is copied out, once the buffer is
    // known to be large enough, to read its colour.
    GroundVertex corner;
    ASSERT_GE(bed.engine.drawnVertices[0].size(), sizeof(corner));
    std::memcpy(&corner, bed.engine.drawnVertices[0].data(), sizeof(corner));
    EXPECT_EQ(D3DCOLOR_ARGB(255, 255, 63, 255), corner.colour);
    // The marker's place is in the translation row of the world matrix: the aim's x and z, with y
    // raised to 1 above the aim's own height of 0.
    EXPECT_FLOAT_EQ(-10.0f, bed.engine.world._41);
    EXPECT_FLOAT_EQ(1.0f, bed.engine.world._42);
    EXPECT_FLOAT_EQ(59.8f, bed.engine.world._43);
}

}
