/*
 * Draws one layer of a control: a texture piece, stretched or tiled, with an optional border of
 * eight parts around it. The setters fill a record per state, and SetTexture cuts the source into
 * centre and border parts ahead of time, so that Draw only has to place them. Draw takes the
 * current state's record, works out the outer and inner rectangles and sends the parts to the
 * sprite or straight to the device. Clipped and tiled drawing bypasses the sprite, which therefore
 * has to be flushed first to keep the painting order.
 */
#include "client/gui/widgets/controls/KepGuiElement.h"

#include "client/gui/widgets/controls/KepGuiImage.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"

#include <cmath>

namespace
{
const D3DCOLOR kDisabledColor = 0xC8808080;
// Must list the same fields in the same order as ScreenVertex, since the device reads the vertices
// by this format. XYZRHW marks positions as screen pixels that need no transform.
const DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}
int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}

// What one Draw call needs to put a piece of the texture on the screen.
struct QuadTarget
{
    // Null sends the quads directly to the device.
    ID3DXSprite* sprite;
    IDirect3DDevice9* device;
    IDirect3DTexture9* texture;
    unsigned textureWidth;
    unsigned textureHeight;
    // Multiplies the texture's colour, alpha included.
    D3DCOLOR tint;
};

// Draws four corners, given in order around the rectangle, as two triangles. The texture and
// vertex format stay set on the device afterwards.
void DrawFan(IDirect3DDevice9* device, IDirect3DTexture9* texture, const ScreenVertex* vertices)
{
    if (device == nullptr)
        return;
    device->SetTexture(0, texture);
    // Turns off any shaders still bound, so that the fixed pipeline handles these vertices.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetFVF(kScreenVertexFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(ScreenVertex));
}

