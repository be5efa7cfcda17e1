#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/screenfx/CScreenEffectMgr.h"

#include "client/config/ClientLinks.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/LocalMatch.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

const float kFrameMs = 1000.0f / 30.0f;

// The cut-scene pillar's gold as the match light leaves it: red strongest, then green, blue well
// below both.
bool IsGold(D3DCOLOR pixel)
{
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    const int blue = pixel & 0xFF;
    return red > 0x90 && red >= green && green > blue + 0x30 && red > blue + 0x60;
}

// Pixels that turned gold from one capture to the next.
int CountNewGold(const std::vector<D3DCOLOR>& before, const std::vector<D3DCOLOR>& after)
{
    int gold = 0;
    for (size_t at = 0; at < before.size() && at < after.size(); ++at)
        gold += !IsGold(before[at]) && IsGold(after[at]) ? 1 : 0;
    return gold;
}

// Pixels of the area whose red is their strongest channel.
int CountRed(const std::vector<D3DCOLOR>& pixels, UINT width, const RECT& area)
{
    int red = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
        {
            const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            if (at >= pixels.size())
                continue;
            const int r = (pixels[at] >> 16) & 0xFF;
            red += r > static_cast<int>((pixels[at] >> 8) & 0xFF) && r > static_cast<int>(pixels[at] & 0xFF) ? 1 : 0;
        }
    }
    return red;
}

// Pixels of the movie's orb (RtmOrb, a hot magenta) as the match light leaves it: red and blue
// strong, green well below both. Nothing else of the match or its HUD has this colour.
int CountOrbMagenta(const std::vector<D3DCOLOR>& pixels)
{
    int magenta = 0;
    for (D3DCOLOR pixel : pixels)
    {
        const int red = (pixel >> 16) & 0xFF;
        const int green = (pixel >> 8) & 0xFF;
        const int blue = pixel & 0xFF;
        magenta += red > 0xC0 && blue > 0x90 && green < 0x70 ? 1 : 0;
    }
    return magenta;
}

// The screen effects over the frame just drawn, as the stage manager draws them after the screen.
bool DrawOverlay(IKepEngine* engine, float elapsedMs)
{
    if (engine->BeginFrame() != 0)
        return false;
    CScreenEffectMgr& effects = CScreenEffectMgr::GetInstance();
    effects.Update(elapsedMs * 0.001f);
    effects.Render();
    engine->EndFrame();
    return true;
}

// The viewer's local match on the real engine: the local player's attack special (movie 0 of the
// sample) raises its gold pillar into the picture, and screen effect 0 washes the sky red.
TEST(MovieScreen, ASpecialShotsMovieShowsItsPillarAndTheOverlayTintsTheFrame)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(1024, 768, L"Korvel movie test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    ScriptedGuiSystem gui;
    gui.engine = engine.Get();
    ScopedGuiSystem guiHanded{ &gui };
    ScopedReset effects{ [] { CScreenEffectMgr::GetInstance().Clear(); } };
    TennisGameMgr match(engine.Get());
    ASSERT_TRUE(match.Init());
    // The local player of model 0 plays its attack special: movie 0 with its actors loaded.
    ASSERT_NE(nullptr, match.CreatePlayer(0, 0, 0));
    ASSERT_TRUE(match.BeginMatch());
    for (int frame = 0; frame < 31; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    UINT width = 0;
    const std::vector<D3DCOLOR> before = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    ASSERT_EQ(1024u, width);

    match.GetMovies()->Start(0);
    ASSERT_FALSE(match.GetMovies()->IsIdle());
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    ASSERT_FALSE(match.GetMovies()->IsIdle()) << "captured while the movie runs";
    const std::vector<D3DCOLOR> during = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    EXPECT_GT(CountNewGold(before, during), 150);

    const RECT sky = { 384, 20, 640, 120 };
    const int skyPixels = (sky.right - sky.left) * (sky.bottom - sky.top);
    EXPECT_LT(CountRed(before, width, sky), skyPixels / 10);
    CScreenEffectMgr::GetInstance().Play(0);
    for (int frame = 0; frame < 10; ++frame)
    {
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
        ASSERT_TRUE(DrawOverlay(engine.Get(), kFrameMs));
    }
    ASSERT_EQ(1, CScreenEffectMgr::GetInstance().GetPlayingCount()) << "captured at the flash's peak";
    const std::vector<D3DCOLOR> tinted = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    EXPECT_GT(CountRed(tinted, width, sky), skyPixels * 3 / 4);
}

}

