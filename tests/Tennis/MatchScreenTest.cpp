#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/ClientLinks.h"
#include "client/gui/windows/CSprite2D.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/CostumedPair.h"
#include "tests/support/match/DemoShots.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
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
            for (int other : { 16, 8, 0 })
                strongest = strongest && (other == shift || channel > static_cast<int>((pixels[at] >> other) & 0xFF));
            dominant += strongest ? 1 : 0;
        }
    }
    return dominant;
}

// Pixels of the area that are new in after and of a pale colour (all channels above 0xA0): the
// additive bounce ring over the court, not the court's white lines (already there before).
int CountNewPale(const std::vector<D3DCOLOR>& before, const std::vector<D3DCOLOR>& after, UINT width, const RECT& area)
{
    int pale = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
        {
            const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            if (at >= before.size() || at >= after.size() || before[at] == after[at])
                continue;
            bool bright = true;
            for (int shift : { 16, 8, 0 })
                bright = bright && ((after[at] >> shift) & 0xFF) > 0xA0;
            pale += bright ? 1 : 0;
        }
    }
    return pale;
}

// Pixels of the trail's yellow (strong red and green, blue well below them).
int CountTrailYellow(const std::vector<D3DCOLOR>& pixels)
{
    int yellow = 0;
    for (D3DCOLOR pixel : pixels)
    {
        const int red = (pixel >> 16) & 0xFF;
        const int green = (pixel >> 8) & 0xFF;
        const int blue = pixel & 0xFF;
        yellow += red > 0xB0 && green > 0xB0 && blue + 0x30 < red ? 1 : 0;
    }
    return yellow;
}

// A colour of the costume pictures as the match light leaves it (0x00RRGGBB).
bool IsOrange(uint32_t pixel)
{
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    const int blue = pixel & 0xFF;
    return red > 100 && red > green + 40 && green > blue + 20;
}

bool IsYellow(uint32_t pixel)
{
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    const int blue = pixel & 0xFF;
    return red > 100 && green > 100 && blue + 60 < std::min(red, green) && std::abs(red - green) < 50;
}

bool IsViolet(uint32_t pixel)
{
    const int red = (pixel >> 16) & 0xFF;
    const int green = (pixel >> 8) & 0xFF;
    const int blue = pixel & 0xFF;
    return blue > 100 && blue > red + 40 && red > green + 30;
}

bool IsAnyColour(uint32_t)
{
    return true;
}

RECT ClipToScreen(RECT area)
{
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, 1024);
    area.bottom = std::min<LONG>(area.bottom, 768);
    return area;
}

