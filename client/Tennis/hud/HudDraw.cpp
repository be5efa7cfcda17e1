/*
 * Turns HUD texels into quads. DrawHudQuad and DrawHudQuadColour each build a fresh CSprite2D per
 * call, so no size, alpha or colour carries over from one quad to the next. The two digit
 * functions only work out source rectangles, which a caller then passes on to a draw call.
 */
#include "client/Tennis/hud/HudDraw.h"

#include "client/gui/windows/CSprite2D.h"

void DrawHudQuad(IKepTextureHandle* texture, const HudRect& source, float x, float y, float width, float height,
                 float alpha, float scale)
{
    CSprite2D sprite;
    RECT rect = { source.left, source.top, source.right, source.bottom };
    sprite.SetSourceRect(rect);
    sprite.SetSize(width, height);
    sprite.SetPosition(x, y);
    sprite.SetAlpha(alpha);
    sprite.SetScale(scale);
    sprite.Render(texture);
}

bool LargeDigitRect(int digit, HudRect* out)
{
    // Digits 0 to 4 lie in the upper row and 5 to 9 in the lower: 7 gives column 2, so (186, 356,
    // 278, 468).
    if (digit < 0 || digit > 9)
        return false;
    const int column = digit < 5 ? digit : digit - 5;
    const int top = digit < 5 ? 243 : 356;
    *out = { 93 * column, top, 93 * column + 92, top + 112 };
    return true;
}

bool SmallDigitRect(int digit, HudRect* out)
{
    if (digit < 0 || digit > 9)
        return false;
    *out = { 36 + 36 * digit, 74, 71 + 36 * digit, 117 };
    return true;
}

void DrawHudQuadColour(IKepTextureHandle* texture, const HudRect& source, float x, float y, float width, float height,
                       D3DCOLOR colour)
{
    CSprite2D sprite;
    RECT rect = { source.left, source.top, source.right, source.bottom };
    sprite.SetSourceRect(rect);
    sprite.SetSize(width, height);
    sprite.SetPosition(x, y);
    // The colour is unpacked alpha first: 0x80FF0000 gives about 0.5, 1, 0, 0.
    sprite.SetColor(((colour >> 24) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                    (colour & 0xFF) / 255.0f);
    sprite.Render(texture);
}
