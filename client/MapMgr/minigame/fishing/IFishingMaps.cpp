/*
 * Supplies one shared object that reports no current map and no local player, and ignores bitten
 * floats.
 */
#include "client/MapMgr/minigame/fishing/IFishingMaps.h"

namespace
{

class NoFishingMaps : public IFishingMaps
{
public:
    int GetCurrentMapIndex() const override { return -1; }
    PlayerFishingAction* GetLocalFishingAction() override { return nullptr; }
    void OnFloatBitten(int16_t) override {}
};

NoFishingMaps g_noFishingMaps;

}

IFishingMaps* GetNoFishingMaps()
{
    return &g_noFishingMaps;
}
