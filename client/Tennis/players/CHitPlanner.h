#pragma once

#include "client/Tennis/tables/CHitSettings.h"
#include "client/Tennis/tables/CShotRecord.h"

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

class CTennisBall;
class CTennisPlayer;
struct MatchInputRecord;

// Decides whether and how a player hits the ball: finds where the ball crosses the player's
// hitting plane, picks the hit row whose zone holds that point (and so the side, the swing and
// its motions), moves the player into place during the swing, keeps the three aim targets on
// the opponent's half the player steers while charging, and at the moment of impact, which waits
// on the delayed-call queue, hands the composed shot to the ball.
class CHitPlanner
{
public:
    // The rectangle of the opponent's half a shot may land in.
    struct TargetZone
    {
        float minX;
        float maxX;
        float minZ;
        float maxZ;
    };
    struct AimTarget
    {
        float x;
        float markerHeight;
        float z;
    };
    // The special move a smash, guard break or racket special makes (0 none, 1 smash jump, 2
    // guard-break dash, 3 special dash); what the AI receives as player report 23.
    struct SpecialMove
    {
        int32_t state;
        float strength;
        D3DXVECTOR3 aimPoint;
        D3DXVECTOR3 direction;
        float aimX;
        float aimZ;
    };

    // Swing phases.
    enum Phase
    {
        kPhaseDive = 0,
        kPhaseApproach = 1,
        kPhaseAlign = 2,
        kPhaseHit = 3,
        kPhaseFollowThrough = 4,
    };
    // Swing kinds a shot key asks for.
    enum SwingKind
    {
        kSwingNormal = 1,
        kSwingLob = 2,
        kSwingSpecial = 3,
    };
    // What PlanHit and CanReachBall answer when no row can take the ball.
    static constexpr int kNoRow = 14;
    static constexpr int kArriveLevels = 3;
    // The impact's delay table ends here: a ball that never arrives is hit at once.
    static constexpr float kNeverArrives = 999999.0f;

    CHitPlanner();
    ~CHitPlanner();
    CHitPlanner(const CHitPlanner&) = delete;
    CHitPlanner& operator=(const CHitPlanner&) = delete;

    // Binds the planner to the player's hit rows (scaled by its model scale); without hit
    // settings it stays empty and plans nothing. Always true.
    bool InitForPlayer(CTennisPlayer* player);
    // Unbinds, and takes a moment of impact still queued off the delayed-call queue.
    void Reset();

    // Milliseconds from planning to the moment of impact for a ball that reaches the hitting
    // plane in seconds.
    static int ScheduleHitDelay(float seconds);

    // Steers the aim targets while charging: sideways and forward input in -1..1.
    void UpdateCharge(float elapsedMs, float sideways, float forward);
    void ResetAim();
    void MoveAim(float seconds, int level, const D3DXVECTOR3& direction);
    void ClampAim(int level);
    TargetZone GetTargetZone() const;

    // Plans a hit of the ball with a swing kind: picks the row, schedules the moment of impact and
    // answers the first motion. False without a hit; teammateCloser is set when a teammate nearer
    // the net already has the ball.
    bool PlanHit(CTennisBall* ball, int* motion, int* blend, int swingKind, const MatchInputRecord* input,
                 uint8_t* teammateCloser);
    // The motion to play this frame (127 none) and its blend in milliseconds.
    void SelectSwing(int* motion, int* blend);
    // Moves the player during the swing (the second value is not read).
    void UpdateSwing(float elapsedMs, const D3DXVECTOR3* unused);
    // A special move without a ball: kinds 0 to 2.
    void StartSwing(int kind, const D3DXVECTOR3& direction);
    // Ends a swing whose motion loops, or waits for a one-shot motion's end; answers the player.
    CTennisPlayer* PollSwingMotion();
    // Seconds until the ball reaches the hitting plane, 0.1 without a ball.
    float TimeToReachBall() const;
    // The row a ball can be hit with (out 1 for the near and mid rows 0 to 7), or kNoRow.
    int CanReachBall(uint8_t* out, CTennisBall* ball);
    // The delayed-call target: composes the shot and queues it on the ball.
    static void OnHitTime(void* planner);
    void OnHitTime();
    bool IsSwingPending() const;
    bool IsHitTimeReached() const;
    // The shot the last moment of impact composed (shared by every planner).
    static const CShotRecord& GetOutgoingShot();

