/*
 * Fills the item tables from their XML files. Each Load gives LoadRecords the file, the names of
 * the list and its elements, and, where the category has attributes of its own, a Read function
 * that fills them in for one record. The Read functions chain their steps so that the first
 * refused attribute ends the record with false. Names such as Kind and Type are turned into
 * numbers through the name arrays at the top.
 */
#include "ItemTables.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

namespace
{

// In these arrays the position of a name is the value stored in the record: "CARD" gives 0 and
// "CARD_DECO" gives 1. Inserting or reordering names changes the numbers the rest of the program
// compares with, so a new name belongs at the end.
const char* const kCardTypes[] = {"CARD", "CARD_DECO"};
const char* const kToolKinds[] = {"FISHING", "BASKET", "TOOLS02", "TOOLS03", "TOOLS04"};
const char* const kHouseDecoKinds[] = {"FURNITURE", "DECO"};
const char* const kDecoTypes[] = {"NO_DECO",     "DECO_HOME_AROUND", "DECO_WINDOW",    "DECO_WALL",
                                  "DECO_BOTTOM", "DECO_WALLPAPER",   "DECO_WALLBOTTOM"};
const char* const kMaterialKinds[] = {"FISH", "PLANT", "ANIMAL", "MINERAL", "ETC"};
const char* const kRecipeKinds[] = {"QUICK_SLOT", "PET_ITEM", "ETC_ITEM"};
const char* const kPetItemKinds[] = {"SLOT_ITEM", "ETC_ITEM"};
const char* const kPetItemTypes[] = {"STAT", "LIFE", "ENERGY", "STOMACH", "POTION"};
const int kPathChars = 1023;

// Count is deduced from the array itself, so a name added to an array is accepted without a length
// to update elsewhere.
template <size_t Count>
bool ReadEnum(const ItemXmlReader& reader, const char* unit, const char* name, const char* const (&names)[Count], int* out)
{
    return reader.Enum(unit, name, names, static_cast<int>(Count), out);
}

// Reads the integer attributes in the order given; false at the first missing one.
bool ReadInts(const ItemXmlReader& reader, const char* unit, std::initializer_list<std::pair<const char*, int*>> fields)
{
    // Fields before the missing one have been written by then, so a record is only complete when
    // the answer is true.
    for (const auto& field : fields)
    {
        if (!reader.Int(unit, field.first, field.second))
            return false;
    }
    return true;
}

bool ReadCard(const ItemXmlReader& reader, ItemCard* card)
{
    return ReadEnum(reader, "ItemCard", "Type", kCardTypes, &card->m_type) &&
           reader.Int("ItemCard", "ImageIdx", &card->m_imageIdx);
}

bool ReadTools(const ItemXmlReader& reader, ItemTools* tools)
{
    return ReadEnum(reader, "ItemTools", "Kind", kToolKinds, &tools->m_kind);
}

bool ReadPetChar(const ItemXmlReader& reader, ItemPetChar* pet)
{
    return reader.Int("ItemPetChar", "Model", &pet->m_model);
}

// Numbers, names and text alternate in this record, so it is read in runs of one kind joined by
// &&. The order is that of the calls, not of the struct: Path comes after Tex although m_path is
// declared before m_decoType.
bool ReadHouseDeco(const ItemXmlReader& reader, ItemHouseDeco* deco)
{
    const char* unit = "ItemHouseDeco";
    return ReadEnum(reader, unit, "Kind", kHouseDecoKinds, &deco->m_kind) &&
           ReadInts(reader, unit, {{"InHouse", &deco->m_inHouse}, {"Layer", &deco->m_layer}, {"ColType", &deco->m_colType}}) &&
           ReadEnum(reader, unit, "DecoType", kDecoTypes, &deco->m_decoType) &&
           ReadInts(reader, unit, {{"Element", &deco->m_element}, {"Mesh", &deco->m_mesh}, {"Tex", &deco->m_tex}}) &&
           reader.Text(unit, "Path", kPathChars, &deco->m_path) &&
           ReadInts(reader, unit,
                    {{"Housing_point", &deco->m_housingPoint},
                     {"AddGold", &deco->m_addGold},
                     {"AddExp", &deco->m_addExp},
                     {"AddBattleGold", &deco->m_addBattleGold},
                     {"AddBattleExp", &deco->m_addBattleExp}});
}

bool ReadMaterial(const ItemXmlReader& reader, ItemMaterial* material)
{
    return ReadEnum(reader, "ItemMaterial", "Kind", kMaterialKinds, &material->m_kind);
}

// The attribute names are built from the slot number: n = 0 reads Material0 and Count0, n = 5
// reads Material5 and Count5. All six pairs must be in the file, even for a recipe with fewer
// materials, because one missing attribute fails the record.
bool ReadRecipeMaterials(const ItemXmlReader& reader, ItemRecipeInfo* recipe)
{
    for (int n = 0; n < ItemRecipeInfo::MaterialCount; ++n)
    {
        // The field list passed to ReadInts holds only pointers to these buffers, so they must
        // live until that call returns.
        char material[32];
        char count[32];
        std::snprintf(material, sizeof(material), "Material%d", n);
        std::snprintf(count, sizeof(count), "Count%d", n);
        if (!ReadInts(reader, "ItemRecipeInfo", {{material, &recipe->m_materials[n]}, {count, &recipe->m_counts[n]}}))
            return false;
    }
    return true;
}

// Works like the materials with four attributes a slot: n = 0 reads Mutation0, Mutation_Pro0,
// Mutation_MIN0 and Mutation_MAX0, and the last slot is n = 4. Unused slots must be written out
// too.
bool ReadRecipeMutations(const ItemXmlReader& reader, ItemRecipeInfo* recipe)
{
    for (int n = 0; n < ItemRecipeInfo::MutationCount; ++n)
    {
        char item[32];
        char probability[32];
        char minimum[32];
        char maximum[32];
        std::snprintf(item, sizeof(item), "Mutation%d", n);
        std::snprintf(probability, sizeof(probability), "Mutation_Pro%d", n);
        std::snprintf(minimum, sizeof(minimum), "Mutation_MIN%d", n);
        std::snprintf(maximum, sizeof(maximum), "Mutation_MAX%d", n);
        RecipeMutation& mutation = recipe->m_mutations[n];
        if (!ReadInts(reader, "ItemRecipeInfo",
                      {{item, &mutation.m_item}, {probability, &mutation.m_probability}, {minimum, &mutation.m_min},
                       {maximum, &mutation.m_max}}))
            return false;
    }
    return true;
}

// The single attributes come first; the numbered materials and mutations are only tried when those
// were all read.
bool ReadRecipe(const ItemXmlReader& reader, ItemRecipeInfo* recipe)
{
    const char* unit = "ItemRecipeInfo";
    return reader.Text(unit, "Icon2", kPathChars, &recipe->m_icon2) &&
           ReadEnum(reader, unit, "Kind", kRecipeKinds, &recipe->m_kind) &&
           ReadInts(reader, unit,
                    {{"RequireGold", &recipe->m_requireGold},
                     {"MixGaugeTime", &recipe->m_mixGaugeTime},
                     {"House_level", &recipe->m_houseLevel},
                     {"Probability", &recipe->m_probability}}) &&
           ReadRecipeMaterials(reader, recipe) && ReadRecipeMutations(reader, recipe);
}

bool ReadPetItem(const ItemXmlReader& reader, ItemPetItem* item)
{
    const char* unit = "ItemPetItem";
    // The four stats are read as bytes into uint8_t fields, the life, energy and stomach values as
    // plain integers.
    if (!ReadEnum(reader, unit, "Kind", kPetItemKinds, &item->m_kind) ||
        !ReadEnum(reader, unit, "Type", kPetItemTypes, &item->m_type) || !reader.Byte(unit, "STR", &item->m_str) ||
        !reader.Byte(unit, "STA", &item->m_sta) || !reader.Byte(unit, "DEX", &item->m_dex) ||
        !reader.Byte(unit, "WIL", &item->m_wil) ||
        !ReadInts(reader, unit,
                  {{"LifeUp", &item->m_lifeUp},
                   {"MaxLifeUp", &item->m_maxLifeUp},
                   {"Energy", &item->m_energy},
                   {"Stomach", &item->m_stomach}}))
        return false;
    // m_useType is a field of ItemBase that is not read here, so it must have been set before this
    // function runs. The rule is tested last, after the item's own attributes have been read.
    if (item->m_useType != ItemUseCount)
        return reader.BreaksRule("a pet item must have UseType \"Count\"");
    return true;
}

bool ReadHouse(const ItemXmlReader& reader, ItemHouse* house)
{
    const char* unit = "ItemHouse";
    return ReadInts(reader, unit,
                    {{"HouseLevel", &house->m_houseLevel},
                     {"Housing_point", &house->m_housingPoint},
                     {"MaxAddPersent", &house->m_maxAddPersent}}) &&
           reader.Text(unit, "Path", kPathChars, &house->m_path);
}

}

