// The shop's look and cart: products tried on the preview of the character, the cart's conflict
// rules and the checks of the purchase flows, and the wear request after a cart is bought.
#include "client/stages/shop/CShopStage.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ProductInfo.h"
#include "client/mapviews/house/CGuiCtrlFurniture.h"
#include "client/mapviews/house/CGuiCtrlOutDoorHouse.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/common/PopupServices.h"

#include <algorithm>

namespace
{

// The cast relies on the lookup being limited to the parts category. A null result passes through,
// and callers test for it.
const ItemParts* FindPart(int itemIndex)
{
    return static_cast<const ItemParts*>(ProductInfo::FindItemRecord(ItemCategoryParts, itemIndex));
}

// Returns the base type because the record kind depends on the product's category; callers cast
// only after that category is known. Null covers a missing product, an empty item list and an
// unknown item alike.
const ItemBase* FirstItemRecord(const Product* product)
{
    if (product == nullptr || product->m_items.empty())
        return nullptr;
    return ProductInfo::FindItemRecord(product->m_category, product->m_items[0]);
}

// The test is symmetric, so it does not matter which part came first. Two parts clash when they
// share a slot, when one is pants and the other has style 1 or 2, or when one is socks and the
// other has style 2. A style 1 body therefore removes pants but leaves socks, while a style 2 body
// removes both.
bool PartsConflict(const ItemParts* added, const ItemParts* held)
{
    const int p = added->m_part;
    const int s = added->m_style;
    const int q = held->m_part;
    const int r = held->m_style;
    return q == p || (q == PartPants && (s == 1 || s == 2)) || (q == PartSocks && s == 2) ||
           (p == PartPants && (r == 1 || r == 2)) || (p == PartSocks && r == 2);
}

// Part and card types come from item records and are used as array indices, so they are checked
// here first; with a count of 6, the values 0 to 5 pass.
bool IsSlot(int slot, int count)
{
    return slot >= 0 && slot < count;
}

}

// The preview is the match's local player. Without a match or a player nothing is drawn, but
// m_look keeps its changes for the next call.
void CShopStage::ShowLookOnPlayer()
{
    TennisGameMgr* match = GetMatch();
    CTennisPlayer* preview = match != nullptr ? match->GetLocalPlayer() : nullptr;
    if (preview != nullptr)
        preview->ApplyCharInfo(m_look);
}

void CShopStage::ApplyLook()
{
    ShowLookOnPlayer();
}

// A negative type keeps the type the look already has. If it is the current character's type, the
// look starts from what that character wears; any other type starts from defaults, since the worn
// items belong to a different character.
void CShopStage::ResetLook(int characterType)
{
    if (characterType < 0)
        characterType = m_look.m_charType;
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr && current->m_charType == characterType)
    {
        m_look.CopyFrom(*current);
    }
    else
    {
        m_look.SetDefaults();
        m_look.m_charType = characterType;
    }
    ApplyLook();
}

// Clears the flags of the whole catalogue, not just those of the cart's products, so a caller that
// wants one product to stay selected must set its flag again afterwards.
void CShopStage::ClearCart()
{
    m_cart.clear();
    ProductInfo::GetInstance()->ClearSelections();
}

// Drops the index and the product's selected flag together. For an index not in the cart it
// returns false and leaves the flag alone. The entry goes even when the catalogue no longer knows
// the product.
bool CShopStage::RemoveFromCart(int productIndex)
{
    auto found = std::find(m_cart.begin(), m_cart.end(), productIndex);
    if (found == m_cart.end())
        return false;
    m_cart.erase(found);
    if (Product* product = ProductInfo::GetInstance()->FindProduct(productIndex))
        product->SetSelected(false);
    return true;
}

void CShopStage::RemoveCharProducts()
{
    // RemoveFromCart erases from m_cart, which would invalidate the iterators of a loop over it,
    // so the loop walks a copy. The other removal methods do the same.
    const std::vector<int32_t> cart = m_cart;
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int32_t index : cart)
    {
        const Product* product = catalogue->FindProduct(index);
        // A product with m_character of 0 or more is tied to a character; a negative value means
        // it is not.
        if (product != nullptr && product->m_character >= 0)
            RemoveFromCart(index);
    }
}

