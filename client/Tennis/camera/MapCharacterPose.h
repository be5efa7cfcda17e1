#pragma once

#include "engine/include/KepPlatform.h"

// What the map camera reads of the local map character: where it stands, its fishing float, its
// mini-game activity (1 fishing) and fishing state, and its cell on the tile grid.
struct MapCharacterPose
{
    D3DXVECTOR3 m_position{ 0, 0, 0 };
    bool m_floatOut = false;
    D3DXVECTOR3 m_floatPosition{ 0, 0, 0 };
    int m_miniGameActivity = 0;
    int m_fishingState = 0;
    int m_column = 0;
    int m_row = 0;
};
