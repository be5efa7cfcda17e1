#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

#include <cstdint>

struct COwnedItem;
class KepGuiCheckBox;

// One owned item in a cell of the pocket's pages (and of the house decoration and parcel
// popups): a selection frame, the picture, the not-usable mark and the count. While the pocket
// screen is up, hovering tells it (code 90 with the cell value) so it can fill its tooltip.
class CGuiCtrlPocketItem : public CGuiCustomControl
{
public:
    static const int TypeId = 33;
    enum
    {
        IdWindow = 0,
        IdNotAvailable = 1,
        IdItemImage = 2,
        IdItemImage2 = 3,
        IdCount = 4,
        BindingCount = 5,
        NotifyTicked = 47,
        NotifyCleared = 48,
        NotifyHover = 90,
    };

    explicit CGuiCtrlPocketItem(KepGuiDialog* owningLayout);
    ~CGuiCtrlPocketItem() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void OnCommand(int childId) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // An id the inventory lacks leaves the cell as it was.
    void SetItem(uint32_t uid);
    void Clear();
    COwnedItem* GetItem() const { return m_item; }
    bool IsUsable() const { return m_usable; }
    void SetTag(int value) { m_tag = value; }
    int GetTag() const { return m_tag; }
    void SetFrameColor(D3DCOLOR color);
    void UpdateView();

private:
    COwnedItem* m_item;
    bool m_usable;
    int m_tag;
    KepGuiCheckBox* m_window;
};
