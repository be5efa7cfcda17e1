#pragma once

#include "client/gui/widgets/controls/KepGuiButton.h"

class KepGuiScrollBar;

// One entry of a combo box; hit and visible are set while the drop-down list lays its rows out.
struct KepGuiComboBoxItem
{
    wchar_t m_text[256];
    int m_data;
    RECT m_hit;
    bool m_visible;
};

// A button showing the selected item that opens a drop-down list with a scroll bar of its own.
// Elements: 0 the box, 1 the drop button, 2 the drop-down list, 3 the focused item's highlight.
class KepGuiComboBox : public KepGuiButton
{
public:
    explicit KepGuiComboBox(KepGuiDialog* dialog);
    ~KepGuiComboBox() override;

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnFocusOut() override;
    void OnHotkey() override;
    KepGuiButton* AsButton() override { return this; }
    KepGuiComboBox* AsComboBox() override { return this; }
    bool DrawsOnTopWhenFocused() override { return true; }
    virtual void SetItemsTextColor(D3DCOLOR color);

    HRESULT AddItem(const wchar_t* text, int data);
    void RemoveAllItems();
    HRESULT SetSelectedByIndex(int index);
    void SetDropDownOpen(bool open);

    int GetSelectedIndex() const { return m_selected; }
    int GetFocusedIndex() const { return m_focused; }
    bool IsDropDownOpen() const { return m_opened; }
    int GetItemCount() const { return m_items.GetSize(); }
    // Null outside the items.
    const KepGuiComboBoxItem* GetItem(int index) const;
    int GetDropHeight() const { return m_dropHeight; }
    bool ShowsDropButton() const { return m_showDropButton; }
    const RECT& GetTextRect() const { return m_textRect; }
    const RECT& GetButtonRect() const { return m_buttonRect; }
    const RECT& GetDropDownRect() const { return m_dropdownRect; }
    KepGuiScrollBar* GetScrollBar() const { return m_scrollBar; }

private:
    bool ReadItems(IKepXmlParser* parser);
    // Selects the focused item after a move and reports it while the list is closed.
    void MoveSelection(int index);
    void CloseAndReport(bool selectionEvent);
    bool PressOutside(int x, int y);
    void LayOutItems();
    void RenderItems();
    bool DropDownContains(int x, int y) const;

    int m_selected;
    int m_focused;
    int m_dropHeight;
    KepGuiScrollBar* m_scrollBar;
    int m_scrollBarWidth;
    bool m_opened;
    bool m_showDropButton;
    RECT m_textRect;
    RECT m_buttonRect;
    RECT m_dropdownRect;
    RECT m_dropdownTextRect;
    int m_itemHeight;
    int m_itemSpacing;
    KepGuiArray<KepGuiComboBoxItem*> m_items;
};
