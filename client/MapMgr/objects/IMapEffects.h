#pragma once

#include "engine/include/KepPlatform.h"

class IKepTextureHandle;

// The match's effect table as the map objects play from it (effect 14 when a one-shot motion with
// the end effect ends, the fishing splashes and ripples 37-39), its ground marker the floors draw
// under what stands on them, and its shared item textures the characters' racket trails take.
// client/app hands down the match manager's (MapMatchEffects); while none is handed down nothing
// is played or drawn.
class IMapEffects
{
public:
    virtual ~IMapEffects() = default;

    virtual void PlayEffect(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction) = 0;
    // The same, answering the playing instance's id for IKepEngine::StopEffect (0: none started).
    virtual int PlayEffectAt(int index, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction) = 0;
    virtual void DrawGroundMarker(const D3DXVECTOR3* centre, float size) = 0;
    // Shared item texture n (the racket tails); null past the end.
    virtual IKepTextureHandle* GetSharedItemTexture(int index) = 0;
};

// Null takes it back; answers the one before.
IMapEffects* SetMapEffects(IMapEffects* effects);
IMapEffects* GetMapEffects();
