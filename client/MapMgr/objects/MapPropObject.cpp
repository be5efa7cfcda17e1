/*
 * Gets its model by number from the player-resource table; the old model and pick spheres go
 * first, even if none follows.
 */
#include "client/MapMgr/objects/MapPropObject.h"

#include "client/actors/CPlayerResTable.h"

MapPropObject::MapPropObject()
{
}

MapPropObject::~MapPropObject()
{
}

bool MapPropObject::LoadPropModel(int modelNumber)
{
    ReleaseModel();
    m_model = CPlayerResTable::GetInstance()->CreateModel(1, modelNumber, false);
    return m_model != nullptr;
}
