/*
 * Provides one shared IRandomFloorMaps that does nothing, so callers without maps need not pass
 * null.
 */
#include "client/MapMgr/random/IRandomFloorMaps.h"

namespace
{

class NoRandomFloorMaps : public IRandomFloorMaps
{
public:
    IRandomFloorGate* GetRandomFloorGate() const override { return nullptr; }
    void SetFloorEntryTarget(int, int, int) override {}
};

NoRandomFloorMaps g_noRandomFloorMaps;

}

IRandomFloorMaps* GetNoRandomFloorMaps()
{
    return &g_noRandomFloorMaps;
}
