#pragma once

#include "client/Tennis/tables/CHitSettings.h"

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

class CTennisPlayer;

// Decides whether and how a player hits the ball and keeps the three aim targets on the
// opponent's half the player steers while charging. This part holds the binding to the player's
// hit rows, the delay of the moment of impact and the aim; the planning of a hit on the ball's
// path and the shot at impact come with the ball.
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

private:
    static int ClampLevel(int level) { return level < 0 ? 0 : (level >= kArriveLevels ? kArriveLevels - 1 : level); }
    const CHitSettings* GetHitSettings() const;

    uint8_t m_hasRows = 0;
    uint8_t m_swinging = 0;
    int32_t m_playerId = -1;
    CTennisPlayer* m_player = nullptr;
    std::vector<HitRow> m_rows;
    uint8_t m_leftSide = 0;
    uint8_t m_mirrored = 0;
    float m_hitPlaneOffset = 0.0f;
    uint8_t m_sliding = 0;
    uint8_t m_moving = 0;
    uint8_t m_scheduled = 0;
    D3DXVECTOR3 m_hitPoint{ 0, 0, 0 };
    // Index into m_rows, -1 for none (the copies move with the vector).
    int m_chosenRow = -1;
    float m_timeToImpact = 0.0f;
    int32_t m_swingKind = -1;
    SpecialMove m_specialMove = {};
    uint8_t m_specialMoveStarted = 0;
    AimTarget m_aimTargets[kArriveLevels] = { { 0, 0.5f, 0 }, { 0, 0.4f, 0 }, { 0, 0.3f, 0 } };
    float m_arriveSizes[kArriveLevels] = { 2, 10, 20 };
    float m_arriveSpeeds[kArriveLevels] = { 60, 80, 100 };
    uint8_t m_clampX[kArriveLevels] = { 1, 1, 0 };
    uint8_t m_aimActive = 0;
    uint8_t m_aimNeedsReset = 1;
    float m_lastSideways = 0.0f;
    float m_lastForward = 0.0f;
    int32_t m_topPlaneStreak = 0;
    uint32_t m_shotCount = 0;
    uint8_t m_waitingForMotionEnd = 0;
    uint8_t m_hitMotionSent = 0;
};
