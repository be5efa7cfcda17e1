/*
 * Builds the shop's catalogue from an XML file and answers look-ups on it. Load indexes the item
 * tables, turns each Product element into an owned Product through ReadProduct, sorts the
 * products, maps their indices to positions and files them into lists. The lists hold product
 * indices, not pointers, so callers go from a list entry through FindProduct to the object. The
 * look-ups need a finished Load, and Clear, which Load also runs first, deletes the products and
 * so ends the life of any pointer handed out before.
 */
#include "client/data/items/ProductInfo.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCharList.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemLotteryList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/ItemRecords.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/data/items/ItemTableFile.h"
#include "client/data/items/ItemToolsList.h"
#include "client/data/items/ItemXmlReader.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{
const char* const kUnit = "ProductInfo";
// The length limit handed to the reader for a set's name, description and icon.
const int kMaxText = 1023;
// ReadItems tries the attributes Item0 to Item9.
const int kMaxItems = 10;
// Also sizes m_recordIndex, which Load subscripts by item category without a check, so every
// category used there must be below it.
const int kCategoryCount = 14;
// The order follows Product::PriceGold (0) and Product::PriceCash (1), as the price type later
// subscripts m_characterPrices.
const char* const kPriceTypeNames[] = { "GOLD", "MINT" };
const char* const kCategoryNames[kCategoryCount] = { "CHAR",     "PARTS",    "SPECIAL",    "QUICK",    "CARD",
                                                     "TOOL",     "PET_CHAR", "HOUSE_DECO", "MATERIAL", "RECIPE",
                                                     "PET_ITEM", "HOUSE",    "SKILL",      "LOTTERY" };

// Stores pointers to the list's own records, so an index must not outlive them; Load drops the
// indices as soon as reading ends.
template <class List>
void IndexTable(const List* list, std::unordered_map<int, const ItemBase*>* index)
{
    // emplace keeps the first record of an index, as FindItem does.
    for (int position = 0; position < list->GetCount(); ++position)
        index->emplace(list->GetAt(position)->m_index, list->GetAt(position));
}

// The shop's display order as a strict ordering: two products equal in every key compare false
// both ways, which the sort relies on.
bool ComesBefore(const Product* a, const Product* b)
{
    // Cash products come before gold ones.
    if (a->m_priceType != b->m_priceType)
        return a->m_priceType == Product::PriceCash;
    // New products lead only among cash ones: a new cash product of level 9 precedes an old one of
    // level 1, while two gold products go straight on to the level.
    if (a->m_priceType == Product::PriceCash && a->m_new != b->m_new)
        return a->m_new;
    if (a->m_level != b->m_level)
        return a->m_level < b->m_level;
    return a->m_display < b->m_display;
}
}

// The single instance is built on the first call and starts empty until Load runs.
ProductInfo* ProductInfo::GetInstance()
{
    static ProductInfo instance;
    return &instance;
}

// The character arrays have no initialisers of their own, so Clear gives them their first values.
ProductInfo::ProductInfo()
{
    Clear();
}

ProductInfo::~ProductInfo()
{
    Clear();
}

// Returns the catalogue to its empty state. The products are owned through raw pointers and are
// deleted here before the vector forgets them; m_empty is left out because nothing ever fills it.
void ProductInfo::Clear()
{
    std::fill(m_characterForSale, m_characterForSale + CharacterTypes, 0);
    for (auto& prices : m_characterPrices)
        std::fill(prices, prices + PriceTypes, 0);
    for (Product* product : m_products)
        delete product;
    m_products.clear();
    m_characterProducts.clear();
    for (auto& lists : m_parts)
    {
        for (std::vector<int32_t>& list : lists)
            list.clear();
    }
    for (std::vector<int32_t>* list :
         { &m_special, &m_quick, &m_tools, &m_cards, &m_pets, &m_petItems, &m_houses, &m_lotteries })
        list->clear();
    for (std::vector<int32_t>& list : m_materials)
        list.clear();
    for (std::vector<int32_t>& list : m_houseDecos)
        list.clear();
    for (std::vector<int32_t>& list : m_recipes)
        list.clear();
    m_recordIndex.clear();
    m_productIndex.clear();
}

// The leading :: picks the free function; without it the method would call itself without end.
const ItemBase* ProductInfo::FindItemRecord(int category, int itemIndex)
{
    return ::FindItemRecord(category, itemIndex);
}

