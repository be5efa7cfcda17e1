/*
 * Answers the maps interface with no current map, no player and no event spots, so a gatherer
 * without real maps can ask without testing for null.
 */
#include "client/MapMgr/minigame/fruit/IGathererMaps.h"

namespace
{

class NoGathererMaps : public IGathererMaps
{
public:
    int GetCurrentMapIndex() const override { return -1; }
    IMiniGameHolder* GetLocalHolder() override { return nullptr; }
    PlayerTreeShakeAction* GetLocalShakeAction() override { return nullptr; }
    const std::vector<std::unique_ptr<MapEventSpotDef>>* GetEventDefinitions(int) const override { return nullptr; }
};

NoGathererMaps g_noGathererMaps;

}

IGathererMaps* GetNoGathererMaps()
{
    return &g_noGathererMaps;
}
