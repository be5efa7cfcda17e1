/*
 * Loads the card table, adding the card type and image index to each record's common attributes.
 */
#include "client/data/items/ItemCardList.h"

namespace
{

// The position in this array is the stored m_type.
const char* const kCardTypes[] = { "CARD", "CARD_DECO" };

bool ReadCard(const ItemXmlReader& reader, ItemCard* card)
{
    return reader.Enum("ItemCard", "Type", kCardTypes, &card->m_type) &&
           reader.Int("ItemCard", "ImageIdx", &card->m_imageIdx);
}

}

ItemCardList* ItemCardList::GetInstance()
{
    static ItemCardList instance;
    return &instance;
}

bool ItemCardList::Load()
{
    return LoadRecords("Item_Cards.xml", "ItemList", "Item", true, ReadCard);
}
