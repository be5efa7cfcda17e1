#pragma once

#include "client/MapMgr/objects/IMapEffects.h"

class ILiveMatch;

// The map objects' effects played from the live match manager's effect table, its ground marker
// and its shared item textures; nothing while no match manager lives.
class MapMatchEffects : public IMapEffects
{
public:
    explicit MapMatchEffects(const ILiveMatch* live) : m_live(live) {}

    void PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction) override;
    int PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction) override;
    void DrawGroundMarker(const D3DXVECTOR3* centre, float size) override;
    IKepTextureHandle* GetSharedItemTexture(int index) override;

private:
    const ILiveMatch* m_live;
};
