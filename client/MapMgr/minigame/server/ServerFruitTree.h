#pragma once

#include <cstdint>

class FakeServer;

// One fruit tree of the quest map as the local server keeps it: it regrows one fruit, is shaken
// by one player at a time, and hands its fruit to the rhythm game's result.
class ServerFruitTree
{
public:
    enum State
    {
        TREESTATE_NONE = -1,
        TREESTATE_IDLE = 0,
        TREESTATE_SHAKING = 1,
        TREESTATE_ENDING = 2,
    };

    // A shake without fruit ends by itself after this long.
    static constexpr float kEmptyShakeTime = 3.0f;

    void Attach(FakeServer* server) { m_server = server; }

    // On the map cell (column, row); false for a negative cell or an interval not above 0.
    bool Setup(int mapIndex, int column, int row, float interval);
    void Update(float seconds);
    void Disable();

    // A shake by the player at roomPosition; the state the shake request and its end set.
    void StartShake(int16_t roomPosition);
    void EndShake() { SetState(TREESTATE_ENDING); }
    // One fruit taken by the rhythm game's result; the shake ends.
    void TakeFruit();

    bool IsActive() const { return m_active; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    int GetState() const { return m_state; }
    int16_t GetOwner() const { return m_owner; }
    int GetFruitCount() const { return m_fruitCount; }
    float GetInterval() const { return m_interval; }

private:
    void SetState(int state);
    void SendShakeEnded();

    FakeServer* m_server = nullptr;
    bool m_active = false;
    bool m_enabled = false;
    int m_mapIndex = -1;
    int m_column = -1;
    int m_row = -1;
    int m_state = TREESTATE_NONE;
    int16_t m_owner = -1;
    int m_fruitCount = 0;
    float m_regrowthTimer = 0.0f;
    float m_interval = -1.0f;
    float m_emptyShakeTime = 0.0f;
    float m_stateTime = 0.0f;
};
