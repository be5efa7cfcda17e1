#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class FakeServer;

// One player's bait in the water as the local server keeps it: its slot is its owner's room
// position. Idle fish within the detection radius notice it; the best successful bite attempt
// of a frame wins it.
class FishBait
{
public:
    enum State
    {
        kInactive = -1,
        kIdle = 0,
        kAttacked = 1,
        kBitten = 2,
    };

    // A bitten bait neither landed nor withdrawn is removed after this long.
    static constexpr float kBittenLimit = 15.0f;

    void Attach(FakeServer* server, int16_t index);

    bool Create(const D3DXVECTOR3& position);
    void Update(float seconds);
    // Sends the fish going for it away, then frees the slot.
    void Remove();
    void Capture();
    void Bite();
    void Attacked(int16_t fishId, int roll);
    void Disable();

    void Withdraw() { m_withdraw = true; }
    void Land() { m_landed = true; }

    bool IsActive() const { return m_active; }
    int GetState() const { return m_state; }
    int16_t GetIndex() const { return m_index; }
    int16_t GetWinner() const { return m_winner; }
    int GetBestRoll() const { return m_bestRoll; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }

private:
    void SendRemoved();
    void NoticeFish();

    FakeServer* m_server = nullptr;
    bool m_active = false;
    bool m_running = false;
    int16_t m_index = -1;
    D3DXVECTOR3 m_position = { 0.0f, 0.0f, 0.0f };
    float m_timer = 0.0f;
    float m_maximumFishingTime = 0.0f;
    float m_detectionRadius = 0.0f;
    int m_state = kInactive;
    bool m_withdraw = false;
    bool m_landed = false;
    bool m_attacked = false;
    int16_t m_winner = -1;
    int m_bestRoll = 0;
};
