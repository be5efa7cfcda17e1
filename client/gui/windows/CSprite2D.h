#pragma once

#include "engine/include/KepPlatform.h"

class IKepTextureHandle;

// A pre-transformed, coloured, textured vertex of the GUI's 2D quads (FVF 0x144).
struct GuiVertex
{
    float x;
    float y;
    float z;
    float rhw;
    D3DCOLOR colour;
    float u;
    float v;
};
static_assert(sizeof(GuiVertex) == 28, "a GUI vertex is 28 bytes");

const DWORD GuiVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A screen-space textured quad: source rectangle in texels, top-left position, size, colour,
// alpha, a scale about its centre and a rotation set again before every draw that should turn.
class CSprite2D
{
public:
    CSprite2D();

    void SetPosition(float x, float y);
    void SetSize(float width, float height);
    void SetSourceRect(RECT source);
    // Right and bottom are one past the last texel; the coordinates follow at the next draw only
    // while the constructor's mark is still set (kept: the screens call it right after making
    // the sprite).
    void SetSourceRectXYWH(int left, int top, int rightEnd, int bottomEnd);
    void SetScale(float scale);
    void SetRotation(float degrees);
    void SetAlpha(float alpha);
    void SetColor(float alpha, float red, float green, float blue);
    void Render(IKepTextureHandle* texture);

    const GuiVertex* GetVertices() const { return m_vertices; }
    float GetAlpha() const { return m_alpha; }

private:
    void UpdateVertices();
    void UpdateTexCoords(IKepTextureHandle* texture);

    GuiVertex m_vertices[4];
    int m_sourceLeft;
    int m_sourceTop;
    int m_sourceRight;
    int m_sourceBottom;
    float m_x;
    float m_y;
    float m_width;
    float m_height;
    float m_scale;
    float m_alpha;
    float m_rotation;
    bool m_scalePending;
    bool m_rotationPending;
    bool m_texCoordsPending;
};

// The size of the texture's top level from its surface description; false without a texture.
bool GetGuiTextureSize(IKepTextureHandle* texture, int* width, int* height);

// Open and close a block of sprite drawing on the GUI's engine: alpha blending with texture and
// vertex colour multiplied, point sampling, no depth, no lighting.
void Sprite2DBegin();
void Sprite2DEnd();
