/*
 * Shows one cart row for a product it points at but does not own, and passes the user's option and
 * delete choices on. SetProduct prepares the option area and ends in UpdateView, which redraws the
 * rest from the product's current state; option changes and the opening of the list come back to
 * the same UpdateView. LoadFromXml has to run first, because it caches the child pointers and the
 * base height used there. The product must stay alive until Clear or another SetProduct replaces
 * it.
 */
#include "client/popups/shop/CGuiCtrlCartItem.h"

#include "client/config/CClientContext.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/Product.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"

#include <new>
#include <string>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlCartItem::BindingCount] = {
    { 0, "stItemImage", 0 }, { 1, "stItemImage2", 0 }, { 2, "stCharIcon", 0 }, { 3, "stTag0", 0 },
    { 4, "stTag1", 0 },      { 5, "stTag2", 0 },       { 6, "stTag3", 0 },     { 7, "stName", 0 },
    { 8, "stPriceIcon", 0 }, { 9, "stPrice", 0 },      { 10, "stETC", 0 },     { 11, "stOption", 0 },
    { 12, "cbOption", 4 },   { 13, "btDelete", 1 },
};

// Gap between the option label's text and the combo box.
const int kComboGap = 5;

// Count-limited and durable products share one label, since both are measured in uses. A product
// with neither a time nor a use limit falls through to the last return.
const char* OptionLabelKey(const Product& product)
{
    if (product.m_useType == ItemUseTime)
        return "GUI_DAYS_LIMIT";
    if (product.m_useType == ItemUseCount || product.m_useType == ItemUseDurable)
        return "GUI_COUNT_LIMIT";
    return "";
}

// Never returns null, so the result can go straight into a %s argument.
const wchar_t* KeyText(const char* key)
{
    const wchar_t* text = key[0] != '\0' ? g_clientContext.GetText(key) : nullptr;
    return text != nullptr ? text : L"";
}

void ShowChild(KepGuiControl* child, bool shown)
{
    if (child != nullptr)
        child->Show(shown);
}
}

KepGuiControl* CreateGuiCtrlCartItem(KepGuiDialog* owningLayout, int)
{
    // A failed allocation gives the caller null instead of an exception.
    return new (std::nothrow) CGuiCtrlCartItem(owningLayout);
}

