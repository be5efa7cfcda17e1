#pragma once

#include "client/MapMgr/files/MapResList.h"

#include <vector>

// The map objects' list ("Res/MapSet/Script/MapObjRes.ini"): which mesh an object id of a map
// file or an event's NPC index stands for. Read at start-up and again with the match's scripts.
class MapObjRes
{
public:
    static MapObjRes* GetInstance();

    // Empties the list, then reads the file; a file that cannot be opened leaves it empty.
    void Load();
    void ReadIni(IKepStream* stream);
    void Clear();

    // Null when index is not an entry's position.
    const MapResEntry* GetByIndex(int index) const;
    // The first entry whose Obj_ID equals text, ignoring case.
    const MapResEntry* FindById(const char* text) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    MapObjRes() = default;

    std::vector<MapResEntry> m_entries;
};
