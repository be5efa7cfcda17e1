#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"

class KepGuiScrollBar;

// One row of a list box with the colour it was given (or the list's tint when added).
struct KepGuiListBoxItem
{
    D3DCOLOR m_color;
    wchar_t m_text[256];
    int m_data;
    bool m_selected;
};

// A scrolling list with single or multiple selection and a scroll bar of its own.
// Elements: 0 the list, 1 the selection highlight; from 2 on the scroll bar's (i - 2).
class KepGuiListBox : public KepGuiControl
{
public:
    static const int MultiSelection = 1;

    explicit KepGuiListBox(KepGuiDialog* dialog);
    ~KepGuiListBox() override;

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiListBox* AsListBox() override { return this; }
    bool CanHaveFocus() override { return IsVisible() && m_enabled; }
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    KepGuiElement* GetElement(int index) override;
    HRESULT SetElement(int index, const KepGuiElement* element) override;

    // colour 0: element 0's current tint.
    HRESULT AddItem(const wchar_t* text, int data, D3DCOLOR color);
    void RemoveAllItems();

    void SetStyle(int style) { m_style = style; }
    int GetStyle() const { return m_style; }
    int GetSelectedIndex() const { return m_selected; }
    int GetAnchor() const { return m_anchor; }
    int GetItemCount() const { return m_items.GetSize(); }
    // Null outside the items.
    const KepGuiListBoxItem* GetItem(int index) const;
    bool IsDragging() const { return m_dragging; }
    const RECT& GetTextRect() const { return m_textRect; }
    const RECT& GetSelectionRect() const { return m_selectionRect; }
    int GetItemHeight() const { return m_itemHeight; }
    KepGuiScrollBar* GetScrollBar() const { return m_scrollBar; }

private:
    bool IsMultiple() const { return (m_style & MultiSelection) != 0; }
    int KeyTarget(WPARAM key) const;
    void SelectByKey(int index);
    void SelectRange(int from, int to);
    void PressItem(int index, WPARAM modifiers);
    void DragTo(int index);
    void ReleaseDrag();
    // The anchor item's selected state; false when the anchor lies past the items.
    bool AnchorState() const;
    bool IsHighlighted(int index) const;

    RECT m_textRect;
    RECT m_selectionRect;
    KepGuiScrollBar* m_scrollBar;
    int m_scrollBarWidth;
    int m_border;
    int m_margin;
    int m_textHeight;
    int m_style;
    int m_selected;
    int m_anchor;
    bool m_dragging;
    int m_itemHeight;
    int m_itemSpacing;
    KepGuiArray<KepGuiListBoxItem*> m_items;
};
