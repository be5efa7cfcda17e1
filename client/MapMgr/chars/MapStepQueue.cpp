/*
 * Keeps a character's pending steps in arrival order and converts between direction codes and
 * vectors on the x/z plane, with north along +z. Push appends and Pop hands out the front step,
 * turning its code into a vector and marking the queue as taken. The later states are set from
 * outside through SetState.
 */
#include "client/MapMgr/chars/MapStepQueue.h"

#include <cmath>

namespace
{
// The two tables are read in pairs: code 4 gives (1, -1), south-east. No pair is (0, 0), so the
// division by the length in MapDirectionVector is sound.
const int kCodeX[8] = { -1, 0, 1, 1, 1, 0, -1, -1 };
const int kCodeZ[8] = { 1, 1, 1, 0, -1, -1, -1, 0 };
}

int MapDirectionCode(float x, float z)
{
    // Expects a roughly unit vector: (0.71, -0.71) is east and south, code 4. Components between
    // 0.1 and 0.5 match no band, so (0.3, 0.95) gives 8.
    const bool west = x < -0.5f;
    const bool east = x > 0.5f;
    const bool middleX = x > -0.1f && x < 0.1f;
    const bool north = z > 0.5f;
    const bool south = z < -0.5f;
    const bool middleZ = z > -0.1f && z < 0.1f;
    if (west && north)
        return 0;
    if (middleX && north)
        return 1;
    if (east && north)
        return 2;
    if (east && middleZ)
        return 3;
    if (east && south)
        return 4;
    if (middleX && south)
        return 5;
    if (west && south)
        return 6;
    if (west && middleZ)
        return 7;
    return 8;
}

bool MapDirectionVector(int code, D3DXVECTOR3* out)
{
    if (code < 0 || code > 7)
        return false;
    const float x = static_cast<float>(kCodeX[code]);
    const float z = static_cast<float>(kCodeZ[code]);
    const float length = std::sqrt(x * x + z * z);
    *out = D3DXVECTOR3(x / length, 0.0f, z / length);
    return true;
}

void MapStepQueue::Push(uint8_t map, uint8_t direction, int col, int zRow, int motion, int value)
{
    // The test comes before the append, so 31 steps can wait; the next push drops them all and
    // leaves just the new one.
    if (m_steps.size() > static_cast<size_t>(kMaxWaiting))
        m_steps.clear();
    m_steps.push_back(MapQueuedStep{ direction, map, col, zRow, motion, value });
}

bool MapStepQueue::Pop(D3DXVECTOR3* direction, uint8_t* map, int* col, int* zRow, int* motion, int* value)
{
    if (m_steps.empty())
        return false;
    const MapQueuedStep step = m_steps.front();
    m_steps.pop_front();
    // The result is ignored on purpose: for code 8 the caller's vector stays as it was.
    MapDirectionVector(step.m_direction, direction);
    *map = step.m_map;
    *col = step.m_col;
    *zRow = step.m_zRow;
    *motion = step.m_motion;
    *value = step.m_value;
    m_state = StateTaken;
    return true;
}

int MapStepQueue::CountRunSteps() const
{
    int count = 0;
    for (const MapQueuedStep& step : m_steps)
    {
        if (step.m_motion == 1)
            ++count;
    }
    return count;
}
