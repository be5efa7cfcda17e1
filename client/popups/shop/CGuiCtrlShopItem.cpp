/*
 * Fills one shop cell from a catalogue product and turns its clicks, right clicks and hovering
 * into notifications to the owner. SetProduct looks the product up and writes names, pictures,
 * prices and enabled states, while UpdateView decides what is visible and copies the product's
 * selection into the tick box. A successful SetProduct does not show the cell itself, so
 * UpdateView, or SetForCurrentChar with update set, has to follow it. The selection lives in the
 * product, not in the cell, so it outlasts a refill with other products.
 */
#include "client/popups/shop/CGuiCtrlShopItem.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/CustomControlCreators.h"

#include <new>

namespace
{
// The ids must match the enum in the header, because children are fetched by those numbers. The
// four tag entries 5 to 8 must also stay consecutive.
const GuiControlBinding kBindings[CGuiCtrlShopItem::BindingCount] = {
    { 0, "cbWindow", 2 },     { 1, "stName", 0 },    { 2, "stItemImage", 0 },    { 3, "stItemImage2", 0 },
    { 4, "stCharIcon", 0 },   { 5, "stTag0", 0 },    { 6, "stTag1", 0 },         { 7, "stTag2", 0 },
    { 8, "stTag3", 0 },       { 9, "stIconNew", 0 }, { 10, "stIconNewTest", 0 }, { 11, "stIconHit", 0 },
    { 12, "stPriceIcon", 0 }, { 13, "stPrice", 0 },  { 14, "btBuy", 1 },         { 15, "btGift", 1 },
};

void ShowChild(KepGuiControl* child, bool shown)
{
    if (child != nullptr)
        child->Show(shown);
}

// Categories whose tick box may stay ticked. For the others OnCommand takes the tick off again.
bool IsSelectableCategory(int category)
{
    return category == ItemCategoryParts || category == ItemCategoryCard || category == ItemCategoryPetChar ||
           category == ItemCategoryHouseDeco;
}
}

KepGuiControl* CreateGuiCtrlShopItem(KepGuiDialog* owningLayout, int)
{
    // A failed allocation gives null here instead of an exception, so the caller has to be ready
    // for null.
    return new (std::nothrow) CGuiCtrlShopItem(owningLayout);
}

