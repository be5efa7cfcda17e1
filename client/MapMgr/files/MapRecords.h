#pragma once

#include "client/MapMgr/objects/MapObject.h"

#include <cstdint>
#include <string>
#include <vector>

class IKepObject;

// The records of a map file as the floors keep them.

// A map or grid side may not exceed this many tiles: a larger path grid would not fit the 32-bit
// client.
const int kMapMaxSide = 256;

// How one layer of a map is drawn and walked.
struct TileLayerInfo
{
    std::string m_name;
    // The grid holds corner codes 1-15; never set on a layer with fewer than 15 model names.
    bool m_autoTile = false;
    // Interior pieces (6) block walking; the models keep wrapping texture addressing.
    bool m_water = false;
    // 1 raised (height above 1), -1 sunken (below -1), 0 flat.
    int m_direction = 0;
    int m_linkedLayer = 0;
    float m_height = 0.0f;
    bool m_visible = true;
    bool m_loaded = false;
    // Tile value v draws model v - 1.
    std::vector<std::string> m_modelNames;
    // One per model name while the map is active, null where a name did not load; owned.
    std::vector<IKepObject*> m_models;
};

// A cell of the map's blocked, prop and reserved lists.
struct MapCell
{
    int32_t m_col;
    int32_t m_row;
};

// An object template of a map file; placed objects name it by position.
struct MapObjectTemplate
{
    std::string m_name;
    // An Obj_ID of the object resource list.
    std::string m_objectId;
    uint8_t m_flagA = 0;
    uint8_t m_flagB = 0;
};

struct MapPlacedObject
{
    int32_t m_templateIndex = 0;
    MapObject m_object;
};
