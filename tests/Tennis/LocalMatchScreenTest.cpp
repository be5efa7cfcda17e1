#include "client/Tennis/TennisGameMgr.h"

#include "client/config/ClientLinks.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/LocalMatch.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

const int kWidth = 1024;
const int kHeight = 768;
// Frames the camera gets to settle in a view before a capture.
const int kSettleFrames = 30;
// The sample box character stands 20 units high in the match's units, its hair reaching 20.5.
const float kBodyHeight = 21.0f;

// Pixels of the area (clipped to the screen) whose colour differs between two captures.
int CountChanged(const std::vector<D3DCOLOR>& with, const std::vector<D3DCOLOR>& without, RECT area)
{
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, kWidth);
    area.bottom = std::min<LONG>(area.bottom, kHeight);
    int changed = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
    {
        for (LONG x = area.left; x < area.right; ++x)
        {
            const size_t at = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            changed += at < with.size() && at < without.size() && with[at] != without[at] ? 1 : 0;
        }
    }
    return changed;
}

bool OnScreen(const POINT& point)
{
    return point.x >= 0 && point.x < kWidth && point.y >= 0 && point.y < kHeight;
}

// The corner score's row and its small digit cells (36 x 44): a 5 x 7 block digit, each dot 5
// pixels square, 5 pixels in from the cell's left and 4 down from its top.
const int kCornerTop = 721;
const int kDotSize = 5;

// The HUD's block digits, one string a row.
struct BlockDigit
{
    int digit;
    const char* rows[7];
};
const BlockDigit kBlockDigits[] = {
    { 0, { "01110", "10001", "10011", "10101", "11001", "10001", "01110" } },
    { 1, { "00100", "01100", "00100", "00100", "00100", "00100", "01110" } },
    { 5, { "11111", "10000", "11110", "00001", "00001", "10001", "01110" } },
};

// Whether the corner cell whose left edge is at x shows the digit: white at the middle of every
// dot of the digit, dark (every channel at most 0x80) at the middle of every other.
bool CellShowsDigit(const ScreenCapture& capture, int x, int digit)
{
    for (const BlockDigit& block : kBlockDigits)
    {
        if (block.digit != digit)
            continue;
        for (int row = 0; row < 7; ++row)
        {
            for (int column = 0; column < 5; ++column)
            {
                const int dotX = x + 5 + column * kDotSize + kDotSize / 2;
                const int dotY = kCornerTop + 4 + row * kDotSize + kDotSize / 2;
                const bool shown = block.rows[row][column] == '1' ? capture.IsNear(dotX, dotY, 0xFFFFFF, 0x30)
                                                                  : capture.IsNear(dotX, dotY, 0x404040, 0x40);
                if (!shown)
                    return false;
            }
        }
        return true;
    }
    return false;
}

// Pixels of the strip x .. x + 5 down an emblem's fill (left of its game tick, inside its white
// border) whose colour is the emblem's: 16 red (team B), 0 blue (team A).
int CountEmblemFill(const ScreenCapture& capture, int x, int shift)
{
    int matching = 0;
    for (int y = kCornerTop + 3; y < kCornerTop + 40; ++y)
    {
        for (int column = x; column < x + 6; ++column)
        {
            const uint32_t pixel = capture.Pixel(column, y);
            const int own = static_cast<int>((pixel >> shift) & 0xFF);
            const int green = static_cast<int>((pixel >> 8) & 0xFF);
            const int other = static_cast<int>((pixel >> (16 - shift)) & 0xFF);
            matching += own > 0x90 && own > green + 0x40 && own > other + 0x60 ? 1 : 0;
        }
    }
    return matching;
}

// What the display shows of the corner score: the team's points as 15 and the other's as 0 (each
// in its cells), and both emblems' colours at their places.
struct CornerSight
{
    bool fifteen = false;
    bool love = false;
    int blueEmblem = 0;
    int redEmblem = 0;
};

CornerSight LookAtCorner(const ScreenCapture& capture, int scoringTeam)
{
    CornerSight sight;
    // Team A's 15 at 794 and 830, its single 0 at 812; team B's at 902, 938 and 920.
    const int tens = scoringTeam == 0 ? 794 : 902;
    sight.fifteen = CellShowsDigit(capture, tens, 1) && CellShowsDigit(capture, tens + 36, 5);
    sight.love = CellShowsDigit(capture, scoringTeam == 0 ? 920 : 812, 0);
    sight.blueEmblem = CountEmblemFill(capture, 750, 0);
    sight.redEmblem = CountEmblemFill(capture, 980, 16);
    return sight;
}

