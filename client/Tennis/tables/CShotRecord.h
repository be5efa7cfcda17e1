#pragma once

#include <d3dx9math.h>

#include <cstdint>

// One shot as the hit planner describes it and the ball flies it.
class CShotRecord
{
public:
    CShotRecord();

    D3DXVECTOR3 m_start;
    // From the start to the aimed landing point; its y is 0 for every shot a player makes.
    D3DXVECTOR3 m_displacement;
    // Sideways bend added to the x of the curve's inner control points.
    float m_curve;
    float m_addedSpeed;
    int32_t m_shotType;
    // The hit row (0 to 12), 13 for a racket special, 5 when the hit had no row.
    int32_t m_hitRow;
    int32_t m_chargeLevel;
    // 0 for none, else a skill effect number plus 1.
    int32_t m_unstableEffect;
    int32_t m_playerId;
};
