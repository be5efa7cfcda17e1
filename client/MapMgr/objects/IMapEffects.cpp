/*
 * Keeps the single effects pointer that the map objects share, replaced and read through two
 * functions.
 */
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/config/HandDown.h"

namespace
{

HandedDown<IMapEffects> g_mapEffects("the map effects", nullptr);

}

IMapEffects* SetMapEffects(IMapEffects* effects)
{
    return g_mapEffects.Set(effects);
}

IMapEffects* GetMapEffects()
{
    return g_mapEffects.Get();
}
