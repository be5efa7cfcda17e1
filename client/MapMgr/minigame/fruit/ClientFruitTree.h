#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

class IKepEngine;
class IKepObject;

// One shakeable fruit tree of the map mode as the client shows it: standing, or shaking while a
// player plays for its fruit and for a second after the fruit fell. Made by the map's fruit-tree
// events; whether it has fruit is the server's word.
class ClientFruitTree
{
public:
    enum ShakeState
    {
        kShakeNone = -1,
        kShakeIdle = 0,
        kShakeShaking = 1,
    };
    enum Animation
    {
        kAnimStanding = 0,
        kAnimShaking = 1,
    };

    static constexpr const char* kModelFile = "Res/MapRes/EventRes/Mesh00/Tree_Shake.dat";
    static constexpr int kBlendMs = 500;
    // The tree shakes on this long once its fruit fell.
    static constexpr float kShakeAfterDrop = 1.0f;

    ClientFruitTree();
    ~ClientFruitTree();
    ClientFruitTree(const ClientFruitTree&) = delete;
    ClientFruitTree& operator=(const ClientFruitTree&) = delete;

    // The model from the engine; false when it cannot be made. Without an engine, no model.
    bool Create(IKepEngine* engine);
    void Release();
    // In use on the map cell, idle, its heading turned by the angle (radians) about the vertical.
    void Place(int mapIndex, int col, int row, float angle);
    // Back to a free slot.
    void Disable();

    void SetShakeState(int state);
    void SetFruitDropped() { m_fruitDropped = 1; }
    void Update(float seconds);
    void Render();

    bool IsActive() const { return m_active != 0; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    bool IsAt(int mapIndex, int col, int row) const;
    int GetShakeState() const { return m_shakeState; }
    bool HasFruitDropped() const { return m_fruitDropped != 0; }
    const D3DXVECTOR3& GetPosition() const { return m_position; }
    const D3DXVECTOR3& GetHeading() const { return m_heading; }
    IKepObject* GetModel() const { return m_model; }
    int GetAppliedAnimation() const { return m_appliedAnimation; }

private:
    void RequestAnimation(int animation);

    uint8_t m_active;
    int32_t m_mapIndex;
    IKepObject* m_model;
    D3DXVECTOR3 m_position;
    D3DXVECTOR3 m_heading;
    float m_scale;
    int32_t m_column;
    int32_t m_row;
    int32_t m_requestedAnimation;
    int32_t m_requestedBlendMs;
    float m_requestedStart;
    int32_t m_appliedAnimation;
    uint8_t m_notLooped;
    int32_t m_shakeState;
    float m_stateTime;
    int16_t m_shakeStep;
    float m_shakeTimer;
    uint8_t m_fruitDropped;
};
