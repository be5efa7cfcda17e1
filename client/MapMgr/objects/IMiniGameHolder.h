#pragma once

#include "engine/include/KepPlatform.h"

class IKepObject;

// A character as the mini-game actions it holds move it: the local player's fishing and tree
// shaking and the float and line of every other player. MapCharacter answers it; the actions are
// bound to their character when it loads.
class IMiniGameHolder
{
public:
    // The character's game motions that its movement and its actions name; 7, 11 and 12 are
    // every map object's.
    enum
    {
        MotionAttackIdle = 0,
        MotionAttackRun = 1,
        MotionDelay = 2,
        MotionStandingJump = 3,
        MotionForwardJump = 4,
        MotionHit = 5,
        MotionKnockBack = 6,
        MotionFirstSkill = 8,
        MotionLastSkill = 10,
        MotionSit = 13,
        MotionSitDown = 14,
        MotionStandUp = 15,
        MotionFirstEmotion = 16,
        MotionLastEmotion = 20,
        MotionThrowLure = 21,
        MotionFishWait = 22,
        MotionStruggle = 23,
        MotionFishFinish = 24,
        MotionPickUp = 25,
        MotionShakeTree = 26,
        MotionTurnOnly = 28,
        MotionCount = 27
    };

    virtual ~IMiniGameHolder() = default;

    virtual D3DXVECTOR3 GetPosition() const = 0;
    virtual D3DXVECTOR3 GetFacing() const = 0;
    virtual void SetFacing(const D3DXVECTOR3& facing) = 0;
    // True when the facing's sector is one of the four diagonals.
    virtual bool GetCellAhead(int* col, int* row, int distance) const = 0;
    virtual bool IsLocalPlayer() const = 0;
    // The index of the map it stands on; -1 off every map.
    virtual int GetMapIndex() const = 0;
    // The mini-game action holding the local player: 0 none, 1 fishing, 3 shaking a tree.
    virtual int GetBusyAction() const = 0;
    virtual void SetBusyAction(int action) = 0;
    // Its room position while it shakes a tree, -1 outside the sixteen fruit slots.
    virtual int GetFruitSlot() const = 0;
    // A step sent and, for the local player, queued; a negative column or row takes the path
    // cell, a null direction the facing.
    virtual void SendMove(const D3DXVECTOR3* direction, int col, int row, int motion, int value) = 0;
    // The game motion the model was last asked to play.
    virtual int GetPlayedMotion() const = 0;
    virtual float GetAnimProgress() const = 0;
    virtual IKepObject* GetModel() const = 0;
    virtual int GetHeldItemBone() const = 0;
    virtual void GetHeldItemBonePosition(D3DXVECTOR3* out) const = 0;
    virtual void PlayHeldItemAnimation(int animation, float start, int blendMs, int flags) = 0;
};