    void ResetCounters();
    void CancelSwing();
    void CountShot() { ++m_shotCount; }
    float GetRowMoveSpeed() const;
    // The highest plane over the rows (fail swings reach this high).
    float GetMaxRowValue() const;

    bool HasRows() const { return m_hasRows != 0; }
    int32_t GetPlayerId() const { return m_playerId; }
    CTennisPlayer* GetPlayer() const { return m_player; }
    const std::vector<HitRow>& GetRows() const { return m_rows; }
    float GetHitPlaneOffset() const { return m_hitPlaneOffset; }
    bool IsMirrored() const { return m_mirrored != 0; }
    bool IsSwinging() const { return m_swinging != 0; }
    bool IsAimActive() const { return m_aimActive != 0; }
    bool AimNeedsReset() const { return m_aimNeedsReset != 0; }
    const AimTarget& GetAimTarget(int level) const { return m_aimTargets[ClampLevel(level)]; }
    const SpecialMove& GetSpecialMove() const { return m_specialMove; }
    uint32_t GetShotCount() const { return m_shotCount; }
    int32_t GetTopPlaneStreak() const { return m_topPlaneStreak; }
    float GetArriveSize(int level) const { return m_arriveSizes[ClampLevel(level)]; }
    float GetArriveSpeed(int level) const { return m_arriveSpeeds[ClampLevel(level)]; }
    int GetSwingPhase() const { return m_swingPhase; }
    int GetSwingKind() const { return m_swingKind; }
    int GetSpecialKind() const { return m_specialKind; }
    // The chosen row's HIT_PNAME_* number, -1 for none.
    int GetChosenRowNumber() const
    {
        return m_chosenRow >= 0 ? m_rows[static_cast<size_t>(m_chosenRow)].m_rowNumber : -1;
    }
    const D3DXVECTOR3& GetHitPoint() const { return m_hitPoint; }
    float GetHitParameter() const { return m_hitParameter; }
    int GetHitSegment() const { return m_hitSegment; }
    float GetTimeToImpact() const { return m_timeToImpact; }
    bool IsScheduled() const { return m_scheduled != 0; }
    bool IsLeftSide() const { return m_leftSide != 0; }
    bool IsTopPlaneHit() const { return m_topPlaneHit != 0; }
    bool IsGuardBreakReady() const { return m_guardBreakReady != 0; }
    bool IsSliding() const { return m_sliding != 0; }
    const D3DXVECTOR3& GetApproachTarget() const { return m_approachTarget; }

private:
    static int ClampLevel(int level) { return level < 0 ? 0 : (level >= kArriveLevels ? kArriveLevels - 1 : level); }
    const CHitSettings* GetHitSettings() const;
    const HitRow* GetChosenRow() const
    {
        return m_chosenRow >= 0 ? &m_rows[static_cast<size_t>(m_chosenRow)] : nullptr;
    }
    void BuildFrame(D3DXMATRIX* frame) const;
    float GetHitPlaneZ() const;
    bool IsBallBehind(const CTennisBall* ball) const;
    bool FindHitPoint(const CTennisBall* ball, float* parameter, int* segment, D3DXVECTOR3* point) const;
    bool FindTopPlaneHit();
    int FindRow(const D3DXMATRIX& frame, const D3DXVECTOR3& point, bool topPlanes) const;
    void ComputeApproach();
    void ScheduleHit();
    bool CanDive() const;
    bool PlanDefenceSpecial();
    void StartBallSpecialMove();
    void CountTopPlaneHit();
    void ComposeShot(CShotRecord* shot);
    // Up at the impact, which makes a slice rise: the keyboard's Up arrow for the local player,
    // the hitter's own forward axis for any other.
    bool IsRisingHeld() const;
    void LimitDepth(float* z, int type, const TargetZone& zone, const CHitSettings* hits) const;
    float GetSideHitTime() const;
    int GetSideMotion(int which) const;
    int GetHitMotion() const;
    int GetMovingMotion(float sign) const;
    // The motion a swing sends until the player has asked for it.
    int SendHitMotion();
    bool IsMotionLooped() const;
    bool IsMotionEnded() const;
    void MoveSideways(float elapsedMs, float speed);
    void MoveToTopPlaneHit(float elapsedMs, float speed);
    void MoveSpecial(float elapsedMs);
    void FinishSpecialMove();
    void ClearSwingState();