// Works only while Load is reading: outside that time m_recordIndex is empty, so the range check
// fails for any category and the answer is null.
const ItemBase* ProductInfo::FindLoadRecord(int category, int itemIndex)
{
    if (category < 0 || category >= int(m_recordIndex.size()))
        return nullptr;
    const RecordIndex& index = m_recordIndex[size_t(category)];
    auto found = index.find(itemIndex);
    return found != index.end() ? found->second : nullptr;
}

// Returns false when the file cannot be read in full or a product cannot be filed. The item lists
// must hold their records by the time they are indexed here, since CheckItems rejects a product
// whose item has no record.
bool ProductInfo::Load()
{
    Clear();
    const char* region = g_clientContext.GetRegionFolder(false);
    char path[260];
    std::snprintf(path, sizeof(path), "Res/Script/Shop/%s/Shop_%s.xml", region, region);
    // The attribute names are built once per load, and ReadTexts then reads the names and
    // descriptions of sets in the client's language.
    m_nameAttribute = std::string("Name") + g_clientContext.GetLanguageSuffix(true);
    m_descAttribute = std::string("Desc") + g_clientContext.GetLanguageSuffix(true);

    m_recordIndex.assign(kCategoryCount, RecordIndex());
    IndexTable(ItemCharList::GetInstance(), &m_recordIndex[ItemCategoryChar]);
    IndexTable(ItemPartsList::GetInstance(), &m_recordIndex[ItemCategoryParts]);
    IndexTable(ItemSpecialList::GetInstance(), &m_recordIndex[ItemCategorySpecial]);
    IndexTable(ItemQuickList::GetInstance(), &m_recordIndex[ItemCategoryQuick]);
    IndexTable(ItemCardList::GetInstance(), &m_recordIndex[ItemCategoryCard]);
    IndexTable(ItemToolsList::GetInstance(), &m_recordIndex[ItemCategoryTool]);
    IndexTable(ItemPetCharList::GetInstance(), &m_recordIndex[ItemCategoryPetChar]);
    IndexTable(ItemHouseDecoList::GetInstance(), &m_recordIndex[ItemCategoryHouseDeco]);
    IndexTable(ItemMaterialList::GetInstance(), &m_recordIndex[ItemCategoryMaterial]);
    IndexTable(ItemRecipeInfoList::GetInstance(), &m_recordIndex[ItemCategoryRecipe]);
    IndexTable(ItemPetItemList::GetInstance(), &m_recordIndex[ItemCategoryPetItem]);
    IndexTable(ItemHouseList::GetInstance(), &m_recordIndex[ItemCategoryHouse]);
    IndexTable(ItemLotteryList::GetInstance(), &m_recordIndex[ItemCategoryLottery]);

    const bool read = ForEachItemElement(path, "ProductList", "Product",
                                         [this](const ItemXmlReader& reader) { return ReadProduct(reader); });
    // Dropped before the result is checked, so a failed read releases the indices too.
    m_recordIndex.clear();
    if (!read)
        return false;
    // Sorting has to come before the index below, which stores positions in m_products. Being
    // stable, it keeps products with equal keys in file order.
    std::stable_sort(m_products.begin(), m_products.end(), ComesBefore);
    // emplace keeps the first entry, so if two products share an index, FindProduct answers the
    // one that sorts first.
    for (size_t position = 0; position < m_products.size(); ++position)
        m_productIndex.emplace(m_products[position]->m_index, position);
    // Filing in sorted order leaves every list sorted as well, so no list needs a sort of its own.
    for (const Product* product : m_products)
    {
        if (!FileProduct(product))
            return false;
    }
    return true;
}

