#pragma once

#include "client/gui/windows/CGuiWindow.h"

#include <cstdint>
#include <deque>
#include <string>

class IChatTextMeasurer;

// The chat lines of a match or room as a plain window: each added line wrapped to the window's
// width by its measured characters, the newest 100 pieces kept, the newest that fit drawn
// outlined from the bottom up.
class CChatHistory : public CGuiWindow
{
public:
    struct Line
    {
        uint32_t m_colour;
        std::wstring m_name;
        std::wstring m_text;
    };

    enum
    {
        MaxLines = 100,
        // A piece is gathered in a buffer of 512 units, its terminator included.
        PieceUnits = 512,
        WrapMargin = 50,
        LineGap = 3,
        TextIndent = 6,
    };

    static const uint32_t OutlineColour = 0x78000000;

    CChatHistory();
    ~CChatHistory() override;

    void CreateWithFont(CGuiWindow* parent, CGuiRect rect, int id, const wchar_t* face, int pointSize);
    void AddLine(const wchar_t* name, const wchar_t* text, uint32_t colour);
    void Clear();
    void Render() override;
    // Runs after every change of the stored lines.
    virtual void OnLinesChanged() {}

    int GetLineCount() const { return m_lineCount; }
    int GetFirstVisibleLine() const { return m_firstVisibleLine; }
    int GetVisibleLineCount() const { return m_visibleLineCount; }
    int GetLineHeight() const { return m_lineHeight; }
    const Line& GetLine(int index) const { return m_lines[index]; }

    // Null restores the GDI measurer (tests give fixed widths).
    static void SetMeasurer(IChatTextMeasurer* measurer);

private:
    static std::wstring ComposeText(const std::wstring& name, const std::wstring& text);
    void StorePiece(const std::wstring& piece, uint32_t colour);

    std::deque<Line> m_lines;
    int m_lineCount;
    int m_firstVisibleLine;
    int m_visibleLineCount;
    int m_lineHeight;
    std::wstring m_face;
    int m_pointSize;
};
