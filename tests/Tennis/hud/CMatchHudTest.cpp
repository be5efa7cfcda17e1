/*
 * Exercises the match HUD through its public calls and checks three outputs: the sounds it
 * requests, the quads it draws and the state its parts report. A test starts a panel, banner,
 * countdown or pair of bars, advances time with Run in fixed frames, then takes one drawn frame
 * with Frame. The fixture's HUD, match manager, sound log and vertex list are shared by all rows
 * of a table, so the table tests set the HUD up again or clear the recordings between rows. The
 * room in force decides whether the score board adds its own quads.
 */
#include "client/Tennis/hud/CMatchHud.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/hud/HudDraw.h"
#include "tests/Tennis/shots/GaugeDraws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Drawn quads compare by place and size (DrawnQuad is the gauges' type, in the global namespace).
bool operator==(const DrawnQuad& a, const DrawnQuad& b)
{
    // Alpha takes no part, so expected quads may carry 0 there. The banner test, where fading
    // matters, checks alpha by itself.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::ostream& operator<<(std::ostream& out, const DrawnQuad& quad)
{
    return out << "(" << quad.x << ", " << quad.y << ", " << quad.width << " x " << quad.height << ")";
}

namespace
{

// A HUD on a match manager without textures (quads drawn untextured), its draws and sounds
// recorded, in a room of the test's game type.
class MatchHud : public testing::Test
{
protected:
    // The order of these members is needed: the manager takes the engine's address from draws, and
    // the HUD takes the manager's address. Destruction runs the other way, so neither is left with
    // a dead pointer.
    GaugeBed draws;
    std::unique_ptr<ScopedMatchRoom> room{ new ScopedMatchRoom(6, 0) };
    TennisGameMgr match{ &draws.bed.engine };
    CMatchHud hud{ &match };

    void SetUp() override { hud.Setup(); }

    std::vector<std::string>& Sounds() { return draws.bed.sound.entries; }

    // Updates in frames of 1/64 s, exact in binary, for the given seconds.
    void Run(float seconds)
    {
        // Rounds to the nearest whole frame: 1.2 s is 76.8 frames and runs 77, or 1.203 s. Quarter
        // and half seconds are exact, which lets the tests compare positions at those moments.
        for (int frame = 0; frame < static_cast<int>(seconds * 64.0f + 0.5f); ++frame)
            hud.Update(1000.0f / 64.0f);
    }

    std::vector<DrawnQuad> Frame()
    {
        // Drops the quads of earlier frames, so the result holds one Render only.
        draws.bed.engine.drawnVertices.clear();
        hud.Render();
        return draws.Quads();
    }
};

TEST_F(MatchHud, CallsTheScoreOfEachPairOfPoints)
{
    struct Case
    {
        std::vector<std::pair<int, int>> scores;
        int gamesA;
        int gamesB;
        float delay;
        std::vector<std::string> sounds;
        const char* why;
    };
    // A sound entry is its number, with the delay in seconds in front when there is one: "0.5 37"
    // is sound 37 after half a second. At two games each the call is made of two sounds, the
    // second a second later.
    const Case cases[] = {
        { { { 0, 0 } }, 0, 0, 0.0f, {}, "love all calls nothing" },
        { { { 1, 0 } }, 0, 0, 0.0f, { "38" }, "15-love" },
        { { { 0, 3 } }, 0, 0, 0.5f, { "0.5 37" }, "love-40 after its delay" },
        { { { 3, 3 } }, 0, 0, 0.0f, { "53" }, "deuce" },
        { { { 3, 3 }, { 4, 4 } }, 0, 0, 0.0f, { "53" }, "every later tie is deuce too" },
        { { { 3, 3 }, { 4, 3 } }, 0, 0, 0.0f, { "50" }, "advantage team A after a deuce" },
        { { { 3, 3 }, { 3, 4 } }, 0, 0, 0.0f, { "49" }, "advantage team B after a deuce" },
        { { { 4, 3 } }, 0, 0, 0.0f, {}, "no advantage without a deuce" },
        { { { 3, 1 } }, 2, 2, 0.0f, { "68", "1 66" }, "the deciding game's plain points" },
        { { { 2, 2 } }, 2, 2, 0.0f, { "67", "1 72" }, "a tie in the deciding game" },
    };
    for (const Case& c : cases)
    {
        // Clears what the row before left. Without it the deuce of an earlier row would turn the
        // plain 4-3 row into an advantage.
        hud.Setup();
        hud.GetScoreBoard().m_gamesA = c.gamesA;
        hud.GetScoreBoard().m_gamesB = c.gamesB;
        for (const std::pair<int, int>& score : c.scores)
            hud.SetScore(score.first, score.second);
        // Cleared after the scores are set, so only the sounds of the animation itself are
        // compared.
        Sounds().clear();
        hud.StartScoreAnimation(c.delay);
        EXPECT_EQ(c.sounds, Sounds()) << c.why;
    }
}

TEST_F(MatchHud, CountsDeucesUntilALoveAllScore)
{
    hud.SetScore(3, 3);
    // Setting the same tie again counts again: nothing compares the new score with the old one.
    hud.SetScore(3, 3);
    EXPECT_EQ(2, hud.GetScoreBoard().m_deuceCount);
    hud.SetScore(2, 2);
    hud.SetScore(4, 3);
    EXPECT_EQ(2, hud.GetScoreBoard().m_deuceCount) << "a tie below 3 and an advantage leave the count";
    hud.SetScore(0, 0);
    EXPECT_EQ(0, hud.GetScoreBoard().m_deuceCount);
}

TEST_F(MatchHud, DrawsOneFramesCornerScoreAtItsPlaces)
{
    hud.SetGameCount(1, 0);
    hud.SetScore(1, 0);
    // The order is compared as well. 15 takes two digits, at 794 and 830, which end at the
    // separator at 866, while love takes one digit at 920. The quads 25 wide are the ticks, one
    // for each team, even for a team with no games.
    const std::vector<DrawnQuad> expected = {
        { 748, 721, 42, 43, 0 }, { 978, 721, 42, 43, 0 }, { 756, 726, 25, 33, 0 }, { 987, 726, 25, 33, 0 },
        { 794, 721, 36, 44, 0 }, { 830, 721, 36, 44, 0 }, { 920, 721, 36, 44, 0 }, { 866, 721, 36, 44, 0 },
    };
    EXPECT_EQ(expected, Frame());
}

TEST_F(MatchHud, ShowsTheAdvantageLabelAndFortyInTheCentreAndTheCorner)
{
    hud.SetScore(3, 3);
    hud.SetScore(4, 3);
    hud.StartScoreAnimation(0.0f);
    // Runs 77 frames, just over 1.2 s, which ends the panel's two pulses, so its digits are at
    // their unscaled size.
    Run(1.2f);
    ASSERT_EQ(2, hud.GetScoreBoard().GetCallPanelState()) << "held in the centre at full size";
    const float x = hud.GetScoreBoard().GetCallPanelX();
    const std::vector<DrawnQuad> quads = Frame();
    // The centre quads are measured from the panel's own x. The label ends 36 left of it (-255 +
    // 219) and the digits start 36 right of it, the second one 93 further on. In the corner the
    // label takes the place of team A's digits and ends at the separator, 791 + 75 = 866.
    const DrawnQuad expected[] = {
        { x - 255, 384, 219, 121, 0 }, { x + 36, 384, 93, 113, 0 }, { x + 129, 384, 93, 113, 0 },
        { 866, 721, 36, 44, 0 },       { 791, 721, 75, 44, 0 },     { 902, 721, 36, 44, 0 },
        { 938, 721, 36, 44, 0 },
    };
    for (const DrawnQuad& quad : expected)
    {
        bool found = false;
        // Searches the whole frame, so order and additional quads do not matter. x gets a
        // tolerance because it is computed from the panel's position.
        for (const DrawnQuad& drawn : quads)
            found = found || (std::abs(drawn.x - quad.x) < 0.01f && drawn.y == quad.y && drawn.width == quad.width);
        EXPECT_TRUE(found) << quad;
    }
}

TEST_F(MatchHud, DrawsNoDigitForAGameCountOrPointsPastTheTable)
{
    hud.SetGameCount(12, 3);
    hud.ShowGameCountPanel();
    hud.SetScore(-1, 0);
    Run(0.1f);
    int largeDigits = 0;
    int ticks = 0;
    int smallDigits = 0;
    for (const DrawnQuad& quad : Frame())
    {
        // Sprites are told apart by size: 93 x 113 is a large digit, 25 wide a tick and 36 wide a
        // small digit. The separator is 36 wide too, so it is left out by its place at x 866.
        largeDigits += quad.width == 93 && quad.height == 113 ? 1 : 0;
        ticks += quad.width == 25 ? 1 : 0;
        smallDigits += quad.width == 36 && quad.x != 866 ? 1 : 0;
    }
    EXPECT_EQ(1, largeDigits) << "3 is drawn, 12 is not";
    EXPECT_EQ(0, ticks) << "no ticks past 2 games";
    EXPECT_EQ(1, smallDigits) << "team B's love only";
    HudRect rect;
    // The lookups must refuse an index on either side of the table, 10 above and -1 below, instead
    // of reading past it.
    EXPECT_FALSE(LargeDigitRect(10, &rect));
    EXPECT_FALSE(SmallDigitRect(-1, &rect));
}

TEST_F(MatchHud, RunsTheServeCountdownFrom9To0AndIsDoneAt12Seconds)
{
    hud.StartCountdown(true);
    // The checks fall on 1.906, 2.5, 10.5, 11.5 and 12 s. From 2 s on the digit is 11 less the
    // whole seconds passed: 11 - 2 = 9, 11 - 10 = 1, 11 - 11 = 0. Staying half a second away from
    // each change keeps rounding out of the digit checks.
    Run(1.9f);
    EXPECT_EQ(-1, hud.GetCountdownDigit()) << "hidden for its first 2 s";
    Run(0.6f);
    EXPECT_EQ(9, hud.GetCountdownDigit());
    Run(8.0f);
    EXPECT_EQ(1, hud.GetCountdownDigit());
    Run(1.0f);
    EXPECT_EQ(0, hud.GetCountdownDigit());
    EXPECT_FALSE(hud.IsCountdownDone());
    Run(0.5f);
    EXPECT_TRUE(hud.IsCountdownDone());
    EXPECT_EQ(-1, hud.GetCountdownDigit());
    hud.ResetScoreBoard();
    EXPECT_FALSE(hud.IsCountdownDone());
}

TEST_F(MatchHud, SlidesTheCinemaBarsTo70PixelsInOneSecondAndKeepsThem)
{
    hud.ShowCinemaBars();
    // 32 whole frames, so the height is half of 70.
    Run(0.5f);
    EXPECT_FLOAT_EQ(35.0f, hud.GetCinemaBars().GetHeight());
    Run(0.5f);
    EXPECT_FLOAT_EQ(70.0f, hud.GetCinemaBars().GetHeight());
    EXPECT_EQ(1, hud.GetCinemaBars().GetState());
    Run(10.0f);
    EXPECT_TRUE(hud.GetCinemaBars().IsShown());
    const std::vector<DrawnQuad> quads = Frame();
    ASSERT_GE(quads.size(), 2u);
    // The bars are the last two quads of the frame, which puts them over the rest of the HUD. The
    // lower one ends at 699 + 70 = 769.
    EXPECT_EQ((DrawnQuad{ 0, -1, 1025, 70, 0 }), quads[quads.size() - 2]);
    EXPECT_EQ((DrawnQuad{ 0, 699, 1025, 70, 0 }), quads.back());
    hud.ResetScoreBoard();
    EXPECT_FALSE(hud.GetCinemaBars().IsShown());
}

TEST_F(MatchHud, ShowsEachBannerForItsTimeWithItsSound)
{
    struct Case
    {
        void (CMatchHud::*start)();
        int banner;
        float length;
        std::vector<std::string> sounds;
    };
    // A length of 1000 marks a banner that has no end to wait for: the loop only checks that it is
    // still shown after 30 s.
    const Case cases[] = {
        { &CMatchHud::ShowOddGameBanner, CMatchHud::kOddGame, 3.5f, { "2.4 52" } },
        { &CMatchHud::PlayGameEndAnimation, CMatchHud::kGameEnd, 2.0f, { "58" } },
        { &CMatchHud::ShowRoundStartBanner, CMatchHud::kRoundStart, 2.0f, { "54" } },
        { &CMatchHud::ShowRoundStartBannerAlt, CMatchHud::kRoundStart, 2.0f, { "60" } },
        { &CMatchHud::ShowGamePointBanner, CMatchHud::kGamePoint, 2.0f, { "1.5 64" } },
        { &CMatchHud::ShowMatchPointBanner, CMatchHud::kGamePoint, 2.0f, { "1.5 57" } },
        { &CMatchHud::ShowDecidingGameBanner, CMatchHud::kDecidingGame, 1000.0f, { "1.5 61" } },
        { &CMatchHud::StartRoundPlay, CMatchHud::kGuardianRound, 2.0f, { "150" } },
    };
    for (const Case& c : cases)
    {
        hud.Setup();
        Sounds().clear();
        (hud.*c.start)();
        EXPECT_EQ(c.sounds, Sounds()) << c.banner;
        // Looks just before and just after the end. For 2 s that is 125 frames (1.953 s), then 6
        // more (2.047 s).
        Run(c.length < 100.0f ? c.length - 0.05f : 30.0f);
        EXPECT_TRUE(hud.IsBannerShown(c.banner)) << c.banner;
        if (c.length < 100.0f)
        {
            Run(0.1f);
            EXPECT_FALSE(hud.IsBannerShown(c.banner)) << c.banner;
        }
    }
}

// Each banner's quads at a moment of its slide, hold or fade, where the banner table puts them:
// the anchor x moves at constant speed, each sprite drawn at its offset from it.
TEST_F(MatchHud, DrawsEachBannerWhereItsSlideHoldAndFadePutIt)
{
    // No score board in game type 1: the banner's quads are all that is drawn.
    ScopedMatchRoom noBoard(1, 0);
    struct Case
    {
        void (CMatchHud::*start)();
        float seconds;
        std::vector<DrawnQuad> quads;
        int alpha;
        const char* why;
    };
    // Each x follows from the anchor. Round start slides from -198.5 to 512, so halfway it is at
    // 156.75, and its first sprite, 198.5 to the left, is at -41.75. The deciding game banner also
    // moves down, from 402 to 696, and is at 549 halfway. The first alpha belongs to each quad for
    // completeness; the separate alpha is the one compared.
    const Case cases[] = {
        { &CMatchHud::ShowRoundStartBanner,
          0.25f,
          { { -41.75f, 310, 149, 90, 255 }, { 107.25f, 310, 248, 92, 255 } },
          255,
          "round start halfway in from -198.5" },
        { &CMatchHud::ShowRoundStartBanner,
          1.0f,
          { { 313.5f, 310, 149, 90, 255 }, { 462.5f, 310, 248, 92, 255 } },
          255,
          "round start held at 512" },
        { &CMatchHud::ShowRoundStartBanner,
          1.75f,
          { { 668.75f, 310, 149, 90, 255 }, { 817.75f, 310, 248, 92, 255 } },
          255,
          "round start halfway out to 1222.5" },
        { &CMatchHud::ShowRoundStartBannerAlt,
          1.0f,
          { { 306.5f, 310, 163, 90, 255 }, { 469.5f, 310, 248, 92, 255 } },
          255,
          "second form held" },
        { &CMatchHud::ShowGamePointBanner,
          0.25f,
          { { 695.5f, 402, 137, 54, 255 }, { 832.5f, 402, 153, 55, 255 } },
          255,
          "game point halfway in from 1169" },
        { &CMatchHud::ShowGamePointBanner,
          1.0f,
          { { 367, 402, 137, 54, 255 }, { 504, 402, 153, 55, 255 } },
          255,
          "game point held" },
        { &CMatchHud::ShowMatchPointBanner,
          1.0f,
          { { 359, 402, 153, 56, 255 }, { 512, 402, 153, 55, 255 } },
          255,
          "match point held" },
        { &CMatchHud::StartRoundPlay,
          1.0f,
          { { 185, 310, 406, 92, 255 }, { 591, 310, 248, 92, 255 } },
          255,
          "guardian round held" },
        { &CMatchHud::ShowDecidingGameBanner,
          0.25f,
          { { 697.25f, 402, 283, 72, 255 } },
          255,
          "deciding game halfway in from 1165.5" },
        { &CMatchHud::ShowDecidingGameBanner, 1.75f, { { 370.5f, 549, 283, 72, 255 } }, 255, "halfway down to 696" },
        { &CMatchHud::ShowDecidingGameBanner,
          2.5f,
          { { 370.5f, 696, 283, 72, 127 } },
          127,
          "half faded at the bottom" },
        { &CMatchHud::ShowOddGameBanner, 2.75f, { { 324.5f, 292, 375, 184, 255 } }, 255, "odd game at full alpha" },
        { &CMatchHud::PlayGameEndAnimation, 1.5f, { { 417, 600, 190, 87, 127 } }, 127, "game end half faded" },
    };
    for (const Case& c : cases)
    {
        // Removes the banner of the row before, whose quads would otherwise be counted with this
        // one's.
        hud.Setup();
        (hud.*c.start)();
        Run(c.seconds);
        const std::vector<DrawnQuad> drawn = Frame();
        // Stops on a wrong count, because the loop below indexes both lists by the same number.
        ASSERT_EQ(c.quads.size(), drawn.size()) << c.why;
        for (size_t quad = 0; quad < drawn.size(); ++quad)
        {
            EXPECT_NEAR(c.quads[quad].x, drawn[quad].x, 0.01f) << c.why << " quad " << quad;
            EXPECT_NEAR(c.quads[quad].y, drawn[quad].y, 0.01f) << c.why << " quad " << quad;
            EXPECT_EQ(c.quads[quad].width, drawn[quad].width) << c.why << " quad " << quad;
            EXPECT_EQ(c.quads[quad].height, drawn[quad].height) << c.why << " quad " << quad;
            // Half of 255 is 127.5, so a difference of 1 allows for either way of rounding.
            EXPECT_NEAR(c.alpha, drawn[quad].alpha, 1) << c.why << " quad " << quad;
        }
    }
}

// Clearing the board stops its sounds 118 to 121.
TEST_F(MatchHud, StopsTheScoreCallSoundsWhenTheBoardIsCleared)
{
    hud.SetScore(3, 3);
    hud.StartScoreAnimation(0.0f);
    Sounds().clear();
    hud.ResetScoreBoard();
    // A minus sign marks a stopped sound. The order of the stops is part of the comparison.
    EXPECT_EQ((std::vector<std::string>{ "-119", "-118", "-120", "-121" }), Sounds());
    EXPECT_FALSE(hud.GetScoreBoard().IsCallPanelShown());
}

TEST_F(MatchHud, DrawsTheScoreBoardOnlyInTheRoomsThatKeepAScore)
{
    struct Case
    {
        int gameType;
        int guardianMode;
        SceneKind scene;
        bool drawn;
    };
    // A guardian mode other than 0 hides the board whatever the type or scene, as the last row
    // shows with type 6 in the quest room. Type 5 is the one that depends on the scene: hidden in
    // none, drawn in the quest room.
    const Case cases[] = {
        { 0, 0, SceneKind::None, true },       { 1, 0, SceneKind::None, false },     { 2, 0, SceneKind::None, true },
        { 3, 0, SceneKind::None, false },      { 4, 0, SceneKind::None, true },      { 6, 0, SceneKind::None, true },
        { 5, 0, SceneKind::None, false },      { 5, 0, SceneKind::QuestRoom, true }, { 0, 1, SceneKind::None, false },
        { 6, 2, SceneKind::QuestRoom, false },
    };
    for (const Case& c : cases)
    {
        ScopedMatchRoom here(c.gameType, c.guardianMode);
        draws.bed.stage.currentScene = c.scene;
        EXPECT_EQ(c.drawn, hud.IsScoreBoardDrawn()) << c.gameType << " " << c.guardianMode << " " << c.scene;
        // Seven quads are the board at love all. The corner score test has eight because 15 takes
        // two digits where love takes one.
        EXPECT_EQ(c.drawn ? 7u : 0u, Frame().size()) << c.gameType << " " << c.guardianMode << " " << c.scene;
    }
}

TEST_F(MatchHud, RunsTheScoreCallPanelAcrossTheCentreWithTwoPulses)
{
    hud.SetScore(1, 0);
    hud.StartScoreAnimation(0.0f);
    CScoreBoard& board = hud.GetScoreBoard();
    // The panel and its flash appear with the first update, not with the call that starts them.
    Run(1.0f / 64.0f);
    EXPECT_TRUE(board.IsCallPanelShown());
    EXPECT_TRUE(board.IsFlashShown());
    // The checks from here fall on 20, 97 and 167 frames in all: 0.313 s with the panel at the
    // centre, 1.516 s with the pulses over, and 2.609 s with the panel gone.
    Run(0.3f);
    EXPECT_FLOAT_EQ(512.0f, board.GetCallPanelX());
    Run(1.2f);
    EXPECT_EQ(2, board.GetCallPanelState()) << "two pulses of 0.6 s";
    EXPECT_FLOAT_EQ(1.0f, board.GetCallPanelScale());
    Run(1.1f);
    EXPECT_FALSE(board.IsCallPanelShown());
}

}
