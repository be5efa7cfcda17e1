/*
 * Draws the input-method parts of the edit box over the plain field: the language indicator, the
 * composition laid over the caret, and a reading or candidate window near it. Render drives the
 * pass and gives the shared buffers this box's font, since positions inside the composition are
 * measured through them. RenderComposition must come before RenderCandidateReadingWindow, because
 * it stores the composition's origin and first target character in the shared state and the window
 * is anchored on them. Text in special colours goes through DrawRun, which borrows a shared
 * element and restores it.
 */
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace
{
// Used for measuring only: the widest of these sets the indicator's width, so the box keeps its
// size when the language changes. The symbol drawn is picked in RenderIndicator.
const wchar_t* const kIndicatorSymbols[] = { L"En", L"\x7B80", L"\x7E41", L"\xAC00", L"\x3042" };

// The low word of a layout handle is its language id, and the primary language is that id's low
// ten bits: 0x0412 gives 0x12, Korean.
bool KoreanLayout()
{
    return PRIMARYLANGID(LOWORD(reinterpret_cast<UINT_PTR>(KepGuiIMEEditBox::State().m_layout))) == LANG_KOREAN;
}

int Width(const RECT& rect)
{
    return rect.right - rect.left;
}

int Height(const RECT& rect)
{
    return rect.bottom - rect.top;
}
}

// Gives 0 when the element or its font is missing, so a caller taking the larger of this and a
// measured height still gets a usable value.
int KepGuiIMEEditBox::FontHeight(int element)
{
    KepGuiElement* found = GetElement(element);
    KepGuiFontNode* font = found != nullptr ? m_dialog->GetFont(found->m_fontIndex) : nullptr;
    return font != nullptr ? font->GetHeight() : 0;
}

// Paints one run of text in the given colours, with a filled background if asked. The background
// comes first, or it would cover the text.
void KepGuiIMEEditBox::DrawRun(const wchar_t* text, int count, const RECT& rect, D3DCOLOR textColor, D3DCOLOR backColor,
                               bool back)
{
    if (back)
        m_dialog->DrawRect(&rect, backColor, true);
    KepGuiElement* element = GetElement(1);
    if (element == nullptr)
        return;
    // Element 1 is shared with the other draws, so its colour is only borrowed and must be put
    // back after DrawText.
    const D3DCOLOR stateColor = element->Current().m_textColor;
    element->Current().m_textColor = textColor;
    RECT target = rect;
    m_dialog->DrawText(text, element, &target, false, count);
    element->Current().m_textColor = stateColor;
}

void KepGuiIMEEditBox::Render()
{
    // A width of 0 means not measured yet. This waits for the first draw, then the rectangles are
    // updated before anything is drawn with them. With a widest symbol of 14 and a spacing of 4
    // the width is 22.
    if (m_indicatorWidth == 0)
    {
        int widest = 0;
        for (const wchar_t* symbol : kIndicatorSymbols)
        {
            RECT measured = { 0, 0, 0, 0 };
            m_dialog->CalcTextRect(symbol, GetElement(2), &measured, -1);
            widest = std::max(widest, Width(measured));
        }
        m_indicatorWidth = widest + 2 * m_spacing;
        UpdateRects();
    }
    KepGuiEditBox::Render();
    KepGuiImeState& state = State();
    KepGuiElement* element = GetElement(1);
    KepGuiFontNode* font = element != nullptr ? m_dialog->GetFont(element->m_fontIndex) : nullptr;
    // The buffers are shared by the boxes, which may use different fonts, so the font is set on
    // each draw before IndexToX is asked for positions.
    state.m_composition.SetFont(font);
    state.m_horizontalLine.SetFont(font);
    RenderIndicator();
    if (!m_hasFocus)
        return;
    RenderComposition();
    // The reading window wins when both are flagged as shown; the two are not drawn together.
    if (state.m_readingShown)
        RenderCandidateReadingWindow(true);
    else if (state.m_candidateShown)
        RenderCandidateReadingWindow(false);
}

void KepGuiIMEEditBox::RenderIndicator()
{
    if (!m_showIndicator)
        return;
    KepGuiElement* element = GetElement(2);
    if (element == nullptr)
        return;
    KepGuiImeState& state = State();
    m_dialog->DrawElement(element, &m_indicatorRect, nullptr);
    RECT inner = m_indicatorRect;
    InflateRect(&inner, -m_spacing, -m_spacing);
    // Chinese input switched to English (kImeEnglish) counts as off here: the symbol stays and
    // takes the off colour.
    const bool on = state.m_enabled && state.m_imeState == kImeOn;
    const wchar_t* symbol = state.m_enabled ? state.m_indicator : L"En";
    D3DCOLOR color = on ? m_indicatorOnColor : m_indicatorOffColor;
    // Korean shows its mode by the symbol, a Hangul syllable when on and a full-width A otherwise,
    // so the colour tells only whether the IME is enabled.
    if (KoreanLayout())
    {
        symbol = on ? L"\xAC00" : L"\xFF21";
        color = state.m_enabled ? m_indicatorOnColor : m_indicatorOffColor;
    }
    const D3DCOLOR stateColor = element->Current().m_textColor;
    element->Current().m_textColor = color;
    m_dialog->DrawText(symbol, element, &inner, false, -1);
    element->Current().m_textColor = stateColor;
}

