/*
 * Renders two costumed players through the real engine and checks by colour that the cap and
 * racket reach the screen. The test builds the room, engine, item tables and match, dresses and
 * places the players, then draws frames and reads the back buffer once. Each player's position is
 * projected to screen pixels, and a box around it is searched with the two colour predicates.
 */
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/attached/CAttachedItemModel.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/ClientLinks.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

const float kFrameMs = 1000.0f / 30.0f;

int Red(D3DCOLOR colour) { return static_cast<int>((colour >> 16) & 0xFF); }
int Green(D3DCOLOR colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int Blue(D3DCOLOR colour) { return static_cast<int>(colour & 0xFF); }

// The default racket's yellow, lit or shaded: red and green alike and well above blue.
bool IsRacketYellow(D3DCOLOR colour)
{
    // With red 120, green must lie from 91 to 159 and blue below 40. The floor on red rejects dark
    // pixels, where ratios mean little.
    return Red(colour) > 90 && Green(colour) > Red(colour) * 3 / 4 && Green(colour) * 3 / 4 < Red(colour) &&
           Blue(colour) < Red(colour) / 3;
}

// The cap's orange: red strong, green about half of it, little blue.
bool IsCapOrange(D3DCOLOR colour)
{
    // With red 120, green must lie from 31 to 79 and blue below 30. The green ceiling sits under
    // the racket's green floor, so no pixel counts as both.
    return Red(colour) > 90 && Green(colour) > Red(colour) / 4 && Green(colour) < Red(colour) * 2 / 3 &&
           Blue(colour) < Red(colour) / 4;
}

int CountMatching(const std::vector<D3DCOLOR>& pixels, UINT width, const RECT& area, const std::function<bool(D3DCOLOR)>& matches)
{
    int count = 0;
    for (LONG y = area.top < 0 ? 0 : area.top; y < area.bottom; ++y)
    {
        // Clamping to the width matters because pixels are stored row by row: a larger x would
        // read the start of the next row.
        for (LONG x = area.left < 0 ? 0 : area.left; x < area.right && x < static_cast<LONG>(width); ++x)
        {
            const size_t at = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            // The bounds test comes first, so rows below the image are skipped without being read.
            count += at < pixels.size() && matches(pixels[at]) ? 1 : 0;
        }
    }
    return count;
}

// Court 0 of the sample tree on the real engine from the viewer's view, both players in Tavi's
// cap with the default racket: the cap's and the racket's colours show about each of them.
TEST(CostumeScreen, BothPlayersWearTheirCapAndRacketOnTheCourt)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    // Locals are destroyed in reverse order, so the match goes before the item tables and the
    // engine it was given.
    SampleMatchEngine engine(1024, 768, L"Korvel costume test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    ScopedSampleItemTables items;
    TennisGameMgr match(engine.Get());
    ASSERT_TRUE(match.Init());
    CTennisPlayer* near = match.CreatePlayer(0, 0, 0);
    CTennisPlayer* far = match.CreatePlayer(1, 1, 0);
    ASSERT_NE(nullptr, near);
    ASSERT_NE(nullptr, far);
    ASSERT_TRUE(match.BeginMatch());
    const std::vector<CTennisPlayer*> players = { near, far };
    const D3DXVECTOR3 places[] = { { -25.0f, 0, -50.0f }, { 25.0f, 0, 40.0f } };
    for (size_t index = 0; index < players.size(); ++index)
    {
        int32_t parts[12] = {};
        parts[10] = 1102;
        players[index]->AssembleCostume(parts);
        ASSERT_NE(nullptr, players[index]->GetPartModel(0)) << index;
        ASSERT_NE(nullptr, players[index]->GetPartModel(3)) << index;
        players[index]->SetPosition(places[index]);
        players[index]->SetDirection(D3DXVECTOR3(0, 0, index == 0 ? 1.0f : -1.0f));
    }
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_TRUE(DrawMatchFrame(engine.Get(), &match, kFrameMs));
    UINT width = 0;
    const std::vector<D3DCOLOR> shot = ReadBackBuffer(engine.Get()->GetDevice(), &width);
    ASSERT_EQ(1024u, width);
    for (CTennisPlayer* player : players)
    {
        const POINT feet = ProjectMatchPoint(&match, player->GetPosition(), 1024, 768);
        const D3DXVECTOR3 above = player->GetPosition() + D3DXVECTOR3(0, 40.0f, 0);
        const POINT top = ProjectMatchPoint(&match, above, 1024, 768);
        // The box is square: with feet at y 500 and top at 420, half is 50, giving 100 pixels
        // across and rows 410 to 510.
        const LONG half = (feet.y - top.y) / 2 + 10;
        const RECT around = { feet.x - half, top.y - 10, feet.x + half, feet.y + 10 };
        EXPECT_GT(CountMatching(shot, width, around, IsCapOrange), 8)
            << "the cap of the player at " << feet.x << "," << feet.y;
        EXPECT_GT(CountMatching(shot, width, around, IsRacketYellow), 8)
            << "the racket of the player at " << feet.x << "," << feet.y;
    }
}

}
