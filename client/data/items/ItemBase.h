#pragma once

#include <string>

class ItemXmlReader;

// Item categories: owned items, products and packets use the same numbers.
enum ItemCategory
{
    ItemCategoryChar = 0,
    ItemCategoryParts = 1,
    ItemCategorySpecial = 2,
    ItemCategoryQuick = 3,
    ItemCategoryCard = 4,
    ItemCategoryTool = 5,
    ItemCategoryPetChar = 6,
    ItemCategoryHouseDeco = 7,
    ItemCategoryMaterial = 8,
    ItemCategoryRecipe = 9,
    ItemCategoryPetItem = 10,
    ItemCategoryHouse = 11,
    ItemCategorySkill = 12,
    ItemCategoryLottery = 13,
};

enum ItemUseType
{
    ItemUseNone = 0,
    ItemUseTime = 1,
    ItemUseCount = 2,
    ItemUseDurable = 3,
    ItemUseInstant = 4,
    ItemUseTypeCount = 5,
};

const int kCharacterTypeCount = 5;
// "TAVI", "PEMPEM", "GORVASH", "SEFA", "TENO": the five playable characters in their fixed order.
extern const char* const kCharacterTypeNames[kCharacterTypeCount];
extern const char* const kUseTypeNames[ItemUseTypeCount];

// The part every item record shares: names in the client's language, icon, grade and use rules.
class ItemBase
{
public:
    explicit ItemBase(int category) : m_category(category) {}
    virtual ~ItemBase() {}

    // "Name" and "Desc" followed by the client's language suffix; built once per load of the
    // tables, so a later change of language does not reload them.
    static void InitLangAttributeNames();
    static const char* GetNameAttribute();
    static const char* GetDescAttribute();

    // Index, grade, name and description, icon (registered in ItemCommon), and with withUse the
    // use type and maximum uses.
    bool LoadCommon(const ItemXmlReader& reader, bool withUse);
    // UseType and MaxUse with their rules: "N/A" and "Instant" need 0 uses, "Time" 1..365 days,
    // "Count" and "Durable" 1..999.
    bool LoadUse(const ItemXmlReader& reader);

    std::wstring m_name;
    std::wstring m_desc;
    std::string m_icon;
    int m_category;
    int m_index = -1;
    int m_grade = 0;
    int m_useType = -1;
    int m_maxUse = -1;
    int m_kind = 0;
    int m_level = 0;

private:
    bool LoadNameDesc(const ItemXmlReader& reader);
    // Named apart from LoadIcon, which windows.h defines as a macro.
    bool LoadItemIcon(const ItemXmlReader& reader);
};
