/*
 * Pins the court's geometry at its edges: which zone a landing point falls in, whether it is out
 * in singles and in doubles, and where players stand when lined up behind a baseline. Both tests
 * run tables of points through static calls, so no match is needed.
 */
#include "client/Tennis/referee/CCourtZones.h"

#include <gtest/gtest.h>

namespace
{

TEST(CourtZones, JudgesTheEdgesByTheTablesExactValues)
{
    struct Case
    {
        D3DXVECTOR3 point;
        int zone;
        bool outInSingles;
        bool outInDoubles;
        const char* why;
    };
    // Half-turned rows negate x and z: (46.139, 30) becomes (-46.139, -30), the first row's point,
    // so both give zone 0. A service-box number alone does not mean in: the sixth row is zone 1
    // and still out in singles.
    const Case cases[] = {
        { D3DXVECTOR3(-46.139f, 0, -30), 0, true, false, "the alley's inner edge" },
        { D3DXVECTOR3(-46.1385f, 0, -30), -1, true, true, "the 0.001 gap between alley and service box" },
        { D3DXVECTOR3(0.2f, 0, -30), 2, false, false, "the service boxes overlap; zone 2 comes first" },
        { D3DXVECTOR3(0, 0, -120.62f), 4, false, false, "on the baseline" },
        { D3DXVECTOR3(-46.138f, 0, -30), 2, false, false, "the left singles sideline of the z < 0 half" },
        { D3DXVECTOR3(46.138f, 0, -30), 1, true, false, "the right sideline of the z < 0 half is the alley's" },
        { D3DXVECTOR3(46.139f, 0, 30), 0, true, false, "the z > 0 half is the half turn" },
        { D3DXVECTOR3(0, 50, -120.63f), -1, true, true, "past the baseline, whatever the height" },
        { D3DXVECTOR3(60.66f, 0, 120.62f), 0, true, false, "the far doubles corner is the half-turned alley 0" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.zone, CCourtZones::FindZone(c.point)) << c.why;
        EXPECT_EQ(c.outInSingles, CCourtZones::IsOut(c.point, false)) << c.why;
        EXPECT_EQ(c.outInDoubles, CCourtZones::IsOut(c.point, true)) << c.why;
    }
}

TEST(CourtZones, LinesUpSevenUnevenSlotsBehindEitherBaseline)
{
    struct Case
    {
        int side;
        int slot;
        bool singles;
        D3DXVECTOR3 expected;
    };
    // The singles rows share x = -36.138 + 9.849 * slot: slot 3 gives -6.591 and slot 6 gives
    // 22.956. The side changes only the sign of z, which lies 25 behind the baseline at 120.62.
    const Case cases[] = {
        { 1, 0, true, D3DXVECTOR3(-36.138f, 0, -145.62f) },
        { 0, 6, false, D3DXVECTOR3(33.3286f, 0, 145.62f) },
        { 1, 6, true, D3DXVECTOR3(22.956f, 0, -145.62f) },
        { 2, 3, true, D3DXVECTOR3(-6.591f, 0, 145.62f) },
    };
    for (const Case& c : cases)
    {
        // Starts off zero so that y must really be written.
        D3DXVECTOR3 at(9, 9, 9);
        CCourtZones::GetLineUpPosition(c.side, c.slot, &at, c.singles);
        EXPECT_NEAR(c.expected.x, at.x, 0.001f) << "side " << c.side << " slot " << c.slot;
        EXPECT_EQ(0.0f, at.y);
        EXPECT_NEAR(c.expected.z, at.z, 0.001f) << "side " << c.side << " slot " << c.slot;
    }
}

}
