#pragma once

#include "engine/include/KepPlatform.h"

// The engine's debug text: the printable ASCII characters of one GDI font rasterised once into a
// texture, strings drawn as textured screen quads.
class KepGdiFont
{
public:
    enum
    {
        FlagBold = 1,
        FlagItalic = 2,
        FlagDepthTest = 4,
    };
    enum
    {
        FirstChar = 32,
        CharCount = 96, // codes 32 to 127
        VertexBufferBytes = 9600,
        VertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
        // Drawn and refilled at 50 printable characters (300 vertices).
        MaxBatchVertices = 294,
        FaceNameSize = 80,
    };

    struct Vertex
    {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };

    KepGdiFont(const char* faceName, int heightPoints, DWORD flags);
    ~KepGdiFont();

    // Builds the glyph texture.
    HRESULT InitDeviceObjects(IDirect3DDevice9* device);
    // The vertex buffer and the two state blocks; 0 or the vertex-buffer error.
    HRESULT RestoreDeviceObjects();
    void InvalidateDeviceObjects();
    void DeleteDeviceObjects();
    void Destroy();

    // flags: 0. E_FAIL (nothing drawn) before RestoreDeviceObjects or after a lost device.
    HRESULT DrawText(float x, float y, D3DCOLOR colour, const char* text, DWORD flags = 0);
    HRESULT DrawTextW(float x, float y, D3DCOLOR colour, const wchar_t* text, DWORD flags = 0);

    UINT GetTextureWidth() const { return m_textureWidth; }
    UINT GetTextureHeight() const { return m_textureHeight; }
    float GetTextScale() const { return m_textScale; }
    int GetSpacing() const { return m_spacing; }
    // {left u, top v, right u, bottom v} of a code from 32 to 127.
    const float* GetGlyph(unsigned code) const { return m_glyphs[code - FirstChar]; }
    IDirect3DTexture9* GetTexture() const { return m_texture; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }

private:
    KepGdiFont(const KepGdiFont&) = delete;
    KepGdiFont& operator=(const KepGdiFont&) = delete;

    HFONT CreateGdiFont(HDC dc) const;
    HRESULT LayoutGlyphs(HDC dc, bool draw);
    HRESULT FitTexture(HDC dc, HFONT* font);
    HRESULT RasteriseGlyphs(HDC dc, DWORD** bits, HBITMAP* bitmap);
    HRESULT FillTexture(const DWORD* bits);
    void RecordStateBlocks(bool blending);
    template <class Char>
    HRESULT DrawChars(float x, float y, D3DCOLOR colour, const Char* text);

    char m_faceName[FaceNameSize];
    int m_height;
    DWORD m_flags;
    IDirect3DDevice9* m_device;
    IDirect3DTexture9* m_texture;
    IDirect3DVertexBuffer9* m_vertexBuffer;
    UINT m_textureWidth;
    UINT m_textureHeight;
    float m_textScale;
    float m_glyphs[CharCount][4];
    int m_spacing;
    IDirect3DStateBlock9* m_savedStateBlock;
    IDirect3DStateBlock9* m_drawStateBlock;
};
