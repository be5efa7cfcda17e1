#pragma once

#include "client/Tennis/ai/TennisAIBase.h"

// The singles computer player: one enemy, no partner; in the guardian modes also the guardian
// itself. Its court box is the singles court (the doubles sidelines in guardian mode 2).
class TennisAIPetBasic : public TennisAIBase
{
public:
    TennisAIPetBasic(CTennisPlayer* player, int level);
    ~TennisAIPetBasic() override;

    void OnNoState() override;
    void OnNewRound() override;
    void OnIdle() override;
    void OnServing() override;
    void OnGuardianServe() override;
    void OnTeamMateServing() override {}
    void OnPositioning4Serve() override;
    void OnReceivingServe() override;
    void OnPreparing2Hit() override;
    void OnHitting() override;
    void OnSkillShotDefense() override;
    void OnPositioning() override;
    void OnDoublesPositioning() override {}
    void OnReposition2NewCell() override {}
    void OnCrystalHunt() override;
    void OnUseCrystal() override;
    void OnIncomingFlash() override;
    void OnFlashbanged() override;
    void OnUnused() override {}
    void Reset() override;
    void Update(MatchInputRecord* input, float seconds) override;
    void OnInputWritten(MatchInputRecord*) override {}
    void WorldToCell(const D3DXVECTOR3& position, AICell* cell) const override;
    bool CheckEnemyReach() const override;
    bool IsCellInCourt(const AICell& cell, int zone) const override;

private:
    // The state an event leads to from the current one; the state stays on any other event.
    void FollowEvents();
    void ReadBounce();
    bool IsLevelWithOrInFront(int row) const;
    int ServeReceiveRow() const;
    int ServeReceiveColumn() const;
    void AimServe();
    void ReleaseServe();
    void ChooseDirection(int reachRow);
    void ChooseShot();
    void SkillRule();
    bool TakeCrystalExit();
    int ReachRow();
    static bool IsSoon(float seconds) { return seconds > 0.0f && seconds < 0.2f; }
};
