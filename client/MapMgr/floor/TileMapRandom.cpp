#include "client/MapMgr/floor/TileMap.h"

void TileMap::AddSpawnPoint(int col, int row)
{
    m_spawnPoints.push_back(MapCell{col, row});
}
