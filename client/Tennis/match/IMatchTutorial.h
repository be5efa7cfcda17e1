#pragma once

#include "engine/include/KepPlatform.h"

// What the players, the ball and the referee tell the tutorial's lesson guide, and what they ask
// it: the lesson, and the drill of the tutorial's computer players.
class IMatchTutorial
{
public:
    virtual ~IMatchTutorial() = default;

    virtual int GetLesson() const = 0;
    virtual void OnPlayerHit() = 0;
    virtual void MarkActionDone() = 0;
    virtual void OnLocalPlayerAction() = 0;
    virtual void OnItemUsed() = 0;

    virtual bool IsActive() const = 0;
    virtual bool IsLessonRunning() const = 0;
    virtual void GetProgress(int* count, int* target) const = 0;
    virtual void GetTargetPosition(D3DXVECTOR3* stand, int* action, float* intervalMs, int* shotParameter,
                                   D3DXVECTOR3* aim) const = 0;
    virtual void GetServePosition(D3DXVECTOR3* position) const = 0;
    virtual void GetMovePosition(D3DXVECTOR3* position, D3DXVECTOR3* aim, int* action) const = 0;
    virtual float AddFeedTime(float elapsedMs) = 0;
    virtual void SetFeedTimer(float elapsedMs) = 0;
};
