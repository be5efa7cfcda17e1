/*
 * Fills a name line and a multi-line detail text for one shop product, or hides itself when there
 * is none. SetProduct works out whether the product can be bought, then FormatDetailText appends
 * section after section to a single fixed buffer, so the order of the calls is the order on
 * screen. The name control is passed along because its colour depends on the item grade, which is
 * looked up only while the details are formatted.
 */
#include "client/popups/shop/CGuiCtrlProductDetail.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/Product.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/shop/ItemStatTexts.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlProductDetail::BindingCount] = {
    { 0, "stName", 0 },
    { 1, "stDetail", 0 },
};

const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// The size is fixed here, so every buffer passed in must hold PopupItemTextSize characters and
// already be terminated.
void Append(wchar_t* text, const wchar_t* format, const PopupTextArgs& args)
{
    AppendPopupText(text, PopupItemTextSize, format, args);
}

// A product without items yields 0. The list lookups may find nothing for it, which is why their
// results are tested before a grade is read.
int FirstItem(const Product& product)
{
    return product.m_items.empty() ? 0 : product.m_items[0];
}

void ColourName(KepGuiControl* name, int grade)
{
    ApplyItemGradeColor(name, grade);
}
}

KepGuiControl* CreateGuiCtrlProductDetail(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlProductDetail(owningLayout);
}

CGuiCtrlProductDetail::CGuiCtrlProductDetail(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_product(nullptr), m_levelTooLow(false), m_characterProduct(false)
{
}

CGuiCtrlProductDetail::~CGuiCtrlProductDetail() = default;

bool CGuiCtrlProductDetail::LoadFromXml(const char* name, IKepXmlParser* parser,
                                        const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_ProductDetail.xml", kBindings, BindingCount, nullptr))
        return false;
    return OnInit();
}

bool CGuiCtrlProductDetail::OnInit()
{
    // The control stays hidden until SetProduct supplies a product.
    Show(m_product != nullptr);
    return true;
}

void CGuiCtrlProductDetail::SetProduct(Product* product)
{
    m_product = product;
    if (product == nullptr)
    {
        Show(false);
        return;
    }
    // Character 0 counts as a character product; only negative values mean an ordinary item.
    m_characterProduct = product->m_character >= 0;
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    // Character products are exempt from the level test, and without a current character nothing
    // counts as too high. At product level 5, a level 4 character is too low and a level 5
    // character is not.
    m_levelTooLow = !m_characterProduct && character != nullptr && character->m_level < product->m_level;
    // The inventory is asked only about ordinary items; a character product counts as buyable
    // here.
    const bool canBuy = m_characterProduct || CInventory::GetInstance()->CanBuyProduct(product);

    wchar_t text[PopupItemTextSize] = {};
    FormatPopupText(text, PopupItemTextSize, L"%s : %s", { Text("GUI_NAME"), product->m_name.c_str() });
    if (KepGuiStatic* name = GetChildStatic(IdName))
        name->SetText(text);
    // The buffer still holds the name line. Since the details are appended, it must be emptied
    // first or the name would appear again in front of them.
    text[0] = L'\0';
    FormatDetailText(text, *product, canBuy, GetChild(IdName));
    if (KepGuiStatic* detail = GetChildStatic(IdDetail))
        detail->SetText(text);
    Show(true);
}

void CGuiCtrlProductDetail::FormatDetailText(wchar_t* text, const Product& product, bool canBuy, KepGuiControl* name)
{
    if (!canBuy)
        Append(text, L"%s\n\n", { Text("TIP_SHOPITEM_ALREADY_HAVE") });
    // The price here and the limit below both come from option 0, so they describe the same offer
    // whichever option is selected.
    Append(text, L"%s : %d\n",
           { Text(product.m_priceType == Product::PriceCash ? "GUI_MINT" : "GUI_GOLD"), product.m_optionPrices[0] });
    if (product.m_goldBack > 0)
    {
        Append(text, L"\n", {});
        Append(text, L"%s : %d\n", { Text("GUI_GOLDBACK"), product.m_goldBack });
    }
    Append(text, L"\n", {});
    if (product.m_useType != ItemUseNone)
    {
        // Every limit other than time uses the count label. A time product whose first option is 7
        // shows the days label followed by " : 7".
        Append(
            text, L"%s : %d\n",
            { Text(product.m_useType == ItemUseTime ? "GUI_DAYS_LIMIT" : "GUI_COUNT_LIMIT"), product.m_optionUses[0] });
        Append(text, L"\n", {});
    }

    const int item = FirstItem(product);
    switch (product.m_category)
    {
    case ItemCategoryParts:
    {
        // A set shows the summed stats of all its parts, while the name takes the grade colour of
        // the first part that was found. Indexes without a record are skipped, and if none has one
        // the stats are left out.
        CPartsStatSum sum;
        sum.Reset();
        const ItemParts* first = nullptr;
        for (int32_t partIndex : product.m_items)
        {
            const ItemParts* part = ItemPartsList::GetInstance()->FindItem(partIndex);
            if (part == nullptr)
                continue;
            if (first == nullptr)
                first = part;
            sum.Add(part->m_stat);
        }
        if (first == nullptr)
            break;
        FormatPartsStatsText(text, product.m_level, sum);
        ColourName(name, first->m_grade);
        break;
    }
    case ItemCategoryHouseDeco:
    {
        const ItemHouseDeco* deco = ItemHouseDecoList::GetInstance()->FindItem(item);
        FormatHouseDecoText(text, deco);
        if (deco != nullptr)
            ColourName(name, deco->m_grade);
        break;
    }
    case ItemCategoryRecipe:
    {
        const ItemRecipeInfo* recipe = ItemRecipeInfoList::GetInstance()->FindItem(item);
        FormatRecipeText(text, recipe);
        if (recipe != nullptr)
            ColourName(name, recipe->m_grade);
        break;
    }
    case ItemCategoryPetItem:
    {
        const ItemPetItem* petItem = ItemPetItemList::GetInstance()->FindItem(item);
        FormatPetItemStatsText(text, petItem);
        if (petItem != nullptr)
            ColourName(name, petItem->m_grade);
        break;
    }
    default:
        // These categories have no grade, so the name goes back to white in every state. Otherwise
        // it would keep the grade colour of the product shown before.
        if (name != nullptr)
        {
            for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
                name->SetTextColor(0xFFFFFFFF, state);
        }
        break;
    }

    if (!product.m_desc.empty())
    {
        Append(text, L"\n", {});
        Append(text, L"%s : %s", { Text("GUI_DESC"), product.m_desc.c_str() });
    }
    // The sections above end in varying numbers of line feeds. Trimming them first puts the
    // package note exactly one blank line below the text, whichever sections were written.
    TrimTrailingLineFeeds(text);
    if (product.m_items.size() >= 2)
        Append(text, L"\n\n%s", { Text("TIP_PACKAGE_PRODUCT") });
}
