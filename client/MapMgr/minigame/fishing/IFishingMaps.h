#pragma once

#include <cstdint>

class PlayerFishingAction;

// What the pond's fish and their manager ask of the maps: the current map (only its fish are
// drawn), the local player's fishing (the server's answers go to it) and the character whose float
// a fish reached. MapMgr answers it; the screens hand it to the fishing manager as they set it up.
class IFishingMaps
{
public:
    virtual ~IFishingMaps() = default;

    // -1 without a current map.
    virtual int GetCurrentMapIndex() const = 0;
    // Null without a local player.
    virtual PlayerFishingAction* GetLocalFishingAction() = 0;
    // A fish reached the float of the character with that id; nothing when no map has it.
    virtual void OnFloatBitten(int16_t characterId) = 0;
};

// The stand-in until a screen sets the manager up: no maps.
IFishingMaps* GetNoFishingMaps();
