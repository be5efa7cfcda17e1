/*
 * Draws ASCII text from a texture that GDI fills once. InitDeviceObjects lays the glyphs out until
 * they fit, draws them into a bitmap and copies that into a managed texture; RestoreDeviceObjects
 * then makes the vertex buffer and the state blocks, which record that texture, so it must come
 * second. DrawText and DrawTextW share DrawChars, which turns the stored glyph rectangles into
 * quads. Around a device reset, InvalidateDeviceObjects and RestoreDeviceObjects are enough,
 * because managed textures survive it.
 */
#include "engine/scene/KepGdiFont.h"

#include "engine/include/KepText.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
const UINT kStartTextureSize = 128;
// Texture doublings and shrinking tries before a font is given up as unfittable: without a
// bound a font too large for any texture would spin the main thread for ever.
const int kMaxFitTries = 64;

template <class T>
void ReleaseAndNull(T** object)
{
    if (*object != nullptr)
    {
        (*object)->Release();
        *object = nullptr;
    }
}
}

KepGdiFont::KepGdiFont(const char* faceName, int heightPoints, DWORD flags)
    : m_height(heightPoints), m_flags(flags), m_device(nullptr), m_texture(nullptr), m_vertexBuffer(nullptr),
      m_textureWidth(0), m_textureHeight(0), m_textScale(1.0f), m_spacing(0), m_savedStateBlock(nullptr),
      m_drawStateBlock(nullptr)
{
    memset(m_faceName, 0, sizeof(m_faceName));
    KepCopyText(m_faceName, FaceNameSize, faceName);
    memset(m_glyphs, 0, sizeof(m_glyphs));
}

KepGdiFont::~KepGdiFont()
{
    Destroy();
}

HFONT KepGdiFont::CreateGdiFont(HDC dc) const
{
    // The shrink factor works through the dpi: 12 points at 96 dpi give 12 * 96 / 72 = 16 pixels,
    // and at a text scale of 0.5 the dpi becomes 48 and the height 8.
    const int dpi = static_cast<int>(GetDeviceCaps(dc, LOGPIXELSY) * m_textScale);
    const int pixelHeight = MulDiv(m_height, dpi, 72);
    // A negative height asks GDI for character height; a positive one would count the cell's
    // internal leading as well.
    return CreateFontA(-pixelHeight, 0, 0, 0, (m_flags & FlagBold) ? FW_BOLD : FW_NORMAL,
                       (m_flags & FlagItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, m_faceName);
}

// Walks the codes 32 to 126 in rows. With draw false it only measures, and D3DERR_MOREDATA tells
// FitTexture that the texture is too small; with draw true it also paints the glyphs and stores
// their rectangles. Both runs share one path, so a layout that was measured as fitting is drawn in
// the same places.
HRESULT KepGdiFont::LayoutGlyphs(HDC dc, bool draw)
{
    SIZE size;
    if (!GetTextExtentPoint32A(dc, "x", 1, &size))
        return E_FAIL;
    // Padding kept on both sides of a glyph, for strokes that reach outside its advance width, as
    // in italics: a 16-pixel cell gives ceil(4.8) = 5.
    m_spacing = static_cast<int>(ceilf(size.cy * 0.3f));

    LONG x = m_spacing;
    LONG y = 0;
    for (int code = FirstChar; code < 127; ++code)
    {
        const char text[2] = { static_cast<char>(code), 0 };
        if (!GetTextExtentPoint32A(dc, text, 1, &size))
            return E_FAIL;
        if (x + m_spacing + size.cx > static_cast<LONG>(m_textureWidth))
        {
            x = m_spacing;
            y += size.cy + 1;
        }
        if (y + size.cy > static_cast<LONG>(m_textureHeight))
            return D3DERR_MOREDATA;
        if (draw)
        {
            ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, text, 1, nullptr);
            float* glyph = m_glyphs[code - FirstChar];
            glyph[0] = static_cast<float>(x - m_spacing) / m_textureWidth;
            glyph[1] = static_cast<float>(y) / m_textureHeight;
            glyph[2] = static_cast<float>(x + size.cx + m_spacing) / m_textureWidth;
            glyph[3] = static_cast<float>(y + size.cy) / m_textureHeight;
        }
        // The next padded cell starts where this one ends: with padding 5 and width 7, the first
        // glyph sits at 5 in a cell from 0 to 17, and the next at 22 in a cell starting at 17.
        x += size.cx + 2 * m_spacing;
    }
    return S_OK;
}

