/*
 * Draws a town map in two passes, setting the engine state before each, so that blended models are
 * laid over the finished opaque scene.
 */
#include "client/MapMgr/TownMapPasses.h"

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "engine/include/IKepEngine.h"

namespace
{

const DWORD kOpaqueAlphaReference = 127;

}

void RenderTownMapPasses(IKepEngine* engine)
{
    MapMgr* maps = MapMgr::GetInstance();
    GathererMgr* gatherer = GathererMgr::GetInstance();
    engine->SetAlphaBlendMode(false);
    engine->SetRenderState(D3DRS_ALPHAREF, kOpaqueAlphaReference);
    engine->EnableFog(true);
    ClientFishingMgr::GetInstance()->Render();
    maps->RenderOpaque();
    gatherer->RenderTrees();
    gatherer->RenderFruits();
    engine->SetAlphaBlendMode(true);
    // Lowered before the blended pass, since a reference of 127 could make an alpha test drop
    // faint pixels.
    engine->SetRenderState(D3DRS_ALPHAREF, 0);
    maps->RenderTranslucent();
    engine->SetAlphaBlendMode(false);
}
