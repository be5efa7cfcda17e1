/*
 * Loads the recipes into one shared list. ReadRecipe takes the single attributes first and then
 * hands the same record to two helpers, which build numbered attribute names for the materials and
 * the mutations. Every attribute is required, so the first missing one ends the reading of the
 * recipe.
 */
#include "client/data/items/ItemRecipeInfoList.h"

#include <cstdio>

namespace
{

const char* const kRecipeKinds[] = { "QUICK_SLOT", "PET_ITEM", "ETC_ITEM" };
// Without the terminator: ItemXmlReader::Text adds one, giving a buffer of 1024.
const int kPathChars = 1023;

// Reads Material0 to Material5 with Count0 to Count5; a material and its count share a position,
// so Material2 and Count2 land in m_materials[2] and m_counts[2].
bool ReadRecipeMaterials(const ItemXmlReader& reader, ItemRecipeInfo* recipe)
{
    for (int n = 0; n < ItemRecipeInfo::MaterialCount; ++n)
    {
        char material[32];
        char count[32];
        std::snprintf(material, sizeof(material), "Material%d", n);
        std::snprintf(count, sizeof(count), "Count%d", n);
        if (!reader.Ints("ItemRecipeInfo", { { material, &recipe->m_materials[n] }, { count, &recipe->m_counts[n] } }))
            return false;
    }
    return true;
}

// Five mutations of four attributes make twenty that must be present, so a recipe with fewer
// mutations still has to write out the remaining slots.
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
        if (!reader.Ints("ItemRecipeInfo", { { item, &mutation.m_item },
                                             { probability, &mutation.m_probability },
                                             { minimum, &mutation.m_min },
                                             { maximum, &mutation.m_max } }))
            return false;
    }
    return true;
}

bool ReadRecipe(const ItemXmlReader& reader, ItemRecipeInfo* recipe)
{
    const char* unit = "ItemRecipeInfo";
    // The chain stops at the first failure, so its order decides which missing attribute gets
    // reported.
    return reader.Text(unit, "Icon2", kPathChars, &recipe->m_icon2) &&
           reader.Enum(unit, "Kind", kRecipeKinds, &recipe->m_kind) &&
           reader.Ints(unit, { { "RequireGold", &recipe->m_requireGold },
                               { "MixGaugeTime", &recipe->m_mixGaugeTime },
                               { "House_level", &recipe->m_houseLevel },
                               { "Probability", &recipe->m_probability } }) &&
           ReadRecipeMaterials(reader, recipe) && ReadRecipeMutations(reader, recipe);
}

}

ItemRecipeInfoList* ItemRecipeInfoList::GetInstance()
{
    static ItemRecipeInfoList instance;
    return &instance;
}

bool ItemRecipeInfoList::Load()
{
    return LoadRecords("Item_Recipe.xml", "RecipeList", "Recipe", true, ReadRecipe);
}
