#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

#include <cstddef>

struct Product;

// The shop's tooltip panel: a product's name coloured by its grade and its detail text (price,
// gold back, use limit, the category's stat lines, description and package note).
class CGuiCtrlProductDetail : public CGuiCustomControl
{
public:
    static const int TypeId = 28;
    enum
    {
        IdName = 0,
        IdDetail = 1,
        BindingCount = 2,
    };

    explicit CGuiCtrlProductDetail(KepGuiDialog* owningLayout);
    ~CGuiCtrlProductDetail() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;

    // Null forgets the product and hides the panel.
    void SetProduct(Product* product);
    Product* GetProduct() const { return m_product; }

    // The detail text of a product into text (PopupItemTextSize units); name gets the name's
    // grade colour (unchanged when null). Apart from the panel so the text can be checked whole.
    static void FormatDetailText(wchar_t* text, const Product& product, bool canBuy, KepGuiControl* name);

private:
    Product* m_product;
    bool m_levelTooLow;
    bool m_characterProduct;
};