// Reads and checks one element. The order matters: CheckItems needs the category, use type and
// items, and ReadTexts may replace the m_sub that CheckItems sets. False goes back to
// ForEachItemElement.
bool ProductInfo::ReadProduct(const ItemXmlReader& reader)
{
    // Owned here until the release at the end, so every early return frees the half-read product.
    std::unique_ptr<Product> product(new Product());
    if (!reader.Ints(kUnit, { { "DISPLAY", &product->m_display }, { "Index", &product->m_index } }) ||
        !reader.Bool(kUnit, "Enable", &product->m_enabled) || !reader.Bool(kUnit, "New", &product->m_new) ||
        !reader.Bool(kUnit, "Hit", &product->m_hit) || !reader.Bool(kUnit, "Sale", &product->m_sale) ||
        !reader.Bool(kUnit, "Event", &product->m_event) || !reader.Bool(kUnit, "Rand", &product->m_random) ||
        !reader.Enum(kUnit, "UseType", kUseTypeNames, ItemUseTypeCount, &product->m_useType))
        return false;
    // Only the first three of the six option slots are read; the others keep their -1.
    int32_t* uses = product->m_optionUses;
    int32_t* prices = product->m_optionPrices;
    if (!reader.Ints(kUnit, { { "Use0", &uses[0] }, { "Use1", &uses[1] }, { "Use2", &uses[2] } }) ||
        !reader.Enum(kUnit, "PriceType", kPriceTypeNames, &product->m_priceType) ||
        !reader.Ints(kUnit, { { "Price0", &prices[0] }, { "Price1", &prices[1] }, { "Price2", &prices[2] } }))
        return false;
    // Without a use type there is nothing to choose between: the second and third price must be -1
    // and all three uses 0.
    if (product->m_useType == ItemUseNone &&
        (prices[1] != -1 || prices[2] != -1 || uses[0] != 0 || uses[1] != 0 || uses[2] != 0))
        return reader.BreaksRule("an \"N/A\" product has one price and no uses");
    if (!reader.Enum(kUnit, "Category", kCategoryNames, &product->m_category) ||
        !reader.Int(kUnit, "GoldBack", &product->m_goldBack))
        return false;
    if (product->m_goldBack > 0 && product->m_priceType != Product::PriceCash)
        return reader.BreaksRule("gold back on a gold product");
    if (!reader.Int(kUnit, "Char", &product->m_character) || !ReadItems(reader, product.get()))
        return false;
    // ReadTexts and FileProduct take m_items[0] unchecked for anything but a character, and this
    // rule makes that possible.
    if (product->m_items.empty() && product->m_category != ItemCategoryChar)
        return reader.BreaksRule("a product without items");
    if (product->m_character >= 0 && product->m_category != ItemCategoryChar &&
        product->m_category != ItemCategoryParts)
        return reader.BreaksRule("a character on a product that is neither a character nor a part");
    if (!CheckItems(product.get()))
        return reader.BreaksRule("a character product with items or a bad character, or an item without its record");
    if (!ReadTexts(reader, product.get()))
        return false;
    // Ownership passes to m_products, and Clear deletes the product later.
    m_products.push_back(product.release());
    return true;
}

// The first 0 ends the list, so Item0=5, Item1=7, Item2=0 gives two items and the attributes after
// Item2 are not looked at. Ten items without a 0 are accepted as well.
bool ProductInfo::ReadItems(const ItemXmlReader& reader, Product* product)
{
    for (int n = 0; n < kMaxItems; ++n)
    {
        char name[8];
        std::snprintf(name, sizeof(name), "Item%d", n);
        int itemIndex = 0;
        if (!reader.Int(kUnit, name, &itemIndex))
            return false;
        if (itemIndex == 0)
            return true;
        product->m_items.push_back(itemIndex);
    }
    return true;
}

// Checks the items against the tables and derives level and sub from them. A character product is
// named by m_character alone, must have no items and leaves both at their defaults.
bool ProductInfo::CheckItems(Product* product)
{
    if (product->m_category == ItemCategoryChar)
        return product->m_character >= 0 && product->m_character < CharacterTypes && product->m_items.empty();
    for (size_t n = 0; n < product->m_items.size(); ++n)
    {
        const ItemBase* record = FindLoadRecord(product->m_category, product->m_items[n]);
        // All items of a set must share the use type of the product, as its options apply to the
        // whole set.
        if (record == nullptr || record->m_useType != product->m_useType)
            return false;
        // A product takes the highest level among its items, and at least the default 1: items of
        // level 3, 12 and 7 give 12.
        product->m_level = std::max(product->m_level, record->m_level);
        const int category = product->m_category;
        // The first item's kind decides the list within these four categories. The others keep
        // m_sub at 0, which FindList requires of a category with a single list.
        if (n == 0 && (category == ItemCategoryParts || category == ItemCategoryHouseDeco ||
                       category == ItemCategoryMaterial || category == ItemCategoryRecipe))
            product->m_sub = record->m_kind;
    }
    return true;
}

