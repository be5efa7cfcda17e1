#pragma once

#include "engine/include/KepPlatform.h"

class IKepEngine;

// Flat quads on the ground (blob shadows, markers, zones) in the plane y = 0 around centre, drawn
// with the texture the caller bound to stage 0, lighting off, no culling and no depth writes; the
// engine's default states are put back after.
void DrawGroundQuad(IKepEngine* engine, const D3DXVECTOR3& centre, float size, D3DCOLOR colour);
// width along x, length along z.
void DrawGroundRect(IKepEngine* engine, const D3DXVECTOR3& centre, float width, float length, D3DCOLOR colour);

// Position, normal, colour and one texture coordinate pair: 36 bytes.
struct GroundVertex
{
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
const DWORD kGroundVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
