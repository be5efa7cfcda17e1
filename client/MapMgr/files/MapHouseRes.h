#pragma once

#include "client/MapMgr/files/MapResList.h"

#include <vector>

// The house shells' list ("Res/MapSet/Script/MapHouseRes.ini"): which mesh a house map's house
// index stands for. Read at start-up and again with the match's scripts.
class MapHouseRes
{
public:
    static MapHouseRes* GetInstance();

    // Empties the list, then reads the file; a file that cannot be opened leaves it empty.
    void Load();
    void ReadIni(IKepStream* stream);
    void Clear();

    // The first entry whose House_Index equals index.
    const MapResEntry* FindByIndex(int index) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    MapHouseRes() = default;

    std::vector<MapResEntry> m_entries;
};