// A set brings its own texts in the shop file, while a single item or a character borrows those of
// its record.
bool ProductInfo::ReadTexts(const ItemXmlReader& reader, Product* product)
{
    if (product->m_items.size() > 1)
    {
        if (!reader.WideText(kUnit, m_nameAttribute.c_str(), kMaxText, &product->m_name))
            return false;
        reader.OptionalWideText(m_descAttribute.c_str(), kMaxText, &product->m_desc);
        if (!reader.Text(kUnit, "Icon", kMaxText, &product->m_icon))
            return false;
        // Replaces the first item's kind, so sets of parts go to a list of their own.
        if (product->m_category == ItemCategoryParts)
            product->m_sub = PartsSlotSet;
        return true;
    }
    const int itemIndex = product->m_category == ItemCategoryChar ? product->m_character : product->m_items[0];
    const ItemBase* record = FindLoadRecord(product->m_category, itemIndex);
    // CheckItems tests a character's number but not its record, so the record can be missing here;
    // the texts then stay empty.
    if (record != nullptr)
    {
        product->m_name = record->m_name;
        product->m_desc = record->m_desc;
        product->m_icon = record->m_icon;
    }
    return true;
}

// Puts the product's index into its list if it is to be shown. False means that a part has no
// record or belongs to another character, and it makes Load fail.
bool ProductInfo::FileProduct(const Product* product)
{
    const bool cash = product->m_priceType == Product::PriceCash;
    bool listed = product->m_enabled && (g_clientConfig.m_enableCashItem != 0 || !cash);
    // A disabled product marked new can still be shown through this setting, whatever its price
    // type, and m_shownAsNew records that it got in this way.
    if (!product->m_enabled && g_clientConfig.m_unlockNewShopItem != 0 && product->m_new)
    {
        listed = true;
        const_cast<Product*>(product)->m_shownAsNew = true;
    }
    switch (product->m_category)
    {
    case ItemCategoryChar:
        // Sale state and price follow m_enabled alone, so a cash character is recorded here even
        // when cash items are switched off and it is not listed. With several products for one
        // character and price type, the last in sorted order sets the price.
        if (product->m_enabled)
        {
            m_characterForSale[product->m_character] = 1;
            m_characterPrices[product->m_character][product->m_priceType] = product->m_optionPrices[0];
        }
        if (listed)
            m_characterProducts.push_back(product->m_index);
        return true;
    case ItemCategoryParts:
    {
        // The first item stands for the whole product. Its record gives the character type of the
        // list, so a product with m_character -1 is still filed under the character its part
        // belongs to.
        const ItemParts* part = ItemPartsList::GetInstance()->FindItem(product->m_items[0]);
        if (part == nullptr || (product->m_character >= 0 && part->m_charType != product->m_character))
            return false;
        std::vector<int32_t>* list = FindList(ItemCategoryParts, product->m_sub, part->m_charType);
        // A sub without a list only leaves the product unlisted; loading goes on and FindProduct
        // still finds it.
        if (listed && list != nullptr)
            list->push_back(product->m_index);
        return true;
    }
    case ItemCategorySkill:
        return true;
    default:
    {
        std::vector<int32_t>* list = FindList(product->m_category, product->m_sub, 0);
        if (listed && list != nullptr)
            list->push_back(product->m_index);
        return true;
    }
    }
}

// Maps category, sub and character type to a list, or to null when there is none. Parts use both
// keys, house decorations, materials and recipes use sub alone, and an unused key must be 0.
std::vector<int32_t>* ProductInfo::FindList(int category, int sub, int charType)
{
    if (sub < 0 || charType < 0)
        return nullptr;
    const bool single = sub == 0 && charType == 0;
    switch (category)
    {
    case ItemCategoryParts:
        return sub < PartsLists && charType < CharacterTypes ? &m_parts[charType][sub] : nullptr;
    case ItemCategorySpecial:
        return single ? &m_special : nullptr;
    case ItemCategoryQuick:
        return single ? &m_quick : nullptr;
    case ItemCategoryCard:
        return single ? &m_cards : nullptr;
    case ItemCategoryTool:
        return single ? &m_tools : nullptr;
    case ItemCategoryPetChar:
        return single ? &m_pets : nullptr;
    case ItemCategoryHouseDeco:
        return sub < HouseDecoLists && charType == 0 ? &m_houseDecos[sub] : nullptr;
    case ItemCategoryMaterial:
        return sub < MaterialLists && charType == 0 ? &m_materials[sub] : nullptr;
    case ItemCategoryRecipe:
        return sub < RecipeLists && charType == 0 ? &m_recipes[sub] : nullptr;
    case ItemCategoryPetItem:
        return single ? &m_petItems : nullptr;
    case ItemCategoryHouse:
        return single ? &m_houses : nullptr;
    case ItemCategoryLottery:
        return single ? &m_lotteries : nullptr;
    default:
        return nullptr;
    }
}

