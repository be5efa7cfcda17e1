#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/text/KepGuiUniBuffer.h"

// The single-line text field: caret, word jumps, insert and overwrite typing, a selection, the
// clipboard, a password mask, numbers only and a maximum length, scrolled so the caret stays in
// view; Enter, Tab, Escape and every change go to the layout as events.
class KepGuiEditBox : public KepGuiControl
{
public:
    explicit KepGuiEditBox(KepGuiDialog* dialog);
    ~KepGuiEditBox() override;

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiEditBox* AsEditBox() override { return this; }
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    bool CanHaveFocus() override { return true; }
    void OnFocusIn() override;
    virtual void SetInputTextColor(D3DCOLOR color) { m_textColor = color; }

    void SetText(const wchar_t* text, bool selectAll);
    void ClearText();
    // Copies at most count characters with the terminator; nothing for a negative count.
    int GetTextCopy(wchar_t* out, int count);
    HRESULT GetTextA(char* out, int count, UINT codePage);
    int GetTextAsInt();
    // Only 0 to 9 from now on, typed or pasted; the argument is ignored and there is no way back.
    void SetNumbersOnly(bool on = true);
    void SetMaxLength(int maxLength) { m_buffer.SetMaxLength(maxLength); }
    void SetSelectionEnabled(bool enabled) { m_selectionAllowed = enabled; }
    void SetPasswordMode(bool on) { m_buffer.SetPasswordMode(on); }
    void SetBorderWidth(int width)
    {
        m_borderWidth = width;
        UpdateRects();
    }
    void SetSpacing(int spacing)
    {
        m_spacing = spacing;
        UpdateRects();
    }
    void MoveCaretTo(int cp);
    void RestartBlink();
    void CopySelection();
    void PasteText();
    void RemoveSelection();

    const wchar_t* GetText() const { return m_buffer.GetText(); }
    int GetTextLength() const { return m_buffer.GetLength(); }
    KepGuiUniBuffer* GetBuffer() { return &m_buffer; }
    int GetCaret() const { return m_caret; }
    int GetSelectionStart() const { return m_selectionStart; }
    int GetFirstVisible() const { return m_firstVisible; }
    bool IsInsertMode() const { return m_insertMode; }
    bool IsCaretOn() const { return m_caretOn; }
    const RECT& GetTextRect() const { return m_textRect; }
    // Where the caret is drawn, in layout coordinates: 2 pixels wide, or over the character in
    // overwrite mode.
    RECT CaretRect();

    // Set by the IME edit box while it draws a composition: no edit box draws its caret then.
    static void SetCaretHidden(bool hidden) { s_caretHidden = hidden; }

    static const D3DCOLOR kTextColor = 0xFF101010;
    static const D3DCOLOR kSelectedTextColor = 0xFFFFFFFF;
    static const D3DCOLOR kSelectionColor = 0xFF28325C;
    static const D3DCOLOR kCaretColor = 0xFF000000;

protected:
    void TypeCharacter(wchar_t ch);
    // Backspace, the clipboard keys, Enter and Escape; false for characters to be typed.
    bool HandleControlCharacter(wchar_t ch);
    // Moves the caret, the selection start following unless Shift is held.
    void MoveCaretWithShift(int cp);
    void PlaceCaretAt(int x, bool collapse);
    RECT SelectionRect(int x1, int xc, int xs) const;
    void DrawSelectionBackground(const RECT& selection);
    // count -1: to the end of the text.
    void DrawTextIn(const RECT& rect, int first, int count, D3DCOLOR color);
    void DrawCaret();
    bool HasSelection() const { return m_selectionStart != m_caret; }
    // The code page typed characters come in; the IME edit box keeps it, 0 until it exists.
    static UINT InputCodePage() { return s_inputCodePage; }

    KepGuiUniBuffer m_buffer;
    int m_borderWidth;
    int m_spacing;
    RECT m_textRect;
    RECT m_frameRect;
    double m_blinkPeriod;
    double m_lastBlink;
    bool m_caretOn;
    int m_caret;
    bool m_insertMode;
    int m_selectionStart;
    int m_firstVisible;
    D3DCOLOR m_textColor;
    D3DCOLOR m_selectedTextColor;
    D3DCOLOR m_selectionColor;
    D3DCOLOR m_caretColor;
    bool m_selectionAllowed;
    bool m_numbersOnly;
    int m_textAsNumber;
    bool m_dragging;

    static bool s_caretHidden;
    static UINT s_inputCodePage;
};