// What of a player or the ball one capture shows: the pixels around its projected place that
// go when it is hidden.
struct Sight
{
    std::string what;
    POINT at;
    int changed;
};

// The area a player covers on screen: from its feet up to its head, a few pixels either side.
RECT BodyArea(const LocalMatch& local, const CTennisPlayer* player)
{
    const POINT feet = local.Project(player->GetPosition(), kWidth, kHeight);
    const POINT head = local.Project(player->GetPosition() + D3DXVECTOR3(0, kBodyHeight, 0), kWidth, kHeight);
    const LONG half = std::max<LONG>(4, (feet.y - head.y) / 3);
    return RECT{ std::min(feet.x, head.x) - half, head.y, std::max(feet.x, head.x) + half, feet.y + 2 };
}

// This moment drawn three times: whole, without the two players, and without the ball (and the
// shadows and effects that go with the scene); what each of them changes around its projected
// place.
std::vector<Sight> LookAtPlayersAndBall(LocalMatch* local, IKepEngine* engine)
{
    TennisGameMgr* match = local->GetMatch();
    CTennisPlayer* players[] = { local->GetLocalPlayer(), local->GetOpponent() };
    // The blob shadows go with what casts them: without them the captures differ by the models alone.
    match->SetBlobShadows(false);
    UINT width = 0;
    EXPECT_TRUE(local->DrawStill());
    const std::vector<D3DCOLOR> whole = ReadBackBuffer(engine->GetDevice(), &width);
    for (CTennisPlayer* player : players)
        player->SetShown(false);
    EXPECT_TRUE(local->DrawStill());
    const std::vector<D3DCOLOR> noPlayers = ReadBackBuffer(engine->GetDevice(), &width);
    for (CTennisPlayer* player : players)
        player->SetShown(true);
    match->SetSceneShown(false);
    EXPECT_TRUE(local->DrawStill());
    const std::vector<D3DCOLOR> noBall = ReadBackBuffer(engine->GetDevice(), &width);
    match->SetSceneShown(true);
    match->SetBlobShadows(true);

    std::vector<Sight> sights;
    const char* const names[] = { "the local player", "the opponent" };
    for (int index = 0; index < 2; ++index)
    {
        const RECT body = BodyArea(*local, players[index]);
        const POINT at = local->Project(players[index]->GetPosition(), kWidth, kHeight);
        sights.push_back(Sight{ names[index], at, CountChanged(whole, noPlayers, body) });
    }
    const POINT ball = local->Project(match->GetBall(0)->GetPosition(), kWidth, kHeight);
    sights.push_back(
        Sight{ "the ball", ball, CountChanged(whole, noBall, RECT{ ball.x - 6, ball.y - 6, ball.x + 7, ball.y + 7 }) });
    return sights;
}

// The sign a capture waits for: the view reached and settled, and a shot's ball in flight over
// the court's middle, before its first landing.
bool BallFliesInView(const LocalMatch& local, int view, int* settled)
{
    TennisGameMgr* match = const_cast<LocalMatch&>(local).GetMatch();
    const CMatchCamera* camera = match->GetCamera();
    const bool inView = camera->GetMode() == CMatchCamera::kModePlay && camera->GetView() == view;
    *settled = inView ? *settled + 1 : 0;
    const CTennisBall* ball = match->GetBall(0);
    return *settled >= kSettleFrames && ball != nullptr && ball->GetShotCount() > 0 && ball->GetBounceCount() == 0 &&
           ball->GetPosition().z > -60.0f && ball->GetPosition().z < 60.0f &&
           OnScreen(local.Project(ball->GetPosition(), kWidth, kHeight));
}