void KepGuiIMEEditBox::RenderComposition()
{
    KepGuiImeState& state = State();
    KepGuiUniBuffer& composition = state.m_composition;
    const int length = composition.GetLength();
    int x1 = 0;
    int xc = 0;
    m_buffer.IndexToX(m_firstVisible, false, &x1);
    m_buffer.IndexToX(m_caret, false, &xc);
    // The caret's offset is counted from the first visible character, as the field may be
    // scrolled. With the text at 10, the first visible character at 30 and the caret at 75, the
    // composition starts at 55.
    POINT at = { m_textRect.left + xc - x1, m_textRect.top };
    RECT measured = { 0, 0, 0, 0 };
    m_dialog->CalcTextRect(composition.GetText(), GetElement(1), &measured, -1);
    const int lineHeight = Height(m_textRect);
    // A composition too wide for the rest of the line starts at the left edge, one line lower.
    if (at.x + Width(measured) > m_textRect.right)
    {
        at.x = m_textRect.left;
        at.y += lineHeight;
    }
    // Stored before the check for an empty composition, because the reading and candidate windows
    // are placed from it too.
    state.m_compositionAt = at;
    if (length == 0)
        return;
    // With a Korean layout the composition alternates with the caret's blink: in the off phase it
    // has the field's normal text colour and no background, so the syllable itself blinks.
    const bool plain = KoreanLayout() && !m_caretOn;
    KepGuiElement* field = GetElement(0);
    const D3DCOLOR textColor =
        plain && field != nullptr ? field->State(KEPGUI_STATE_NORMAL).m_textColor : m_compositionTextColor;
    // Each character's rectangle, wrapping at the field's right edge.
    std::vector<RECT> boxes(length);
    int lineLeft = at.x;
    int lineStartX = 0;
    int top = at.y;
    for (int index = 0; index < length; ++index)
    {
        int start = 0;
        int end = 0;
        composition.IndexToX(index, false, &start);
        composition.IndexToX(index, true, &end);
        // Positions count from the composition's start, so lineStartX is subtracted on wrapped
        // lines. With a right edge of 100 and a line starting at 60, a character spanning 30 to 45
        // would end at 105; it wraps and becomes the new line's zero point. The first character
        // stays put even if too wide, as a further wrap would gain nothing.
        if (lineLeft + end - lineStartX > m_textRect.right && index > 0)
        {
            lineLeft = m_textRect.left;
            lineStartX = start;
            top += lineHeight;
        }
        boxes[index] = { lineLeft + start - lineStartX, top, lineLeft + end - lineStartX, top + lineHeight };
    }
    int first = 0;
    while (first < length)
    {
        // Neighbours with the same top are on one line and are drawn as a single run.
        int last = first;
        while (last + 1 < length && boxes[last + 1].top == boxes[first].top)
            ++last;
        const RECT line = { boxes[first].left, boxes[first].top, boxes[last].right, boxes[first].bottom };
        DrawRun(composition.GetText() + first, last - first + 1, line, textColor, m_compositionBackColor, !plain);
        first = last + 1;
    }
    // Target characters are drawn again over the plain run, and the first one is remembered as the
    // anchor of the Japanese candidate window.
    state.m_firstTarget = -1;
    for (int index = 0; index < length; ++index)
    {
        const BYTE attribute = state.m_attributes[index];
        if (attribute != ATTR_TARGET_CONVERTED && attribute != ATTR_TARGET_NOTCONVERTED)
            continue;
        if (state.m_firstTarget < 0)
            state.m_firstTarget = index;
        const bool converted = attribute == ATTR_TARGET_CONVERTED;
        DrawRun(composition.GetText() + index, 1, boxes[index],
                converted ? m_targetConvertedTextColor : m_targetTextColor,
                converted ? m_targetConvertedBackColor : m_targetBackColor, true);
    }
    if (!m_caretOn)
        return;
    // A caret at or past the end sits on the right edge of the last character. That box exists,
    // because an empty composition has returned by now.
    const int caret = std::min(state.m_compositionCaret, length);
    const int caretX = caret < length ? boxes[caret].left : boxes[length - 1].right;
    const int caretTop = caret < length ? boxes[caret].top : boxes[length - 1].top;
    const RECT caretRect = { caretX, caretTop, caretX + 2, caretTop + lineHeight };
    m_dialog->DrawRect(&caretRect, m_compositionCaretColor, true);
}

