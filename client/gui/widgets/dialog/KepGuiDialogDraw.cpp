/*
 * Draws a dialog with Direct3D 9, mixing batched sprites and text with directly drawn rectangles
 * and lines. Render sets the device states and opens the sprite batch, draws the ordinary
 * controls, then the focused control that wants to be on top, the open menu and the tooltip, and
 * finally closes the batch. Direct drawing flushes the batch first, so that things appear in the
 * order they were issued. Menu and tooltip are shared by all dialogs and are left to the outermost
 * Render call, which puts them above nested dialogs too.
 */
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"

#include <memory>
#include <new>

namespace
{
// XYZRHW marks positions as finished screen pixels, so the device applies no world, view or
// projection transform to them.
const DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Compared with a sum of GetLastElapsed values, so it is in the same unit as those.
const float kTooltipDelay = 0.5f;

// Field order and sizes must match kScreenVertexFormat: four floats of position, one colour, one
// pair of texture coordinates. The draw calls use sizeof as the stride, so an extra field would
// shift each following vertex.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

void KepGuiDialog::ApplyRenderStates()
{
    IDirect3DDevice9* device = GetDevice();
    if (device == nullptr)
        return;
    // Ordinary alpha blending: source times alpha plus target times one minus alpha. A colour with
    // alpha 64 therefore covers about a quarter of what lies beneath.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Without depth writes, drawing order alone decides what ends up on top among the GUI parts,
    // and later drawing is not blocked by them.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Switching stage 1 off ends the texture cascade, so a second texture left bound by other
    // drawing has no influence.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Stage 0 multiplies texture by vertex colour, for colour and alpha alike. DrawRect and
    // DrawPolyLine rely on argument 2 being the vertex colour when they switch to SELECTARG2.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTexture(0, GetTexture(0, nullptr, nullptr));
    // The texture stage settings above apply only to the fixed-function pipeline, so no shader may
    // stay bound.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    // The flag tells the sprite not to set its own render states, so the batch is drawn with the
    // ones chosen above.
    ID3DXSprite* sprite = m_manager->GetSprite();
    if (sprite != nullptr)
        sprite->Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
}

void KepGuiDialog::EndSpriteBatch()
{
    ID3DXSprite* sprite = m_manager != nullptr ? m_manager->GetSprite() : nullptr;
    if (sprite != nullptr)
        sprite->End();
}

HRESULT KepGuiDialog::DrawElement(KepGuiElement* element, const RECT* rect, const RECT* clip)
{
    if (element == nullptr || rect == nullptr || m_manager == nullptr)
        return E_INVALIDARG;
    // The top byte of a D3DCOLOR is alpha. Fully transparent counts as success and skips the draw.
    if ((element->Current().m_color >> 24) == 0)
        return S_OK;
    RECT screen = *rect;
    OffsetRect(&screen, m_x + m_originX, m_y + m_originY);
    return element->Draw(GetLastElapsed(), m_manager->GetSprite(), &screen, clip);
}

HRESULT KepGuiDialog::DrawText(const wchar_t* text, KepGuiElement* element, const RECT* rect, bool shadow, int count)
{
    if (element == nullptr || rect == nullptr || m_manager == nullptr)
        return E_INVALIDARG;
    const D3DCOLOR color = element->Current().m_textColor;
    KepGuiFontNode* font = GetFont(element->m_fontIndex);
    if ((color >> 24) == 0 || text == nullptr || text[0] == L'\0' || font == nullptr)
        return S_OK;
    ID3DXSprite* sprite = m_manager->GetSprite();
    // The text rectangle is already in screen pixels, so a transform left on the sprite by earlier
    // drawing would move or scale the text.
    if (sprite != nullptr)
        sprite->SetTransform(&kIdentity);
    RECT screen = *rect;
    OffsetRect(&screen, m_x + m_originX, m_y + m_originY);
    if (shadow)
    {
        RECT shadowRect = screen;
        OffsetRect(&shadowRect, 1, 1);
        // The shadow is black with at most a quarter of the text's opacity, so it fades along with
        // the text: alpha 255 gives 64, and 128 gives 32.
        const D3DCOLOR shadowAlpha = static_cast<D3DCOLOR>((color >> 24) / 255.0 * 64.0);
        font->DrawTextW(sprite, text, count, &shadowRect, element->m_textFormat, shadowAlpha << 24);
    }
    // A result of 0 from the main text is reported as failure; the shadow's result is not looked
    // at.
    if (font->DrawTextW(sprite, text, count, &screen, element->m_textFormat, color) == 0)
        return E_FAIL;
    return S_OK;
}

HRESULT KepGuiDialog::CalcTextRect(const wchar_t* text, KepGuiElement* element, RECT* rect, int count)
{
    KepGuiFontNode* font = element != nullptr ? GetFont(element->m_fontIndex) : nullptr;
    if (font == nullptr || rect == nullptr || text == nullptr)
        return E_INVALIDARG;
    // DT_CALCRECT makes this a measurement, so neither a sprite nor a visible colour is needed.
    font->DrawTextW(nullptr, text, count, rect, element->m_textFormat | DT_CALCRECT, 0);
    return S_OK;
}

HRESULT KepGuiDialog::DrawRect(const RECT* rect, D3DCOLOR color, bool dialogRelative)
{
    IDirect3DDevice9* device = GetDevice();
    if (rect == nullptr || device == nullptr)
        return E_INVALIDARG;
    RECT screen = *rect;
    if (dialogRelative)
        OffsetRect(&screen, m_x + m_originX, m_y + m_originY);
    // Sprites are only queued until a flush. Without this one, those issued earlier would be
    // painted later and cover the rectangle.
    ID3DXSprite* sprite = m_manager->GetSprite();
    if (sprite != nullptr)
        sprite->Flush();
    // Direct3D 9 puts pixel centres on whole coordinates, so the edges move back by half a pixel.
    // A span from 10 to 20 becomes 9.5 to 19.5 and fills exactly pixels 10 to 19.
    const float left = screen.left - 0.5f;
    const float top = screen.top - 0.5f;
    const float right = screen.right - 0.5f;
    const float bottom = screen.bottom - 0.5f;
    const ScreenVertex vertices[4] = {
        { left, top, 0.5f, 1.0f, color, 0, 0 },
        { right, top, 0.5f, 1.0f, color, 0, 0 },
        { right, bottom, 0.5f, 1.0f, color, 0, 0 },
        { left, bottom, 0.5f, 1.0f, color, 0, 0 },
    };
    // SetFVF replaces the current vertex declaration, so it is saved here and put back after
    // drawing. GetVertexDeclaration adds a reference, hence the Release.
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->GetVertexDeclaration(&declaration);
    device->SetFVF(kScreenVertexFormat);
    // Takes the vertex colour alone, so the bound texture does not tint the fill. MODULATE has to
    // return afterwards for the sprites that follow.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(ScreenVertex));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetVertexDeclaration(declaration);
    if (declaration != nullptr)
        declaration->Release();
    return S_OK;
}

HRESULT KepGuiDialog::DrawPolyLine(const POINT* points, int count, D3DCOLOR color, bool dialogRelative)
{
    IDirect3DDevice9* device = GetDevice();
    if (points == nullptr || count < 2 || device == nullptr)
        return E_INVALIDARG;
    // Allocated before any device state is touched, so running out of memory returns an error and
    // leaves the device as it was.
    std::unique_ptr<ScreenVertex[]> vertices(new (std::nothrow) ScreenVertex[count]);
    if (vertices == nullptr)
        return E_OUTOFMEMORY;
    const int dx = dialogRelative ? m_x + m_originX : 0;
    const int dy = dialogRelative ? m_y + m_originY : 0;
    // No half-pixel shift here, unlike DrawRect: whole coordinates already lie on pixel centres,
    // where the line should run.
    for (int index = 0; index < count; ++index)
        vertices[index] = {
            static_cast<float>(points[index].x + dx), static_cast<float>(points[index].y + dy), 0.5f, 1.0f, color, 0, 0
        };
    ID3DXSprite* sprite = m_manager->GetSprite();
    if (sprite != nullptr)
        sprite->Flush();
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->GetVertexDeclaration(&declaration);
    device->SetFVF(kScreenVertexFormat);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // A strip of count points has count - 1 segments. It does not close itself, so an outline must
    // repeat its first point at the end.
    device->DrawPrimitiveUP(D3DPT_LINESTRIP, static_cast<UINT>(count - 1), vertices.get(), sizeof(ScreenVertex));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetVertexDeclaration(declaration);
    if (declaration != nullptr)
        declaration->Release();
    return S_OK;
}

void KepGuiDialog::RenderControl(KepGuiControl* control)
{
    // Update comes first and also runs for an invisible control, so one that shows itself during
    // Update is drawn in the same frame. A paused control is still drawn.
    if (!control->IsPaused())
        control->Update(GetLastElapsed());
    if (control->IsVisible())
        control->Render();
}

void KepGuiDialog::Render()
{
    if (!IsVisible() || m_manager == nullptr)
        return;
    // The first dialog to get here owns the frame until the end of its Render. A return added
    // further down would have to clear this pointer too, or no other dialog would draw the menu or
    // tooltip again.
    if (s_outermostDialog == nullptr)
        s_outermostDialog = this;
    const bool outermost = s_outermostDialog == this;
    ApplyRenderStates();
    KepGuiControl* onTop =
        s_focusControl != nullptr && s_focusControl->DrawsOnTopWhenFocused() ? s_focusControl : nullptr;
    for (int index = 0; index < m_controls.GetSize(); ++index)
    {
        KepGuiControl* control = m_controls[index];
        // The top control and the menu are held back for their own step below, so they are not
        // drawn twice. Inactive controls are neither updated nor drawn.
        if (control == onTop || control == s_openMenu || !control->IsActive())
            continue;
        RenderControl(control);
    }
    // Focus is shared by all dialogs, so only the dialog that contains the control draws it.
    if (onTop != nullptr && onTop->IsInDialog(this) && onTop != s_openMenu && onTop->IsActive())
        RenderControl(onTop);
    if (outermost && s_openMenu != nullptr)
        s_openMenu->Render();
    if (m_tooltipCandidate && m_mouseOverControl != nullptr && m_mouseOverControl->UpdateState() == KEPGUI_STATE_OVER &&
        m_mouseOverControl->GetTooltip()[0] != L'\0')
    {
        // Time builds up first and the tooltip follows on a later frame. With steps of 0.2 the
        // count goes 0.2, 0.4, 0.6, and the fourth frame asks for the tooltip.
        if (m_hoverTime < kTooltipDelay)
            m_hoverTime += GetLastElapsed();
        else
            ShowTooltipFor(m_mouseOverControl->GetTooltip(), { m_mouseX, m_mouseY },
                           *m_mouseOverControl->GetBoundingRect());
    }
    // An open menu holds the tooltip back. Otherwise it comes last, and may have been requested by
    // a nested dialog.
    if (outermost && s_openMenu == nullptr)
        RenderTooltip();
    // Closing the batch paints what is still queued, including the tooltip text, so it has to
    // follow all drawing.
    EndSpriteBatch();
    if (outermost)
        s_outermostDialog = nullptr;
}

void KepGuiDialog::ShowTooltipFor(const wchar_t* text, POINT mouse, const RECT& box)
{
    const int dx = m_x + m_originX;
    const int dy = m_y + m_originY;
    s_tooltipPending = true;
    // Copies the text, so drawing does not depend on the control's own string. A later request in
    // the same frame replaces this one.
    s_tooltipText = text;
    s_tooltipAnchor = { mouse.x + dx, mouse.y + dy };
    s_tooltipAnchorRect = box;
    OffsetRect(&s_tooltipAnchorRect, dx, dy);
}

void KepGuiDialog::RenderTooltip()
{
    if (!s_tooltipPending)
        return;
    // Cleared before the early returns below, so a missing font or failed measurement does not
    // leave an old request behind.
    s_tooltipPending = false;
    KepGuiFontNode* font = GetFont(0);
    if (font == nullptr)
        return;
    RECT text = { 0, 0, 0, 0 };
    if (font->DrawTextW(nullptr, s_tooltipText.c_str(), -1, &text, DT_CALCRECT, 0) == 0)
        return;
    const int textWidth = text.right - text.left;
    // Starts an eighth of the text width left of the mouse and 50 pixels below it. For a text 80
    // wide and the mouse at (300, 200), the top left corner is (290, 250).
    OffsetRect(&text, s_tooltipAnchor.x - textWidth / 8 - text.left, s_tooltipAnchor.y + 50 - text.top);
    RECT background = text;
    InflateRect(&background, 2, 2);
    RECT border = text;
    InflateRect(&border, 3, 3);
    int screenWidth = 0;
    int screenHeight = 0;
    GetScreenSize(&screenWidth, &screenHeight);
    int dx = 0;
    // Shifts by just the overhang: a right edge at 373 on a screen 360 wide gives -13.
    if (border.right > screenWidth)
        dx = screenWidth - border.right;
    else if (border.left < 0)
        dx = -border.left;
    int dy = 0;
    // With no room below, the bottom edge moves up to the control's top or the mouse, whichever is
    // higher. A bottom at 269 and a control top at 190 give -79, so the tooltip ends right above
    // the control.
    if (border.bottom > screenHeight)
        dy =
            (s_tooltipAnchorRect.top < s_tooltipAnchor.y ? s_tooltipAnchorRect.top : s_tooltipAnchor.y) - border.bottom;
    // All three rectangles take the same shift, which keeps the margins of 2 and 3 pixels around
    // the text.
    OffsetRect(&text, dx, dy);
    OffsetRect(&background, dx, dy);
    OffsetRect(&border, dx, dy);
    DrawRect(&background, s_tooltipBackgroundColor, false);
    // Right and bottom edges are exclusive, so the line runs one pixel inside them. This puts it
    // directly around the background fill, and the fifth point closes the outline.
    const POINT points[5] = { { border.left, border.top },
                              { border.right - 1, border.top },
                              { border.right - 1, border.bottom - 1 },
                              { border.left, border.bottom - 1 },
                              { border.left, border.top } };
    DrawPolyLine(points, 5, s_tooltipBorderColor, false);
    ID3DXSprite* sprite = m_manager->GetSprite();
    if (sprite != nullptr)
        sprite->SetTransform(&kIdentity);
    // Drawn after fill and outline so that it lies on top, and with no format flags, matching how
    // it was measured.
    font->DrawTextW(sprite, s_tooltipText.c_str(), -1, &text, 0, s_tooltipTextColor);
}