// A source or destination of no area draws nothing, so no scale divides by zero.
void DrawQuad(const QuadTarget& target, const RECT& destination, const RECT& source)
{
    if (Width(source) <= 0 || Height(source) <= 0 || Width(destination) <= 0 || Height(destination) <= 0)
        return;
    if (target.sprite != nullptr)
    {
        const float scaleX = static_cast<float>(Width(destination)) / Width(source);
        const float scaleY = static_cast<float>(Height(destination)) / Height(source);
        D3DXMATRIX scaling(scaleX, 0, 0, 0, 0, scaleY, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        // The transform stays on the sprite after the call, so whoever draws with it next has to
        // set their own.
        target.sprite->SetTransform(&scaling);
        // The transform scales the position too, so it is divided out first. A source 10 wide
        // drawn from 100 to 130 has scale 3; position 33.3 times 3 lands on 100 again.
        const D3DXVECTOR3 position(destination.left / scaleX, destination.top / scaleY, 0.0f);
        target.sprite->Draw(target.texture, &source, nullptr, &position, target.tint);
        return;
    }
    if (target.textureWidth == 0 || target.textureHeight == 0)
        return;
    const float u0 = static_cast<float>(source.left) / target.textureWidth;
    const float u1 = static_cast<float>(source.right) / target.textureWidth;
    const float v0 = static_cast<float>(source.top) / target.textureHeight;
    const float v1 = static_cast<float>(source.bottom) / target.textureHeight;
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels and avoids blurring.
    const float left = destination.left - 0.5f;
    const float right = destination.right - 0.5f;
    const float top = destination.top - 0.5f;
    const float bottom = destination.bottom - 0.5f;
    const ScreenVertex vertices[4] = {
        { left, top, 0.0f, 1.0f, target.tint, u0, v0 },
        { right, top, 0.0f, 1.0f, target.tint, u1, v0 },
        { right, bottom, 0.0f, 1.0f, target.tint, u1, v1 },
        { left, bottom, 0.0f, 1.0f, target.tint, u0, v1 },
    };
    DrawFan(target.device, target.texture, vertices);
}

// Fills inner with a repeating, drifting pattern and moves the drift on by seconds. The offsets
// live in the state, so drawing the same element twice in a frame moves it twice.
void DrawTiled(const QuadTarget& target, KepGuiElementState& state, float seconds, const RECT& inner)
{
    const int centerWidth = Width(state.m_center);
    const int centerHeight = Height(state.m_center);
    if (centerWidth <= 0 || centerHeight <= 0)
        return;
    // Quads still waiting in the sprite have to reach the screen first, or they would later cover
    // this one.
    if (target.sprite != nullptr)
        target.sprite->Flush();
    // Offsets count repeats, not pixels: at speed 30 and a centre 60 wide, half a second gives
    // 0.25 of a repeat, or 15 pixels. Subtracting makes positive speeds move the pattern right and
    // down.
    state.m_tilingOffsetU -= seconds * state.m_tilingSpeedX / centerWidth;
    state.m_tilingOffsetV -= seconds * state.m_tilingSpeedY / centerHeight;
    // Dropping a whole number of repeats does not show, and it keeps the coordinates small however
    // long the pattern has run.
    const float u0 = std::fmod(state.m_tilingOffsetU, static_cast<float>(centerWidth));
    const float v0 = std::fmod(state.m_tilingOffsetV, static_cast<float>(centerHeight));
    // An inner width of 200 over a centre of 50 adds 4, so the pattern repeats four times. This
    // relies on the device's wrap addressing, which is not set here.
    const float u1 = u0 + static_cast<float>(Width(inner)) / centerWidth;
    const float v1 = v0 + static_cast<float>(Height(inner)) / centerHeight;
    const float left = static_cast<float>(inner.left);
    const float right = static_cast<float>(inner.right);
    const float top = static_cast<float>(inner.top);
    const float bottom = static_cast<float>(inner.bottom);
    const ScreenVertex vertices[4] = {
        { left, top, 0.0f, 1.0f, state.m_color, u0, v0 },
        { right, top, 0.0f, 1.0f, state.m_color, u1, v0 },
        { right, bottom, 0.0f, 1.0f, state.m_color, u1, v1 },
        { left, bottom, 0.0f, 1.0f, state.m_color, u0, v1 },
    };
    DrawFan(target.device, target.texture, vertices);
}

// Places the eight parts that SetTexture cut. Corners keep their size, while edges stretch along
// one direction: with borders of 10, a source 30 wide and a target 100 wide, the top edge grows
// from 10 to 80. Sides of zero thickness are skipped.
void DrawBorder(const QuadTarget& target, const KepGuiElementState& state, const RECT& outer, const RECT& inner)
{
    const RECT& border = state.m_border;
    const RECT* pieces = state.m_borderRects;
    if (border.top > 0)
    {
        if (border.left > 0)
            DrawQuad(target, { outer.left, outer.top, inner.left, inner.top }, pieces[0]);
        DrawQuad(target, { inner.left, outer.top, inner.right, inner.top }, pieces[1]);
        if (border.right > 0)
            DrawQuad(target, { inner.right, outer.top, outer.right, inner.top }, pieces[2]);
    }
    if (border.left > 0)
        DrawQuad(target, { outer.left, inner.top, inner.left, inner.bottom }, pieces[3]);
    if (border.right > 0)
        DrawQuad(target, { inner.right, inner.top, outer.right, inner.bottom }, pieces[4]);
    if (border.bottom > 0)
    {
        if (border.left > 0)
            DrawQuad(target, { outer.left, inner.bottom, inner.left, outer.bottom }, pieces[5]);
        DrawQuad(target, { inner.left, inner.bottom, inner.right, outer.bottom }, pieces[6]);
        if (border.right > 0)
            DrawQuad(target, { inner.right, inner.bottom, outer.right, outer.bottom }, pieces[7]);
    }
}

// The clip moved to the destination's corner and cut to the screen; false when nothing is left.
bool ScreenClip(const RECT& clip, const RECT& destination, int screenWidth, int screenHeight, RECT* out)
{
    if (IsRectEmpty(&clip))
        return false;
    RECT moved = clip;
    // The clip is given relative to the element: { 0, 0, 50, 20 } on a destination at 100, 200
    // becomes { 100, 200, 150, 220 }.
    OffsetRect(&moved, destination.left, destination.top);
    if (moved.left >= screenWidth || moved.top >= screenHeight || moved.right < 1 || moved.bottom < 1)
        return false;
    // The cut also removes negative coordinates, which would become huge once Draw casts them to
    // the viewport's unsigned fields.
    const RECT screen = { 0, 0, screenWidth, screenHeight };
    return IntersectRect(out, &moved, &screen) != FALSE;
}
}

