#pragma once

#include "engine/include/KepPlatform.h"

class IKepTextureHandle;

// The HUD's texel rectangles and its one way to draw a quad: a CSprite2D on the 1024 x 768
// screen, top-left corner at (x, y), texels (left, top, right, bottom) stretched to width x
// height; a missing texture draws the quad untextured.
struct HudRect
{
    int left;
    int top;
    int right;
    int bottom;
};

void DrawHudQuad(IKepTextureHandle* texture, const HudRect& source, float x, float y, float width, float height,
                 float alpha = 1.0f, float scale = 1.0f);

// The digit tables on HUD texture 1: the large digits (93 x 113, the countdown and the score
// board) and the small ones (36 x 44, the corner score). False, and nothing written, for a value
// outside 0..9: a count from the server past the table draws nothing.
bool LargeDigitRect(int digit, HudRect* out);
bool SmallDigitRect(int digit, HudRect* out);

// A quad in one colour (a single-texel swatch or the texel tinted), as ARGB.
void DrawHudQuadColour(IKepTextureHandle* texture, const HudRect& source, float x, float y, float width, float height,
                       D3DCOLOR colour);
