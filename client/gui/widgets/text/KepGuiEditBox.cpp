/*
 * Edits a line of text held in m_buffer and draws it with its caret and selection. m_caret and
 * m_selectionStart are character indexes that bound the selection, and m_firstVisible is the first
 * character in view. MoveCaretTo moves the caret and scrolls but leaves m_selectionStart alone, so
 * a caller that wants no selection must set it afterwards. Keys and characters enter through
 * MsgProc and the mouse through HandleMouse; text changes made by keys are announced with the
 * dialog's SendEvent, while SetText and ClearText send nothing.
 */
#include "client/gui/widgets/text/KepGuiEditBox.h"

#include "client/gui/widgets/base/KepGuiTimer.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiTextServices.h"

#include <algorithm>
#include <cwchar>
#include <string>

// Shared by the edit boxes. The constructor clears it, so creating one box lets the caret show in
// the others again.
bool KepGuiEditBox::s_caretHidden = false;
UINT KepGuiEditBox::s_inputCodePage = 0;

namespace
{
bool KeyHeld(int key)
{
    // GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
    // negative.
    return GetKeyState(key) < 0;
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}
}

// The system's blink time is in milliseconds and KepGuiTimer counts seconds, hence the factor: 500
// becomes 0.5.
KepGuiEditBox::KepGuiEditBox(KepGuiDialog* dialog)
    : KepGuiControl(dialog), m_buffer(1), m_borderWidth(1), m_spacing(1), m_textRect(), m_frameRect(),
      m_blinkPeriod(GetCaretBlinkTime() * 0.001), m_lastBlink(0.0), m_caretOn(true), m_caret(0), m_insertMode(true),
      m_selectionStart(0), m_firstVisible(0), m_textColor(kTextColor), m_selectedTextColor(kSelectedTextColor),
      m_selectionColor(kSelectionColor), m_caretColor(kCaretColor), m_selectionAllowed(false), m_numbersOnly(false),
      m_textAsNumber(0), m_dragging(false)
{
    m_type = KEPGUI_CONTROL_EDITBOX;
    s_caretHidden = false;
}

KepGuiEditBox::~KepGuiEditBox()
{
}

void KepGuiEditBox::UpdateRects()
{
    KepGuiControl::UpdateRects();
    m_frameRect = m_boundingBox;
    m_textRect = m_boundingBox;
    // With a border of 1 and a spacing of 1 the inset is 2, so a box of 100 by 20 leaves 96 by 16
    // for the text.
    const int inset = m_borderWidth + m_spacing;
    InflateRect(&m_textRect, -inset, -inset);
}

bool KepGuiEditBox::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    m_buffer.Assign(controlTemplate->m_text);
    m_firstVisible = 0;
    m_caret = m_buffer.GetLength();
    m_selectionStart = m_caret;
    GetElement(0)->SetTextAlign(0, 1, false);
    return true;
}

void KepGuiEditBox::OnFocusIn()
{
    KepGuiControl::OnFocusIn();
    RestartBlink();
}

void KepGuiEditBox::SetText(const wchar_t* text, bool selectAll)
{
    m_buffer.Assign(text);
    m_firstVisible = 0;
    MoveCaretTo(m_buffer.GetLength());
    // Set after the caret has moved: selectAll puts the selection start at 0 with the caret at the
    // end, otherwise both are at the end.
    m_selectionStart = selectAll ? 0 : m_caret;
}

void KepGuiEditBox::ClearText()
{
    m_buffer.Clear();
    m_firstVisible = 0;
    m_caret = 0;
    m_selectionStart = 0;
}

int KepGuiEditBox::GetTextCopy(wchar_t* out, int count)
{
    if (out == nullptr || count <= 0)
        return 0;
    // One place is kept for the terminator: "hello" with a count of 4 is cut to "hel".
    const int copied = std::min(count - 1, m_buffer.GetLength());
    wmemcpy(out, m_buffer.GetText(), copied);
    out[copied] = L'\0';
    return 0;
}

