#include "client/MapMgr/MapMatchMaps.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/NotBuiltYet.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"

bool MapMatchMaps::IsInHouse()
{
    return m_maps->IsInHouse();
}

bool MapMatchMaps::IsCurrentMapTown()
{
    return m_maps->IsCurrentMapTown();
}

void MapMatchMaps::LoadMapResources()
{
    MapHouseRes::GetInstance()->Load();
    MapObjRes::GetInstance()->Load();
}

void MapMatchMaps::ClearMapResources()
{
    MapHouseRes::GetInstance()->Clear();
    MapObjRes::GetInstance()->Clear();
}

void MapMatchMaps::ClearFloatingNumbers()
{
    FloatingNumbersClear();
}

void MapMatchMaps::UpdateFloatingNumbers(float seconds)
{
    FloatingNumbersUpdate(seconds);
}

void MapMatchMaps::RenderFloatingNumbers()
{
    FloatingNumbersRender();
}
