/*
 * Turns each chat message into pieces no wider than the window and draws the newest ones. AddLine
 * joins name and text, cuts the result by measured character widths and passes each piece to
 * StorePiece, which trims the queue and moves the first visible line. Render then reads those
 * lines and positions. CreateWithFont has to come before AddLine, because wrapping needs the
 * window's width and font. The measurer is shared by all histories.
 */
#include "client/popups/chat/CChatHistory.h"

#include "client/gui/windows/CGuiFontCache.h"
#include "client/popups/chat/CGdiChatTextMeasurer.h"

namespace
{
CGdiChatTextMeasurer s_gdiMeasurer;
IChatTextMeasurer* s_measurer = &s_gdiMeasurer;
}

void CChatHistory::SetMeasurer(IChatTextMeasurer* measurer)
{
    s_measurer = measurer != nullptr ? measurer : &s_gdiMeasurer;
}

CChatHistory::CChatHistory()
    : m_lineCount(0), m_firstVisibleLine(0), m_visibleLineCount(6), m_lineHeight(0), m_face(L"Arial"), m_pointSize(12)
{
    SetName("Chat_History");
}

CChatHistory::~CChatHistory()
{
}

void CChatHistory::CreateWithFont(CGuiWindow* parent, CGuiRect rect, int id, const wchar_t* face, int pointSize)
{
    Create(parent, rect, id);
    m_face = face != nullptr ? face : L"";
    m_pointSize = pointSize;
    m_lineHeight = s_measurer->MeasureLineHeight(m_face.c_str(), m_pointSize);
    // Each row takes its text height plus the gap: a window 100 high with 12-high text holds 100 /
    // (12 + 3) = 6 rows.
    m_visibleLineCount = rect.Height() / (m_lineHeight + LineGap);
}

std::wstring CChatHistory::ComposeText(const std::wstring& name, const std::wstring& text)
{
    if (name.empty())
        return text;
    return name + L" : " + text;
}

void CChatHistory::AddLine(const wchar_t* name, const wchar_t* text, uint32_t colour)
{
    const std::wstring line = ComposeText(name != nullptr ? name : L"", text != nullptr ? text : L"");
    const bool measuring = s_measurer->Begin(m_face.c_str(), m_pointSize);
    const int widthLimit = m_rect.Width() - WrapMargin;
    std::wstring piece;
    int width = 0;
    for (wchar_t character : line)
    {
        // When the measurer can't start, each width counts as 0, so only the length limit splits
        // the line, after 511 units.
        const int characterWidth = measuring ? s_measurer->MeasureCharWidth(character) : 0;
        const bool full = int(piece.size()) >= PieceUnits - 1;
        // The check for an empty piece lets a character wider than the limit still take a piece of
        // its own instead of storing an empty one first.
        if (!piece.empty() && (width + characterWidth > widthLimit || full))
        {
            StorePiece(piece, colour);
            piece.clear();
            width = 0;
        }
        piece += character;
        width += characterWidth;
    }
    if (!piece.empty())
        StorePiece(piece, colour);
    OnLinesChanged();
    if (measuring)
        s_measurer->End();
}

void CChatHistory::StorePiece(const std::wstring& piece, uint32_t colour)
{
    // The name stays empty because AddLine has already put it into the text; ComposeText in Render
    // then returns the piece unchanged.
    m_lines.push_back(Line{ colour, std::wstring(), piece });
    if (m_lines.size() > MaxLines)
        m_lines.pop_front();
    m_lineCount = int(m_lines.size());
    // Keeps the view on the newest pieces: with 20 stored and 6 visible, the first one drawn is
    // index 14.
    if (m_lineCount > m_visibleLineCount)
        m_firstVisibleLine = m_lineCount - m_visibleLineCount;
}

void CChatHistory::Clear()
{
    m_lines.clear();
    m_lineCount = 0;
    m_firstVisibleLine = 0;
    OnLinesChanged();
}

void CChatHistory::Render()
{
    if (!IsOpen())
        return;
    const int count = m_lineCount < m_visibleLineCount ? m_lineCount : m_visibleLineCount;
    CGuiCachedFont* font = count > 0 ? CGuiFontCache::GetInstance()->GetFont(m_face.c_str(), m_pointSize, 0) : nullptr;
    const CGuiRect screen = GetScreenRect();
    for (int row = 0; font != nullptr && row < count; ++row)
    {
        const int index = m_firstVisibleLine + row;
        if (index < 0 || index >= m_lineCount)
            break;
        const Line& line = m_lines[index];
        // Rows are placed by their distance from the bottom edge. With 12-high text and 6 rows,
        // row 5 ends 3 + 15 = 18 above the edge and row 0 ends 3 + 90 = 93 above it.
        const int bottom = screen.bottom - LineGap - (m_lineHeight + LineGap) * (count - row);
        const CGuiRect textRect(screen.left + TextIndent, bottom - m_lineHeight, screen.right, bottom);
        font->DrawTextInRect(textRect, ComposeText(line.m_name, line.m_text).c_str(), 2, line.m_colour, OutlineColour);
    }
    CGuiWindow::Render();
}