HRESULT KepGuiEditBox::GetTextA(char* out, int count, UINT codePage)
{
    if (out == nullptr || count <= 0)
        return E_FAIL;
    // The length -1 makes the terminator part of the conversion. A buffer that is too small gives
    // 0 and so E_FAIL; out should not be used then.
    const int written = WideCharToMultiByte(codePage, 0, m_buffer.GetText(), -1, out, count, nullptr, nullptr);
    return written > 0 ? S_OK : E_FAIL;
}

int KepGuiEditBox::GetTextAsInt()
{
    m_textAsNumber = _wtoi(m_buffer.GetText());
    return m_textAsNumber;
}

void KepGuiEditBox::SetNumbersOnly(bool)
{
    m_numbersOnly = true;
}

void KepGuiEditBox::RestartBlink()
{
    m_caretOn = true;
    m_lastBlink = KepGuiTimer::GetSeconds();
}

// Scrolls just enough to show the character at cp. Left of the view, cp becomes the first visible
// character. Past the right edge, the view is shifted until the character's far edge fits: with
// width 100, 30 pixel characters, cp 5 of 8 and the view at 0, x2 is 180 and target 80. Character
// 2 starts at 60, before target, so first becomes 3 and the view starts at 90.
void KepGuiEditBox::MoveCaretTo(int cp)
{
    m_caret = cp;
    int x1 = 0;
    int x = 0;
    int x2 = 0;
    m_buffer.IndexToX(m_firstVisible, false, &x1);
    m_buffer.IndexToX(cp, false, &x);
    if (cp == m_buffer.GetLength())
        x2 = x;
    else
        m_buffer.IndexToX(cp, true, &x2);
    const int width = m_textRect.right - m_textRect.left;
    if (x < x1)
    {
        m_firstVisible = cp;
        return;
    }
    if (x2 <= x1 + width)
        return;
    const int target = x2 - width;
    int first = 0;
    bool trailing = false;
    m_buffer.XToIndex(target, &first, &trailing);
    int firstX = 0;
    m_buffer.IndexToX(first, false, &firstX);
    if (firstX < target)
        ++first;
    m_firstVisible = first;
}

// The caret moves first, so neither index points past the shortened text. Later characters shift
// down after each removal, so the index stays at first: with the caret at 5 and the start at 2,
// index 2 is removed three times. Sends no event; that is left to the caller.
void KepGuiEditBox::RemoveSelection()
{
    const int first = std::min(m_caret, m_selectionStart);
    const int last = std::max(m_caret, m_selectionStart);
    MoveCaretTo(first);
    m_selectionStart = m_caret;
    for (int index = first; index < last; ++index)
        m_buffer.RemoveCharacter(first);
}

void KepGuiEditBox::CopySelection()
{
    if (!m_selectionAllowed || !HasSelection())
        return;
    const int first = std::min(m_caret, m_selectionStart);
    const int last = std::max(m_caret, m_selectionStart);
    KepGuiTextServices::Get()->CopyToClipboard(m_buffer.GetText() + first, last - first);
}

void KepGuiEditBox::PasteText()
{
    if (!m_selectionAllowed)
        return;
    RemoveSelection();
    std::wstring text;
    if (!KepGuiTextServices::Get()->PasteFromClipboard(&text))
        return;
    // Pasted text meets the same filter as typing, so a numeric field never holds letters.
    if (m_numbersOnly)
        text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t ch) { return !IsDigit(ch); }), text.end());
    if (m_buffer.InsertText(m_caret, text.c_str(), -1))
        MoveCaretTo(m_caret + static_cast<int>(text.size()));
    m_selectionStart = m_caret;
}

// With Shift held m_selectionStart stays put, so the selection stretches to the new caret;
// otherwise it collapses there.
void KepGuiEditBox::MoveCaretWithShift(int cp)
{
    MoveCaretTo(cp);
    if (!KeyHeld(VK_SHIFT))
        m_selectionStart = m_caret;
    RestartBlink();
}

