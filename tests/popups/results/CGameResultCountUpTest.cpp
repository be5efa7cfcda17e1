/*
 * Drives the count-up of a match result with hand-picked time steps and compares the shown values,
 * the phase and the recorded sounds. The control goes from idle through a wait of 0.5 s and a
 * count of 2 s to done, and SetResult is what starts it. Shown numbers move in proportion to the
 * time counted, and the level follows from the shown experience through the level table. The
 * looping sound, "+15" when started and "-15" when stopped, has to be stopped on whichever way the
 * count is left.
 */
#include "client/popups/results/CGameResultCountUp.h"
#include "client/config/CLevelExpTable.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

namespace
{

// Levels of the fixture table: 1 from 0, 2 from 100, 3 from 250.
class GameResultCountUp : public ShellFixtureTreeTest
{
protected:
    void SetUp() override
    {
        ShellFixtureTreeTest::SetUp();
        KepSetDataKey(kShellFixturesKey);
        ASSERT_TRUE(m_table.Load(3, "Res/Script/ETC/Level3.xml"));
    }

    static GameResultValues Crossing()
    {
        GameResultValues values;
        // Fields not set below stay zero. The memset has to come before them or it would wipe
        // them, and it needs the struct to stay trivially copyable.
        std::memset(&values, 0, sizeof values);
        std::wcscpy(values.m_name, L"Ann");
        values.m_levelBefore = 1;
        values.m_experienceBefore = 50;
        // The second byte holds 2, matching the level that 50 + 100 = 150 experience reaches in
        // the table.
        values.m_resultWord = (2 << 8) | 1;
        values.m_totalExperience = 100;
        values.m_baseGold = 40;
        values.m_playSeconds = 125;
        values.m_currentWins = 4;
        values.m_bestWins = 8;
        values.m_bonusFlags = 0x10001;
        return values;
    }

    CLevelExpTable m_table;
    RecordingClientSound m_sounds;
};

}

TEST_F(GameResultCountUp, CountsUpAfterTheWaitAndEndsOnTheFinalValues)
{
    CGameResultCountUp countUp(&m_table);
    countUp.SetResult(Crossing());
    struct Step
    {
        float seconds;
        int phase;
        int experience;
        int level;
        bool levelUp;
        int playSeconds;
        int baseGold;
        int flags;
    };
    // Half a second into the count is a quarter of it: experience 50 + 100 / 4 = 75, time 125 / 4
    // cut to 31, gold 40 / 4 = 10. At half, experience is 100 and level 2 begins. The full values
    // appear at 2 s while the phase is still 1; the next update moves it to 2. Flags stay 0 during
    // the wait and then appear at once.
    const Step steps[] = {
        { 0.0f, 0, 50, 1, false, 0, 0, 0 },           { 0.4f, 0, 50, 1, false, 0, 0, 0 },
        { 0.1f, 1, 50, 1, false, 0, 0, 0x10001 },     { 0.5f, 1, 75, 1, false, 31, 10, 0x10001 },
        { 0.5f, 1, 100, 2, true, 62, 20, 0x10001 },   { 1.0f, 1, 150, 2, true, 125, 40, 0x10001 },
        { 0.01f, 2, 150, 2, true, 125, 40, 0x10001 }, { 5.0f, 2, 150, 2, true, 125, 40, 0x10001 },
    };
    float elapsed = 0.0f;
    for (const Step& step : steps)
    {
        countUp.Update(step.seconds);
        elapsed += step.seconds;
        const GameResultShown& shown = countUp.GetShown();
        EXPECT_EQ(step.phase, countUp.GetPhase()) << elapsed;
        EXPECT_EQ(step.experience, shown.m_experience) << elapsed;
        EXPECT_EQ(step.level, shown.m_level) << elapsed;
        EXPECT_EQ(step.levelUp, shown.m_levelUp) << elapsed;
        EXPECT_EQ(step.playSeconds, shown.m_playSeconds) << elapsed;
        EXPECT_EQ(step.baseGold, shown.m_baseGold) << elapsed;
        EXPECT_EQ(step.flags, shown.m_bonusFlags) << elapsed;
    }
    // The level-up sound comes once, between start and stop of the loop, and the extra 5 s after
    // the end add nothing.
    EXPECT_EQ((std::vector<std::string>{ "+15", "16", "-15" }), m_sounds.Entries());
    EXPECT_EQ(4, countUp.GetShown().m_currentWins);
    EXPECT_EQ(8, countUp.GetShown().m_bestWins);
    EXPECT_EQ(1, countUp.GetResultSet());
}

TEST_F(GameResultCountUp, ResultWithinALevelPlaysNoLevelUp)
{
    GameResultValues values = Crossing();
    // 50 + 30 = 80 stays below the 100 where level 2 begins.
    values.m_totalExperience = 30;
    values.m_resultWord = (1 << 8) | 0;
    CGameResultCountUp countUp(&m_table);
    countUp.SetResult(values);
    // 200 frames of 0.05 s make 10 s, well past the 2.5 s of wait and count.
    for (int frame = 0; frame < 200; ++frame)
        countUp.Update(0.05f);
    EXPECT_EQ(CGameResultCountUp::PhaseDone, countUp.GetPhase());
    EXPECT_EQ(80, countUp.GetShown().m_experience);
    EXPECT_FALSE(countUp.GetShown().m_levelUp);
    EXPECT_EQ((std::vector<std::string>{ "+15", "-15" }), m_sounds.Entries());
}

TEST_F(GameResultCountUp, LeavingMidCountUpStopsTheLoopingSound)
{
    struct Case
    {
        const char* how;
        // Takes the address of the pointer so that the destroying case can null it, which makes
        // the shared delete after the check a no-op.
        void (*leave)(CGameResultCountUp** countUp, const GameResultValues& values);
    };
    const Case cases[] = {
        { "reset", [](CGameResultCountUp** countUp, const GameResultValues&) { (*countUp)->Reset(); } },
        { "a new result",
          [](CGameResultCountUp** countUp, const GameResultValues& values) { (*countUp)->SetResult(values); } },
        { "destroyed",
          [](CGameResultCountUp** countUp, const GameResultValues&)
          {
              delete *countUp;
              *countUp = nullptr;
          } },
    };
    for (const Case& c : cases)
    {
        m_sounds.Clear();
        CGameResultCountUp* countUp = new CGameResultCountUp(&m_table);
        countUp->SetResult(Crossing());
        // 0.6 s ends the wait and starts the loop, and 0.2 s more leaves the count unfinished.
        countUp->Update(0.6f);
        countUp->Update(0.2f);
        c.leave(&countUp, Crossing());
        // Checked before the delete below, so the stop must come from the way of leaving and not
        // from the destructor.
        EXPECT_EQ((std::vector<std::string>{ "+15", "-15" }), m_sounds.Entries()) << c.how;
        delete countUp;
    }
    m_sounds.Clear();
    CGameResultCountUp finished(&m_table);
    finished.SetResult(Crossing());
    // No Update has run, so the loop has not started and Reset must not record a "-15".
    finished.Reset();
    EXPECT_TRUE(m_sounds.Entries().empty()) << "no sound to stop before the count-up";
}

TEST_F(GameResultCountUp, IdleControlCountsNothing)
{
    CGameResultCountUp countUp(&m_table);
    EXPECT_FALSE(countUp.Update(10.0f));
    EXPECT_EQ(CGameResultCountUp::PhaseIdle, countUp.GetPhase());
    EXPECT_EQ(0, countUp.GetShown().m_level);
    EXPECT_TRUE(m_sounds.Entries().empty());
}
