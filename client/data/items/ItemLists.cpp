/*
 * Loads and empties the item tables as one group. CreateItemLists stops at the first table that
 * fails and returns false, leaving the tables loaded before it filled until ClearItemLists runs or
 * they are loaded again. ItemCommon comes first because the other tables check their icons against
 * it and read their names through the attributes it sets up.
 */
#include "client/data/items/ItemLists.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCharList.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemLotteryList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/data/items/ItemToolsList.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepMessageBox.h"

namespace
{

// Shows the error and returns false, so that a caller can return its result directly.
bool FailWithBox()
{
    // A box behind a full-screen engine could never be answered.
    if (IKepEngine* engine = GetDisplayEngine())
        engine->SetFullScreen(false);
    const wchar_t* text = g_clientContext.GetText("APPERR_CREATE_ITEM_LIST");
    // A missing text falls back to its key, so the box still names the error.
    KepMessageBoxW(nullptr, text != nullptr ? text : L"APPERR_CREATE_ITEM_LIST", L"Error", MB_OK);
    return false;
}

}

bool CreateItemLists(IIconImageRegistry* images)
{
    if (!ItemCommon::GetInstance()->Load(images))
        return FailWithBox();
    // A failure here returns without the box, as do those of the tables after the parts.
    if (!ItemCharList::GetInstance()->Load())
        return false;
    if (!ItemPartsList::GetInstance()->Load())
        return FailWithBox();
    return ItemSpecialList::GetInstance()->Load() && ItemToolsList::GetInstance()->Load() &&
           ItemCardList::GetInstance()->Load() && ItemHouseDecoList::GetInstance()->Load() &&
           ItemMaterialList::GetInstance()->Load() && ItemRecipeInfoList::GetInstance()->Load() &&
           ItemQuickList::GetInstance()->Load() && ItemPetCharList::GetInstance()->Load() &&
           ItemPetItemList::GetInstance()->Load() && ItemHouseList::GetInstance()->Load() &&
           ItemLotteryList::GetInstance()->Load();
}

// Clearing deletes the records, so a pointer to one, such as m_record of COwnedItem, must not be
// used afterwards.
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
    // This empties the meshes; the icon names stay until LoadIcons runs again.
    ItemCommon::GetInstance()->Clear();
}