// The viewer's local match (tools/view-match --opponent script) on court 0 of the sample tree,
// both players on the automatic hook, seeded and on a fixed step: the stage's intro flies first,
// then play; in the broadcast view and then, after Tab, in the baseline view a capture taken
// while a shot flies shows both characters and the ball where the match camera projects them.
TEST(LocalMatchScreen, TheBroadcastAndBaselineViewsShowBothPlayersAndTheBall)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(kWidth, kHeight, L"Korvel local match test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    LocalMatchSetup setup;
    setup.localInput = "auto";
    setup.seed = 60;
    setup.frameLimit = 1500;
    LocalMatch local(engine.Get(), setup);
    std::string error;
    ASSERT_TRUE(local.Begin(&error)) << error;
    EXPECT_EQ(CMatchCamera::kModeAnimation, local.GetMatch()->GetCamera()->GetMode()) << "the intro flies first";

    int playFrame = -1;
    for (int view : { CMatchCamera::kViewBroadcast, CMatchCamera::kViewBaseline })
    {
        local.RequestView(view);
        int settled = 0;
        bool sign = false;
        while (!sign && !local.IsOverFrameLimit())
        {
            ASSERT_TRUE(local.Draw());
            if (playFrame < 0 && local.GetMatch()->GetPhase() == TennisGameMgr::kPhasePlay)
                playFrame = local.GetFrame();
            sign = BallFliesInView(local, view, &settled);
        }
        ASSERT_TRUE(sign) << "view " << view << ": no shot flew in view within " << setup.frameLimit << " frames ("
                          << local.GetPointsStarted() << " points)";
        for (const Sight& sight : LookAtPlayersAndBall(&local, engine.Get()))
        {
            EXPECT_TRUE(OnScreen(sight.at)) << "view " << view << ": " << sight.what;
            // The far player covers about 3 x 6 pixels of the broadcast view, the ball 2 x 2.
            EXPECT_GT(sight.changed, sight.what == "the ball" ? 2 : 8)
                << "view " << view << ": " << sight.what << " at " << sight.at.x << "," << sight.at.y;
        }
    }
    // Court 0's intro lasts 4 s; the first frame counts 300 ms.
    EXPECT_GE(playFrame, static_cast<int>(3700.0f / setup.stepMs)) << "the intro played to its end";
}

}

namespace
{

// The viewer's local match (tools/view-match --opponent script) as the challenge screen keeps its
// score: once the referee has judged the first point, the display shows the corner score as 15 to
// 0 for the team that won it, with both teams' emblems at the corner's ends, the intro's cinema
// bars gone.
TEST(LocalMatchScreen, ShowsTheFirstPointAs15InTheCornerBetweenBothEmblems)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedMatchRoom room(6, 0);
    SampleMatchEngine engine(kWidth, kHeight, L"Korvel local match test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    LocalMatchSetup setup;
    setup.localInput = "auto";
    setup.seed = 60;
    setup.frameLimit = 3000;
    LocalMatch local(engine.Get(), setup);
    std::string error;
    ASSERT_TRUE(local.Begin(&error)) << error;
    int pointsA = 0;
    int pointsB = 0;
    int gamesA = 0;
    int gamesB = 0;
    while (pointsA + pointsB == 0 && !local.IsOverFrameLimit())
    {
        ASSERT_TRUE(local.Draw());
        local.GetMatch()->GetScore(&pointsA, &pointsB, &gamesA, &gamesB);
    }
    ASSERT_EQ(1, pointsA + pointsB) << "no point within " << setup.frameLimit << " frames (" << local.GetPointsStarted()
                                    << " started)";
    EXPECT_EQ(0, gamesA + gamesB);
    const int scoringTeam = pointsA == 1 ? 0 : 1;
    EXPECT_EQ(pointsA, local.GetScore().GetPoints(0));

    // The display may show a frame late: each try presents this moment again.
    ScreenCapture capture;
    CornerSight sight;
    for (int attempt = 0; attempt < 30 && !sight.fifteen; ++attempt)
    {
        ASSERT_TRUE(local.DrawStill());
        engine.Get()->Present(nullptr, nullptr);
        ASSERT_TRUE(capture.CaptureClientArea(engine.Get()->GetWindowHandle()));
        sight = LookAtCorner(capture, scoringTeam);
    }
    EXPECT_TRUE(sight.fifteen) << "team " << scoringTeam << "'s 15";
    EXPECT_TRUE(sight.love) << "the other team's 0";
    // The strips are 6 x 37 pixels.
    EXPECT_GT(sight.blueEmblem, 200) << "team A's emblem at the left end";
    EXPECT_GT(sight.redEmblem, 200) << "team B's emblem at the right end";
}

}
