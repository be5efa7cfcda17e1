/*
 * Forwards effect, marker and texture requests to the match manager that is live at that moment.
 * The manager is looked up anew on each call and not kept, so a match may start or end between
 * calls; m_live itself is used unchecked and must stay valid as long as this object.
 */
#include "client/MapMgr/objects/MapMatchEffects.h"

#include "client/Tennis/ILiveMatch.h"
#include "client/Tennis/TennisGameMgr.h"

void MapMatchEffects::PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction)
{
    TennisGameMgr* match = m_live->GetMatch();
    if (match != nullptr)
        match->PlayEffect(index, scale, position, direction, nullptr);
}

int MapMatchEffects::PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction)
{
    TennisGameMgr* match = m_live->GetMatch();
    // The answer when no match lives.
    int id = 0;
    if (match != nullptr)
        match->PlayEffectAt(index, scale, position, direction, nullptr, &id);
    return id;
}

void MapMatchEffects::DrawGroundMarker(const D3DXVECTOR3* centre, float size)
{
    TennisGameMgr* match = m_live->GetMatch();
    if (match != nullptr)
        match->DrawGroundMarker(centre, size);
}

IKepTextureHandle* MapMatchEffects::GetSharedItemTexture(int index)
{
    const TennisGameMgr* match = m_live->GetMatch();
    return match != nullptr ? match->GetSharedItemTexture(index) : nullptr;
}
