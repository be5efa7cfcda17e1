#pragma once

#include "client/Tennis/input/IMatchInputSource.h"

// The "auto" source of automated runs: it serves (the toss, then the release, each after a fixed
// delay) and, in the rally, presses a shot button once for every ball that heads toward its player
// within reach of the player's hit planner: the special button while the player holds a special
// mark, else the first.
class CAutoMatchInput : public IMatchInputSource
{
public:
    // The toss this long after the player starts serving, the release this long after the toss
    // (inside the first fill of a 5-s charge: a plain serve).
    static constexpr float kTossDelayMs = 1000.0f;
    static constexpr float kReleaseDelayMs = 2500.0f;

    void Fill(TennisGameMgr* match, CTennisPlayer* player, float elapsedMs, MatchInputRecord* record) override;

    // The rally's one decision: the match's ball can be returned by the player (in play, not yet
    // bounced twice, heading against its facing) and the player's planner finds a hit row that
    // reaches it.
    static bool ShouldSwingAtBall(TennisGameMgr* match, CTennisPlayer* player);

private:
    enum ServeStep
    {
        kWaitingToToss,
        kCharging,
        kServed,
    };

    void FillServe(float elapsedMs, MatchInputRecord* record);

    ServeStep m_serveStep = kWaitingToToss;
    float m_serveMs = 0.0f;
    // This flight toward the player has had its swing.
    bool m_swungAtFlight = false;
};