CGuiCtrlShopItem::CGuiCtrlShopItem(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_product(nullptr), m_window(nullptr), m_tags(), m_levelTooLow(false),
      m_characterProduct(false), m_forCurrentChar(false), m_cellIndex(0)
{
}

CGuiCtrlShopItem::~CGuiCtrlShopItem() = default;

bool CGuiCtrlShopItem::LoadFromXml(const char* name, IKepXmlParser* parser,
                                   const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_ShopItem.xml", kBindings, BindingCount, nullptr))
        return false;
    m_window = GetChild(IdWindow)->AsCheckBox();
    // Tag t is child 5 + t, so tag 2 is child 7.
    for (int tag = 0; tag < ProductTagCount; ++tag)
        m_tags[tag] = GetChild(IdTag0 + tag);
    // With no product set yet, this leaves the freshly loaded cell hidden.
    return OnInit();
}

bool CGuiCtrlShopItem::OnInit()
{
    // Until SetForCurrentChar says otherwise, parts keep their buy button.
    m_forCurrentChar = true;
    UpdateView();
    return true;
}

// Looks the product up by index and refills every part of the cell, since cells are reused for
// other products. Children the layout lacks are skipped.
void CGuiCtrlShopItem::SetProduct(int productIndex)
{
    m_product = ProductInfo::GetInstance()->FindProduct(productIndex);
    if (m_product == nullptr)
    {
        UpdateView();
        return;
    }
    const Product& product = *m_product;
    // A non-negative m_character means the product sells a character. Such products skip the level
    // and inventory checks below, so canBuy stays true for them.
    m_characterProduct = product.m_character >= 0;
    m_levelTooLow = false;
    bool canBuy = true;
    if (!m_characterProduct)
    {
        const CCharInfo* character = g_userInfo.GetCurrentChar();
        // Only a lower level counts: level 9 against a required 10 is too low, 10 against 10 is
        // not. Without a current character nothing is marked as too low.
        m_levelTooLow = character != nullptr && character->m_level < product.m_level;
        canBuy = CInventory::GetInstance()->CanBuyProduct(&product);
    }

    // The name follows the level alone, while the tick box and buy button follow canBuy. A product
    // can therefore have a greyed name and a verdict from the inventory that differs from it.
    if (KepGuiControl* name = GetChild(IdName))
        name->SetEnabled(!m_levelTooLow);
    if (m_window != nullptr)
        m_window->SetEnabled(canBuy);
    if (GetChild(IdBuy) != nullptr)
        GetChild(IdBuy)->SetEnabled(canBuy);
    if (KepGuiButton* gift = GetChildButton(IdGift))
    {
        // Gifting depends on the client setting alone, not on whether this player could buy the
        // product.
        gift->SetEnabled(g_clientConfig.m_enableGift == 1);
        const wchar_t* text = g_clientContext.GetText(product.m_priceType == Product::PriceCash ? "GUI_SHOPITEM_GIFT"
                                                                                                : "GUI_SHOPITEM_SEND");
        gift->SetText(text != nullptr ? text : L"");
    }

    if (GetChildStatic(IdName) != nullptr)
        GetChildStatic(IdName)->SetText(product.m_name.c_str());
    if (KepGuiControl* image = GetChild(IdItemImage))
        image->SetElementImage(product.m_icon.c_str(), 0);
    if (KepGuiControl* charIcon = GetChild(IdCharIcon))
    {
        // For other products m_character is negative and no valid stage, so the icon is only
        // hidden.
        if (m_characterProduct)
            charIcon->SetStage(product.m_character);
        charIcon->Show(m_characterProduct);
    }
    ShowChild(GetChild(IdIconNew), product.m_new);
    ShowChild(GetChild(IdIconNewTest), product.m_shownAsNew);
    ShowChild(GetChild(IdIconHit), product.m_hit);
    ShowProductTags(m_tags, product);
    if (KepGuiControl* priceIcon = GetChild(IdPriceIcon))
        priceIcon->SetStage(product.m_priceType == Product::PriceCash ? 1 : 0);
    // The cell shows the price of the first option, whichever option is selected in the product.
    if (GetChildStatic(IdPrice) != nullptr)
        GetChildStatic(IdPrice)->SetTextNumber(product.m_optionPrices[0]);

    KepGuiControl* image2 = GetChild(IdItemImage2);
    // Hidden first, because a previous product may have left its second picture showing and most
    // paths below do not touch it.
    ShowChild(image2, false);
    if (const char* secondIcon = GetRecipeSecondIcon(product))
    {
        if (image2 != nullptr)
        {
            image2->SetElementImage(secondIcon, 0);
            image2->Show(true);
        }
    }
    // If the pointer already rests on the cell, no new enter event announces the changed product,
    // so the owner is told here. The path for an unknown index gets this from UpdateView.
    NotifyHoverIfOver();
}

void CGuiCtrlShopItem::Clear()
{
    m_product = nullptr;
    UpdateView();
}

// With update false only the flag changes, which lets a caller set it before a later UpdateView.
void CGuiCtrlShopItem::SetForCurrentChar(bool forCurrentChar, bool update)
{
    m_forCurrentChar = forCurrentChar;
    if (update)
        UpdateView();
}

// Brings visibility and the tick in line with m_product and the flags; a cell without a product is
// hidden whole.
void CGuiCtrlShopItem::UpdateView()
{
    if (m_product != nullptr)
    {
        Show(true);
        // Both buttons are shown first because the rules below only hide them. Otherwise a button
        // hidden for one product would stay hidden for the next.
        ShowChild(GetChild(IdBuy), true);
        ShowChild(GetChild(IdGift), true);
        // Parts that are not for the current character lose the buy button but keep the gift
        // button.
        if (m_product->m_category == ItemCategoryParts && !m_characterProduct && !m_forCurrentChar)
            ShowChild(GetChild(IdBuy), false);
        if (m_product->m_category == ItemCategoryHouse)
            ShowChild(GetChild(IdGift), false);
        if (m_window != nullptr)
            m_window->SetChecked(m_product->m_selected, false);
        KepGuiDialog::ClearFocus();
    }
    else
    {
        Show(false);
    }
    NotifyHoverIfOver();
}

// After Clear this sends a null product, which tells the owner that the hovered cell has become
// empty.
void CGuiCtrlShopItem::NotifyHoverIfOver()
{
    if (m_mouseOver)
        NotifyOwner(NotifyHover, m_product, m_cellIndex);
}

void CGuiCtrlShopItem::OnCommand(int childId)
{
    if (childId == IdWindow && m_product != nullptr && m_window != nullptr)
    {
        if (IsSelectableCategory(m_product->m_category))
        {
            // Stored in the product before the owner is told, so the owner already reads the new
            // selection.
            m_product->SetSelected(m_window->GetChecked());
            NotifyOwner(NotifySelection, m_product, 0);
        }
        else
        {
            m_window->SetChecked(false, false);
            // House products are bought one at a time, but the shop still hears the click.
            if (m_product->m_category == ItemCategoryHouse)
                NotifyOwner(NotifySelection, m_product, 0);
        }
    }
    else if (childId == IdBuy)
    {
        NotifyOwner(NotifyBuy, m_product, 0);
    }
    else if (childId == IdGift)
    {
        NotifyOwner(NotifyGift, m_product, 0);
    }
    // The owner may have changed the product's selection, or this cell, while handling the
    // notification, so the view is rebuilt from the current m_product.
    UpdateView();
}

bool CGuiCtrlShopItem::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    // Reacts to the release of the right button, and only on a visible cell. Returning true keeps
    // the message from the base class.
    if (message == WM_RBUTTONUP && IsVisible() && ContainsPoint(x, y))
    {
        NotifyOwner(NotifyContents, m_product, 0);
        return true;
    }
    return CGuiCustomControl::HandleMouse(message, x, y, wParam, lParam);
}

void CGuiCtrlShopItem::OnMouseEnter()
{
    m_mouseOver = true;
    NotifyOwner(NotifyHover, m_product, m_cellIndex);
}

void CGuiCtrlShopItem::OnMouseLeave()
{
    // A null product with the cell index means that the pointer has left that cell. The flag is
    // tested before the base handler runs, and without it nothing is sent.
    if (m_mouseOver)
        NotifyOwner(NotifyHover, nullptr, m_cellIndex);
    CGuiCustomControl::OnMouseLeave();
}
