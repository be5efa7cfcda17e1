/*
 * Draws a control's background and, over it, its text, which is wrapped once and then reused. The
 * setters store the string and mark it for wrapping; RenderText does the wrapping at the next
 * draw, since that needs the dialog's font and the current box. RenderInState orders the two draws
 * and may first swap in an alternate state to make the control blink.
 */
#include "client/gui/widgets/controls/KepGuiStatic.h"

#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace
{
const int kWrapLength = 2048;
const int kFormatLength = 2048;
const int kAnsiLength = 1024;
}

KepGuiStatic::KepGuiStatic(KepGuiDialog* dialog)
    : KepGuiControl(dialog), m_rewrapPending(true), m_textSetDirectly(true), m_lastNumber(0), m_textShadow(false),
      m_textMargin()
{
    m_type = KEPGUI_CONTROL_STATIC;
}

void KepGuiStatic::Render()
{
    RenderInState(m_enabled ? KEPGUI_STATE_NORMAL : KEPGUI_STATE_DISABLED);
}

bool KepGuiStatic::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    SetText(controlTemplate->m_text);
    m_textShadow = controlTemplate->m_textShadow;
    SetRect(&m_textMargin, controlTemplate->m_textMargin[0], controlTemplate->m_textMargin[1],
            controlTemplate->m_textMargin[2], controlTemplate->m_textMargin[3]);
    return true;
}

bool KepGuiStatic::ContainsPoint(int x, int y)
{
    // A label catches the mouse only if it has a context menu or a tooltip to offer.
    if (m_contextMenu == nullptr && m_tooltip.empty())
        return false;
    return KepGuiControl::ContainsPoint(x, y);
}

HRESULT KepGuiStatic::RenderBackground(int state, const RECT* clip, const RECT* rect)
{
    if (m_dialog == nullptr)
        return E_FAIL;
    const RECT* target = rect != nullptr ? rect : &m_boundingBox;
    // Without m_bindStage only element 0 is drawn; with it, all elements are drawn into the same
    // rectangle in index order, so higher ones lie on top.
    if (!m_bindStage)
    {
        KepGuiElement* element = GetElement(0);
        if (element == nullptr)
            return E_FAIL;
        element->m_currentState = state;
        return m_dialog->DrawElement(element, target, clip);
    }
    for (int index = 0; index < m_elements.GetSize(); ++index)
    {
        m_elements[index]->m_currentState = state;
        m_dialog->DrawElement(m_elements[index], target, clip);
    }
    return S_OK;
}

RECT KepGuiStatic::TextRect() const
{
    return { m_boundingBox.left + m_textMargin.left, m_boundingBox.top + m_textMargin.top,
             m_boundingBox.right - m_textMargin.right, m_boundingBox.bottom - m_textMargin.bottom };
}

void KepGuiStatic::RenderText(int)
{
    if (m_text.empty() || m_dialog == nullptr)
        return;
    KepGuiElement* element = GetElement(0);
    if (element == nullptr)
        return;
    if (m_rewrapPending)
    {
        wchar_t wrapped[kWrapLength];
        // If no font can be had yet, the pending flag stays set and the next draw tries again.
        if (!WrapText(wrapped, kWrapLength, m_text.c_str(), element->m_wordWrap))
            return;
        m_wrappedText = wrapped;
        m_rewrapPending = false;
    }
    RECT rect = TextRect();
    m_dialog->DrawText(m_wrappedText.c_str(), element, &rect, m_textShadow, -1);
}