// Defines GetInstance with a function-local static: the table is built at the first call, so it
// does not depend on the order in which other globals are initialised, and later calls return the
// same object.
#define KORVEL_ITEM_TABLE_INSTANCE(Table)                                                                              \
    Table* Table::GetInstance()                                                                                        \
    {                                                                                                                  \
        static Table instance;                                                                                         \
        return &instance;                                                                                              \
    }

KORVEL_ITEM_TABLE_INSTANCE(ItemCharList)
KORVEL_ITEM_TABLE_INSTANCE(ItemSpecialList)
KORVEL_ITEM_TABLE_INSTANCE(ItemQuickList)
KORVEL_ITEM_TABLE_INSTANCE(ItemCardList)
KORVEL_ITEM_TABLE_INSTANCE(ItemToolsList)
KORVEL_ITEM_TABLE_INSTANCE(ItemPetCharList)
KORVEL_ITEM_TABLE_INSTANCE(ItemHouseDecoList)
KORVEL_ITEM_TABLE_INSTANCE(ItemMaterialList)
KORVEL_ITEM_TABLE_INSTANCE(ItemRecipeInfoList)
KORVEL_ITEM_TABLE_INSTANCE(ItemPetItemList)
KORVEL_ITEM_TABLE_INSTANCE(ItemHouseList)

