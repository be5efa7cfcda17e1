#pragma once

#include "client/MapMgr/files/MapEventDef.h"
#include "client/MapMgr/files/MapRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IKepStream;
class MapFileReader;

// A layer grid as its record gives it.
struct MapGridRecord
{
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<int32_t> m_values;
};

// Everything of a map file after its header, read and checked whole before any of it reaches a
// map, so a damaged file leaves nothing half-read behind.
struct MapFileBody
{
    uint32_t m_version = 100;
    bool m_house = false;
    int32_t m_startCol = 0;
    int32_t m_startRow = 0;
    // The layers as the file describes them (the auto-tile flag not yet cleared).
    std::vector<TileLayerInfo> m_layers;
    std::vector<MapGridRecord> m_grids;
    std::vector<MapObjectTemplate> m_templates;
    std::vector<std::unique_ptr<MapPlacedObject>> m_placedObjects;
    std::vector<std::unique_ptr<MapEventSpotDef>> m_eventSpots;
    std::vector<MapCell> m_blockedCells;
    std::vector<MapCell> m_propPositions;
    std::vector<MapCell> m_reservedCells;
    int32_t m_houseIndex = 0;
};

// The versions of map files this client reads.
const uint32_t kFirstMapVersion = 100;
const uint32_t kLastMapVersion = 108;

// Reads a body. Every grid must be mapWidth x mapHeight, or, for a template (mapWidth 0), as
// large as the first grid, with 1-256 tiles a side. False with the reason kept in the reader.
bool ReadMapFileBody(MapFileReader* reader, int mapWidth, int mapHeight, MapFileBody* body);
// A map file's header: its name and its size in tiles, each side 1-256. False, traced with
// sourceName, when the header is damaged.
bool ReadMapHeader(IKepStream* stream, const char* sourceName, std::string* name, int* width, int* height);
