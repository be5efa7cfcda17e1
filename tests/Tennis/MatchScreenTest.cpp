#include "client/Tennis/TennisGameMgr.h"

#include "client/config/ClientLinks.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/platform/SurfacePixels.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const float kFrameMs = 1000.0f / 30.0f;

// Pixels of the area whose colour differs between two captures of one size.
int CountChanged(const std::vector<D3DCOLOR>& before, const std::vector<D3DCOLOR>& after, UINT width, const RECT& area)
{
    int changed = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
        {
            const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            changed += at < before.size() && at < after.size() && before[at] != after[at] ? 1 : 0;
        }
    }
    return changed;
}

// Pixels of the area whose strongest channel is the given one (16 red, 8 green, 0 blue).
int CountDominant(const std::vector<D3DCOLOR>& pixels, UINT width, const RECT& area, int shift)
{
    int dominant = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
        {
            const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            if (at >= pixels.size())
                continue;
            const int channel = (pixels[at] >> shift) & 0xFF;
            bool strongest = true;
            for (int other : {16, 8, 0})
                strongest = strongest && (other == shift || channel > static_cast<int>((pixels[at] >> other) & 0xFF));
            dominant += strongest ? 1 : 0;
        }
    }
    return dominant;
}

// The viewer's local match on court 0 of the sample tree, drawn by the real engine: the sky dome
// shows above the horizon and the court below once the first frame's fade is over, and the
// decoration on the far left animates from one capture to the next.
TEST(MatchScreen, TheViewersMatchShowsSkyAndCourtAndAnimatesItsDecoration)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(1024, 768, L"Korvel match test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    TennisGameMgr match(engine.Get());
    ASSERT_TRUE(match.Init());
    ASSERT_TRUE(match.BeginMatch());
    for (int frame = 0; frame < 31; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    UINT width = 0;
    const std::vector<D3DCOLOR> first = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    ASSERT_EQ(1024u, width);
    const RECT belowHorizon = { 384, 360, 640, 460 };
    EXPECT_GT(CountLitPixels(engine.Get()->GetDevice(), belowHorizon), 1000);
    const int areaPixels = (belowHorizon.right - belowHorizon.left) * (belowHorizon.bottom - belowHorizon.top);
    EXPECT_GT(CountDominant(first, width, belowHorizon, 8), areaPixels * 3 / 4);
    const RECT aboveHorizon = { 384, 20, 640, 120 };
    EXPECT_GT(CountDominant(first, width, aboveHorizon, 0), areaPixels * 3 / 4);
    for (int frame = 0; frame < 15; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    const std::vector<D3DCOLOR> second = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    const RECT farLeft = { 0, 0, 512, 384 };
    EXPECT_GT(CountChanged(first, second, width, farLeft), 0);
}

}