// Insert answers false even after it has acted, unlike the other editing keys. MsgProc does not
// pass Insert on, so that case runs when this method is called directly.
bool KepGuiEditBox::HandleKeyboard(UINT message, WPARAM wParam, LPARAM)
{
    if (!m_enabled || !IsVisible() || message != WM_KEYDOWN)
        return false;
    int target = m_caret;
    switch (wParam)
    {
    case VK_TAB:
        m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_TAB, true, this);
        return true;
    case VK_HOME:
    case VK_END:
        MoveCaretWithShift(wParam == VK_END ? m_buffer.GetLength() : 0);
        return true;
    case VK_LEFT:
        if (KeyHeld(VK_CONTROL))
            m_buffer.PrevWordStart(m_caret, &target);
        else if (m_caret > 0)
            target = m_caret - 1;
        MoveCaretWithShift(target);
        return true;
    case VK_RIGHT:
        if (KeyHeld(VK_CONTROL))
            m_buffer.NextWordStart(m_caret, &target);
        else if (m_caret < m_buffer.GetLength())
            target = m_caret + 1;
        MoveCaretWithShift(target);
        return true;
    case VK_INSERT:
        if (KeyHeld(VK_CONTROL))
            CopySelection();
        else if (KeyHeld(VK_SHIFT))
            PasteText();
        else
            m_insertMode = !m_insertMode;
        return false;
    case VK_DELETE:
        if (HasSelection())
        {
            RemoveSelection();
            m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
        }
        else if (m_buffer.RemoveCharacter(m_caret))
            m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
        RestartBlink();
        return true;
    case VK_ESCAPE:
        return false;
    default:
        return true;
    }
}

bool KepGuiEditBox::MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    if (message == WM_KEYDOWN || message == WM_KEYUP)
    {
        // Other keys do nothing here, yet each key message is answered as handled, so it goes no
        // further while the box is enabled and visible.
        const bool edits = wParam == VK_TAB || wParam == VK_END || wParam == VK_HOME || wParam == VK_LEFT ||
                           wParam == VK_RIGHT || wParam == VK_DELETE;
        if (message == WM_KEYDOWN && edits)
            HandleKeyboard(message, wParam, lParam);
        return true;
    }
    if (message != WM_CHAR)
        return false;
    const wchar_t ch = static_cast<wchar_t>(wParam);
    if (!HandleControlCharacter(ch))
        TypeCharacter(ch);
    return true;
}

// WM_CHAR delivers Ctrl with a letter as that letter's place in the alphabet: Ctrl+A is 1, Ctrl+C
// 3, Ctrl+V 22 and Ctrl+X 24. Backspace is 8, Enter 13 and Escape 27. True means the character
// must not be typed.
bool KepGuiEditBox::HandleControlCharacter(wchar_t ch)
{
    switch (ch)
    {
    case 1:
        // An existing selection is kept as it is; without one the whole text is selected.
        if (!HasSelection())
        {
            m_selectionStart = 0;
            MoveCaretTo(m_buffer.GetLength());
        }
        return true;
    case 3:
        CopySelection();
        return true;
    case 24:
        // The copy has to come first, as RemoveSelection takes the characters out of the buffer.
        CopySelection();
        RemoveSelection();
        m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
        return true;
    case 22:
        PasteText();
        m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
        return true;
    case 8:
        if (HasSelection())
        {
            RemoveSelection();
            m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
        }
        else if (m_caret > 0)
        {
            // The caret steps back first and the character now under it is removed: from 3 it
            // moves to 2 and index 2 goes.
            MoveCaretTo(m_caret - 1);
            m_selectionStart = m_caret;
            m_buffer.RemoveCharacter(m_caret);
            m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
        }
        RestartBlink();
        return true;
    case 13:
        m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_ENTER, true, this);
        return true;
    case 27:
        m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_ESCAPE, true, this);
        return true;
    default:
        // Swallows the remaining control codes up to 29. Tab, for one, arrives here as 9 after its
        // key message has already sent the tab event.
        return ch >= 1 && ch < 30;
    }
}

