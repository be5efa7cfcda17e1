/*
 * Adds up frame time for one spawn point and asks the server for a fish when the interval is
 * reached. Attach must have set the server before Update runs on an active spawner.
 */
#include "client/MapMgr/minigame/server/FishSpawner.h"

#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/config/MapCell.h"

namespace
{
const int kSpawnFishMode = 0;
}

bool FishSpawner::Setup(int mapIndex, int mode, int column, int row, float interval)
{
    // Written as a negation so that a NaN interval is refused as well.
    if (column < 0 || row < 0 || !(interval > 0.0f))
        return false;
    m_mapIndex = mapIndex;
    m_mode = mode;
    m_column = column;
    m_row = row;
    // Rows run towards negative z: column 3, row 2 lies at 3 and -2 cell sizes.
    m_position = D3DXVECTOR3(column * kMapCellSize, 0.0f, -row * kMapCellSize);
    m_timer = 0.0f;
    m_interval = interval;
    m_active = true;
    m_enabled = true;
    return true;
}

void FishSpawner::Disable()
{
    m_active = false;
    m_enabled = false;
    m_mapIndex = -1;
    m_mode = -1;
    m_column = -1;
    m_row = -1;
    m_position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_timer = 0.0f;
    m_interval = -1.0f;
}

void FishSpawner::Update(float seconds)
{
    if (!m_active || !m_enabled)
        return;
    m_timer += seconds;
    if (m_timer < m_interval)
        return;
    // Any excess is dropped: with an interval of 5, a frame of 12 seconds still asks for one fish.
    m_timer = 0.0f;
    if (m_mode == kSpawnFishMode)
        m_server->SpawnFish(*this);
}