// Doubles the texture until the glyphs fit; past the device's widest texture the font is made
// smaller instead.
HRESULT KepGdiFont::FitTexture(HDC dc, HFONT* font)
{
    m_textureWidth = m_textureHeight = kStartTextureSize;
    HRESULT result = LayoutGlyphs(dc, false);
    for (int tries = 0; result == D3DERR_MOREDATA && tries < kMaxFitTries; ++tries)
    {
        m_textureWidth *= 2;
        m_textureHeight *= 2;
        result = LayoutGlyphs(dc, false);
    }
    if (result != S_OK)
        return result == D3DERR_MOREDATA ? E_FAIL : result;

    D3DCAPS9 caps;
    if (FAILED(m_device->GetDeviceCaps(&caps)))
        return E_FAIL;
    const UINT maxWidth = caps.MaxTextureWidth;
    // A reported limit of 0 counts as no limit.
    if (maxWidth == 0 || m_textureWidth <= maxWidth)
        return S_OK;

    // First guess in proportion: if the glyphs needed 4096 and the device allows 2048, the scale
    // starts at 0.5, then goes to 0.45, 0.405 and so on until the layout fits.
    m_textScale = static_cast<float>(maxWidth) / m_textureWidth;
    m_textureWidth = m_textureHeight = maxWidth;
    for (int tries = 0; tries < kMaxFitTries; ++tries)
    {
        if (tries > 0)
            m_textScale *= 0.9f;
        HFONT smaller = CreateGdiFont(dc);
        if (smaller == nullptr)
            return E_FAIL;
        // GDI cannot delete a font that is selected into a DC, so the new one replaces it first.
        // The caller's handle is updated at once, so InitDeviceObjects frees the right font
        // whichever way this returns.
        SelectObject(dc, smaller);
        DeleteObject(*font);
        *font = smaller;
        result = LayoutGlyphs(dc, false);
        if (result != D3DERR_MOREDATA)
            return result;
    }
    return E_FAIL;
}

HRESULT KepGdiFont::RasteriseGlyphs(HDC dc, DWORD** bits, HBITMAP* bitmap)
{
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(m_textureWidth);
    info.bmiHeader.biHeight = -static_cast<LONG>(m_textureHeight); // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a row needs no padding, so FillTexture can step through the bitmap by
    // m_textureWidth pixels a row.
    info.bmiHeader.biBitCount = 32;
    *bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
    if (*bitmap == nullptr || *bits == nullptr)
        return E_FAIL;
    SelectObject(dc, *bitmap);
    // White on black makes the low byte of a pixel the glyph's coverage there, which FillTexture
    // reads as alpha.
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, 0);
    SetTextAlign(dc, TA_TOP);
    return LayoutGlyphs(dc, true);
}

HRESULT KepGdiFont::FillTexture(const DWORD* bits)
{
    HRESULT result = m_device->CreateTexture(m_textureWidth, m_textureHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                             &m_texture, nullptr);
    if (FAILED(result))
        return result;
    D3DLOCKED_RECT locked;
    result = m_texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result))
        return result;
    for (UINT row = 0; row < m_textureHeight; ++row)
    {
        // Pitch is in bytes and may be wider than the texels of a row.
        WORD* texels = reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch);
        const DWORD* pixels = bits + row * m_textureWidth;
        for (UINT column = 0; column < m_textureWidth; ++column)
        {
            // Coverage keeps its top four bits as alpha over white: 0x80 becomes 8 and the texel
            // 0x8FFF, while values below 0x10 become 0.
            const WORD alpha = static_cast<WORD>((pixels[column] & 0xFF) >> 4);
            texels[column] = alpha == 0 ? 0 : static_cast<WORD>((alpha << 12) | 0x0FFF);
        }
    }
    m_texture->UnlockRect(0);
    return S_OK;
}

