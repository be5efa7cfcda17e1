/*
 * Draws a small 3D scene inside a rectangle of the screen and then gives the engine its own camera
 * back. The caller supplies the eye, the target and an object whose three callbacks place and draw
 * the models. They run inside this call, between the setting and the restoring of the matrices, so
 * they can rely on the view's camera being in force. With no engine or no passes it returns before
 * changing anything.
 */
#include "client/mapviews/lottery/ModelViewFrame.h"

#include "client/popups/character/ICharacterViewPlayer.h"
#include "engine/include/IKepEngine.h"

namespace
{
const int kViewTransform = 2;
const int kProjectionTransform = 3;
const float kFieldOfView = 0.6108652f;
const float kNear = 1.0f;
const float kFar = 50000.0f;
}

void RenderModelViewFrame(IKepEngine* engine, const RECT& screen, const D3DXVECTOR3& eye, const D3DXVECTOR3& target,
                          bool animate, IModelViewPasses* passes)
{
    if (engine == nullptr || passes == nullptr)
        return;
    D3DXMATRIX savedView;
    D3DXMATRIX savedProjection;
    engine->GetTransform(kViewTransform, &savedView);
    engine->GetTransform(kProjectionTransform, &savedProjection);

    const int width = screen.right - screen.left;
    const int height = screen.bottom - screen.top;
    engine->SetViewport(screen.left, screen.top, width, height);
    D3DXMATRIX projection;
    // A 300 by 200 rectangle gives an aspect of 1.5; a height of zero or less falls back to 1.0,
    // which avoids dividing by zero.
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, height > 0 ? float(width) / float(height) : 1.0f, kNear,
                               kFar);
    engine->SetTransform(kProjectionTransform, &projection);
    // Only the depth, and only within the viewport: the rest of the screen stays as drawn.
    IDirect3DDevice9* device = engine->GetDevice();
    // With no rectangles given, the clear covers the current viewport, so SetViewport has to come
    // first.
    if (device != nullptr)
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    engine->SetTransform(kViewTransform, &view);

    passes->PlaceModels();
    engine->BeginCustomState();
    GetCharacterViewSource()->SetDefaultRenderStates();
    // Turns milliseconds into seconds: 16 becomes 0.016. A view that is not animated still draws,
    // with a step of 0.
    const float dt = animate ? engine->GetFrameTime() * 0.001f : 0.0f;
    engine->SetAlphaBlendMode(false);
    passes->DrawOpaque(dt);
    engine->SetAlphaBlendMode(true);
    passes->DrawTranslucent();
    engine->SetAlphaBlendMode(false);

    // The effects come after both passes but before the restore, so they are drawn over the models
    // with this view's camera and viewport.
    engine->UpdateAndRenderEffects();
    if (device != nullptr)
    {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
    engine->SetViewport(0, 0, engine->GetScreenWidth(), engine->GetScreenHeight());
    // The saved matrices go back last, so that whatever is drawn next does not inherit this
    // camera.
    engine->SetTransform(kViewTransform, &savedView);
    engine->SetTransform(kProjectionTransform, &savedProjection);
}
