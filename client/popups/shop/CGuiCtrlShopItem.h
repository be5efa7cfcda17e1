#pragma once

#include "client/gui/windows/CGuiCustomControl.h"
#include "client/popups/shop/ProductView.h"

struct Product;
class KepGuiCheckBox;

// One product cell of the shop's page: name, picture, tags, new and hit marks, price, the
// selection box and the buy and gift buttons. Hovering tells the shop screen (code 13 with the
// cell index) so it can fill its tooltip.
class CGuiCtrlShopItem : public CGuiCustomControl
{
public:
    static const int TypeId = 27;
    enum
    {
        IdWindow = 0,
        IdName = 1,
        IdItemImage = 2,
        IdItemImage2 = 3,
        IdCharIcon = 4,
        IdTag0 = 5,
        IdIconNew = 9,
        IdIconNewTest = 10,
        IdIconHit = 11,
        IdPriceIcon = 12,
        IdPrice = 13,
        IdBuy = 14,
        IdGift = 15,
        BindingCount = 16,
        NotifyHover = 13,
        NotifyContents = 14,
        NotifySelection = 15,
        NotifyBuy = 26,
        NotifyGift = 27,
    };

    explicit CGuiCtrlShopItem(KepGuiDialog* owningLayout);
    ~CGuiCtrlShopItem() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void OnCommand(int childId) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // An index the catalogue lacks empties the cell, as Clear does.
    void SetProduct(int productIndex);
    void Clear();
    void SetForCurrentChar(bool forCurrentChar, bool update);
    void SetCellIndex(int cellIndex) { m_cellIndex = cellIndex; }
    void UpdateView();

    Product* GetProduct() const { return m_product; }
    bool IsLevelTooLow() const { return m_levelTooLow; }

private:
    void NotifyHoverIfOver();

    Product* m_product;
    KepGuiCheckBox* m_window;
    KepGuiControl* m_tags[ProductTagCount];
    bool m_levelTooLow;
    bool m_characterProduct;
    bool m_forCurrentChar;
    int m_cellIndex;
};