// Measures the text, places the window around the composition, then paints it. A vertical reading
// takes its text from the first four rows of m_candidates, while a horizontal one uses m_reading.
void KepGuiIMEEditBox::RenderCandidateReadingWindow(bool reading)
{
    KepGuiImeState& state = State();
    KepGuiElement* element = GetElement(1);
    if (element == nullptr)
        return;
    const int rows = reading ? 4 : KepGuiImeState::kCandidateRows;
    const bool vertical = reading ? !state.m_horizontalReading : state.m_verticalCandidates;
    const wchar_t* line = reading ? state.m_reading : state.m_horizontalLine.GetText();
    int width = 0;
    int rowHeight = 0;
    if (vertical)
    {
        for (int row = 0; row < rows; ++row)
        {
            RECT measured = { 0, 0, 0, 0 };
            m_dialog->CalcTextRect(state.m_candidates[row], element, &measured, -1);
            width = std::max(width, Width(measured));
            rowHeight = std::max(rowHeight, Height(measured));
        }
    }
    else
    {
        RECT measured = { 0, 0, 0, 0 };
        m_dialog->CalcTextRect(line, element, &measured, -1);
        width = Width(measured);
        rowHeight = Height(measured);
    }
    rowHeight = std::max(rowHeight, FontHeight(1));
    // A vertical window has room for its full row count even when fewer are filled: rows of 16
    // make 160 for candidates and 64 for a reading.
    const int height = vertical ? rowHeight * rows : rowHeight;

    const WORD language = LOWORD(reinterpret_cast<UINT_PTR>(state.m_layout));
    int offset = 0;
    // Japanese anchors at the first target character, or at the start if there is none. Other
    // languages anchor at the composition caret, except Traditional Chinese without a recognised
    // older IME, which keeps offset 0.
    if (PRIMARYLANGID(language) == LANG_JAPANESE)
        state.m_composition.IndexToX(std::max(state.m_firstTarget, 0), false, &offset);
    else if (!(language == 0x0404 && IdentifyOldChineseIme(0) == 0))
        state.m_composition.IndexToX(state.m_compositionCaret, false, &offset);
    const POINT at = state.m_compositionAt;
    const int textHeight = Height(m_textRect);
    RECT window = { at.x + offset, at.y + textHeight, at.x + offset + width, at.y + textHeight + height };
    const int layoutWidth = m_dialog->GetWidth();
    const int layoutHeight = m_dialog->GetHeight();
    if (window.right > layoutWidth)
        OffsetRect(&window, layoutWidth - window.right, 0);
    // No room below, so the bottom edge moves up to the top of the composition line. With at.y
    // 580, a line height of 20 and a window height of 160 in a layout of 600, the window goes from
    // 600..760 to 420..580.
    if (window.bottom > layoutHeight)
        OffsetRect(&window, 0, at.y - window.bottom);
    // It fits neither below nor above, so it goes to the top of the layout beside the caret, flips
    // to the caret's left if it would cross the right edge, and is finally kept from starting left
    // of 0.
    if (window.top < 0)
    {
        int caretX = 0;
        state.m_composition.IndexToX(state.m_compositionCaret, false, &caretX);
        const int beside = at.x + caretX;
        window = { beside, 0, beside + width, height };
        if (window.right > layoutWidth)
            OffsetRect(&window, -width, 0);
        if (window.left < 0)
            OffsetRect(&window, -window.left, 0);
    }
    // A reading window leaves the last candidate rectangle as it was.
    if (!reading)
        state.m_candidateRect = window;
    const D3DCOLOR back = reading ? m_readingBackColor : m_candidateBackColor;
    const D3DCOLOR text = reading ? m_readingTextColor : m_candidateTextColor;
    const D3DCOLOR selectedBack = reading ? m_readingSelBackColor : m_candidateSelBackColor;
    const D3DCOLOR selectedText = reading ? m_readingSelTextColor : m_candidateSelTextColor;
    m_dialog->DrawRect(&window, back, true);
    if (vertical)
    {
        // The first empty row ends the list.
        for (int row = 0; row < rows && state.m_candidates[row][0] != L'\0'; ++row)
        {
            const RECT rowRect = { window.left, window.top + row * rowHeight, window.right,
                                   window.top + (row + 1) * rowHeight };
            const bool selected = !reading && row == state.m_candidateSelection;
            DrawRun(state.m_candidates[row], -1, rowRect, selected ? selectedText : text, selectedBack, selected);
        }
        return;
    }
    // The whole line is drawn first, then the selected span is painted over it at its measured
    // place. A negative selection means there is none.
    DrawRun(line, -1, window, text, back, false);
    if (reading || state.m_candidateSelection < 0)
        return;
    int start = 0;
    int end = 0;
    state.m_horizontalLine.IndexToX(state.m_horizontalSelStart, false, &start);
    state.m_horizontalLine.IndexToX(state.m_horizontalSelStart + state.m_horizontalSelLength, false, &end);
    const RECT selected = { window.left + start, window.top, window.left + end, window.bottom };
    DrawRun(line + state.m_horizontalSelStart, state.m_horizontalSelLength, selected, selectedText, selectedBack, true);
}
