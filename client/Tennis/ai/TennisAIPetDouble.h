#pragma once

#include "client/Tennis/ai/CAIZoneMarker.h"
#include "client/Tennis/ai/TennisAIPetBasic.h"

// The doubles computer player: a partner and two enemies on the doubles court. Besides the
// singles play it shares, it keeps to a court zone beside its partner, takes a human partner's
// zone commands (shown by a blinking marker) and agrees with a computer partner which of the two
// takes the ball. It follows the enemy who hit last; without one it stands still until the next
// round (STATE_Stalled).
class TennisAIPetDouble : public TennisAIPetBasic
{
public:
    // Zones of the court-zone table: strips from the net back, then the width bands.
    enum
    {
        kNetZone = 0,
        kLastStrip = 3,
        kOutsideLeft = 4,
        kLeftHalf = 5,
        kWholeHalf = 6,
        kRightHalf = 7,
        kOutsideRight = 8,
    };

    TennisAIPetDouble(CTennisPlayer* player, int level);
    ~TennisAIPetDouble() override;

    void OnNewRound() override;
    void OnIdle() override;
    void OnGuardianServe() override {}
    void OnTeamMateServing() override;
    void OnPositioning4Serve() override;
    void OnReceivingServe() override;
    void OnPreparing2Hit() override;
    void OnHitting() override;
    void OnPositioning() override;
    void OnDoublesPositioning() override;
    void OnReposition2NewCell() override;
    void Reset() override;
    void Update(MatchInputRecord* input, float seconds) override;
    bool CheckEnemyReach() const override;

    CTennisPlayer* FindNearestEnemy() const;
    void UpdateLastHitter();
    // The enemy who hit last with its place; null (and a trace) when neither did.
    CTennisPlayer* GetLastHitterInfo(D3DXVECTOR3* position, AICell* cell) const;
    static bool IsPlayerAtNet(const CTennisPlayer* player);
    // Moves a target cell 2 cells inside the commanded zone where it lies beyond it.
    void ClampToZone(AICell* cell) const;

    // The taking agreement between the two computer players of a team.
    void AskPartner(TennisAIPetDouble* partner);
    void ClaimBall(TennisAIPetDouble* partner);
    void ReleaseClaims(TennisAIPetDouble* partner);
    bool HasClaimed() const { return m_iTake; }
    bool PartnerTakes() const { return m_partnerTakes; }

    CTennisPlayer* GetPartner() const { return m_partner; }
    CTennisPlayer* GetSecondEnemy() const { return m_enemy2; }
    CTennisPlayer* GetLastHitter() const { return m_lastHitter; }
    int GetCommandedZone() const { return m_commandedZone; }
    int GetStripChoice() const { return m_stripChoice; }
    int GetBandChoice() const { return m_bandChoice; }
    const CAIZoneMarker& GetZoneMarker() const { return m_zoneMarker; }

protected:
    int NextState(int state, int event) const override;
    int SettledState() const override;
    int Columns() const override;

    // Doubles_Positioning, or Positioning while the partner is down.
    int CoverState() const;
    bool IsPartnerDead() const;
    // The partner's AI when both it and this one drive their players.
    TennisAIPetDouble* ComputerPartner() const;
    // The human partner's four command keys in the record, in their order.
    void TakeZoneCommands(const MatchInputRecord* input);
    void CommandZone(int zone);
    bool IsInCommandedZone(const AICell& cell) const { return IsCellInCourt(cell, m_commandedZone); }
    // The row of the point (own x, own y, z) with z by the commanded zone, mirrored on side 0.
    int ZoneDepthRow(float netZoneZ) const;
    AICell ZoneCentreCell() const;
    void ZoneCells(AICell* low, AICell* high) const;
    bool IsBounceInFront() const;
    bool IsDeeperThanPartner(int row) const;
    float PartnerTimeTo(const D3DXVECTOR3& point) const;
    float PartnerEstimate() const;
    // The item and crystal exits of the guardian modes; true when one was taken.
    bool TakeItemExit(float radiusFactor, bool needsLastSegment);
    // True when the frame ends here, before the events.
    bool StepDoublesComputerPartner(TennisAIPetDouble* partner);
    void StepDoublesHumanPartner();
    void GoPrepare(TennisAIPetDouble* partner);

    CAIZoneMarker m_zoneMarker;
    int m_stripChoice;
    int m_bandChoice;
    int m_commandedZone;
    bool m_iTake;
    bool m_partnerTakes;
    // The serve drift's own step, apart from the state's.
    int m_driftStep;
};