HRESULT KepGdiFont::InitDeviceObjects(IDirect3DDevice9* device)
{
    // A shrink found for an earlier device must not carry over into this fit.
    m_textScale = 1.0f;
    m_device = device;
    if (device == nullptr)
        return E_FAIL;

    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return E_FAIL;
    SetMapMode(dc, MM_TEXT);
    HFONT font = CreateGdiFont(dc);
    HBITMAP bitmap = nullptr;
    DWORD* bits = nullptr;
    HRESULT result = E_FAIL;
    if (font != nullptr)
    {
        SelectObject(dc, font);
        result = FitTexture(dc, &font);
        // The glyph rectangles come from the drawing pass, so the DIB is drawn before the texture
        // is made; the order changes nothing else.
        if (SUCCEEDED(result))
            result = RasteriseGlyphs(dc, &bits, &bitmap);
        if (SUCCEEDED(result))
            result = FillTexture(bits);
    }
    // The DC goes first, since the font and bitmap are still selected into it and could not be
    // deleted before.
    DeleteDC(dc);
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    if (font != nullptr)
        DeleteObject(font);
    return result;
}

HRESULT KepGdiFont::RestoreDeviceObjects()
{
    if (m_device == nullptr)
        return E_FAIL;
    // Default-pool buffers do not outlive a device reset, hence this separate step and its partner
    // InvalidateDeviceObjects.
    HRESULT result = m_device->CreateVertexBuffer(VertexBufferBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                  D3DPOOL_DEFAULT, &m_vertexBuffer, nullptr);
    if (FAILED(result))
    {
        m_vertexBuffer = nullptr;
        return result;
    }

    // Blending is assumed unless the device answers that the display format cannot do it; then
    // text is drawn with the alpha test alone.
    bool blending = true;
    IDirect3D9* direct3d = nullptr;
    D3DCAPS9 caps;
    D3DDISPLAYMODE mode;
    if (SUCCEEDED(m_device->GetDirect3D(&direct3d)) && direct3d != nullptr)
    {
        if (SUCCEEDED(m_device->GetDeviceCaps(&caps)) && SUCCEEDED(m_device->GetDisplayMode(0, &mode)))
            blending = SUCCEEDED(direct3d->CheckDeviceFormat(
                caps.AdapterOrdinal, caps.DeviceType, mode.Format,
                D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_SURFACE, mode.Format));
        direct3d->Release();
    }
    // Failed state blocks are not reported: DrawChars skips a null one.
    RecordStateBlocks(blending);
    return 0;
}

// Records the same settings twice, because the blocks do different jobs. Before a draw, Capture
// refreshes the saved block with the device's current values, but just for the states it lists;
// the draw block then applies the values below. A state added for drawing must therefore be in
// both, which the shared loop ensures.
void KepGdiFont::RecordStateBlocks(bool blending)
{
    IDirect3DStateBlock9** blocks[2] = { &m_savedStateBlock, &m_drawStateBlock };
    for (IDirect3DStateBlock9** block : blocks)
    {
        if (FAILED(m_device->BeginStateBlock()))
            continue;
        m_device->SetTexture(0, m_texture);
        m_device->SetRenderState(D3DRS_ZENABLE, (m_flags & FlagDepthTest) ? TRUE : FALSE);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, blending ? TRUE : FALSE);
        if (blending)
        {
            m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        // Four-bit alpha expands in steps of 17, so under an opaque colour the faintest visible
        // texel (17) passes the limit of 8, while empty texels are dropped.
        m_device->SetRenderState(D3DRS_ALPHAREF, 0x08);
        m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        m_device->SetRenderState(D3DRS_CLIPPING, TRUE);
        m_device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        m_device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
        m_device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x0F);
        m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        m_device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        if (FAILED(m_device->EndStateBlock(block)))
            *block = nullptr;
    }
}

void KepGdiFont::InvalidateDeviceObjects()
{
    ReleaseAndNull(&m_vertexBuffer);
    ReleaseAndNull(&m_savedStateBlock);
    ReleaseAndNull(&m_drawStateBlock);
}

void KepGdiFont::DeleteDeviceObjects()
{
    ReleaseAndNull(&m_texture);
    m_device = nullptr;
}

void KepGdiFont::Destroy()
{
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
}

