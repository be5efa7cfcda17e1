/*
 * Loads the house decoration table. LoadRecords reads the common attributes and use rules first,
 * then hands the element to ReadHouseDeco for the rest, and a record enters the table only when
 * both succeed.
 */
#include "client/data/items/ItemHouseDecoList.h"

namespace
{

const char* const kHouseDecoKinds[] = { "FURNITURE", "DECO" };
// The position is the stored m_decoType, so inserting a name shifts the values after it;
// "DECO_WALL" is 3 because three names precede it.
const char* const kDecoTypes[] = { "NO_DECO",     "DECO_HOME_AROUND", "DECO_WINDOW",    "DECO_WALL",
                                   "DECO_BOTTOM", "DECO_WALLPAPER",   "DECO_WALLBOTTOM" };
const int kPathChars = 1023;

bool ReadHouseDeco(const ItemXmlReader& reader, ItemHouseDeco* deco)
{
    const char* unit = "ItemHouseDeco";
    // The chain stops at the first attribute that fails; LoadRecords then deletes the partly
    // filled record.
    return reader.Enum(unit, "Kind", kHouseDecoKinds, &deco->m_kind) &&
           reader.Ints(
               unit,
               { { "InHouse", &deco->m_inHouse }, { "Layer", &deco->m_layer }, { "ColType", &deco->m_colType } }) &&
           reader.Enum(unit, "DecoType", kDecoTypes, &deco->m_decoType) &&
           reader.Ints(unit, { { "Element", &deco->m_element }, { "Mesh", &deco->m_mesh }, { "Tex", &deco->m_tex } }) &&
           reader.Text(unit, "Path", kPathChars, &deco->m_path) &&
           reader.Ints(unit, { { "Housing_point", &deco->m_housingPoint },
                               { "AddGold", &deco->m_addGold },
                               { "AddExp", &deco->m_addExp },
                               { "AddBattleGold", &deco->m_addBattleGold },
                               { "AddBattleExp", &deco->m_addBattleExp } });
}

}

ItemHouseDecoList* ItemHouseDecoList::GetInstance()
{
    static ItemHouseDecoList instance;
    return &instance;
}

bool ItemHouseDecoList::Load()
{
    return LoadRecords("Item_HouseDeco.xml", "ItemList", "Item", true, ReadHouseDeco);
}
