#pragma once

#include "client/gui/widgets/controls/KepGuiControl.h"

#include <string>

struct KepGuiContextMenuItem
{
    std::wstring m_text;
    int m_data;
};

// A popup menu opened by a right click on the control whose layout entry names it in "Menu";
// the chosen (hovered) item goes to the layout's owner as event 0x801. It stays inactive until
// opened and keeps itself on the screen.
// Elements: 0 the menu and its texts, 1 the hovered item's highlight.
class KepGuiContextMenu : public KepGuiControl
{
public:
    explicit KepGuiContextMenu(KepGuiDialog* dialog);
    ~KepGuiContextMenu() override;

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiContextMenu* AsContextMenu() override { return this; }
    bool CanHaveFocus() override { return IsVisible() && m_enabled; }
    bool HandleKeyboard(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnFocusOut() override;

    // Always 0; a null text adds nothing.
    int AddItem(const wchar_t* text, int data);
    void SetOwnerControl(KepGuiControl* owner) { m_ownerControl = owner; }
    KepGuiControl* GetOwnerControl() const { return m_ownerControl; }
    int GetHoveredIndex() const { return m_hovered; }
    int GetItemCount() const { return m_items.GetSize(); }
    // Null outside the items.
    const KepGuiContextMenuItem* GetItem(int index) const;
    const RECT& GetItemArea() const { return m_itemArea; }
    int GetItemWidth() const { return m_itemWidth; }
    int GetItemHeight() const { return m_itemHeight; }

private:
    bool ReadItems(IKepXmlParser* parser);
    RECT ItemRow(int index) const;

    KepGuiControl* m_ownerControl;
    RECT m_itemArea;
    int m_border;
    int m_margin;
    int m_widestText;
    int m_textHeight;
    int m_itemWidth;
    int m_itemHeight;
    int m_hovered;
    KepGuiArray<KepGuiContextMenuItem*> m_items;
};