void KepGuiStatic::RenderInState(int state)
{
    if (m_debugFrame && m_dialog != nullptr)
        m_dialog->DrawRect(&m_boundingBox, 0x50000000, true);
    const KepGuiStateEffect& effect = m_stateEffects[state];
    // The time runs over two periods, the first in the given state and the second in the alternate
    // one. With a period of 0.5, a time of 1.7 wraps to 0.7 and shows the alternate. The period
    // must be above zero, as fmodf by zero gives no number.
    if (effect.m_type == 5 && effect.m_period > 0.0f)
    {
        m_stateTime = fmodf(m_stateTime, 2.0f * effect.m_period);
        if (m_stateTime >= effect.m_period)
        {
            // With an alternate outside the states nothing is drawn in the second half, so the
            // control flashes on and off.
            if (effect.m_alternateState < 0 || effect.m_alternateState >= KEPGUI_STATE_COUNT)
                return;
            state = effect.m_alternateState;
        }
    }
    // The background goes first: it sets the state of element 0, which RenderText then draws with.
    RenderBackground(state, nullptr, nullptr);
    RenderText(state);
}

void KepGuiStatic::SetText(const wchar_t* text)
{
    m_text = text != nullptr ? text : L"";
    m_textSetDirectly = true;
    m_rewrapPending = true;
}

HRESULT KepGuiStatic::SetTextA(const char* text)
{
    if (text == nullptr)
    {
        SetText(nullptr);
        return S_OK;
    }
    wchar_t wide[kAnsiLength];
    // A length of -1 converts the terminator as well, so 1023 characters fit; longer text makes
    // the call return 0, and the old text stays.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kAnsiLength);
    if (length == 0)
        return E_FAIL;
    wide[kAnsiLength - 1] = L'\0';
    SetText(wide);
    return S_OK;
}

HRESULT KepGuiStatic::SetTextNumber(int number)
{
    // Skips formatting and wrapping when the number is unchanged. SetText sets m_textSetDirectly,
    // so that 7, then other text, then 7 again does write the number.
    if (!m_textSetDirectly && number == m_lastNumber)
        return S_OK;
    m_lastNumber = number;
    m_textSetDirectly = false;
    wchar_t text[kFormatLength];
    if (swprintf(text, kFormatLength, L"%d", number) < 0)
        return E_FAIL;
    m_text = text;
    m_rewrapPending = true;
    return S_OK;
}

void KepGuiStatic::SetTextFormat(const wchar_t* format, ...)
{
    wchar_t text[kFormatLength] = L"";
    va_list args;
    va_start(args, format);
    vswprintf(text, kFormatLength, format, args);
    va_end(args);
    text[kFormatLength - 1] = L'\0';
    SetText(text);
}

void KepGuiStatic::SetTextFormatA(const char* format, ...)
{
    char text[kFormatLength] = "";
    va_list args;
    va_start(args, format);
    vsnprintf(text, kFormatLength, format, args);
    va_end(args);
    SetTextA(text);
}

HRESULT KepGuiStatic::GetText(wchar_t* buffer, int count) const
{
    if (buffer == nullptr || count <= 0)
        return E_INVALIDARG;
    // wcsncpy adds no terminator when it cuts, so one is written into the last place: with a count
    // of 4, Hello becomes Hel.
    wcsncpy(buffer, m_text.c_str(), count - 1);
    buffer[count - 1] = L'\0';
    return S_OK;
}

HRESULT KepGuiStatic::CalcTextRect(RECT* rect)
{
    if (m_dialog == nullptr)
        return E_FAIL;
    // Measures the text as set, not the wrapped copy.
    return m_dialog->CalcTextRect(m_text.c_str(), GetElement(0), rect, -1);
}

bool KepGuiStatic::WrapText(wchar_t* out, int outCount, const wchar_t* text, bool wordWrap)
{
    KepGuiElement* element = GetElement(0);
    KepGuiFontNode* font =
        m_dialog != nullptr && element != nullptr ? m_dialog->GetFont(element->m_fontIndex) : nullptr;
    if (font == nullptr)
        return false;
    const int width = m_boundingBox.right - m_boundingBox.left - m_textMargin.left - m_textMargin.right;
    font->WrapText(out, outCount, text, -1, width, wordWrap);
    return true;
}