    static CShotRecord s_outgoingShot;

    uint8_t m_hasRows = 0;
    uint8_t m_swinging = 0;
    int32_t m_playerId = -1;
    CTennisPlayer* m_player = nullptr;
    std::vector<HitRow> m_rows;
    CTennisBall* m_ball = nullptr;
    uint8_t m_leftSide = 0;
    uint8_t m_mirrored = 0;
    uint8_t m_beforeBounce = 0;
    float m_hitPlaneOffset = 0.0f;
    float m_slideTime = 0.0f;
    float m_slideProgress = 0.0f;
    uint8_t m_sliding = 0;
    uint8_t m_approachStarted = 0;
    uint8_t m_scheduled = 0;
    int32_t m_swingPhase = kPhaseApproach;
    float m_hitParameter = 0.0f;
    int32_t m_hitSegment = 0;
    D3DXVECTOR3 m_hitPoint{ 0, 0, 0 };
    // Index into m_rows, -1 for none (the copies move with the vector).
    int m_chosenRow = -1;
    float m_timeToImpact = 0.0f;
    uint8_t m_topPlaneMode = 0;
    uint8_t m_topPlaneHit = 0;
    float m_topPlaneHitParameter = 0.0f;
    D3DXVECTOR3 m_topPlaneHitPoint{ 0, 0, 0 };
    D3DXVECTOR3 m_approachDirection{ 0, 0, 0 };
    float m_approachDistance = 0.0f;
    float m_topPlaneHeight = 0.0f;
    uint8_t m_moving = 0;
    uint8_t m_approachSide = 0;
    float m_sideSign = 1.0f;
    D3DXVECTOR3 m_approachTarget{ 0, 0, 0 };
    float m_sidewaysDistance = 0.0f;
    int32_t m_swingKind = -1;
    uint8_t m_pulledBack = 0;
    uint8_t m_pushedForward = 0;
    SpecialMove m_specialMove = {};
    uint8_t m_specialMoveStarted = 0;
    AimTarget m_aimTargets[kArriveLevels] = { { 0, 0.5f, 0 }, { 0, 0.4f, 0 }, { 0, 0.3f, 0 } };
    float m_arriveSizes[kArriveLevels] = { 2, 10, 20 };
    float m_arriveSpeeds[kArriveLevels] = { 60, 80, 100 };
    uint8_t m_clampX[kArriveLevels] = { 1, 1, 0 };
    uint8_t m_aimActive = 0;
    uint8_t m_aimNeedsReset = 1;
    // The hitter's own axes as its input record last gave them while aiming; the forward one also
    // tells a rising shot at the impact of any hitter but the local player.
    float m_lastSideways = 0.0f;
    float m_lastForward = 0.0f;
    int32_t m_topPlaneStreak = 0;
    uint32_t m_shotCount = 0;
    uint8_t m_guardBreakReady = 0;
    int32_t m_specialKind = 0;
    uint8_t m_waitingForMotionEnd = 0;
    uint8_t m_hitMotionSent = 0;
};
