#pragma once

#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/players/CTennisPlayer.h"

#include <cstdio>
#include <string>
#include <vector>

// A computer control handed to a player directly: it records what the player asks of it
// ("Update 0.016", "Reset") into a log the test keeps, and each update writes its scripted record
// into the player's input. It follows the enemy the test names (FollowEnemy), so a test can see
// the player make it forget one.
class RecordingPlayerAI : public TennisAIBase
{
public:
    explicit RecordingPlayerAI(std::vector<std::string>* log, bool enabled = true) : TennisAIBase(nullptr, 1), m_log(log)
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

    void OnNoState() override {}
    void OnNewRound() override {}
    void OnIdle() override {}
    void OnServing() override {}
    void OnGuardianServe() override {}
    void OnTeamMateServing() override {}
    void OnPositioning4Serve() override {}
    void OnReceivingServe() override {}
    void OnPreparing2Hit() override {}
    void OnHitting() override {}
    void OnSkillShotDefense() override {}
    void OnPositioning() override {}
    void OnDoublesPositioning() override {}
    void OnReposition2NewCell() override {}
    void OnCrystalHunt() override {}
    void OnUseCrystal() override {}
    void OnIncomingFlash() override {}
    void OnFlashbanged() override {}
    void OnUnused() override {}
    void OnInputWritten(MatchInputRecord*) override {}
    void WorldToCell(const D3DXVECTOR3&, AICell* cell) const override { *cell = AICell{0, 0}; }
    bool CheckEnemyReach() const override { return false; }
    bool IsCellInCourt(const AICell&, int) const override { return false; }

    // What the control holds each frame.
    MatchInputRecord record{};

private:
    std::vector<std::string>* m_log;
};
