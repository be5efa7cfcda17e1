#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class IKepEngine;
class IKepObject;

// The fruit a shaken tree drops for one player: it falls from the crown towards the player,
// bounces and rolls to rest, waits to be picked up and is freed when it is.
class ClientFruit
{
public:
    enum State
    {
        kStateInactive = -1,
        kStateFalling = 0,
        kStateReady = 1,
    };
    enum FallPhase
    {
        kPhaseNone = -1,
        kPhaseDropping = 0,
        kPhaseBouncing = 1,
    };

    static constexpr const char* kModelFile = "Res/MapRes/EventRes/Mesh00/Item_Apple.dat";
    static constexpr float kScale = 0.6f;
    static constexpr float kGravity = 98.0f;
    static constexpr float kRestHeight = 0.3f;
    // A bounce slower than this ends the fall.
    static constexpr float kRestSpeed = 3.0f;
    static constexpr float kRollSpeed = 5.0f;
    // The fall is run in steps of at most this, and at most this much of one frame.
    static constexpr float kFallStep = 1.0f / 60.0f;
    static constexpr float kLongestFall = 1.0f;

    // The state's name from the program's table; "" outside it.
    static const char* GetStateName(int state);

    ClientFruit();
    ~ClientFruit();
    ClientFruit(const ClientFruit&) = delete;
    ClientFruit& operator=(const ClientFruit&) = delete;

    // The model from the engine; false when it cannot be made. Without an engine, no model.
    bool Create(IKepEngine* engine);
    void Release();
    // False frees the slot; true puts it in use as it stands.
    void SetActive(bool active);
    // Falls for owner from the tree's cell, starting at position.
    void Drop(int16_t owner, int mapIndex, int treeCol, int treeRow, const D3DXVECTOR3& position);

    void SetState(int state);
    void SetPosition(const D3DXVECTOR3& position) { m_position = position; }
    void Update(float seconds);
    void Render();

    bool IsActive() const { return m_active != 0; }
    int16_t GetOwner() const { return m_owner; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetTreeColumn() const { return m_treeColumn; }
    int GetTreeRow() const { return m_treeRow; }
    int GetState() const { return m_state; }
    int GetFallPhase() const { return m_fallPhase; }
    float GetVerticalSpeed() const { return m_verticalSpeed; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    const D3DXVECTOR3& GetForward() const { return m_forward; }
    const D3DXVECTOR3& GetUp() const { return m_up; }
    IKepObject* GetModel() const { return m_model; }

private:
    void ResetFree();
    void Fall(float seconds);
    void MoveAndRoll(float seconds);

    uint8_t m_active;
    int16_t m_owner;
    int32_t m_mapIndex;
    IKepObject* m_model;
    D3DXVECTOR3 m_position;
    D3DXVECTOR3 m_forward;
    D3DXVECTOR3 m_up;
    float m_rollAngleStep;
    float m_scale;
    int32_t m_treeColumn;
    int32_t m_treeRow;
    float m_verticalSpeed;
    int32_t m_state;
    float m_stateTime;
    int16_t m_fallPhase;
    uint8_t m_bounceStarted;
    float m_bounceSpeed;
    D3DXVECTOR3 m_rollDirection;
};
