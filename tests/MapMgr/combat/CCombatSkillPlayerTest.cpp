#include "client/MapMgr/combat/CCombatSkillPlayer.h"

#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/Tennis/match/IMatchMapCharacter.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A map character as the combat skills see it; the moves it is sent are logged as
// "id motion value @column,row".
class MapCharacterDouble : public IMatchMapCharacter
{
public:
    MapCharacterDouble(int16_t id, int column, int row, std::vector<std::string>* log)
        : position(5.0f * column, 0.0f, -5.0f * row), column(column), row(row), id(id), m_log(log)
    {
    }

    D3DXVECTOR3 GetPosition() const override { return position; }
    D3DXVECTOR3 GetFacing() const override { return facing; }
    void GetCell(int* outColumn, int* outRow) const override
    {
        *outColumn = column;
        *outRow = row;
    }
    bool IsDead() const override { return dead; }
    int16_t GetId() const override { return id; }
    void SendMove(const D3DXVECTOR3* vector, int moveColumn, int moveRow, int motion, int value) override
    {
        EXPECT_EQ(position, *vector) << "the enemy's own position";
        m_log->push_back(std::to_string(id) + " " + std::to_string(motion) + " " + std::to_string(value) + " @" +
                         std::to_string(moveColumn) + "," + std::to_string(moveRow));
    }

    D3DXVECTOR3 position;
    D3DXVECTOR3 facing{ 0, 0, 1 };
    int column;
    int row;
    bool dead = false;
    int16_t id;

private:
    std::vector<std::string>* m_log;
};

// One skill set made from the text (set 0 of the table), an attacker on cell (10, 10) whose model
// stands half a second into a one-second attack animation.
class CombatSkillPlay : public testing::Test
{
protected:
    ScopedReset table{ [] { CCombatSkillTable::GetInstance()->Clear(); } };
    MatchLog modelLog;
    RecordingKepObject model{ &modelLog, "Monster.dat" };
    std::vector<std::string> moves;
    MapCharacterDouble owner{ 100, 10, 10, &moves };
    CCombatSkillPlayer player;

    void SetUp() override
    {
        model.looped = false;
        model.animationPosition = 0.5f;
        model.animationLength = 1.0f;
    }

    void LoadSet(std::string text)
    {
        CCombatSkillTable::GetInstance()->LoadFile(TextStream(text).get());
        ASSERT_EQ(1, CCombatSkillTable::GetInstance()->GetSetCount());
    }

    // Bound to set 0 with its first skill taken by the owner.
    void TakeFirstSkill()
    {
        ASSERT_TRUE(player.Bind(&owner, 0, &model));
        player.Update(0.016f, true);
        ASSERT_TRUE(player.IsReady());
        int animation = -1;
        int selfMove = -1;
        player.GetCurrentMoves(&animation, &selfMove);
        ASSERT_FALSE(player.IsReady());
    }
};

TEST_F(CombatSkillPlay, TurnsHitTilesByTheFacingAndRoundsHalvesAwayFromZero)
{
    struct Case
    {
        D3DXVECTOR3 facing;
        int column;
        int row;
        int hitColumn;
        int hitRow;
    };
    const float c = 0.8660254f;
    const Case cases[] = {
        { { 0, 0, 1 }, 0, 1, 10, 9 },  // ahead is one row up (z grows as rows fall)
        { { 1, 0, 0 }, 0, 1, 11, 10 }, // facing +x: ahead is the next column
        { { 1, 0, 0 }, 1, 0, 10, 11 }, // and its right is the row behind
        { { 0, 0, -1 }, 1, 1, 9, 11 },     { { 0.5f, 0, c }, 0, 1, 11, 9 }, // x = 0.5 rounds up
        { { -0.5f, 0, -c }, 0, 1, 9, 11 },                                  // x = -0.5 rounds down, away from zero
        { { 0.5f, 0, c }, 1, 0, 11, 11 },                                   // z = -0.5 becomes -1: a row behind
    };
    for (const Case& k : cases)
    {
        CCombatSkillTable::GetInstance()->Clear();
        moves.clear();
        LoadSet("[Default]\n[Hit]\nAttAni = 8\nHitInfo0 = " + std::to_string(k.column) + "," + std::to_string(k.row) +
                ",0,1000\n");
        owner.facing = k.facing;
        TakeFirstSkill();
        // Every cell two around the attacker holds an enemy whose id names its cell.
        std::vector<std::unique_ptr<MapCharacterDouble>> enemies;
        std::vector<IMatchMapCharacter*> list;
        for (int column = 8; column <= 12; ++column)
        {
            for (int row = 8; row <= 12; ++row)
            {
                if (column == 10 && row == 10)
                    continue;
                enemies.emplace_back(
                    new MapCharacterDouble(static_cast<int16_t>(column * 100 + row), column, row, &moves));
                // Off the tiles' shared borders, so each stands in one tile only.
                enemies.back()->position.x += 0.5f;
                list.push_back(enemies.back().get());
            }
        }
        player.HitEnemies(list);
        const int id = k.hitColumn * 100 + k.hitRow;
        EXPECT_EQ((std::vector<std::string>{ std::to_string(id) + " 5 -8 @" + std::to_string(k.hitColumn) + "," +
                                             std::to_string(k.hitRow) }),
                  moves)
            << k.facing.x << "," << k.facing.z << " entry " << k.column << "," << k.row;
    }
}

