#pragma once

#include "engine/include/KepPlatform.h"

class IKepEngine;

// The parts of a 3D view's drawing that are its own: where its models stand, and its two passes.
class IModelViewPasses
{
public:
    virtual ~IModelViewPasses() = default;

    virtual void PlaceModels() = 0;
    // dt in seconds (0 while the view does not animate).
    virtual void DrawOpaque(float dt) = 0;
    virtual void DrawTranslucent() = 0;
};

// The frame every 3D view inside a GUI control draws in: the engine's view and projection saved,
// the control's rectangle as viewport with a 35-degree projection, only the depth cleared there,
// the look from eye to target, the view's models placed, the default 3D states, the opaque then
// the blended pass, the effects, and then the shaders unbound, the whole screen as viewport and
// the saved matrices back.
void RenderModelViewFrame(IKepEngine* engine, const RECT& screen, const D3DXVECTOR3& eye, const D3DXVECTOR3& target,
                          bool animate, IModelViewPasses* passes);
