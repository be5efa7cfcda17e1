#pragma once

#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <string>
#include <vector>

// The scripted device's recorded screen-space draws turned into pixels, as Direct3D 9 rasterises
// them: pixel centres on whole coordinates, the top-left fill rule, the texture of stage 0
// (a modelled ScriptedTexture, A8R8G8B8, level 0) sampled by point or bilinear filtering with
// clamped coordinates, modulated by the vertex colour and blended over the picture by its alpha.
// The picture starts transparent black, so its alpha is the ink laid down.
class ScriptedRaster
{
public:
    ScriptedRaster(int width, int height);

    // False, saying why, for a draw it does not model: vertices not from user memory, a format
    // other than D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, other than triangles, a texture
    // that is not modelled, or a filter other than point or linear (a software rasteriser's
    // anisotropic filter spreads a texel over its neighbours even at one texel to a pixel).
    bool Draw(const ScriptedDirect3DDevice::DrawCall& draw, std::string* why);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Alpha 0..255 at a pixel; 0 outside the picture.
    int Alpha(int x, int y) const;
    D3DCOLOR Pixel(int x, int y) const;

private:
    struct Colour
    {
        float a, r, g, b;
    };
    struct Corner
    {
        float x, y;
        Colour colour;
        float u, v;
    };

    void FillTriangle(const Corner* corners, ScriptedTexture* texture, const ScriptedDirect3DDevice::DrawCall& draw);
    Colour Sample(ScriptedTexture* texture, float u, float v, DWORD filter) const;

    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
};
