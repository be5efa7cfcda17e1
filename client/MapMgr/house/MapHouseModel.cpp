/*
 * Adds two things to MapObject: a half turn after a successful load, and a part choice passed on
 * to a loaded model.
 */
#include "client/MapMgr/house/MapHouseModel.h"

#include "engine/include/IKepObject.h"

MapHouseModel::MapHouseModel()
{
}

MapHouseModel::~MapHouseModel()
{
}

bool MapHouseModel::LoadModel(const char* fileName)
{
    if (!MapObject::LoadModel(fileName))
        return false;
    TurnBy(3.1415927f);
    return true;
}

void MapHouseModel::SetPart(int part, int variant, int skin)
{
    if (m_model != nullptr)
        m_model->SetPartVariant(part, variant, skin);
}
