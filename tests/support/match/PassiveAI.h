#pragma once

#include "client/Tennis/ai/TennisAIBase.h"

// A computer control that decides nothing: every state handler is empty, the cells are all
// (0, 0) and off the court. Test controls derive from it and write only their update.
class PassiveAI : public TennisAIBase
{
public:
    using TennisAIBase::TennisAIBase;

    void Reset() override {}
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
    void WorldToCell(const D3DXVECTOR3&, AICell* cell) const override { *cell = AICell{ 0, 0 }; }
    bool CheckEnemyReach() const override { return false; }
    bool IsCellInCourt(const AICell&, int) const override { return false; }
};