// Entries (0, 1) and (1, 1) both active: an enemy on their shared border stands in both tiles.
TEST_F(CombatSkillPlay, HitsAnEnemyOncePerSkillAndAgainForTheNext)
{
    LoadSet("[Default]\n[Sweep]\nAttAni = 8\nMoveEnemy = 1\nHitInfo0 = 0,1,0,1000\nHitInfo1 = 1,1,0,1000\n"
            "[Next]\nAttAni = 9\nHitInfo0 = 0,1,0,1000\n");
    TakeFirstSkill();
    MapCharacterDouble border(7, 10, 9, &moves);
    border.position.x = 52.5f;
    MapCharacterDouble dead(8, 11, 9, &moves);
    dead.dead = true;
    const std::vector<IMatchMapCharacter*> enemies = { &border, &dead };
    player.HitEnemies(enemies);
    player.HitEnemies(enemies);
    EXPECT_EQ((std::vector<std::string>{ "7 6 -14 @10,9" }), moves)
        << "the strong reaction, once; the dead are not hit";
    EXPECT_EQ((std::vector<int>{ 7 }), player.GetHitIds());

    // The next skill of the sequence, once the animation loops, hits again.
    model.looped = true;
    player.Update(0.016f, true);
    ASSERT_TRUE(player.IsReady());
    EXPECT_EQ(1, player.GetCurrentSkill());
    int animation = -1;
    int selfMove = -1;
    player.GetCurrentMoves(&animation, &selfMove);
    EXPECT_EQ(9, animation);
    EXPECT_TRUE(player.GetHitIds().empty());
    player.HitEnemies(enemies);
    EXPECT_EQ((std::vector<std::string>{ "7 6 -14 @10,9", "7 5 -8 @10,9" }), moves);
}

TEST_F(CombatSkillPlay, HitsWithASecondEntryActiveAlone)
{
    LoadSet("[Default]\n[Late]\nAttAni = 8\nHitInfo0 = 0,1,0,100\nHitInfo1 = 0,2,300,600\n");
    TakeFirstSkill();
    MapCharacterDouble nearEnemy(1, 10, 9, &moves);
    MapCharacterDouble farEnemy(2, 10, 8, &moves);
    player.HitEnemies({ &nearEnemy, &farEnemy });
    EXPECT_EQ((std::vector<std::string>{ "2 5 -8 @10,8" }), moves) << "at 0.5 s only the second window is open";
    model.animationPosition = 0.05f;
    player.HitEnemies({ &nearEnemy, &farEnemy });
    EXPECT_EQ((std::vector<std::string>{ "2 5 -8 @10,8", "1 5 -8 @10,9" }), moves);
}

// The owner's sequence: skill 0 made ready, taken, the next one waiting for the animation to
// loop, and the sequence ending when it loops with nothing asked.
TEST_F(CombatSkillPlay, PlaysASequenceOfSkills)
{
    LoadSet("[Default]\n[A]\nAttAni = 8\nMoveMyself = 1\n[B]\nAttAni = 9\nMoveMyself = 2\n");
    ASSERT_TRUE(player.Bind(&owner, 0, &model));
    player.Update(0.5f, false);
    EXPECT_FLOAT_EQ(0.5f, player.GetIdleTime());
    EXPECT_FALSE(player.IsPlaying());
    int move = -1;
    player.GetMoveMyself(1, &move);
    EXPECT_EQ(2, move);
    player.GetMoveMyself(2, &move);
    EXPECT_EQ(2, move) << "untouched outside the set";

    player.Start(0);
    EXPECT_EQ(0, player.GetCurrentSkill());
    EXPECT_FALSE(player.IsReady());
    player.Start(1);
    EXPECT_TRUE(player.IsWaiting()) << "a start while the animation runs waits for it";
    model.looped = true;
    player.Update(0.016f, false);
    EXPECT_TRUE(player.IsReady());
    EXPECT_FALSE(player.IsWaiting());
    int animation = -1;
    player.GetCurrentMoves(&animation, &move);
    EXPECT_EQ(9, animation);
    EXPECT_EQ(2, move);
    player.Update(0.016f, true);
    EXPECT_EQ(0, player.GetCurrentSkill()) << "wraps to the first";
    EXPECT_TRUE(player.IsReady());
    player.GetCurrentMoves(&animation, &move);
    player.Update(0.016f, false);
    EXPECT_FALSE(player.IsPlaying()) << "looped with nothing asked: the sequence ends";
    EXPECT_FLOAT_EQ(0.0f, player.GetIdleTime());
}

TEST_F(CombatSkillPlay, IgnoresEverythingWhileBoundToAMissingSet)
{
    LoadSet("[Default]\n[A]\nAttAni = 8\nHitInfo0 = 0,1,0,1000\n");
    EXPECT_FALSE(player.Bind(&owner, 1, &model));
    EXPECT_FALSE(player.Bind(&owner, -1, &model));
    EXPECT_FALSE(player.IsBound());
    player.Start(0);
    player.Update(0.016f, true);
    int animation = -1;
    int move = -1;
    player.GetCurrentMoves(&animation, &move);
    player.GetMoveMyself(0, &move);
    MapCharacterDouble enemy(1, 10, 9, &moves);
    player.HitEnemies({ &enemy });
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsReady());
    EXPECT_EQ(-1, animation);
    EXPECT_EQ(-1, move);
    EXPECT_TRUE(moves.empty());
    EXPECT_FLOAT_EQ(0.0f, player.GetIdleTime());
}

}