// A null source or border counts as empty. The dialog is kept as a pointer, and Draw asks it for
// the texture by slot each time.
void KepGuiElementState::SetTexture(KepGuiDialog* dialog, int slot, const RECT* source, const RECT* border)
{
    m_dialog = dialog;
    m_textureSlot = slot;
    m_source = source != nullptr ? *source : RECT{};
    m_border = border != nullptr ? *border : RECT{};
    m_hasBorder = border != nullptr;
    const RECT& s = m_source;
    const RECT& b = m_border;
    // The whole source becomes the centre. Old border parts stay in the array, but m_hasBorder
    // keeps Draw from using them.
    if (!m_hasBorder)
    {
        m_center = s;
        return;
    }
    // The border holds thicknesses, not coordinates. A source of { 0, 0, 30, 30 } with 10 on each
    // side has the centre { 10, 10, 20, 20 }. Parts 0 to 2 are the top row from left to right, 3
    // and 4 the left and right sides, 5 to 7 the bottom row; DrawBorder depends on this order.
    m_center = { s.left + b.left, s.top + b.top, s.right - b.right, s.bottom - b.bottom };
    m_borderRects[0] = { s.left, s.top, s.left + b.left, s.top + b.top };
    m_borderRects[1] = { s.left + b.left, s.top, s.right - b.right, s.top + b.top };
    m_borderRects[2] = { s.right - b.right, s.top, s.right, s.top + b.top };
    m_borderRects[3] = { s.left, s.top + b.top, s.left + b.left, s.bottom - b.bottom };
    m_borderRects[4] = { s.right - b.right, s.top + b.top, s.right, s.bottom - b.bottom };
    m_borderRects[5] = { s.left, s.bottom - b.bottom, s.left + b.left, s.bottom };
    m_borderRects[6] = { s.left + b.left, s.bottom - b.bottom, s.right - b.right, s.bottom };
    m_borderRects[7] = { s.right - b.right, s.bottom - b.bottom, s.right, s.bottom };
}

KepGuiElement::KepGuiElement()
{
    Reset();
}

// Restores font, alignment and colours. Textures, offsets, scaling and tiling are not touched.
void KepGuiElement::Reset()
{
    m_fontIndex = 0;
    m_textFormat = DT_CENTER | DT_VCENTER;
    m_textAlignX = 1;
    m_textAlignY = 1;
    m_wordWrap = false;
    SetTextColors(0xFFFFFFFF, kDisabledColor, 0);
    SetColors(0xFFFFFFFF, kDisabledColor, 0);
    m_currentState = KEPGUI_STATE_HIDDEN;
}

// Also resets the text colours of the disabled and hidden states, so colours chosen per state have
// to be set after it.
void KepGuiElement::SetFont(int font, D3DCOLOR textColor, DWORD format)
{
    m_fontIndex = font;
    m_textFormat = format;
    SetTextColors(textColor, kDisabledColor, 0);
}

void KepGuiElement::SetTextColors(D3DCOLOR normal, D3DCOLOR disabled, D3DCOLOR hidden)
{
    // Counts on the states from normal to pressed being consecutive, with disabled and hidden
    // outside that run.
    for (int state = KEPGUI_STATE_NORMAL; state <= KEPGUI_STATE_PRESSED; ++state)
        m_states[state].m_textColor = normal;
    m_states[KEPGUI_STATE_DISABLED].m_textColor = disabled;
    m_states[KEPGUI_STATE_HIDDEN].m_textColor = hidden;
}

void KepGuiElement::SetColors(D3DCOLOR normal, D3DCOLOR disabled, D3DCOLOR hidden)
{
    for (int state = KEPGUI_STATE_NORMAL; state <= KEPGUI_STATE_PRESSED; ++state)
        m_states[state].m_color = normal;
    m_states[KEPGUI_STATE_DISABLED].m_color = disabled;
    m_states[KEPGUI_STATE_HIDDEN].m_color = hidden;
}

void KepGuiElement::SetTextColor(D3DCOLOR color, int state)
{
    m_states[StateOrCurrent(state)].m_textColor = color;
}

void KepGuiElement::SetColor(D3DCOLOR color, int state)
{
    m_states[StateOrCurrent(state)].m_color = color;
}

// Builds the text format anew, dropping the one SetFont gave. 1 centres and 2 means right or
// bottom; other values mean left or top, whose flags are zero. So 2, 1 and wrapping give DT_RIGHT,
// DT_VCENTER and DT_WORDBREAK.
void KepGuiElement::SetTextAlign(int alignX, int alignY, bool wordWrap)
{
    m_textAlignX = alignX;
    m_textAlignY = alignY;
    m_wordWrap = wordWrap;
    DWORD format = alignX == 1 ? DT_CENTER : (alignX == 2 ? DT_RIGHT : 0);
    if (alignY == 1)
        format |= DT_VCENTER;
    else if (alignY == 2)
        format |= DT_BOTTOM;
    if (wordWrap)
        format |= DT_WORDBREAK;
    m_textFormat = format;
}

void KepGuiElement::SetTexture(KepGuiDialog* dialog, int slot, const RECT* source, const RECT* border, int xOffset,
                               int yOffset)
{
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        SetStateTexture(dialog, slot, source, border, xOffset, yOffset, state);
}

void KepGuiElement::SetStateTexture(KepGuiDialog* dialog, int slot, const RECT* source, const RECT* border, int xOffset,
                                    int yOffset, int state)
{
    KepGuiElementState& target = m_states[StateOrCurrent(state)];
    target.SetTexture(dialog, slot, source, border);
    target.m_xOffset = xOffset;
    target.m_yOffset = yOffset;
}

