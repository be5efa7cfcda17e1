#pragma once

#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/players/TennisAIBase.h"

#include <cstdio>
#include <string>
#include <vector>

// A computer control handed to a player directly: it records what the player asks of it
// ("Update 0.016", "Level 3", "Forget 9", "Reset") into a log the test keeps, and each update
// writes its scripted record into the player's input.
class RecordingPlayerAI : public TennisAIBase
{
public:
    explicit RecordingPlayerAI(std::vector<std::string>* log, bool enabled = true) : m_log(log), m_enabled(enabled) {}

    void Reset() override { m_log->push_back("Reset"); }
    void Update(MatchInputRecord* input, float seconds) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "Update %g", seconds);
        m_log->push_back(text);
        *input = record;
    }
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    void SetLevel(int level) override { m_log->push_back("Level " + std::to_string(level)); }
    void ForgetPlayer(int playerId) override { m_log->push_back("Forget " + std::to_string(playerId)); }

    // What the control holds each frame.
    MatchInputRecord record{};

private:
    std::vector<std::string>* m_log;
    bool m_enabled;
};
