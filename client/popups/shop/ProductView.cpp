/*
 * Derives what the shop displays for a product: which tags it carries, a recipe's second picture
 * and the price of the chosen option. The functions keep no state and read the product afresh on
 * each call.
 */
#include "client/popups/shop/ProductView.h"

#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"

void ShowProductTags(KepGuiControl* const tags[ProductTagCount], const Product& product)
{
    // The position in this array is also the stage shown on the tag control, so it must follow the
    // ProductTag constants. For a product with just sale and event, tags[0] gets stage 2, tags[1]
    // gets stage 3 and the other two are hidden.
    const bool wanted[ProductTagCount] = { product.m_goldBack > 0, product.m_optionPrices[0] == 0, product.m_sale,
                                           product.m_event };
    int next = 0;
    for (int stage = 0; stage < ProductTagCount; ++stage)
    {
        if (!wanted[stage])
            continue;
        if (tags[next] != nullptr)
        {
            tags[next]->SetStage(stage);
            tags[next]->Show(true);
        }
        // Advances even when the control is null, so a missing control uses up its place.
        ++next;
    }
    for (; next < ProductTagCount; ++next)
    {
        if (tags[next] != nullptr)
            tags[next]->Show(false);
    }
}

const char* GetRecipeSecondIcon(const Product& product)
{
    if (product.m_category != ItemCategoryRecipe || product.m_items.empty())
        return nullptr;
    const ItemRecipeInfo* recipe = ItemRecipeInfoList::GetInstance()->FindItem(product.m_items[0]);
    if (recipe == nullptr || recipe->m_icon2.empty())
        return nullptr;
    // The pointer refers to the record's own string, so it is valid no longer than that string
    // stays unchanged.
    return recipe->m_icon2.c_str();
}

int GetSelectedPrice(const Product& product)
{
    const int option = product.m_selectedOption;
    if (option < 0 || option >= Product::OptionSlots)
        return product.m_optionPrices[0];
    return product.m_optionPrices[option];
}