void KepGuiEditBox::TypeCharacter(wchar_t ch)
{
    if (HasSelection())
        RemoveSelection();
    // Under code page 874 the low byte of ch is taken as text in that page: 0xA1 becomes U+0E01.
    // If the conversion fails, ch stays as it came.
    if (InputCodePage() == 874)
    {
        const char narrow = static_cast<char>(ch);
        wchar_t converted = ch;
        if (MultiByteToWideChar(874, 0, &narrow, 1, &converted, 1) == 1)
            ch = converted;
    }
    const bool refused = m_numbersOnly && !IsDigit(ch);
    // Null leads to the insertion branch below, which is also the path for insert mode; a refused
    // character takes neither.
    wchar_t* under = !refused && !m_insertMode ? m_buffer.GetWritableChar(m_caret) : nullptr;
    if (under != nullptr)
    {
        *under = ch;
        m_buffer.RefreshMask();
        MoveCaretTo(m_caret + 1);
        m_selectionStart = m_caret;
    }
    else if (!refused && m_buffer.InsertCharacter(m_caret, ch))
    {
        // The character is inserted first and the whole text measured after, then taken out again
        // if it does not fit: in a field 96 wide, a text of 95 stays and one of 96 does not.
        // Overwriting skips this test.
        int width = 0;
        m_buffer.IndexToX(m_buffer.GetLength(), false, &width);
        if (width >= m_textRect.right - m_textRect.left)
            m_buffer.RemoveCharacter(m_caret);
        else
        {
            MoveCaretTo(m_caret + 1);
            m_selectionStart = m_caret;
        }
    }
    RestartBlink();
    // Sent for a refused character as well, so a listener must not take the event as proof that
    // the text changed.
    m_dialog->SendEvent(KEPGUI_EVENT_EDITBOX_CHANGE, true, this);
}

void KepGuiEditBox::PlaceCaretAt(int x, bool collapse)
{
    int firstX = 0;
    m_buffer.IndexToX(m_firstVisible, false, &firstX);
    int cp = 0;
    bool trailing = false;
    // Turns the mouse position into a text position: with x 130, the field's left edge at 102 and
    // the first visible character at 60, it looks up 88. A hit on a character's trailing half puts
    // the caret after it.
    if (FAILED(m_buffer.XToIndex(x - m_textRect.left + firstX, &cp, &trailing)))
        return;
    if (trailing && cp < m_buffer.GetLength())
        ++cp;
    MoveCaretTo(cp);
    if (collapse)
    {
        m_selectionStart = m_caret;
        RestartBlink();
    }
}

bool KepGuiEditBox::HandleMouse(UINT message, int x, int y, WPARAM, LPARAM)
{
    if (!m_enabled || !IsVisible())
        return false;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        if (!m_hasFocus)
            KepGuiDialog::RequestFocus(this);
        const POINT point = { x, y };
        if (!PtInRect(&m_boundingBox, point))
            return false;
        m_dragging = true;
        // Capture keeps mouse messages coming while the pointer is outside the window, so the
        // button-up that ends the drag is not missed.
        SetCapture(GetEngineWindow());
        PlaceCaretAt(x, true);
        return true;
    }
    case WM_LBUTTONUP:
        ReleaseCapture();
        m_dragging = false;
        return false;
    case WM_MOUSEMOVE:
        if (m_dragging && m_selectionAllowed)
            PlaceCaretAt(x, false);
        return false;
    default:
        return false;
    }
}

// Moves text positions to the screen and clips them to the field. With x1 60, xc 150, xs 30 and a
// field from 102 to 198, the span 30 to 150 becomes 72 to 192 and is cut to 102 to 192.
RECT KepGuiEditBox::SelectionRect(int x1, int xc, int xs) const
{
    RECT selection = { std::min(xs, xc), m_textRect.top, std::max(xs, xc), m_textRect.bottom };
    OffsetRect(&selection, m_textRect.left - x1, 0);
    IntersectRect(&selection, &m_textRect, &selection);
    return selection;
}

