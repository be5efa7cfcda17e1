/*
 * Loads the pets into one shared list, each record taking its model number from the required Model
 * attribute.
 */
#include "client/data/items/ItemPetCharList.h"

namespace
{

bool ReadPetChar(const ItemXmlReader& reader, ItemPetChar* pet)
{
    return reader.Int("ItemPetChar", "Model", &pet->m_model);
}

}

ItemPetCharList* ItemPetCharList::GetInstance()
{
    static ItemPetCharList instance;
    return &instance;
}

bool ItemPetCharList::Load()
{
    return LoadRecords("Item_PetChar.xml", "ItemList", "Item", false, ReadPetChar);
}
