/*
 * Draws a coloured, textured rectangle flat on the ground as two triangles built on the stack for
 * each call. The engine's custom state is opened and closed around the draw, so both calls have to
 * stay paired.
 */
#include "client/Tennis/court/GroundDrawing.h"

#include "engine/include/IKepEngine.h"

static_assert(sizeof(GroundVertex) == 36, "the ground quads are drawn with 36-byte vertices");

void DrawGroundRect(IKepEngine* engine, const D3DXVECTOR3& centre, float width, float length, D3DCOLOR colour)
{
    if (engine == nullptr)
        return;
    const float w = width * 0.5f;
    const float l = length * 0.5f;
    // u grows along x and v falls along z, from 1 at the near edge (-l) to 0 at the far one. A
    // width of 4 spans x from -2 to 2.
    const GroundVertex vertices[6] = {
        { -w, 0, -l, 0, 1, 0, colour, 0, 1 }, { -w, 0, l, 0, 1, 0, colour, 0, 0 }, { w, 0, -l, 0, 1, 0, colour, 1, 1 },
        { -w, 0, l, 0, 1, 0, colour, 0, 0 },  { w, 0, l, 0, 1, 0, colour, 1, 0 },  { w, 0, -l, 0, 1, 0, colour, 1, 1 },
    };
    engine->BeginCustomState();
    D3DXMATRIX world;
    // The corners lie around the origin; this matrix alone moves them to centre, height included.
    D3DXMatrixTranslation(&world, centre.x, centre.y, centre.z);
    engine->SetTransform(256, &world);
    engine->SetFVF(kGroundVertexFormat);
    engine->SetRenderState(D3DRS_LIGHTING, FALSE);
    engine->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    engine->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    engine->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(GroundVertex));
    engine->EndCustomState();
}

void DrawGroundQuad(IKepEngine* engine, const D3DXVECTOR3& centre, float size, D3DCOLOR colour)
{
    DrawGroundRect(engine, centre, size, size, colour);
}
