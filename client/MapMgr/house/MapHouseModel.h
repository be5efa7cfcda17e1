#pragma once

#include "client/MapMgr/objects/MapObject.h"

// The shell of a house map, whose parts the player's house items select.
class MapHouseModel : public MapObject
{
public:
    MapHouseModel();
    ~MapHouseModel() override;

    // The shell's mesh is built facing the other way: it is turned by pi once loaded.
    bool LoadModel(const char* fileName) override;
    // Nothing without a model.
    void SetPart(int part, int variant, int skin);
};
