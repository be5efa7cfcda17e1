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

// The viewer's local match on court 0 of the sample tree, drawn by the real engine: the court
// shows below the horizon once the first frame's fade is over, and the decoration on the far
// left animates from one capture to the next.
TEST(MatchScreen, TheViewersMatchShowsItsCourtAndAnimatesItsDecoration)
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
    for (int frame = 0; frame < 15; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    const std::vector<D3DCOLOR> second = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    const RECT farLeft = { 0, 0, 512, 384 };
    EXPECT_GT(CountChanged(first, second, width, farLeft), 0);
}

}
