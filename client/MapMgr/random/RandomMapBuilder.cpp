#include "client/MapMgr/random/RandomMapBuilder.h"

RandomMapBuilder* RandomMapBuilder::GetInstance()
{
    static RandomMapBuilder instance;
    return &instance;
}

RandomMapBuilder::RandomMapBuilder()
    : m_floorCount(0)
{
}

bool RandomMapBuilder::LoadInfoList()
{
    return true;
}

void RandomMapBuilder::Clear()
{
}

void RandomMapBuilder::ResetFloorState()
{
    m_floorCount = 0;
}
