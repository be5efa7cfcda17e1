/*
 * Loads the tools into one shared list, storing each Kind as its text's position in the name
 * table, which therefore must keep its order.
 */
#include "client/data/items/ItemToolsList.h"

namespace
{

const char* const kToolKinds[] = { "FISHING", "BASKET", "TOOLS02", "TOOLS03", "TOOLS04" };

bool ReadTools(const ItemXmlReader& reader, ItemTools* tools)
{
    return reader.Enum("ItemTools", "Kind", kToolKinds, &tools->m_kind);
}

}

ItemToolsList* ItemToolsList::GetInstance()
{
    static ItemToolsList instance;
    return &instance;
}

bool ItemToolsList::Load()
{
    return LoadRecords("Item_Tools.xml", "ItemList", "Item", true, ReadTools);
}
