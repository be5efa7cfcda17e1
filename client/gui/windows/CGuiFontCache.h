#pragma once

#include "client/gui/windows/CGuiRect.h"
#include "engine/include/KepPlatform.h"

#include <vector>

class IKepFont;

// One engine font of the cache: face, height as asked and the DT format of every draw.
class CGuiCachedFont
{
public:
    static const int FaceSize = 128;

    CGuiCachedFont(IKepFont* font, const wchar_t* face, int height, DWORD format);

    // Mode 0 plain, 1 shadowed at (+1, +1), 2 outlined at the eight neighbours; other modes draw
    // nothing.
    void DrawTextInRect(CGuiRect rect, const wchar_t* text, int mode, D3DCOLOR colour, D3DCOLOR outline);
    // The rectangle text needs, from (0, 0); the font's DT_CALCRECT answer.
    RECT MeasureText(const wchar_t* text, int count);

    IKepFont* m_font;
    wchar_t m_face[FaceSize];
    int m_height;
    DWORD m_format;

private:
    void DrawAt(const CGuiRect& rect, int dx, int dy, const wchar_t* text, D3DCOLOR colour);
};

// Engine fonts by face, height and format, made on first use through the GUI's engine and kept
// for the whole run.
class CGuiFontCache
{
public:
    static CGuiFontCache* GetInstance();

    // Null when the engine cannot make the font (nothing is cached then).
    CGuiCachedFont* GetFont(const wchar_t* face, int height, DWORD format);
    // Releases every engine font; the client calls it before the engine goes.
    void Clear();
    int GetCount() const { return static_cast<int>(m_fonts.size()); }

private:
    CGuiFontCache() {}
    ~CGuiFontCache();

    std::vector<CGuiCachedFont*> m_fonts;
};
