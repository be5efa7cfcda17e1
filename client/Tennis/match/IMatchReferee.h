#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

// What the judging step reads of the ball after its frame's movement: its counters, its last
// hitter, whether it stands still for a special shot's cut-scene and where its first bounce since
// the last shot lay.
struct RefereeBallState
{
    int32_t shots;
    int32_t bouncesSinceShot;
    int32_t bouncesSinceReset;
    int32_t lastHitterId;
    // The ball's own hold, not the players' freeze: once the special shot is struck the ball flies
    // and lands while the cut-scene still runs, and those landings are judged.
    bool held;
    D3DXVECTOR3 bounce;
};

// The ball's three judging flags, which the step clears as it decides.
struct RefereeFlags
{
    bool judgingArmed;
    bool receiverCheckArmed;
    bool landingCheckArmed;
};

// What the ball asks of the referee each frame: the judging step under the normal and the
// guardian rules.
class IMatchReferee
{
public:
    virtual ~IMatchReferee() = default;

    virtual void JudgeBall(const RefereeBallState& ball, RefereeFlags* flags) = 0;
    virtual void JudgeGuardianBall(const RefereeBallState& ball, RefereeFlags* flags) = 0;
};
