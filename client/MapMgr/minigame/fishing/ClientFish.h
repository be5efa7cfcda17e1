#pragma once

#include "client/MapMgr/minigame/server/ServerFish.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>

class IFishingMaps;
class IKepObject;
struct FishMessage;
struct FishSpawnMessage;

// One fish of a pond as the player sees it: made, moved and removed only on the server's word,
// replaying the server fish's movement with the same routine, with its swim, attack, bite and
// capture animations, a splash while it bites and a fade once it is gone.
class ClientFish
{
public:
    // The server fish's states; kResync waits for the whole fish (11020) after a message for a
    // free slot.
    enum State
    {
        kResync = -1,
        kIdleMove = 0,
        kFrightened = 1,
        kAttacking = 2,
        kDisengaging = 3,
        kBiting = 4,
        kCaptured = 5,
        kTerminated = 6,
    };
    enum Animation
    {
        kSwim = 0,
        kAttack = 2,
        kBite = 3,
        kCapturedAnimation = 4,
    };
    // Movement steps: none, swim to the target, turn to face it.
    enum MovementStep
    {
        kNoMovement = -1,
        kSwimToTarget = 0,
        kTurnToTarget = 1,
    };

    static constexpr const char* kModelFile = "Res/MapRes/EventRes/Mesh00/Fish.dat";
    static constexpr float kResyncLimit = 30.0f;
    static constexpr float kCapturedShow = 2.0f;
    static constexpr float kFadeTime = 1.0f;
    static constexpr float kSplashInterval = 0.25f;
    static constexpr int kSplashEffect = 37;
    static constexpr int kAttackBlendMs = 200;

    // The state's name from the program's table; "unknown" outside -1..6.
    static const char* GetStateName(int state);

    // The model goes with Release, not with the fish: the manager's fish outlive the engine at the
    // program's exit.
    ClientFish();

    // The model from the map's engine and its hook bone "Bone01"; without an engine there is
    // nothing to draw and nothing failed. False when the engine could not make it. The maps are
    // where the fish finds the fisher whose float it reaches.
    bool Create(IFishingMaps* maps);
    void Release();
    // False: back to the free values (swim asked for, no map, at the origin heading (0, 0, -1)).
    void SetActive(bool active);
    void Spawn(int16_t id, const FishSpawnMessage& spawn);
    // The slot waits for the server's whole fish.
    void StartResync(int16_t id);
    void OnMessage(const FishMessage& message);
    void Update(float seconds);
    void Render();
    // The hook bone's world point, the position without a model or bone.
    void GetBonePosition(D3DXVECTOR3* out) const;
    void SetMotion(int index, float start, int blendMs);
    // Moves the fish so that its hook bone lies on point.
    void HangFrom(const D3DXVECTOR3& point);

    bool IsActive() const { return m_active != 0; }
    int16_t GetID() const { return m_id; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetState() const { return m_state; }
    float GetStateTime() const { return m_stateTime; }
    int GetMovementStep() const { return m_movementStep; }
    int16_t GetBaitIndex() const { return m_baitIndex; }
    int GetRequestedAnimation() const { return m_requestedAnimation; }
    float GetAnimationSpeed() const { return m_animationSpeed; }
    float GetAlpha() const { return m_alpha; }
    const FishMotion& GetMotion() const { return m_motion; }
    const D3DXVECTOR3& GetPosition() const { return m_motion.position; }
    IKepObject* GetModel() const { return m_model; }

private:
    ClientFish(const ClientFish&) = delete;
    ClientFish& operator=(const ClientFish&) = delete;

    void ResetMovement();
    void ResetForMove();
    void ApplyWholeFish(const FishMessage& message);
    void ApplyGoes(const FishMessage& message);
    void UpdateMovement(float seconds);
    void OnArrived();
    void UpdateAnimationSpeed(float seconds);
    void UpdateSplash(float seconds);
    void PlaceModel() const;

    uint8_t m_active;
    int16_t m_id;
    int m_mapIndex;
    IKepObject* m_model;
    IFishingMaps* m_maps;
    FishMotion m_motion;
    float m_scale;
    int16_t m_baitIndex;
    int m_hookBone;
    float m_effectTimer;
    int m_requestedAnimation;
    float m_requestedStart;
    int m_requestedBlendMs;
    int m_appliedAnimation;
    float m_animationSpeed;
    float m_alpha;
    int m_state;
    float m_stateTime;
    int16_t m_fadeStep;
    float m_fadeTime;
    int16_t m_movementStep;
};