// Changes the picture only and keeps the state's offsets, unlike SetStateTexture.
void KepGuiElement::SetStateImage(const KepGuiImage* image, int state)
{
    KepGuiElementState& target = m_states[StateOrCurrent(state)];
    if (image == nullptr)
    {
        // Without a dialog Draw returns at once, so a null image makes the state draw nothing.
        target.SetTexture(nullptr, 0, nullptr, nullptr);
        return;
    }
    target.SetTexture(image->m_dialog, image->m_textureSlot, &image->m_source,
                      KepGuiImageHasBorder(*image) ? &image->m_border : nullptr);
}

void KepGuiElement::SetScale(int state, bool scale)
{
    m_states[StateOrCurrent(state)].m_scale = scale;
}

// The offsets are not reset, so a pattern switched off and on again goes on from where it stopped.
void KepGuiElement::SetTiling(int state, float speedX, float speedY)
{
    KepGuiElementState& target = m_states[StateOrCurrent(state)];
    target.m_tiling = true;
    target.m_tilingSpeedX = speedX;
    target.m_tilingSpeedY = speedY;
}

void KepGuiElement::ClearTiling(int state)
{
    m_states[StateOrCurrent(state)].m_tiling = false;
}

// Draws the current state into rect; a clip is measured from the element's corner. It succeeds
// without drawing when there is no image, no rectangle or nothing left on the screen, and fails
// when the dialog has no texture in the slot.
HRESULT KepGuiElement::Draw(float seconds, ID3DXSprite* sprite, const RECT* rect, const RECT* clip)
{
    KepGuiElementState& state = Current();
    if (state.m_dialog == nullptr || rect == nullptr)
        return S_OK;
    state.m_time += seconds;
    QuadTarget target = { sprite, state.m_dialog->GetDevice(), nullptr, 0, 0, state.m_color };
    target.texture = state.m_dialog->GetTexture(state.m_textureSlot, &target.textureWidth, &target.textureHeight);
    if (target.texture == nullptr)
        return E_FAIL;
    RECT outer = *rect;
    // Without scaling the image keeps its own size: only the rectangle's left top corner counts,
    // and the image may reach past its other edges.
    if (!state.m_scale)
    {
        outer.right = outer.left + Width(state.m_source);
        outer.bottom = outer.top + Height(state.m_source);
    }
    // Comes before the clip is placed, so the clip moves along with the offset.
    OffsetRect(&outer, state.m_xOffset, state.m_yOffset);
    RECT inner = outer;
    // When the rectangle is narrower than both borders, inner turns inside out: 15 wide with
    // borders of 10 gives left 10 and right 5. The centre and the stretched edges are then
    // skipped, while the corners still draw and overlap.
    if (state.m_hasBorder)
        inner = { outer.left + state.m_border.left, outer.top + state.m_border.top, outer.right - state.m_border.right,
                  outer.bottom - state.m_border.bottom };

    D3DVIEWPORT9 saved = {};
    const bool clipped = clip != nullptr;
    if (clipped)
    {
        int screenWidth = 0;
        int screenHeight = 0;
        state.m_dialog->GetScreenSize(&screenWidth, &screenHeight);
        RECT screenClip;
        // Leaves before the viewport is touched, so there is nothing to restore.
        if (!ScreenClip(*clip, outer, screenWidth, screenHeight, &screenClip) || target.device == nullptr)
            return S_OK;
        // Quads queued earlier must be drawn under the old viewport, or this clip would cut them
        // as well.
        if (sprite != nullptr)
            sprite->Flush();
        target.device->GetViewport(&saved);
        D3DVIEWPORT9 viewport = { static_cast<DWORD>(screenClip.left),
                                  static_cast<DWORD>(screenClip.top),
                                  static_cast<DWORD>(Width(screenClip)),
                                  static_cast<DWORD>(Height(screenClip)),
                                  0.0f,
                                  1.0f };
        // Screen-space vertices are not moved by the viewport, only cut to it, which is what does
        // the clipping.
        target.device->SetViewport(&viewport);
        // The sprite would hold its quads back until after the viewport is restored, so clipped
        // parts go directly to the device.
        target.sprite = nullptr;
    }
    if (!IsRectEmpty(&inner))
    {
        if (state.m_tiling)
            DrawTiled(target, state, seconds, inner);
        else
            DrawQuad(target, inner, state.m_center);
    }
    if (state.m_hasBorder)
        DrawBorder(target, state, outer, inner);
    // Any return added after SetViewport has to do this too, or later drawing would stay cut to
    // this element.
    if (clipped)
        target.device->SetViewport(&saved);
    return S_OK;
}
