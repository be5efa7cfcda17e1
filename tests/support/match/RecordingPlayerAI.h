#pragma once

#include "client/Tennis/players/CTennisPlayer.h"
#include "tests/support/match/PassiveAI.h"

#include <cstdio>
#include <string>
#include <vector>

// A computer control handed to a player directly: it records what the player asks of it
// ("Update 0.016", "Reset") into a log the test keeps, and each update writes its scripted record
// into the player's input. It follows the enemy the test names (FollowEnemy), so a test can see
// the player make it forget one.
class RecordingPlayerAI : public PassiveAI
{
public:
    explicit RecordingPlayerAI(std::vector<std::string>* log, bool enabled = true) : PassiveAI(nullptr, 1), m_log(log)
    {
        SetEnabled(enabled);
    }

    void FollowEnemy(CTennisPlayer* enemy)
    {
        m_enemy1 = enemy;
        m_enemy1Id = enemy != nullptr ? enemy->GetId() : -1;
        m_lastHitter = enemy;
    }
    CTennisPlayer* GetLastHitter() const { return m_lastHitter; }

    void Reset() override { m_log->push_back("Reset"); }
    void Update(MatchInputRecord* input, float seconds) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "Update %g", seconds);
        m_log->push_back(text);
        *input = record;
    }

    // What the control holds each frame.
    MatchInputRecord record{};

private:
    std::vector<std::string>* m_log;
};
