#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <deque>

// One move of a character as it travels over the network: the cell to go to (its row stored
// negated, as a world z-row), the direction code to face (0-7, clockwise from north-west), the
// game motion to play there and a value (a hit's number, shown as it lands).
struct MapQueuedStep
{
    uint8_t m_direction;
    uint8_t m_map;
    int32_t m_col;
    int32_t m_zRow;
    int32_t m_motion;
    int32_t m_value;
};

// The steps a character still has to play, oldest first, and how far the one taken last has
// been played (0 idle, 1 just taken, 2 walking there, 3 arrived, 4 turning, 5 acting, 6 showing
// its number).
class MapStepQueue
{
public:
    // A character this far behind drops what waits rather than replay it late.
    enum
    {
        kMaxWaiting = 30
    };
    enum
    {
        StateIdle = 0,
        StateTaken = 1,
        StateWalking = 2,
        StateArrived = 3,
        StateTurning = 4,
        StateAct = 5,
        StateNumber = 6
    };

    MapStepQueue() : m_state(StateIdle) {}

    void Reset() { m_state = StateIdle; }
    void Clear() { m_steps.clear(); }
    void Push(uint8_t map, uint8_t direction, int col, int zRow, int motion, int value);
    // The oldest step, taken; state 1. Direction codes 0-7 give their unit vector; a code above 7
    // has none, so *direction keeps what the caller put there (its facing). False when empty.
    bool Pop(D3DXVECTOR3* direction, uint8_t* map, int* col, int* zRow, int* motion, int* value);
    // Waiting steps of motion 1 (run).
    int CountRunSteps() const;
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    size_t GetCount() const { return m_steps.size(); }
    const std::deque<MapQueuedStep>& GetSteps() const { return m_steps; }

private:
    int m_state;
    std::deque<MapQueuedStep> m_steps;
};

// Direction codes of the characters (shared with monsters and the path finder): 0 north-west,
// 1 north, 2 north-east, 3 east, 4 south-east, 5 south, 6 south-west, 7 west; 8 none of these.
int MapDirectionCode(float x, float z);
// The unit vector of codes 0-7; false, out untouched, for any other.
bool MapDirectionVector(int code, D3DXVECTOR3* out);