// Compares one part with every item of each parts product in the cart. One clashing item removes
// the whole product, because a set is bought as a unit. A null part removes nothing.
int CShopStage::RemoveConflictingParts(const ItemParts* part)
{
    if (part == nullptr)
        return 0;
    int removed = 0;
    const std::vector<int32_t> cart = m_cart;
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int32_t index : cart)
    {
        const Product* product = catalogue->FindProduct(index);
        if (product == nullptr || product->m_category != ItemCategoryParts)
            continue;
        const bool conflicts = std::any_of(product->m_items.begin(), product->m_items.end(),
                                           [part](int32_t item)
                                           {
                                               const ItemParts* held = FindPart(item);
                                               return held != nullptr && PartsConflict(part, held);
                                           });
        if (conflicts && RemoveFromCart(index))
            ++removed;
    }
    return removed;
}

// Two decorations clash when both element and mesh match, so a different mesh on the same element
// can stay. Only a product's first item is compared.
int CShopStage::RemoveConflictingDeco(const ItemHouseDeco* deco)
{
    if (deco == nullptr)
        return 0;
    int removed = 0;
    const std::vector<int32_t> cart = m_cart;
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int32_t index : cart)
    {
        const Product* product = catalogue->FindProduct(index);
        if (product == nullptr || product->m_category != ItemCategoryHouseDeco)
            continue;
        const ItemHouseDeco* held = static_cast<const ItemHouseDeco*>(FirstItemRecord(product));
        if (held != nullptr && held->m_element == deco->m_element && held->m_mesh == deco->m_mesh &&
            RemoveFromCart(index))
            ++removed;
    }
    return removed;
}

// Makes room in a card slot: the look holds one card per type, so ToggleCard calls this before
// adding another of that type.
int CShopStage::RemoveCardsOfType(int cardType)
{
    int removed = 0;
    const std::vector<int32_t> cart = m_cart;
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int32_t index : cart)
    {
        const Product* product = catalogue->FindProduct(index);
        if (product == nullptr || product->m_category != ItemCategoryCard)
            continue;
        const ItemCard* held = static_cast<const ItemCard*>(FirstItemRecord(product));
        if (held != nullptr && held->m_type == cardType && RemoveFromCart(index))
            ++removed;
    }
    return removed;
}

// Rebuilds the look from the start instead of undoing one change, so a part just taken out of the
// cart gives its slot back to what the character wore.
void CShopStage::ApplyCartLook()
{
    ResetLook(-1);
    bool onePiece = false;
    bool fullBody = false;
    // The styles already worn must be known before the cart is laid on. If the character wears a
    // style 1 body and the cart holds pants, the worn body has to give way although it is not in
    // the cart.
    for (int32_t itemIndex : m_look.m_partItems)
    {
        const ItemParts* worn = itemIndex > 0 ? FindPart(itemIndex) : nullptr;
        if (worn == nullptr)
            continue;
        onePiece = onePiece || worn->m_style == 1;
        fullBody = fullBody || worn->m_style == 2;
    }
    ProductInfo* catalogue = ProductInfo::GetInstance();
    for (int32_t index : m_cart)
    {
        const Product* product = catalogue->FindProduct(index);
        if (product == nullptr || product->m_category != ItemCategoryParts)
            continue;
        for (int32_t itemIndex : product->m_items)
        {
            const ItemParts* part = FindPart(itemIndex);
            if (part == nullptr || !IsSlot(part->m_part, CCharInfo::PartSlotCount))
                continue;
            // A body of style 1 also covers the pants slot, and one of style 2 the pants and socks
            // slots. With pants and socks worn, style 2 sets both to 0, while style 1 sets only
            // the pants to 0.
            if (part->m_part == PartBody && (part->m_style == 1 || part->m_style == 2))
            {
                m_look.m_partItems[PartPants] = 0;
                if (part->m_style == 2)
                    m_look.m_partItems[PartSocks] = 0;
                onePiece = part->m_style == 1;
                fullBody = part->m_style == 2;
            }
            else if (part->m_part == PartPants && (onePiece || fullBody))
            {
                m_look.m_partItems[PartBody] = 0;
                onePiece = false;
            }
            else if (part->m_part == PartSocks && fullBody)
            {
                m_look.m_partItems[PartBody] = 0;
                onePiece = false;
            }
            // Parts go on in cart order, so the last item for a slot is the one shown. The
            // branches above empty only other slots, never the one written here.
            m_look.m_partItems[part->m_part] = itemIndex;
        }
    }
    ApplyLook();
}