const std::vector<int32_t>& ProductInfo::GetProductList(int category, int sub, int charType) const
{
    // The cast lets filing and reading share one mapping; FindList itself changes nothing.
    const std::vector<int32_t>* list = const_cast<ProductInfo*>(this)->FindList(category, sub, charType);
    return list != nullptr ? *list : m_empty;
}

// An empty list still counts as one page. With six products to a page, 6 give (6 - 1) / 6 + 1 = 1
// page and 7 give 2.
int ProductInfo::GetPageCount(int category, int sub, int charType) const
{
    const int count = int(GetProductList(category, sub, charType).size());
    return count == 0 ? 1 : (count - 1) / PageSize + 1;
}

// Replaces the content of out with up to count indices from start on and returns how many were
// copied. A bad start or count leaves out empty and returns 0.
int ProductInfo::CopyPage(std::vector<int32_t>* out, int category, int sub, int charType, int start, int count) const
{
    if (out == nullptr)
        return 0;
    out->clear();
    const std::vector<int32_t>& list = GetProductList(category, sub, charType);
    const int size = int(list.size());
    if (start < 0 || start >= size || count <= 0)
        return 0;
    // With 8 products, start 6 and count 6 this takes min(6, 2) = 2. Subtracting avoids the
    // overflow that start + count could meet.
    const int taken = std::min(count, size - start);
    out->assign(list.begin() + start, list.begin() + start + taken);
    return taken;
}

// Null for an unknown index. The pointer stays owned by the catalogue.
Product* ProductInfo::FindProduct(int index)
{
    auto found = m_productIndex.find(index);
    return found != m_productIndex.end() ? m_products[found->second] : nullptr;
}

Product* ProductInfo::GetProductAt(int position)
{
    return position >= 0 && position < GetProductCount() ? m_products[size_t(position)] : nullptr;
}

uint8_t ProductInfo::IsCharacterForSale(int charType) const
{
    return charType >= 0 && charType < CharacterTypes ? m_characterForSale[charType] : 0;
}

int32_t ProductInfo::GetCharacterPrice(int charType, int priceType) const
{
    if (charType < 0 || charType >= CharacterTypes || priceType < 0 || priceType >= PriceTypes)
        return 0;
    return m_characterPrices[charType][priceType];
}

bool ProductInfo::HasCashCharacter() const
{
    // Summed in 64 bits, since several 32-bit prices together could overflow.
    int64_t sum = 0;
    for (const auto& prices : m_characterPrices)
        sum += prices[Product::PriceCash];
    return sum > 0;
}

// Searches only the listed characters, so it can answer null for one that IsCharacterForSale
// reports. The record comes from the item tables because the load-time index is gone by now.
Product* ProductInfo::FindCharacterProduct(int charType, int priceType)
{
    for (int32_t index : m_characterProducts)
    {
        Product* product = FindProduct(index);
        if (product != nullptr && product->m_character == charType && product->m_priceType == priceType &&
            FindItemRecord(ItemCategoryChar, product->m_character) != nullptr)
            return product;
    }
    return nullptr;
}

void ProductInfo::ClearSelections()
{
    for (Product* product : m_products)
        product->SetSelected(false);
}

// Narrows the selection within one list; if productIndex is not in that list, every product there
// is unselected.
void ProductInfo::ClearSelectionsExcept(int category, int sub, int charType, int productIndex)
{
    for (int32_t index : GetProductList(category, sub, charType))
    {
        Product* product = FindProduct(index);
        if (product != nullptr && product->m_index != productIndex)
            product->SetSelected(false);
    }
}

// Goes through all products, listed or not, and judges each card product by its first item. Every
// product whose first item is itemIndex keeps its selection.
void ProductInfo::UnselectCardsOfType(int cardType, int itemIndex)
{
    for (Product* product : m_products)
    {
        if (product->m_category != ItemCategoryCard || product->m_items.empty() || product->m_items[0] == itemIndex)
            continue;
        const ItemCard* card = ItemCardList::GetInstance()->FindItem(product->m_items[0]);
        if (card != nullptr && card->m_type == cardType)
            product->SetSelected(false);
    }
}
