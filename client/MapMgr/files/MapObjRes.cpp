/*
 * Keeps the program's one object list, filled through the shared list reader, and answers lookups
 * with pointers into m_entries, which must not be kept across a Load, ReadIni or Clear.
 */
#include "client/MapMgr/files/MapObjRes.h"

#include <cstring>

namespace
{

const MapResKeys kObjectKeys = { "Obj_Number", "Obj_ID", "Obj_Path" };

}

MapObjRes* MapObjRes::GetInstance()
{
    static MapObjRes instance;
    return &instance;
}

void MapObjRes::Load()
{
    Clear();
    LoadMapResList("Res/MapSet/Script/MapObjRes.ini", kObjectKeys, &m_entries);
}

void MapObjRes::ReadIni(IKepStream* stream)
{
    ReadMapResList(stream, kObjectKeys, &m_entries);
}

void MapObjRes::Clear()
{
    m_entries.clear();
}

// The index is the entry's place in the list, counted from 0, not its Obj_Number.
const MapResEntry* MapObjRes::GetByIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

const MapResEntry* MapObjRes::FindById(const char* text) const
{
    for (const MapResEntry& entry : m_entries)
    {
        if (_stricmp(entry.m_id, text) == 0)
            return &entry;
    }
    return nullptr;
}
