/*
 * Loads the recipe materials into one shared list, storing each Kind as its text's position in the
 * name table, so the order of the names fixes the numbers.
 */
#include "client/data/items/ItemMaterialList.h"

namespace
{

const char* const kMaterialKinds[] = { "FISH", "PLANT", "ANIMAL", "MINERAL", "ETC" };

bool ReadMaterial(const ItemXmlReader& reader, ItemMaterial* material)
{
    return reader.Enum("ItemMaterial", "Kind", kMaterialKinds, &material->m_kind);
}

}

ItemMaterialList* ItemMaterialList::GetInstance()
{
    static ItemMaterialList instance;
    return &instance;
}

bool ItemMaterialList::Load()
{
    return LoadRecords("Item_Material.xml", "ItemList", "Item", true, ReadMaterial);
}