namespace
{

const RECT kCentreArea = { 256, 200, 768, 500 };

// The viewer's local match with --special --overlay 0 (tools/view-match --opponent script): as
// play begins screen effect 0 washes the frame red; later the local player's first return on the
// automatic hook is its racket's attack special, whose cut-scene (movie 0) shows its orb on the
// racket of the player it stands on while its camera flies.
TEST(MovieScreen, TheViewersSpecialShotPlaysItsMovieWithItsOrbAndTheOverlayTintsTheFrame)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(1024, 768, L"Korvel movie test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    ScopedReset effects{ [] { CScreenEffectMgr::GetInstance().Clear(); } };
    LocalMatchSetup setup;
    setup.localInput = "auto";
    setup.seed = 60;
    setup.frameLimit = 3000;
    setup.special = true;
    setup.overlay = 0;
    LocalMatch local(engine.Get(), setup);
    std::string error;
    ASSERT_TRUE(local.Begin(&error)) << error;
    TennisGameMgr* match = local.GetMatch();
    ASSERT_EQ(1, local.GetLocalPlayer()->GetSpecialGauge()->GetValue());
    ASSERT_EQ(LocalMatchSetup::kCobraSpecial, local.GetLocalPlayer()->GetRacketStatA());

    UINT width = 0;
    while (match->GetPhase() != TennisGameMgr::kPhasePlay && !local.IsOverFrameLimit())
        ASSERT_TRUE(local.Draw());
    ASSERT_EQ(TennisGameMgr::kPhasePlay, match->GetPhase());
    ASSERT_EQ(1, CScreenEffectMgr::GetInstance().GetPlayingCount()) << "the overlay starts with play";
    // A quarter second in, then the peak.
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_TRUE(local.Draw());
    ASSERT_EQ(1, CScreenEffectMgr::GetInstance().GetPlayingCount()) << "captured at the flash's peak";
    const std::vector<D3DCOLOR> tinted = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    ASSERT_EQ(1024u, width);
    const int centrePixels = (kCentreArea.right - kCentreArea.left) * (kCentreArea.bottom - kCentreArea.top);
    EXPECT_GT(CountRed(tinted, width, kCentreArea), centrePixels * 3 / 4);

    // Past the flash, before the serve.
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(local.Draw());
    ASSERT_EQ(0, CScreenEffectMgr::GetInstance().GetPlayingCount());
    const std::vector<D3DCOLOR> play = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    EXPECT_LT(CountRed(play, width, kCentreArea), centrePixels / 10) << "the same view without the flash";
    while (match->GetMovies()->IsIdle() && !local.IsOverFrameLimit())
        ASSERT_TRUE(local.Draw());
    ASSERT_FALSE(match->GetMovies()->IsIdle())
        << "no special within " << setup.frameLimit << " frames (" << local.GetPointsStarted() << " points)";
    EXPECT_EQ(0, match->GetMovies()->GetCurrentMovie()) << "model 0's attack movie";
    EXPECT_EQ(0, local.GetLocalPlayer()->GetSpecialGauge()->GetValue()) << "the mark spent";
    for (int frame = 0; frame < 20 && !match->GetMovies()->IsIdle(); ++frame)
        ASSERT_TRUE(local.Draw());
    ASSERT_FALSE(match->GetMovies()->IsIdle()) << "captured while the movie runs";
    const std::vector<D3DCOLOR> during = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    EXPECT_LT(CountOrbMagenta(play), 20) << "before the movie";
    EXPECT_GT(CountOrbMagenta(during), 200);
}

}
