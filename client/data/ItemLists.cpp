/*
 * Loads and empties the item tables as a group. Loading goes table by table, ItemCommon first, and
 * each step runs only when the one before succeeded. A failure ends the sequence at once; nothing
 * here empties the tables loaded until then.
 */
#include "ItemLists.h"

#include "CClientContext.h"
#include "CClientServices.h"
#include "ItemCommon.h"
#include "ItemCardList.h"
#include "ItemCharList.h"
#include "ItemHouseDecoList.h"
#include "ItemHouseList.h"
#include "ItemLotteryList.h"
#include "ItemMaterialList.h"
#include "ItemPartsList.h"
#include "ItemPetCharList.h"
#include "ItemPetItemList.h"
#include "ItemQuickList.h"
#include "ItemRecipeInfoList.h"
#include "ItemSpecialList.h"
#include "ItemToolsList.h"
#include "KepMessageBox.h"

namespace
{

// Returns false every time, so a failing step can show the box and give up in one return
// statement.
bool FailWithBox()
{
    const CClientServices& services = GetClientServices();
    // A box behind a full-screen engine could never be answered.
    if (services.SetEngineFullScreen != nullptr)
        services.SetEngineFullScreen(false);
    const wchar_t* text = g_clientContext.GetText("APPERR_CREATE_ITEM_LIST");
    // The key itself stands in when the text lookup answers null, so the box never comes up
    // without words.
    KepMessageBoxW(nullptr, text != nullptr ? text : L"APPERR_CREATE_ITEM_LIST", L"Error", MB_OK);
    return false;
}

}

bool CreateItemLists(IIconImageRegistry* images)
{
    if (!ItemCommon::GetInstance()->Load(images))
        return FailWithBox();
    if (!ItemCharList::GetInstance()->Load())
        return false;
    if (!ItemPartsList::GetInstance()->Load())
        return FailWithBox();
    // The && chain fixes the load order: a table behind a failing one is not touched.
    return ItemSpecialList::GetInstance()->Load() && ItemToolsList::GetInstance()->Load() &&
           ItemCardList::GetInstance()->Load() && ItemHouseDecoList::GetInstance()->Load() &&
           ItemMaterialList::GetInstance()->Load() && ItemRecipeInfoList::GetInstance()->Load() &&
           ItemQuickList::GetInstance()->Load() && ItemPetCharList::GetInstance()->Load() &&
           ItemPetItemList::GetInstance()->Load() && ItemHouseList::GetInstance()->Load() &&
           ItemLotteryList::GetInstance()->Load();
}

// Empties in load order, except that ItemCommon, loaded first, goes last. The singletons
// themselves stay.
void ClearItemLists()
{
    ItemCharList::GetInstance()->Clear();
    ItemPartsList::GetInstance()->Clear();
    ItemSpecialList::GetInstance()->Clear();
    ItemToolsList::GetInstance()->Clear();
    ItemCardList::GetInstance()->Clear();
    ItemHouseDecoList::GetInstance()->Clear();
    ItemMaterialList::GetInstance()->Clear();
    ItemRecipeInfoList::GetInstance()->Clear();
    ItemQuickList::GetInstance()->Clear();
    ItemPetCharList::GetInstance()->Clear();
    ItemPetItemList::GetInstance()->Clear();
    ItemHouseList::GetInstance()->Clear();
    ItemLotteryList::GetInstance()->Clear();
    ItemCommon::GetInstance()->Clear();
}
