/*
 * Wraps a text character by character to a pixel width, then draws a frame of nine cells and the
 * text on top of it. Render leaves the wrapped string and its rectangle in members; DrawFrame
 * reads that rectangle, so it has to be set before the frame is drawn.
 */
#include "client/gui/windows/CGuiTextLabel.h"

#include "client/config/CClientContext.h"
#include "client/gui/windows/CGuiFontCache.h"

#include <algorithm>

CGuiTextLabel::CGuiTextLabel()
    : m_face(g_clientContext.GetDefaultFontFace()), m_height(g_clientContext.GetDefaultFontHeight()), m_unused(0),
      m_textColour(0xFFFFFFFF), m_widthLimit(100)
{
}

CGuiTextLabel::~CGuiTextLabel()
{
}

void CGuiTextLabel::Render(CGuiPoint position, const wchar_t* text, int alpha)
{
    alpha = std::min(std::max(alpha, 0), 255);
    CGuiCachedFont* font = CGuiFontCache::GetInstance()->GetFont(m_face.c_str(), m_height, 0);
    if (font == nullptr)
        return;
    // The height of this one character serves for each line, so an empty line is as tall as a full
    // one.
    const RECT probe = font->MeasureText(L"\xC548", 1);
    const int lineHeight = probe.bottom - probe.top;

    // The buffers grow with the text, so no text is cut.
    std::wstring line;
    m_wrapped.clear();
    int totalHeight = 0;
    int maxWidth = 0;
    int lineWidth = 0;
    for (const wchar_t* walk = text != nullptr ? text : L""; *walk != L'\0'; ++walk)
    {
        if (*walk == L'\n')
        {
            totalHeight += lineHeight;
            maxWidth = std::max(maxWidth, lineWidth);
            m_wrapped += L'\n';
            line.clear();
            lineWidth = 0;
            continue;
        }
        line += *walk;
        RECT measured = font->MeasureText(line.c_str(), static_cast<int>(line.size()));
        // A character wider than the limit on its own stays alone on its line.
        if (measured.right - measured.left > m_widthLimit && line.size() > 1)
        {
            // lineWidth still holds the width without the new character, which opens the next line
            // instead. With a limit of 100, a line of 96 that would grow to 104 is closed at 96.
            totalHeight += lineHeight;
            maxWidth = std::max(maxWidth, lineWidth);
            m_wrapped += L'\n';
            line.assign(1, *walk);
            measured = font->MeasureText(line.c_str(), 1);
        }
        lineWidth = measured.right - measured.left;
        m_wrapped += *walk;
    }
    maxWidth = std::max(maxWidth, lineWidth);
    // The last line has no break after it, so its height is added here: two breaks at height 12
    // give 24 + 12 = 36. An empty text still gets one line.
    m_textRect = CGuiRect(0, 0, maxWidth, totalHeight + lineHeight) + position;
    DrawFrame(alpha);
    font->DrawTextInRect(m_textRect, m_wrapped.c_str(), 0, (static_cast<D3DCOLOR>(alpha) << 24) | m_textColour,
                         0xFF000000);
}

void CGuiTextLabel::DrawFrame(int alpha)
{
    const CGuiPoint size = m_image.GetSize();
    const int cellWidth = size.x / 3;
    const int cellHeight = size.y / 3;
    const CGuiRect& text = m_textRect;
    // Four edges on each axis bound three cells: the corners keep the image's cell size, while the
    // middle row and column stretch with the text.
    const int columns[4] = { text.left - cellWidth, text.left, text.right, text.right + cellWidth };
    const int rows[4] = { text.top - cellHeight, text.top, text.bottom, text.bottom + cellHeight };
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const CGuiRect cell(columns[column], rows[row], columns[column + 1], rows[row + 1]);
            m_image.Render(cell, column, 3, row, 3, 0.0f, 1.0f, alpha);
        }
    }
}
