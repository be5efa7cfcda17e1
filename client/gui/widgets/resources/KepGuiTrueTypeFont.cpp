/*
 * Wraps a D3DX font so that text can be drawn, measured and broken into lines. Init stores face,
 * height and weight, and OnCreateDevice makes m_font from them, so the font can be made again for
 * another device. An object without m_font is a valid state: drawing then answers 0 and measuring
 * -1. The device notifications are passed on to m_font or release it.
 */
#include "client/gui/widgets/resources/KepGuiTrueTypeFont.h"

#include "client/gui/widgets/resources/KepGuiD3DXFactory.h"

KepGuiTrueTypeFont::KepGuiTrueTypeFont() : KepGuiFontNode(KindTrueType), m_font(nullptr), m_weight(FW_NORMAL)
{
}

KepGuiTrueTypeFont::~KepGuiTrueTypeFont()
{
    OnDestroyDevice();
}

bool KepGuiTrueTypeFont::Init(const char* name, const wchar_t* face, int height, int weight, IDirect3DDevice9* device)
{
    SetName(name);
    m_face = face != nullptr ? face : L"";
    m_height = height;
    m_weight = weight;
    // Comes after the fields are stored, because OnCreateDevice reads them.
    if (device != nullptr)
        OnCreateDevice(device);
    return true;
}

HDC KepGuiTrueTypeFont::GetDC()
{
    return m_font != nullptr ? m_font->GetDC() : nullptr;
}

void KepGuiTrueTypeFont::OnResetDevice()
{
    if (m_font != nullptr)
        m_font->OnResetDevice();
}

void KepGuiTrueTypeFont::OnLostDevice()
{
    if (m_font != nullptr)
        m_font->OnLostDevice();
}

void KepGuiTrueTypeFont::OnDestroyDevice()
{
    if (m_font == nullptr)
        return;
    m_font->Release();
    m_font = nullptr;
}

HRESULT KepGuiTrueTypeFont::OnCreateDevice(IDirect3DDevice9* device)
{
    // CreateFontW writes a new pointer into m_font, so the old font is released first or its
    // reference would leak.
    OnDestroyDevice();
    return KepGuiD3DXFactory::Get()->CreateFontW(device, m_height, 0, static_cast<UINT>(m_weight), 1, FALSE,
                                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                                 DEFAULT_PITCH | FF_DONTCARE, m_face.c_str(), &m_font);
}

int KepGuiTrueTypeFont::DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                                  D3DCOLOR colour)
{
    if (m_font == nullptr || text == nullptr)
        return 0;
    return m_font->DrawTextW(sprite, text, count, rect, format, colour);
}

// DT_CALCRECT makes DrawTextW size the rectangle without drawing. Its result is the text height,
// so 0 means nothing was measured.
int KepGuiTrueTypeFont::MeasureWidth(const wchar_t* text, int count)
{
    if (m_font == nullptr)
        return -1;
    RECT rect = { 0, 0, 0, 0 };
    if (m_font->DrawTextW(nullptr, text, count, &rect, DT_CALCRECT, 0) == 0)
        return -1;
    return rect.right - rect.left;
}

int KepGuiTrueTypeFont::WrapText(wchar_t* out, int outCount, const wchar_t* text, int length, int width, bool wordWrap)
{
    if (out == nullptr || outCount <= 0)
        return 0;
    out[0] = L'\0';
    if (text == nullptr)
        return 0;
    if (length <= 0)
        length = static_cast<int>(wcslen(text));

    // One place is kept back for the terminator, so the text is cut when out is full.
    const int limit = outCount - 1;
    int written = 0;
    int lineStart = 0;
    int spaceIn = -1;  // the current line's last space, in the text
    int spaceOut = -1; // the same space, in out
    int index = 0;
    while (index < length && text[index] != L'\0' && written < limit)
    {
        const wchar_t character = text[index];
        if (character == L' ' || character == L'\n')
        {
            out[written++] = character;
            spaceIn = character == L' ' ? index : -1;
            spaceOut = character == L' ' ? written - 1 : -1;
            if (character == L'\n')
                lineStart = index + 1;
            ++index;
            continue;
        }
        const int lineWidth = MeasureWidth(text + lineStart, index - lineStart + 1);
        if (lineWidth < 0)
            break;
        // A character alone on its line stays there even when it is wider than the line: a line
        // feed before it would start the same line again and again.
        if (lineWidth <= width || index == lineStart)
        {
            out[written++] = character;
            ++index;
            continue;
        }
        if (wordWrap && spaceIn >= 0)
        {
            // The word moves down: its space becomes the line feed.
            written = spaceOut;
            out[written++] = L'\n';
            lineStart = spaceIn + 1;
            index = lineStart;
        }
        else
        {
            // index does not advance, so the same character is looked at again as the first of the
            // new line.
            out[written++] = L'\n';
            lineStart = index;
        }
        spaceIn = -1;
        spaceOut = -1;
    }
    out[written] = L'\0';
    return length - lineStart;
}