// A product tied to a character replaces the whole cart, and an ordinary part first pushes such
// products out, so the two kinds do not stay together.
void CShopStage::ToggleParts(Product* product)
{
    if (product->m_selected && product->m_character >= 0)
    {
        ClearCart();
        // ClearCart has just reset this product's flag along with the others, so it is set again
        // before the product enters the cart.
        product->SetSelected(true);
        m_cart.push_back(product->m_index);
    }
    else if (product->m_selected)
    {
        RemoveCharProducts();
        // Conflicts are cleared for all of the product's items before it is added; adding it first
        // would let its own parts match and remove it.
        for (int32_t itemIndex : product->m_items)
            RemoveConflictingParts(FindPart(itemIndex));
        m_cart.push_back(product->m_index);
    }
    else
    {
        RemoveFromCart(product->m_index);
    }
    ApplyCartLook();
}

void CShopStage::ToggleCard(Product* product)
{
    const ItemCard* card = static_cast<const ItemCard*>(FirstItemRecord(product));
    if (card == nullptr || !IsSlot(card->m_type, CCharInfo::CardSlotCount))
        return;
    // The record found above proves that the item list is not empty, so the first entry can be
    // read.
    const int32_t itemIndex = product->m_items[0];
    ProductInfo::GetInstance()->UnselectCardsOfType(card->m_type, itemIndex);
    if (product->m_selected)
    {
        RemoveCardsOfType(card->m_type);
        m_look.m_cardItems[card->m_type] = itemIndex;
        m_cart.push_back(product->m_index);
    }
    else
    {
        m_look.m_cardItems[card->m_type] = 0;
        RemoveFromCart(product->m_index);
    }
    ApplyLook();
}

// Only previews the pet: unlike parts and cards, it is not put in the cart. The previous preview
// leaves the match first because each one uses the same id.
void CShopStage::TogglePet(Product* product)
{
    ProductInfo::GetInstance()->ClearSelectionsExcept(ItemCategoryPetChar, m_tabs[m_category], 0, product->m_index);
    TennisGameMgr* match = GetMatch();
    if (match != nullptr)
        match->RemovePlayer(PetPreviewId);
    const ItemPetChar* record = static_cast<const ItemPetChar*>(FirstItemRecord(product));
    if (!product->m_selected || record == nullptr)
    {
        if (m_pet != nullptr)
            m_pet->SetVisible(false);
        return;
    }
    CPetInfo pet;
    pet.m_type = record->m_model;
    pet.m_matchPosition = PetPreviewId;
    if (match != nullptr)
        match->AddPetPlayer(&pet, PetPreviewId);
    if (m_pet != nullptr)
    {
        m_pet->SetPet(&pet);
        m_pet->SetVisible(true);
    }
}

// Tab 0 shows a single piece of furniture and leaves the cart alone. Tab 1 collects decorations in
// the cart and shows them together. Any other tab only clears the view.
void CShopStage::ToggleHouseDeco(Product* product)
{
    ClearFurnitureView();
    const int tab = m_tabs[m_category];
    ProductInfo* catalogue = ProductInfo::GetInstance();
    if (tab == 0)
    {
        catalogue->ClearSelectionsExcept(ItemCategoryHouseDeco, 0, 0, product->m_index);
        if (m_furniture != nullptr)
        {
            m_furniture->SetMode(CGuiCtrlFurniture::ModeFurniture);
            if (product->m_selected && !product->m_items.empty())
                m_furniture->SetShownItem(CGuiCtrlFurniture::ModeFurniture, product->m_items[0]);
        }
        return;
    }
    if (tab != 1)
        return;
    catalogue->ClearSelectionsExcept(ItemCategoryHouseDeco, 1, 0, product->m_index);
    if (m_furniture != nullptr)
        m_furniture->SetMode(CGuiCtrlFurniture::ModeHouse);
    if (product->m_selected)
    {
        RemoveConflictingDeco(static_cast<const ItemHouseDeco*>(FirstItemRecord(product)));
        m_cart.push_back(product->m_index);
    }
    else
    {
        RemoveFromCart(product->m_index);
    }
    // The view was cleared at the top and the selections were narrowed to one product, so both are
    // restored from the cart. With three decorations held, all three are selected and added again.
    for (int32_t index : m_cart)
    {
        Product* held = catalogue->FindProduct(index);
        if (held == nullptr || held->m_category != ItemCategoryHouseDeco || held->m_items.empty())
            continue;
        held->SetSelected(true);
        if (m_furniture != nullptr)
            m_furniture->AddItem(held->m_items[0]);
    }
}

