#pragma once

#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/camera/CFrustum.h"
#include "engine/include/IKepEngine.h"

#include <string>

// The map viewer's view and frame (header only; link the map library): high above the current
// map's start cell, looking down on it from the near side, so the sample town shows whole.
const float kMapViewerHeight = 230.0f;
const float kMapViewerBack = 140.0f;

// A whole-floor view (a random floor, whose start cell is its corner) looks at its centre from
// `scale` times as far.
struct MapViewerFocus
{
    bool whole = false;
    float scale = 1.0f;
};

inline void GetMapViewerView(const MapMgr* maps, D3DXMATRIX* view, D3DXMATRIX* projection,
                             const MapViewerFocus& focus = MapViewerFocus())
{
    int col = 0;
    int row = 0;
    maps->GetStartCell(&col, &row);
    D3DXVECTOR3 at(5.0f * col, 0.0f, -5.0f * row);
    if (focus.whole)
    {
        int x = 0;
        int z = 0;
        maps->GetWorldSize(&x, &z);
        at = D3DXVECTOR3(0.5f * x, 0.0f, 0.5f * z);
    }
    const D3DXVECTOR3 eye(at.x, kMapViewerHeight * focus.scale, at.z - kMapViewerBack * focus.scale);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(projection, D3DX_PI / 3.0f, 4.0f / 3.0f, 5.0f, 3000.0f);
}

// Where a world point lies on a width x height screen of the viewer's view.
inline POINT ProjectMapPoint(const MapMgr* maps, const D3DXVECTOR3& point, int width, int height)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    GetMapViewerView(maps, &view, &projection);
    D3DXMATRIX both = view * projection;
    D3DXVECTOR3 clip;
    D3DXVec3TransformCoord(&clip, &point, &both);
    POINT screen = { static_cast<LONG>((clip.x + 1.0f) * 0.5f * width),
                     static_cast<LONG>((1.0f - clip.y) * 0.5f * height) };
    return screen;
}

// One frame of the current map as a house stage draws it: the frustum from the view, the
// quadtree's culling, the maps' update, both passes; into the back buffer (not presented).
inline bool DrawMapFrame(IKepEngine* engine, MapMgr* maps, float seconds,
                         const MapViewerFocus& focus = MapViewerFocus())
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    GetMapViewerView(maps, &view, &projection, focus);
    engine->UpdateFrameTime();
    if (engine->BeginFrame() != 0)
        return false;
    engine->Clear(0xFF000000);
    engine->SetTransform(2, &view);
    engine->SetTransform(3, &projection);
    CFrustum::GetInstance()->Build(&view, &projection);
    MapQuadTree::GetInstance()->Update(MapMgr::GetInstance());
    maps->Update(seconds);
    maps->RenderOpaque();
    engine->SetAlphaBlendMode(true);
    maps->RenderTranslucent();
    engine->SetAlphaBlendMode(false);
    engine->EndFrame();
    return true;
}

// The viewer's walk: the local player's character (model 0) made on the current map's start
// cell, over the path grids the stages build once the maps stand, and asked to walk to the cell.
// The player and skill tables must be loaded. Null, with why, when it cannot be made or cannot go.
inline MapCharacter* StartMapWalk(MapMgr* maps, int col, int row, std::string* error)
{
    maps->RebuildPathFinders();
    MapCharacter* walker = maps->CreateCharacter(MapObject::KindStartPoint, 0, 0);
    if (walker == nullptr)
        return *error = "the local player's character could not be made", nullptr;
    int startCol = 0;
    int startRow = 0;
    maps->GetStartCell(&startCol, &startRow);
    walker->SetCell(startCol, startRow);
    if (!walker->MoveTo(maps->GetCurrentMapIndex(), col, row))
        return *error = "the character cannot walk to that cell", nullptr;
    return walker;
}
