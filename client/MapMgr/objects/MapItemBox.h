#pragma once

#include "client/MapMgr/objects/MapPropObject.h"

#include <cstdint>

// The item cube lying on a random dungeon floor: half size, one pick sphere, a random yaw.
class MapItemBox : public MapPropObject
{
public:
    enum
    {
        kNoItem = 255
    };
    static constexpr const char* kModelFile = "Res/StageObj/Extra/Item_Cube.dat";

    MapItemBox();

    // The engine makes the model plainly (not through the player-resource table); the yaw is
    // rand() % 361 taken as radians. False when no model results.
    bool Load(const char* fileName, int col, int row, uint8_t itemId);
    uint8_t GetItemId() const { return m_itemId; }

private:
    uint8_t m_itemId;
};
