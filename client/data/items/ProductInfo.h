#pragma once

#include "client/data/items/Product.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ItemBase;
class ItemXmlReader;

// The shop's catalogue: every product read once at start-up from the region's shop file, sorted
// and filed in lists per category, kind and character type, with the characters for sale and
// their prices, and the cart's selections.
class ProductInfo
{
public:
    enum
    {
        PageSize = 6,
        CharacterTypes = 5,
        PriceTypes = 2,
        PartsLists = 7,
        MaterialLists = 5,
        HouseDecoLists = 2,
        RecipeLists = 3,
    };

    static ProductInfo* GetInstance();
    ~ProductInfo();

    bool Load();
    void Clear();

    Product* FindProduct(int index);
    static const ItemBase* FindItemRecord(int category, int itemIndex);

    // Out-of-range sub or character type answers the always-empty list.
    const std::vector<int32_t>& GetProductList(int category, int sub, int charType) const;
    int GetPageCount(int category, int sub, int charType) const;
    int CopyPage(std::vector<int32_t>* out, int category, int sub, int charType, int start, int count) const;

    uint8_t IsCharacterForSale(int charType) const;
    int32_t GetCharacterPrice(int charType, int priceType) const;
    bool HasCashCharacter() const;
    Product* FindCharacterProduct(int charType, int priceType);
    const std::vector<int32_t>& GetCharacterProducts() const { return m_characterProducts; }

    void ClearSelections();
    void ClearSelectionsExcept(int category, int sub, int charType, int productIndex);
    void UnselectCardsOfType(int cardType, int itemIndex);

    int GetProductCount() const { return int(m_products.size()); }
    Product* GetProductAt(int position);

private:
    typedef std::unordered_map<int, const ItemBase*> RecordIndex;

    ProductInfo();
    ProductInfo(const ProductInfo&) = delete;
    ProductInfo& operator=(const ProductInfo&) = delete;

    bool ReadProduct(const ItemXmlReader& reader);
    bool ReadItems(const ItemXmlReader& reader, Product* product);
    bool CheckItems(Product* product);
    bool ReadTexts(const ItemXmlReader& reader, Product* product);
    const ItemBase* FindLoadRecord(int category, int itemIndex);
    bool FileProduct(const Product* product);
    std::vector<int32_t>* FindList(int category, int sub, int charType);

    uint8_t m_characterForSale[CharacterTypes];
    int32_t m_characterPrices[CharacterTypes][PriceTypes];
    std::vector<Product*> m_products;
    std::vector<int32_t> m_empty;
    std::vector<int32_t> m_characterProducts;
    std::vector<int32_t> m_parts[CharacterTypes][PartsLists];
    std::vector<int32_t> m_special;
    std::vector<int32_t> m_quick;
    std::vector<int32_t> m_tools;
    std::vector<int32_t> m_cards;
    std::vector<int32_t> m_pets;
    std::vector<int32_t> m_petItems;
    std::vector<int32_t> m_materials[MaterialLists];
    std::vector<int32_t> m_houseDecos[HouseDecoLists];
    std::vector<int32_t> m_recipes[RecipeLists];
    std::vector<int32_t> m_houses;
    std::vector<int32_t> m_lotteries;
    // Built for one load: the first record of each index per category, so that a large shop
    // does not search the tables once per item.
    std::vector<RecordIndex> m_recordIndex;
    std::unordered_map<int, size_t> m_productIndex;
    std::string m_nameAttribute;
    std::string m_descAttribute;
};
