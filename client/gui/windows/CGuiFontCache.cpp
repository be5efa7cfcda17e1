/*
 * Makes engine fonts on demand and draws or measures text with them. A request is looked up by
 * face, height and format in one list; only a miss asks the engine for a font, so equal requests
 * share one entry. The cache owns its entries: callers hold a borrowed pointer, which is dead
 * after Clear.
 */
#include "client/gui/windows/CGuiFontCache.h"

#include "client/gui/windows/IGuiSystem.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepFont.h"
#include "engine/include/KepExports.h"

#include <cwchar>

CGuiCachedFont::CGuiCachedFont(IKepFont* font, const wchar_t* face, int height, DWORD format)
    : m_font(font), m_face(), m_height(height), m_format(format)
{
    // wcsncpy writes no terminator when the face fills the count, so at most 127 characters are
    // copied and the last slot is closed by hand.
    std::wcsncpy(m_face, face, FaceSize - 1);
    m_face[FaceSize - 1] = L'\0';
}

void CGuiCachedFont::DrawAt(const CGuiRect& rect, int dx, int dy, const wchar_t* text, D3DCOLOR colour)
{
    RECT target = { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
    m_font->DrawTextW(nullptr, text, -1, &target, m_format, colour);
}

// The shadow or the eight outline copies are drawn before the text, which then covers their
// overlap; outlined text therefore costs nine draws.
void CGuiCachedFont::DrawTextInRect(CGuiRect rect, const wchar_t* text, int mode, D3DCOLOR colour, D3DCOLOR outline)
{
    static const int outlineOffsets[8][2] = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 },
                                              { 1, 0 },   { -1, 1 }, { 0, 1 },  { 1, 1 } };
    if (m_font == nullptr || text == nullptr)
        return;
    switch (mode)
    {
    case 0:
        break;
    case 1:
        DrawAt(rect, 1, 1, text, outline);
        break;
    case 2:
        for (const auto& offset : outlineOffsets)
            DrawAt(rect, offset[0], offset[1], text, outline);
        break;
    default:
        return;
    }
    DrawAt(rect, 0, 0, text, colour);
}

RECT CGuiCachedFont::MeasureText(const wchar_t* text, int count)
{
    RECT rect = { 0, 0, 0, 0 };
    // DT_CALCRECT makes the call size the rectangle instead of drawing, so the colour has no
    // effect. Without a font the result stays empty.
    if (m_font != nullptr)
        m_font->DrawTextW(nullptr, text, count, &rect, m_format | DT_CALCRECT, 0xFFFFFFFF);
    return rect;
}

CGuiFontCache* CGuiFontCache::GetInstance()
{
    static CGuiFontCache cache;
    return &cache;
}

CGuiFontCache::~CGuiFontCache()
{
    // The engine fonts are not released here, since static destruction may come after the engine
    // has gone; Clear does that.
    for (CGuiCachedFont* entry : m_fonts)
        delete entry;
}

CGuiCachedFont* CGuiFontCache::GetFont(const wchar_t* face, int height, DWORD format)
{
    if (face == nullptr)
        return nullptr;
    // A cut face would never match its entry again and make a new font on every call.
    if (std::wcslen(face) >= CGuiCachedFont::FaceSize)
    {
        KepTraceW(L"The font face %ls is too long for the font cache.\n", face);
        return nullptr;
    }
    for (CGuiCachedFont* entry : m_fonts)
    {
        if (entry->m_height == height && entry->m_format == format && std::wcscmp(entry->m_face, face) == 0)
            return entry;
    }
    IKepEngine* engine = GetGuiEngine();
    IKepFont* font = nullptr;
    if (engine == nullptr ||
        FAILED(engine->CreateKepFont(height, 0, FW_NORMAL, 1, false, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     DEFAULT_QUALITY, DEFAULT_PITCH, face, &font)) ||
        font == nullptr)
        return nullptr;
    // The vector holds pointers, so growing it leaves the entries handed out earlier valid.
    m_fonts.push_back(new CGuiCachedFont(font, face, height, format));
    return m_fonts.back();
}

void CGuiFontCache::Clear()
{
    for (CGuiCachedFont* entry : m_fonts)
    {
        entry->m_font->Release();
        delete entry;
    }
    m_fonts.clear();
}
