#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class FakeServer;

// What the movement routine works on: plain fields, so the client fish that replays a server
// fish keeps the same ones and moves with the same routine. The height stays the spawn point's
// while swimming; headings and travel directions are unit vectors in the horizontal plane.
struct FishMotion
{
    enum Phase
    {
        kAim = 0,
        kTurn = 1,
        kSwim = 2,
        kGlide = 3,
        kArrived = 10,
    };

    D3DXVECTOR3 spawnPoint = { 0.0f, 0.0f, 0.0f };
    D3DXVECTOR3 position = { 0.0f, 0.0f, 0.0f };
    D3DXVECTOR3 heading = { 0.0f, 0.0f, -1.0f };
    D3DXVECTOR3 target = { 0.0f, 0.0f, 0.0f };
    D3DXVECTOR3 travel = { 0.0f, 0.0f, 0.0f };
    float speed = 0.0f;
    float deceleration = 0.0f;
    int movePhase = kAim;
};

// The settings a fish copies when it is spawned (indices of FakeServer's setting table).
struct FishSettings
{
    float idleTime = 0.0f;
    float idleSpeed1 = 0.0f;
    float idleSpeed2 = 0.0f;
    int idleProbability1 = 0;
    int idleProbability2 = 0;
    float randomPositionRadius = 0.0f;
    float frightenedRadius = 0.0f;
    float fishLength = 0.0f;
    float tooCloseRadius = 0.0f;
    float attackRadius = 0.0f;
    float attackSpeed = 0.0f;
    float scaredSpeed = 0.0f;
    float disengageSpeed = 0.0f;
    float biteAttemptInterval = 0.0f;
    int biteChance = 0;
    float struggleTime = 0.0f;
};

// One fish of the quest map's pond as the local server simulates it: it idles about its spawn
// point, notices a bait, is frightened off or attacks it, tries to bite, and is caught. Every
// visible change goes to the client's fishing manager as the server's fish commands.
class ServerFish
{
public:
    enum State
    {
        kInactive = -1,
        kIdleMove = 0,
        kFrightened = 1,
        kAttacking = 2,
        kDisengaging = 3,
        kBiting = 4,
        kCaptured = 5,
        kTerminated = 6,
    };

    // The turn rates of the moves, radians per second.
    static constexpr float kTurnRate = 3.0f;
    static constexpr float kDisengageTurnRate = 6.0f;

    void Attach(FakeServer* server, int16_t id);

    // False without a server; the heading (0, 0, -1) is turned by headingAngle radians.
    bool Spawn(int mapIndex, const D3DXVECTOR3& point, float headingAngle);
    void Update(float seconds);
    // Back to the free values: the slot can be spawned again.
    void Disable();
    void NoticeBait(int16_t baitIndex, const D3DXVECTOR3& baitPosition);
    void ReleaseFromBait();
    void SendBitten();
    void SendCaptured();

    // One step of the movement by the motion's phase; true once it has arrived (phase 10). A turn
    // only move arrives when it faces its target, a swim when it has glided to a stop past it.
    static bool Move(FishMotion* motion, float seconds, bool turnOnly, float turnRate);

    bool IsActive() const { return m_active; }
    int16_t GetID() const { return m_id; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetState() const { return m_currentState; }
    int GetNextState() const { return m_nextState; }
    int GetSubState() const { return m_subState; }
    int16_t GetBaitIndex() const { return m_baitIndex; }
    const FishMotion& GetMotion() const { return m_motion; }
    const D3DXVECTOR3& GetRetreatPoint() const { return m_retreatPoint; }

private:
    void CopySettings();
    void ResetMovement();
    void UpdateIdle(float seconds);
    void UpdateFrightened(float seconds);
    void UpdateAttacking(float seconds);
    void UpdateDisengaging(float seconds);
    void UpdateWaiting();
    void StartIdleMove();
    void SendGoes(uint8_t state);
    void SendDash();
    bool Move(float seconds, bool turnOnly, float turnRate) { return Move(&m_motion, seconds, turnOnly, turnRate); }

    bool m_active = false;
    FakeServer* m_server = nullptr;
    FishSettings m_settings;
    int16_t m_id = -1;
    int m_mapIndex = -1;
    FishMotion m_motion;
    D3DXVECTOR3 m_retreatPoint = { 0.0f, 0.0f, 0.0f };
    D3DXVECTOR3 m_baitPosition = { 0.0f, 0.0f, 0.0f };
    int16_t m_baitIndex = -1;
    int m_previousState = kInactive;
    int m_currentState = kInactive;
    int m_nextState = kInactive;
    float m_stateTime = 0.0f;
    int16_t m_subState = -1;
    float m_timer = 0.0f;
};
