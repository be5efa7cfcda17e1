#pragma once

#include <memory>
#include <vector>

class IMiniGameHolder;
class PlayerTreeShakeAction;
struct MapEventSpotDef;

// What the fruit trees and their gatherer ask of the maps: the current map (only its trees and
// fruit are drawn), the local player the shake answers reach, and the spots a loaded map's file
// gave, which name its trees. MapMgr answers it; the screens hand it to the gatherer as they set
// it up.
class IGathererMaps
{
public:
    virtual ~IGathererMaps() = default;

    // -1 without a current map.
    virtual int GetCurrentMapIndex() const = 0;
    // The local player and its shake action; null without one.
    virtual IMiniGameHolder* GetLocalHolder() = 0;
    virtual PlayerTreeShakeAction* GetLocalShakeAction() = 0;
    // The event spots of map index as its file gave them (until its spots are built); null
    // outside the list.
    virtual const std::vector<std::unique_ptr<MapEventSpotDef>>* GetEventDefinitions(int mapIndex) const = 0;
};

// The stand-in until a screen sets the gatherer up: no maps.
IGathererMaps* GetNoGathererMaps();