void CShopStage::ToggleProduct(Product* product)
{
    if (product == nullptr)
        return;
    switch (product->m_category)
    {
    case ItemCategoryParts:
        ToggleParts(product);
        break;
    case ItemCategoryCard:
        ToggleCard(product);
        break;
    case ItemCategoryPetChar:
        TogglePet(product);
        break;
    case ItemCategoryHouseDeco:
        ToggleHouseDeco(product);
        break;
    // Choosing a house only changes the model shown; neither the cart nor the look is touched.
    case ItemCategoryHouse:
    {
        const ItemHouse* house = static_cast<const ItemHouse*>(FirstItemRecord(product));
        if (house != nullptr && m_outdoorHouse != nullptr)
            m_outdoorHouse->SetHouseType(house->m_houseLevel);
        break;
    }
    default:
        break;
    }
}

bool CShopStage::CartHasCharProduct()
{
    ProductInfo* catalogue = ProductInfo::GetInstance();
    return std::any_of(m_cart.begin(), m_cart.end(),
                       [catalogue](int32_t index)
                       {
                           const Product* product = catalogue->FindProduct(index);
                           return product != nullptr && product->m_character >= 0;
                       });
}

// Without a current character the answer is false, even for an empty cart; with one, an empty cart
// passes. Products the catalogue cannot find are ignored. At level 10, a cart needing levels 5 and
// 10 passes, and one needing 11 fails.
bool CShopStage::CartLevelOk()
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
        return false;
    ProductInfo* catalogue = ProductInfo::GetInstance();
    return std::all_of(m_cart.begin(), m_cart.end(),
                       [catalogue, current](int32_t index)
                       {
                           const Product* product = catalogue->FindProduct(index);
                           return product == nullptr || product->m_level <= current->m_level;
                       });
}

bool CShopStage::CartHasOwned()
{
    ProductInfo* catalogue = ProductInfo::GetInstance();
    return std::any_of(m_cart.begin(), m_cart.end(),
                       [this, catalogue](int32_t index)
                       {
                           const Product* product = catalogue->FindProduct(index);
                           return product != nullptr && OwnsProduct(product);
                       });
}

// Stricter than CartLevelOk about unknown products: null gives false here, while the cart check
// skips it.
bool CShopStage::IsLevelEnough(const Product* product)
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && product != nullptr && current->m_level >= product->m_level;
}

bool CShopStage::OwnsProduct(const Product* product)
{
    return CInventory::GetInstance()->OwnsProductItem(product);
}

// Sends one item index for each part slot, in slot order, and no cards. The array is completed
// before the request is built, so an unknown part ends the call with nothing sent.
bool CShopStage::SendWearLook()
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current == nullptr)
        return false;
    int32_t parts[CCharInfo::PartSlotCount];
    for (int slot = 0; slot < CCharInfo::PartSlotCount; ++slot)
    {
        parts[slot] = m_look.m_partItems[slot];
        if (parts[slot] <= 0)
            continue;
        const ItemParts* part = FindPart(parts[slot]);
        if (part == nullptr)
            return false;
        // A part above the character's level is replaced by the one now worn in that slot. At
        // level 15, a level 20 part is swapped out while the rest of the look is still sent.
        if (part->m_level > current->m_level)
            parts[slot] = current->m_partItems[slot];
    }
    CSendPacket request(GameProtocol::kWearLook);
    for (int32_t part : parts)
        request.AddInt(part);
    return SendPopupRequest(&request);
}
