#pragma once

#include "client/MapMgr/events/EventCommand.h"

#include <cstdint>

class CMatchSide;

// An enemy of the map's enemy table as a game command sets a match side up from it.
struct EventEnemyRecord
{
    int32_t m_type = 0;
    int32_t m_model = 0;
    int32_t m_gameLevel = 0;
    int32_t m_aiLevel = 0;
    int32_t m_str = 0;
    int32_t m_sta = 0;
    int32_t m_dex = 0;
    int32_t m_wil = 0;
};

// A fresh side described by the enemy: kind and AI level, then the model, level and stats in the
// pet's record on a pet side (kind 3) and the character's otherwise.
void FillMatchSideFromEnemy(const EventEnemyRecord& enemy, CMatchSide* side);

// "EVENT_COMMAND_PRACTICE": asks the screen for a practice game.
class EventCommandPractice : public EventCommand
{
public:
    EventCommandPractice() : EventCommand(KindPractice) {}

    int Parse(MapEvent* owner, const std::vector<std::string>&, size_t) override { return ParseNoArguments(owner); }
    bool Execute() override;
};

// The commands naming up to two enemies by "MONSTER_INFO_FST_" and "MONSTER_INFO_SND_" lines.
class EventCommandWithEnemies : public EventCommand
{
public:
    explicit EventCommandWithEnemies(int kind) : EventCommand(kind), m_firstEnemy(-1), m_secondEnemy(-1) {}

    int GetFirstEnemy() const { return m_firstEnemy; }
    int GetSecondEnemy() const { return m_secondEnemy; }

protected:
    void ReadArgument(const char* line) override;

    int32_t m_firstEnemy;
    int32_t m_secondEnemy;
};

// "EVENT_COMMAND_ENTRY_ENEMY": kept as it always was, it never completes, so its event stays on
// it for good (without reporting busy).
class EventCommandEntryEnemy : public EventCommandWithEnemies
{
public:
    EventCommandEntryEnemy() : EventCommandWithEnemies(KindEntryEnemy) {}

    bool Execute() override { return false; }
};

// "EVENT_COMMAND_BASIC_GAME" and "EVENT_COMMAND_BATTLE_GAME": the match against the named
// enemies, side 0 the first and side 1 the second, asked of the screen.
class EventCommandMatchGame : public EventCommandWithEnemies
{
public:
    EventCommandMatchGame(int kind, int requestedGame) : EventCommandWithEnemies(kind), m_requestedGame(requestedGame)
    {
    }

    bool Execute() override;

private:
    int m_requestedGame;
};

class EventCommandBasicGame : public EventCommandMatchGame
{
public:
    EventCommandBasicGame() : EventCommandMatchGame(KindBasicGame, 1) {}
};

class EventCommandBattleGame : public EventCommandMatchGame
{
public:
    EventCommandBattleGame() : EventCommandMatchGame(KindBattleGame, 2) {}
};
