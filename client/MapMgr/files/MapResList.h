#pragma once

#include <cstdint>
#include <vector>

class IKepStream;

// One entry of the object or the house resource list: Obj_Number / House_Index, Obj_ID /
// House_ID (what map files name), Obj_Path / House_Path (the mesh).
struct MapResEntry
{
    uint32_t m_number = 0;
    char m_id[256] = {};
    char m_path[256] = {};
};

// The keys of one list's sections.
struct MapResKeys
{
    const char* number;
    const char* id;
    const char* path;
};

// Every section after the first one is an entry, in file order, once the file has a section
// "Default"; entries are appended. Nothing is read from a stream that is no INI text.
void ReadMapResList(IKepStream* stream, const MapResKeys& keys, std::vector<MapResEntry>* entries);
// Opens the encrypted list (extension "set") and reads it; false when it cannot be opened.
bool LoadMapResList(const char* path, const MapResKeys& keys, std::vector<MapResEntry>* entries);