void KepGuiEditBox::DrawSelectionBackground(const RECT& selection)
{
    IDirect3DDevice9* device = GetDevice();
    if (device != nullptr)
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_dialog->DrawRect(&selection, m_selectionColor, true);
    if (device != nullptr)
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
}

// The dialog takes the colour from the element, so it is swapped for this call and put back. A
// count of -1 draws the rest of the text.
void KepGuiEditBox::DrawTextIn(const RECT& rect, int first, int count, D3DCOLOR color)
{
    KepGuiElement* element = GetElement(0);
    const D3DCOLOR stateColor = element->Current().m_textColor;
    element->Current().m_textColor = color;
    RECT target = rect;
    m_dialog->DrawText(m_buffer.GetShownText() + first, element, &target, false, count);
    element->Current().m_textColor = stateColor;
}

RECT KepGuiEditBox::CaretRect()
{
    int x1 = 0;
    int xc = 0;
    m_buffer.IndexToX(m_firstVisible, false, &x1);
    m_buffer.IndexToX(m_caret, false, &xc);
    const int left = m_textRect.left - x1 + xc;
    // In insert mode the caret is a bar two pixels wide around the insertion point; in overwrite
    // mode it reaches to the far edge of the character that will be replaced.
    RECT caret = { left - 1, m_textRect.top, left + 1, m_textRect.bottom };
    if (!m_insertMode)
    {
        int trailingX = 0;
        m_buffer.IndexToX(m_caret, true, &trailingX);
        caret.right = m_textRect.left - x1 + trailingX;
    }
    return caret;
}

void KepGuiEditBox::DrawCaret()
{
    if (!m_hasFocus || !m_caretOn || s_caretHidden)
        return;
    const RECT caret = CaretRect();
    m_dialog->DrawRect(&caret, m_caretColor, true);
}

void KepGuiEditBox::Render()
{
    KepGuiElement* element = GetElement(0);
    if (element != nullptr)
    {
        // The font is set before anything is measured, and the caret is then placed again, since
        // another font or field width can push it out of view.
        m_buffer.SetFont(m_dialog->GetFont(element->m_fontIndex));
        MoveCaretTo(m_caret);
        element->m_currentState = UpdateState();
        m_dialog->DrawElement(element, &m_frameRect, nullptr);
    }
    int x1 = 0;
    int xc = 0;
    int xs = 0;
    m_buffer.IndexToX(m_firstVisible, false, &x1);
    m_buffer.IndexToX(m_caret, false, &xc);
    if (HasSelection())
        m_buffer.IndexToX(m_selectionStart, false, &xs);
    else
        xs = xc;
    if (element != nullptr)
    {
        const RECT selection = SelectionRect(x1, xc, xs);
        if (HasSelection())
            DrawSelectionBackground(selection);
        // The whole visible text is drawn first, then the selected part again in its own colour
        // over the same place. The background has to go before both or it would cover them.
        DrawTextIn(m_textRect, m_firstVisible, -1, m_textColor);
        // The selection's rectangle is clipped to the field, so its text must start at the first
        // visible character: a selection from 2 to 7 with the view at 4 draws 3 characters from
        // index 4.
        const int first = std::max(std::min(m_selectionStart, m_caret), m_firstVisible);
        const int last = std::max(m_selectionStart, m_caret);
        if (HasSelection() && last > first)
            DrawTextIn(selection, first, last - first, m_selectedTextColor);
    }
    const double now = KepGuiTimer::GetSeconds();
    // The caret flips at most once per frame, however much time has passed.
    if (now - m_lastBlink >= m_blinkPeriod)
    {
        m_caretOn = !m_caretOn;
        m_lastBlink = now;
    }
    DrawCaret();
}