// The frame drawn into the back buffer as the X display shows it once presented: the window's
// client area read from the screen until it holds the back buffer's pixels over the area (at
// most 5 s).
bool PresentAndCapture(IKepEngine* engine, const RECT& area, ScreenCapture* capture)
{
    UINT width = 0;
    const std::vector<D3DCOLOR> back = ReadBackBuffer(engine->GetDevice(), &width);
    if (width != 1024 || engine->Present(nullptr, nullptr) != 0)
        return false;
    auto shown = [&]
    {
        for (LONG y = area.top; y < area.bottom; ++y)
        {
            for (LONG x = area.left; x < area.right; ++x)
            {
                const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                if (at >= back.size() || !capture->IsNear(x, y, back[at] & 0x00FFFFFF, 2))
                    return false;
            }
        }
        return true;
    };
    const DWORD start = ::GetTickCount();
    do
    {
        if (capture->CaptureClientArea(engine->GetWindowHandle()) && shown())
            return true;
        ::Sleep(10);
    } while (::GetTickCount() - start < 5000);
    return false;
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
    // Below the cinema bar the HUD shows until play starts.
    const RECT aboveHorizon = { 384, 80, 640, 180 };
    EXPECT_GT(CountDominant(first, width, aboveHorizon, 0), areaPixels * 3 / 4);
    for (int frame = 0; frame < 15; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    const std::vector<D3DCOLOR> second = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    const RECT farLeft = { 0, 0, 512, 384 };
    EXPECT_GT(CountChanged(first, second, width, farLeft), 0);
}

// The viewer's demonstration serve on the real engine: nothing of the trail's yellow shows before
// it, its trail shows while it flies, and a pale bounce ring appears where it lands.
TEST(MatchScreen, TheDemoServeShowsItsTrailInFlightAndABounceWhereItLands)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(1024, 768, L"Korvel match test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    TennisGameMgr match(engine.Get());
    ASSERT_TRUE(match.Init());
    ASSERT_TRUE(match.BeginMatch());
    ASSERT_NE(nullptr, match.GetBall(0));
    int frame = 0;
    for (; frame < kDemoFirstFrame; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    UINT width = 0;
    const std::vector<D3DCOLOR> before = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    ASSERT_EQ(1024u, width);
    EXPECT_LT(CountTrailYellow(before), 10);
    for (const int flightEnd = frame + 7; frame < flightEnd; ++frame)
    {
        QueueDemoShot(&match, frame);
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    }
    ASSERT_EQ(1, match.GetBall(0)->GetShotCount());
    ASSERT_EQ(0, match.GetBall(0)->GetBounceCount()) << "the capture is taken in flight";
    const std::vector<D3DCOLOR> flight = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    EXPECT_GT(CountTrailYellow(flight), 100);
    for (const int limit = frame + 60; frame < limit && match.GetBall(0)->GetBounceCount() == 0; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    ASSERT_EQ(1, match.GetBall(0)->GetBounceCount());
    const D3DXVECTOR3 landing = match.GetBall(0)->GetSegmentEnd(0);
    for (int ringFrame = 0; ringFrame < 4; ++ringFrame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    const std::vector<D3DCOLOR> bounce = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    const POINT at = ProjectMatchPoint(&match, landing, 1024, 768);
    const RECT around = { at.x - 30, at.y - 15, at.x + 30, at.y + 15 };
    EXPECT_GT(CountNewPale(before, bounce, width, around), 15) << "landing seen at " << at.x << "," << at.y;
}

// tools/view-match's costumed pair on court 0 as the X display shows it: the near player's court
// cap (orange) and default racket (yellow) each read as pixels of their colour over the player
// that change when the item comes off, and the far player, in Gorvash's costume, shows where it
// stands.
TEST(MatchScreen, TheViewersPlayersShowTheirCapAndRackets)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(1024, 768, L"Korvel match test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    ScopedSampleItemTables items;
    TennisGameMgr match(engine.Get());
    ASSERT_TRUE(match.Init());
    ASSERT_TRUE(match.BeginMatch());
    CostumedPair pair;
    ASSERT_TRUE(StandCostumedPair(&match, &pair));
    for (int frame = 0; frame < 31; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    // The screen area of a player from its feet to a little over its head, half a body each side.
    auto body = [&](const CTennisPlayer* player)
    {
        const D3DXVECTOR3 at = player->GetPosition();
        const POINT left = ProjectMatchPoint(&match, at + D3DXVECTOR3(-12.0f, 24.0f, 0.0f), 1024, 768);
        const POINT right = ProjectMatchPoint(&match, at + D3DXVECTOR3(12.0f, 0.0f, 0.0f), 1024, 768);
        return ClipToScreen(RECT{ left.x, left.y, right.x, right.y });
    };
    int32_t plain[12] = {};
    int32_t capped[12] = {};
    capped[CostumedPair::kCapSlot] = CostumedPair::kCourtCap;
    struct Sight
    {
        const char* what;
        CTennisPlayer* player;
        std::function<bool(uint32_t)> colour;
        std::function<void(bool)> wear;
        int atLeast;
    };
    const Sight sights[] = {
        { "the near player's court cap", pair.nearPlayer, IsOrange,
          [&](bool on) { pair.nearPlayer->AssembleCostume(on ? capped : plain); }, 100 },
        { "the near player's default racket", pair.nearPlayer, IsYellow,
          [&](bool on) { pair.nearPlayer->SetRacketShown(on); }, 60 },
        { "the far player", pair.farPlayer, IsAnyColour, [&](bool on) { pair.farPlayer->SetShown(on); }, 300 },
        { "the far player's heavy racket", pair.farPlayer, IsViolet,
          [&](bool on) { pair.farPlayer->SetRacketShown(on); }, 20 },
    };
    for (const Sight& sight : sights)
    {
        const RECT area = body(sight.player);
        ASSERT_LT(area.left, area.right) << sight.what;
        ASSERT_LT(area.top, area.bottom) << sight.what;
        ScreenCapture worn;
        ScreenCapture off;
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, 0.0f));
        ASSERT_TRUE(PresentAndCapture(engine.Get(), area, &worn)) << sight.what;
        sight.wear(false);
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, 0.0f));
        ASSERT_TRUE(PresentAndCapture(engine.Get(), area, &off)) << sight.what;
        sight.wear(true);
        int seen = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
        {
            for (LONG x = area.left; x < area.right; ++x)
                seen += sight.colour(worn.Pixel(x, y)) && worn.Pixel(x, y) != off.Pixel(x, y) ? 1 : 0;
        }
        EXPECT_GE(seen, sight.atLeast) << sight.what << " over " << area.left << "," << area.top << "-" << area.right
                                       << "," << area.bottom;
    }
}

// A screen point's angle about a centre, clockwise from straight up, in degrees (0 to 360).
float ClockwiseAngle(float dx, float dy)
{
    const float degrees = std::atan2(dx, -dy) * 180.0f / 3.14159265f;
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// The item slot panel's cool-down on the real device, as the X display shows it: the slot pass
// of the HUD of a guardian match (five empty quick slots) over a grey ground, before a cool-down
// and with 350 of its 800 ms gone on the field items' frame clock. Of the first slot's wipe
// square, the part wiped off (clockwise from the top centre: three eighths and half the fourth,
// to 153 degrees) shows the slot's light-blue inside as before; the rest lies under the black
// wipe at alpha 150, darker in every channel.
TEST(MatchScreen, TheItemSlotsCooldownDarkensWhatIsNotYetWipedOff)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 1);
    SampleMatchEngine engine(1024, 768, L"Korvel match test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    TennisGameMgr match(engine.Get());
    ASSERT_TRUE(match.Init());
    CTennisPlayer* local = match.CreatePlayer(0, 0, 0);
    ASSERT_NE(nullptr, local);
    ASSERT_TRUE(match.BeginMatch());
    ASSERT_NE(nullptr, match.GetBlackTexture());
    ASSERT_NE(nullptr, match.GetHudTexture(5));
    ASSERT_EQ(5u, local->GetSkillRecords().size());
    CFieldItemMgr* items = match.GetFieldItems();
    auto drawSlots = [&]
    {
        engine.Get()->UpdateFrameTime();
        if (engine.Get()->BeginFrame() != 0)
            return false;
        engine.Get()->Clear(0xFF808080);
        Sprite2DBegin();
        items->UpdateSlotHud();
        Sprite2DEnd();
        engine.Get()->EndFrame();
        return true;
    };
    const RECT square = { 380, 709, 428, 757 };
    ScreenCapture before;
    ASSERT_TRUE(drawSlots());
    ASSERT_TRUE(PresentAndCapture(engine.Get(), square, &before));
    EXPECT_TRUE(before.IsNear(404, 716, 0x6090C0, 8)) << std::hex << before.Pixel(404, 716);
    items->StartCooldown(800.0f);
    items->Tick(350.0f);
    ScreenCapture during;
    ASSERT_TRUE(drawSlots());
    ASSERT_TRUE(PresentAndCapture(engine.Get(), square, &during));
    ASSERT_TRUE(items->IsCooldownRunning());
    int wipedOff = 0;
    int keptAsBefore = 0;
    int covered = 0;
    int darkened = 0;
    // Inside the square, clear of its edges, its centre and the wipe's edges (5 degrees each side).
    for (LONG y = square.top + 2; y < square.bottom - 2; ++y)
    {
        for (LONG x = square.left + 2; x < square.right - 2; ++x)
        {
            const float dx = x + 0.5f - 404.0f;
            const float dy = y + 0.5f - 733.0f;
            if (std::fabs(dx) < 3.0f && std::fabs(dy) < 3.0f)
                continue;
            const float angle = ClockwiseAngle(dx, dy);
            const uint32_t was = before.Pixel(x, y);
            const uint32_t now = during.Pixel(x, y);
            if (angle > 5.0f && angle < 148.0f)
            {
                ++wipedOff;
                keptAsBefore += during.IsNear(x, y, was, 2) ? 1 : 0;
            }
            else if (angle > 158.0f && angle < 355.0f)
            {
                ++covered;
                bool darker = true;
                for (int shift : { 16, 8, 0 })
                {
                    const int old = static_cast<int>((was >> shift) & 0xFF);
                    darker = darker && old > 0x40 && static_cast<int>((now >> shift) & 0xFF) * 2 < old;
                }
                darkened += darker ? 1 : 0;
            }
        }
    }
    ASSERT_GT(wipedOff, 300);
    ASSERT_GT(covered, 600);
    EXPECT_EQ(wipedOff, keptAsBefore);
    EXPECT_EQ(covered, darkened);
}

}
