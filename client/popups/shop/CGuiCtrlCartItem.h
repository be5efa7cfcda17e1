#pragma once

#include "client/gui/windows/CGuiCustomControl.h"
#include "client/popups/shop/ProductView.h"

struct Product;
class KepGuiComboBox;

// One product of the shop's cart: picture, tags, name, price and the choice of price option
// (a combo box, or in fixed-option form the chosen option as text), with a delete button when
// the whole cart is bought.
class CGuiCtrlCartItem : public CGuiCustomControl
{
public:
    static const int TypeId = 30;
    enum
    {
        IdItemImage = 0,
        IdItemImage2 = 1,
        IdCharIcon = 2,
        IdTag0 = 3,
        IdName = 7,
        IdPriceIcon = 8,
        IdPrice = 9,
        IdEtc = 10,
        IdOption = 11,
        IdOptionCombo = 12,
        IdDelete = 13,
        BindingCount = 14,
        // Extra height while the option list is open, so the list stays inside the row.
        DropDownHeight = 50,
        NotifyStageDelete = 15,
        NotifyDelete = 16,
        NotifyOptionChanged = 36,
    };

    explicit CGuiCtrlCartItem(KepGuiDialog* owningLayout);
    ~CGuiCtrlCartItem() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void OnCommand(int childId) override;
    void OnGuiEvent(UINT event, int childId, KepGuiControl* child) override;

    // The product is the catalogue's; the row only points at it.
    void SetProduct(Product* product, bool showDelete);
    void Clear();
    void SetFixedOption(bool hidePrice);
    void SelectOption(int option);
    void UpdateView();

    Product* GetProduct() const { return m_product; }

private:
    void FillOptionCombo(const Product& product);

    Product* m_product;
    bool m_fixedOption;
    bool m_hidePrice;
    bool m_showDelete;
    KepGuiStatic* m_option;
    KepGuiComboBox* m_optionCombo;
    KepGuiControl* m_tags[ProductTagCount];
    int m_baseHeight;
};