// Queues six vertices per visible character and draws when the batch is full or the text ends.
// Characters outside the glyph table are skipped and take no room; a space moves the pen without a
// quad.
template <class Char>
HRESULT KepGdiFont::DrawChars(float x, float y, D3DCOLOR colour, const Char* text)
{
    if (m_vertexBuffer == nullptr || m_device == nullptr)
        return E_FAIL;
    if (text == nullptr)
        return 0;
    // Captured before the draw block is applied, or the restore at the end would bring back the
    // text settings.
    if (m_savedStateBlock != nullptr)
        m_savedStateBlock->Capture();
    if (m_drawStateBlock != nullptr)
        m_drawStateBlock->Apply();
    m_device->SetFVF(VertexFvf);
    m_device->SetPixelShader(nullptr);
    m_device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(Vertex));

    Vertex* vertices = nullptr;
    HRESULT result = m_vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&vertices), D3DLOCK_DISCARD);
    const float* space = m_glyphs[0];
    const float lineHeight = (space[3] - space[1]) * m_textureHeight;
    // Pulls the pen back by the left padding, so the glyph itself and not its cell starts at x.
    float penX = x - m_spacing;
    float penY = y;
    UINT triangles = 0;
    for (const Char* next = text; SUCCEEDED(result) && *next != 0; ++next)
    {
        const unsigned code = static_cast<typename std::make_unsigned<Char>::type>(*next);
        if (code == '\n')
        {
            penX = x - m_spacing;
            penY += lineHeight;
            continue;
        }
        if (code < FirstChar || code >= FirstChar + CharCount)
            continue;
        const float* glyph = m_glyphs[code - FirstChar];
        const float width = (glyph[2] - glyph[0]) * m_textureWidth / m_textScale;
        const float height = (glyph[3] - glyph[1]) * m_textureHeight / m_textScale;
        if (code != ' ')
        {
            // Direct3D 9 pixel centres lie on whole coordinates, so the half-pixel shift lines
            // texels up with pixels.
            const float left = penX - 0.5f, top = penY - 0.5f;
            const float right = penX + width - 0.5f, bottom = penY + height - 0.5f;
            // Both triangles run clockwise on screen, as D3DCULL_CCW discards the other winding.
            const Vertex quad[6] = {
                { left, bottom, 0.9f, 1.0f, colour, glyph[0], glyph[3] },
                { left, top, 0.9f, 1.0f, colour, glyph[0], glyph[1] },
                { right, bottom, 0.9f, 1.0f, colour, glyph[2], glyph[3] },
                { right, top, 0.9f, 1.0f, colour, glyph[2], glyph[1] },
                { right, bottom, 0.9f, 1.0f, colour, glyph[2], glyph[3] },
                { left, top, 0.9f, 1.0f, colour, glyph[0], glyph[1] },
            };
            memcpy(vertices, quad, sizeof(quad));
            vertices += 6;
            triangles += 2;
            // 49 characters give 294 vertices and pass; the 50th makes 300, or 8400 of the 9600
            // bytes, and triggers the draw. The test comes after the copy, so the buffer must hold
            // one quad more than the limit.
            if (triangles * 3 > MaxBatchVertices)
            {
                m_vertexBuffer->Unlock();
                m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
                triangles = 0;
                // DISCARD hands out fresh memory, so the batch just submitted is not overwritten.
                // If the lock fails, the loop ends and the error is returned after the saved
                // states are back.
                result = m_vertexBuffer->Lock(0, 0, reinterpret_cast<void**>(&vertices), D3DLOCK_DISCARD);
            }
        }
        // At text scale 1 this is the glyph's own width: a 17-pixel cell with padding 5 moves the
        // pen by 7, so neighbouring quads overlap in their padding.
        penX += width - 2 * m_spacing;
    }
    if (SUCCEEDED(result))
    {
        m_vertexBuffer->Unlock();
        if (triangles > 0)
            m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    }
    if (m_savedStateBlock != nullptr)
        m_savedStateBlock->Apply();
    return SUCCEEDED(result) ? 0 : result;
}

HRESULT KepGdiFont::DrawText(float x, float y, D3DCOLOR colour, const char* text, DWORD)
{
    return DrawChars(x, y, colour, text);
}

HRESULT KepGdiFont::DrawTextW(float x, float y, D3DCOLOR colour, const wchar_t* text, DWORD)
{
    return DrawChars(x, y, colour, text);
}
