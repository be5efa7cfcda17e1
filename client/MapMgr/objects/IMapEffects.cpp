#include "client/MapMgr/objects/IMapEffects.h"

namespace
{

IMapEffects* g_mapEffects = nullptr;

}

IMapEffects* SetMapEffects(IMapEffects* effects)
{
    IMapEffects* before = g_mapEffects;
    g_mapEffects = effects;
    return before;
}

IMapEffects* GetMapEffects()
{
    return g_mapEffects;
}
