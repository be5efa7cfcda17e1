/*
 * Keeps the program's one house list and refills it through the shared list reader; ReadIni
 * appends, so Clear has to come first where a fresh list is wanted.
 */
#include "client/MapMgr/files/MapHouseRes.h"

namespace
{

const MapResKeys kHouseKeys = { "House_Index", "House_ID", "House_Path" };

}

MapHouseRes* MapHouseRes::GetInstance()
{
    static MapHouseRes instance;
    return &instance;
}

void MapHouseRes::Load()
{
    Clear();
    LoadMapResList("Res/MapSet/Script/MapHouseRes.ini", kHouseKeys, &m_entries);
}

void MapHouseRes::ReadIni(IKepStream* stream)
{
    ReadMapResList(stream, kHouseKeys, &m_entries);
}

void MapHouseRes::Clear()
{
    m_entries.clear();
}

// The pointer leads into m_entries, so it must not be kept across a Load, ReadIni or Clear.
const MapResEntry* MapHouseRes::FindByIndex(int index) const
{
    for (const MapResEntry& entry : m_entries)
    {
        if (entry.m_number == static_cast<uint32_t>(index))
            return &entry;
    }
    return nullptr;
}
