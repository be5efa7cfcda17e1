#pragma once

#include "client/Tennis/input/IMatchInputSource.h"

#include <string>

// The "auto" source of automated runs: it serves (the toss, then the release, each after a fixed
// delay) and, in the rally, presses a shot button once for every ball that heads toward its player
// within reach of the player's hit planner: the special button while the player holds a special
// mark, else the first. "auto:N" returns at most N balls a point and lets the rest go, so every
// point, and a whole match played on it, comes to an end; the serve is always played, as no
// point starts without it.
class CAutoMatchInput : public IMatchInputSource
{
public:
    static constexpr int kNoReturnLimit = -1;
    // Larger limits are refused as typing faults: no rally lasts that long.
    static constexpr int kMaxReturnLimit = 9999;

    explicit CAutoMatchInput(int returnLimit = kNoReturnLimit) : m_returnLimit(returnLimit) {}

    // True for the names of this source, "auto" and "auto:..." (a key script cannot be named so).
    static bool IsAutoName(const char* name);
    // "auto" gives kNoReturnLimit, "auto:N" (decimal digits, at most kMaxReturnLimit) N; false and
    // why in *error for any other name.
    static bool ParseName(const char* name, int* returnLimit, std::string* error);

    int GetReturnLimit() const { return m_returnLimit; }

    // The toss this long after the player starts serving, the release this long after the toss
    // (inside the first fill of a 5-s charge: a plain serve).
    static constexpr float kTossDelayMs = 1000.0f;
    static constexpr float kReleaseDelayMs = 2500.0f;

    void Fill(IMatch* match, CTennisPlayer* player, float elapsedMs, MatchInputRecord* record) override;

    // The rally's one decision: the match's ball can be returned by the player (in play, not yet
    // bounced twice, heading against its facing) and the player's planner finds a hit row that
    // reaches it.
    static bool ShouldSwingAtBall(IMatch* match, CTennisPlayer* player);

private:
    enum ServeStep
    {
        kWaitingToToss,
        kCharging,
        kServed,
    };

    void FillServe(const CTennisPlayer* player, float elapsedMs, MatchInputRecord* record);

    int m_returnLimit;
    // Balls returned since the point began (the ball out of play or this player serving).
    int m_returnsThisPoint = 0;
    ServeStep m_serveStep = kWaitingToToss;
    float m_serveMs = 0.0f;
    // The player's serve motion has been seen since the release: a serve phase of 0 after it is
    // the next round's serve, when the point's end cut that motion short and the player never
    // left the serve.
    bool m_sawServeMotion = false;
    // This flight toward the player has had its swing.
    bool m_swungAtFlight = false;
};