// The price starts as hidden, but that flag counts only together with the fixed-option flag, so an
// ordinary row still shows its price icon.
CGuiCtrlCartItem::CGuiCtrlCartItem(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_product(nullptr), m_fixedOption(false), m_hidePrice(true),
      m_showDelete(false), m_option(nullptr), m_optionCombo(nullptr), m_tags(), m_baseHeight(0)
{
}

CGuiCtrlCartItem::~CGuiCtrlCartItem() = default;

bool CGuiCtrlCartItem::LoadFromXml(const char* name, IKepXmlParser* parser,
                                   const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_CartItem.xml", kBindings, BindingCount, nullptr))
        return false;
    // The height is saved before the row is ever stretched. UpdateView adds to this value and not
    // to the current height, so opening the list repeatedly does not make the row grow each time.
    m_baseHeight = m_height;
    m_option = GetChildStatic(IdOption);
    m_optionCombo = GetChild(IdOptionCombo)->AsComboBox();
    // The tag ids must stay consecutive from IdTag0: tag 0 is child 3, tag 1 is child 4, and so
    // on.
    for (int tag = 0; tag < ProductTagCount; ++tag)
        m_tags[tag] = GetChild(IdTag0 + tag);
    return OnInit();
}

bool CGuiCtrlCartItem::OnInit()
{
    UpdateView();
    return true;
}

void CGuiCtrlCartItem::SetProduct(Product* product, bool showDelete)
{
    m_product = product;
    m_showDelete = showDelete;
    SetActive(true);
    // A null product leaves the row active and shows the unknown-product text, while Clear
    // deactivates the row.
    if (product == nullptr)
    {
        UpdateView();
        return;
    }
    const int count = product->GetOptionCount();
    ShowChild(m_option, count > 0);
    if (m_fixedOption)
    {
        ShowChild(m_optionCombo, false);
        ShowChild(GetChild(IdPriceIcon), !m_hidePrice);
        ShowChild(GetChild(IdPrice), !m_hidePrice);
    }
    else
    {
        ShowChild(m_optionCombo, count > 0);
    }
    if (count > 0 && m_option != nullptr)
    {
        wchar_t text[PopupItemTextSize] = {};
        const wchar_t* label = KeyText(OptionLabelKey(*product));
        if (m_fixedOption)
        {
            // With uses of 7 and 30 and option 1 selected, the text is the label followed by " :
            // 30".
            FormatPopupText(text, PopupItemTextSize, L"%s : %d",
                            { label, product->m_optionUses[product->m_selectedOption] });
            m_option->SetText(text);
        }
        else
        {
            FormatPopupText(text, PopupItemTextSize, L"%s :", { label });
            m_option->SetText(text);
            // The label must already be set at this point, because the combo box is placed by the
            // width of its text.
            FillOptionCombo(*product);
        }
    }
    UpdateView();
}

void CGuiCtrlCartItem::FillOptionCombo(const Product& product)
{
    if (m_optionCombo == nullptr)
        return;
    RECT textRect = {};
    m_option->CalcTextRect(&textRect);
    // The combo box follows the label, whose width depends on the text. A label at x 10 with a
    // text edge at 40 puts the box at 10 + 40 + 5 = 55.
    m_optionCombo->SetPosition(m_option->GetX() + textRect.right + kComboGap, m_optionCombo->GetY());
    m_optionCombo->RemoveAllItems();
    if (product.m_random)
    {
        m_optionCombo->AddItem(L"RANDOM", 0);
    }
    else
    {
        const int count = product.GetOptionCount();
        // Entries are added in option order, so an entry's index is also its option index. The
        // selection below and the handler in OnGuiEvent depend on that.
        for (int option = 0; option < count; ++option)
            m_optionCombo->AddItem(std::to_wstring(product.m_optionUses[option]).c_str(), option);
    }
    m_optionCombo->SetSelectedByIndex(product.m_selectedOption);
}

void CGuiCtrlCartItem::Clear()
{
    m_product = nullptr;
    SetActive(false);
}

// Call this before SetProduct: the choice between a fixed text and a combo box is made there, and
// the UpdateView here does not redo it. No method switches the row back.
void CGuiCtrlCartItem::SetFixedOption(bool hidePrice)
{
    m_fixedOption = true;
    m_hidePrice = hidePrice;
    UpdateView();
}

void CGuiCtrlCartItem::SelectOption(int option)
{
    // An option the product refuses leaves the view as it was.
    if (m_product == nullptr || !m_product->SelectOption(option))
        return;
    UpdateView();
}

void CGuiCtrlCartItem::UpdateView()
{
    if (m_product == nullptr)
    {
        for (int id : { int(IdDelete), int(IdItemImage), int(IdCharIcon), int(IdPriceIcon) })
            ShowChild(GetChild(id), false);
        for (KepGuiControl* tag : m_tags)
            ShowChild(tag, false);
        if (GetChildStatic(IdName) != nullptr)
            GetChildStatic(IdName)->SetText(L"ERROR : Unknown product.");
        if (GetChildStatic(IdPrice) != nullptr)
            GetChildStatic(IdPrice)->SetText(L"");
        return;
    }
    const Product& product = *m_product;
    const bool listOpen = m_optionCombo != nullptr && m_optionCombo->IsDropDownOpen();
    // The height is worked out afresh from the base on each pass: a base of 60 gives 110 while the
    // list is open and 60 once it is closed. UpdateRects has to follow so that the rectangles
    // match the new height.
    m_height = m_baseHeight + (listOpen ? DropDownHeight : 0);
    UpdateRects();

    ShowChild(GetChild(IdDelete), m_showDelete);
    if (KepGuiControl* image = GetChild(IdItemImage))
    {
        image->SetElementImage(product.m_icon.c_str(), 0);
        image->Show(true);
    }
    if (KepGuiControl* charIcon = GetChild(IdCharIcon))
    {
        // Character 0 is valid and only negative values mean no character, so a negative number
        // never reaches SetStage.
        const bool shown = product.m_character >= 0 && !product.m_items.empty();
        if (shown)
            charIcon->SetStage(product.m_character);
        charIcon->Show(shown);
    }
    ShowProductTags(m_tags, product);
    if (GetChildStatic(IdName) != nullptr)
        GetChildStatic(IdName)->SetText(product.m_name.c_str());
    if (KepGuiControl* priceIcon = GetChild(IdPriceIcon))
    {
        priceIcon->SetStage(product.m_priceType == Product::PriceCash ? 1 : 0);
        priceIcon->Show(!(m_fixedOption && m_hidePrice));
    }
    wchar_t text[PopupItemTextSize] = {};
    if (KepGuiStatic* price = GetChildStatic(IdPrice))
    {
        FormatPopupText(text, PopupItemTextSize, L"%d\n", { GetSelectedPrice(product) });
        price->SetText(text);
    }

    KepGuiStatic* etc = GetChildStatic(IdEtc);
    // Both extras are hidden first, since the row may have shown another product before. After
    // that at most one of them comes back: the level line for parts, or the second picture when
    // the product has one.
    ShowChild(etc, false);
    ShowChild(GetChild(IdItemImage2), false);
    if (product.m_category == ItemCategoryParts && etc != nullptr)
    {
        FormatPopupText(text, PopupItemTextSize, L"%s : %d\n", { KeyText("GUI_LEVEL"), product.m_level });
        etc->SetText(text);
        etc->Show(true);
    }
    else if (const char* secondIcon = GetRecipeSecondIcon(product))
    {
        if (KepGuiControl* image2 = GetChild(IdItemImage2))
        {
            image2->SetElementImage(secondIcon, 0);
            image2->Show(true);
        }
    }
}

void CGuiCtrlCartItem::OnCommand(int childId)
{
    if (childId != IdDelete || m_product == nullptr)
        return;
    // The local copy keeps both notifications on the same product even if a handler of the first
    // one changes this row.
    Product* product = m_product;
    product->SetSelected(false);
    // The stage manager hears first: the shop's lists unmark the product before the cart drops it.
    NotifyStageManager(NotifyStageDelete, product, 0);
    NotifyOwner(NotifyDelete, product, 0);
}

void CGuiCtrlCartItem::OnGuiEvent(UINT event, int childId, KepGuiControl* child)
{
    // Opening the list changes the row height, so the whole view is laid out again.
    if (childId == IdOptionCombo && event == KEPGUI_EVENT_COMBOBOX_DROPDOWN)
    {
        UpdateView();
    }
    else if (childId == IdOptionCombo && event == KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED && m_optionCombo != nullptr)
    {
        // The product takes the new option before the owner hears of it, so an owner that
        // recomputes a total reads the new price.
        SelectOption(m_optionCombo->GetSelectedIndex());
        NotifyOwner(NotifyOptionChanged, nullptr, 0);
    }
    CGuiCustomControl::OnGuiEvent(event, childId, child);
}
