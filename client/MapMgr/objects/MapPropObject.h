#pragma once

#include "client/MapMgr/objects/MapObject.h"

// A prop of a map: a pet-type model of the player-resource table; the map places it.
class MapPropObject : public MapObject
{
public:
    MapPropObject();
    ~MapPropObject() override;

    // Model type 1 with its match animations. False when the table makes none.
    bool LoadPropModel(int modelNumber);
};