bool ItemCharList::Load()
{
    // Null means the category has no attributes beyond those of ItemBase. The tables that pass
    // false here, this one and ItemPetCharList, are those whose records set ItemUseNone in their
    // constructor.
    return LoadRecords("Item_Char.xml", "ItemList", "Item", false, nullptr);
}

bool ItemSpecialList::Load()
{
    return LoadRecords("Item_Special.xml", "ItemList", "Item", true, nullptr);
}

bool ItemQuickList::Load()
{
    return LoadRecords("Item_Quick.xml", "ItemList", "Item", true, nullptr);
}

bool ItemCardList::Load()
{
    return LoadRecords("Item_Cards.xml", "ItemList", "Item", true, ReadCard);
}

bool ItemToolsList::Load()
{
    return LoadRecords("Item_Tools.xml", "ItemList", "Item", true, ReadTools);
}

bool ItemPetCharList::Load()
{
    return LoadRecords("Item_PetChar.xml", "ItemList", "Item", false, ReadPetChar);
}

bool ItemHouseDecoList::Load()
{
    return LoadRecords("Item_HouseDeco.xml", "ItemList", "Item", true, ReadHouseDeco);
}

bool ItemMaterialList::Load()
{
    return LoadRecords("Item_Material.xml", "ItemList", "Item", true, ReadMaterial);
}

bool ItemRecipeInfoList::Load()
{
    // The recipe file has its own list and element names, where the other tables here use
    // "ItemList" and "Item".
    return LoadRecords("Item_Recipe.xml", "RecipeList", "Recipe", true, ReadRecipe);
}

bool ItemPetItemList::Load()
{
    return LoadRecords("Item_PetItem.xml", "ItemList", "Item", true, ReadPetItem);
}

bool ItemHouseList::Load()
{
    return LoadRecords("Item_House.xml", "ItemList", "Item", true, ReadHouse);
}

// Scans the whole table, because the house level is an ordinary field and not the item index that
// FindItem takes. The result points to the table's own record.
const ItemHouse* ItemHouseList::FindByHouseLevel(int level) const
{
    for (const ItemHouse* house : m_items)
    {
        if (house->m_houseLevel == level)
            return house;
    }
    return nullptr;
}
