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

protected:
    // The state an event leads to from a state (-1: the state stays); the doubles AI has its own.
    virtual int NextState(int state, int event) const;
    // Where a finished crystal hunt or item use goes back to.
    virtual int SettledState() const { return STATE_Positioning; }
    // Cells across: singles N, the doubles AI Nd.
    virtual int Columns() const { return CellsAcross(); }
    void FollowEvents();
    void ReadBounce();
    bool IsLevelWithOrInFront(int row) const;
    int ServeReceiveRow() const;
    int ServeReceiveColumn() const;
    // The receiver's slow drift of one column on frames where a draw is exactly 100; driftStep
    // (0 on entry) keeps which way it goes next.
    void DriftOneColumn(int* driftStep);
    void AimServe();
    void ReleaseServe();
    // The shot's direction away from the reference player (the enemy, or in doubles the last hitter).
    void ChooseDirection(int reachRow, const D3DXVECTOR3& referencePosition, const AICell& referenceCell);
    // The shot; the step it ends on, and whether the net slice holds down with S.
    void ChooseShot(float referenceZ, bool sliceHoldsDown, int lastStep);
    // The serve's return; window: the ball time below which a row outside 0 to 6 is taken.
    void ReceiveServe(float window);
    void SkillRule();
    bool TakeCrystalExit();
    // The player holds a battle item in its first slot.
    bool HoldsItem() const;
    // Guardian_Serve with the guardian on the own side: use an item, or walk to a crystal in reach.
    void HuntCrystalsBesideGuardian();
    int ReachRow();
    static bool IsSoon(float seconds, float window = 0.2f) { return seconds > 0.0f && seconds < window; }
};
