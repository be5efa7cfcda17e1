/*
 * Takes readable sample files as input, writes the possibly altered text back enciphered, and lets
 * the game's own loaders read it. The item tables share the templates MakeTable and ReadTable,
 * which find a list's file name through Table; prizes, icons and meshes have functions of their
 * own. BeginItems must run first, as it sets the language and registers the icons that the records
 * name. The summaries give the loaded indices or counts, so a dropped or extra record shows.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/config/CClientContext.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ItemCharList.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemHouseList.h"
#include "client/data/items/ItemLists.h"
#include "client/data/items/ItemLotteryList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemQuickList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/ItemSpecialList.h"
#include "client/data/items/ItemToolsList.h"
#include "tests/support/files/SetFileWriter.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/RecordingIconImages.h"

// Each item table is mutated from its readable file in the sample data tree and enciphered as the
// game ships it; the other files a table reads (the parts' statistics, the lottery's prize lists)
// are written unchanged beside it.
namespace
{
const int kEnglish = 3;
const char* const kItemFolder = "Res/Script/Item/";

std::string SampleFile(const std::string& relative)
{
    return TempDirectory::ReadFile(std::string(KORVEL_SAMPLE_DATA) + "/" + relative);
}

// The table's "set" file beside the readable name the game asks for.
void WriteTable(const std::string& relative, const std::string& plain)
{
    // The text is altered before it is enciphered, so a change reaches the XML as it stands
    // instead of being scrambled by the cipher. The last dot decides where the extension is
    // swapped: Item_Parts.xml becomes Item_Parts.set.
    WriteInputFile(relative.substr(0, relative.rfind('.')) + ".set", EncryptSetFile(plain, kMutationDataKey));
}

void CopySampleFile(const std::string& relative)
{
    WriteTable(relative, SampleFile(relative));
}

// Every table's records name an icon of the icon list, so the sample icons are registered first.
void BeginItems()
{
    g_clientContext.Reset();
    g_clientContext.SetLanguage(kEnglish);
    ItemBase::InitLangAttributeNames();
    // This also puts the sample icon file back after ReadIcons has written an altered one, so the
    // next entry starts from the sample icons.
    CopySampleFile("Res/Script/Item/Info_Item_Icon.xml");
    RecordingIconImages icons;
    ItemCommon::GetInstance()->LoadIcons(&icons);
}

void EndItems()
{
    ClearItemLists();
    g_clientContext.Reset();
}

// Prints the count and then the index of each record in list order, without sorting. The parts
// table shows this: its 42, 37 and 40 stand between 1204 and 1301. A change of order therefore
// alters the summary as much as a lost record does.
template <class List>
std::string SummariseIndices(const List* list)
{
    std::string summary = std::to_string(list->GetCount()) + ":";
    for (int position = 0; position < list->GetCount(); ++position)
        summary += " " + std::to_string(list->GetAt(position)->m_index);
    return summary;
}

// One table: its file, and the list that loads it.
template <class List>
struct Table;

// Each use defines one specialisation of Table, so Table<ItemCharList>::File() returns
// "Item_Char.xml". The general template is declared but has no body, so MakeTable or ReadTable for
// a list without an entry here does not compile.
#define ITEM_TABLE(ListType, FileName)                                                                                 \
    template <>                                                                                                        \
    struct Table<ListType>                                                                                             \
    {                                                                                                                  \
        static const char* File() { return FileName; }                                                                 \
    };

// A new table needs a line here as well as an entry in ItemMutationReaders.
ITEM_TABLE(ItemCharList, "Item_Char.xml")
ITEM_TABLE(ItemSpecialList, "Item_Special.xml")
ITEM_TABLE(ItemToolsList, "Item_Tools.xml")
ITEM_TABLE(ItemCardList, "Item_Cards.xml")
ITEM_TABLE(ItemHouseDecoList, "Item_HouseDeco.xml")
ITEM_TABLE(ItemMaterialList, "Item_Material.xml")
ITEM_TABLE(ItemRecipeInfoList, "Item_Recipe.xml")
ITEM_TABLE(ItemQuickList, "Item_Quick.xml")
ITEM_TABLE(ItemPetCharList, "Item_PetChar.xml")
ITEM_TABLE(ItemPetItemList, "Item_PetItem.xml")
ITEM_TABLE(ItemHouseList, "Item_House.xml")
ITEM_TABLE(ItemPartsList, "Item_Parts.xml")
ITEM_TABLE(ItemLotteryList, "Item_Lottery.xml")
#undef ITEM_TABLE

template <class List>
std::string MakeTable()
{
    // Takes no argument that names the list, so the reader table has to spell out the type, as in
    // MakeTable<ItemCharList>.
    return SampleFile(std::string(kItemFolder) + Table<List>::File());
}

template <class List>
MutationOutcome ReadTable(const std::string& input)
{
    // These companion files are written for every table, whether or not it reads them, which keeps
    // one function body for all the lists. None of them is a file named in Table, so they cannot
    // overwrite the input written next.
    CopySampleFile("Res/Script/Item/Item_Parts_EU.xml");
    CopySampleFile("Res/Script/Lottery/EU/EU_Lot_07.xml");
    CopySampleFile("Res/Script/Lottery/EU/EU_Lot_10.xml");
    WriteTable(std::string(kItemFolder) + Table<List>::File(), input);
    MutationOutcome outcome;
    List* list = List::GetInstance();
    outcome.opened = list->Load();
    // The summary is taken even if Load fails, so records kept from a refused file are visible. It
    // has to come before Clear, which empties the shared list for the next input.
    outcome.summary = SummariseIndices(list);
    list->Clear();
    return outcome;
}

std::string MakePrizes()
{
    return SampleFile("Res/Script/Lottery/EU/EU_Lot_07.xml");
}

MutationOutcome ReadPrizes(const std::string& input)
{
    // This must be the file that LoadPrizes looks up for lottery 7 below, or the altered text
    // would never be read.
    WriteTable("Res/Script/Lottery/EU/EU_Lot_07.xml", input);
    MutationOutcome outcome;
    // There is one prize list for each character type, and LoadPrizes fills the whole array.
    LotteryPrizeList lists[kCharacterTypeCount];
    outcome.opened = ItemLotteryList::LoadPrizes(7, lists);
    // Every size is followed by a space, so the expected text "3 2 2 2 2 " ends with one too.
    for (const LotteryPrizeList& list : lists)
        outcome.summary += std::to_string(list.size()) + " ";
    return outcome;
}

std::string MakeIcons()
{
    return SampleFile("Res/Script/Item/Info_Item_Icon.xml");
}

MutationOutcome ReadIcons(const std::string& input)
{
    // Replaces the icon file that BeginItems wrote and loads it again through the same call, this
    // time with the altered text.
    WriteTable("Res/Script/Item/Info_Item_Icon.xml", input);
    RecordingIconImages icons;
    MutationOutcome outcome;
    outcome.opened = ItemCommon::GetInstance()->LoadIcons(&icons);
    outcome.summary = std::to_string(ItemCommon::GetInstance()->GetIconCount());
    return outcome;
}

std::string MakeMeshes()
{
    return SampleFile("Res/Script/Item/Info_Item_Mesh.xml");
}

MutationOutcome ReadMeshes(const std::string& input)
{
    WriteTable("Res/Script/Item/Info_Item_Mesh.xml", input);
    MutationOutcome outcome;
    ItemCommon* common = ItemCommon::GetInstance();
    outcome.opened = common->LoadMeshes();
    // The mesh count is read before Clear, which would otherwise leave nothing to report.
    // ItemCommon is a shared instance, so without Clear the meshes would still be there for the
    // next input.
    outcome.summary = std::to_string(common->GetMeshCount());
    common->Clear();
    return outcome;
}
}

const std::vector<MutationReader>& ItemMutationReaders()
{
    // All entries use BeginItems and EndItems, so each works with registered icons and leaves no
    // filled list to the next. The expected texts follow the sample files: adding a record to one
    // of them means changing its text here, both the count before the colon and the indices after
    // it.
    static const std::vector<MutationReader> readers = {
        { "item_icons", 520, MakeIcons, ReadIcons, "100", BeginItems, EndItems },
        { "item_meshes", 521, MakeMeshes, ReadMeshes, "10", BeginItems, EndItems },
        { "item_char", 522, MakeTable<ItemCharList>, ReadTable<ItemCharList>, "5: 0 1 2 3 4", BeginItems, EndItems },
        { "item_parts", 523, MakeTable<ItemPartsList>, ReadTable<ItemPartsList>,
          "17: 1101 1102 1103 1201 1202 1203 1204 42 37 40 1301 1302 1401 1402 1403 1501 1502", BeginItems, EndItems },
        { "item_special", 524, MakeTable<ItemSpecialList>, ReadTable<ItemSpecialList>, "4: 3001 3002 3003 3004",
          BeginItems, EndItems },
        { "item_tools", 525, MakeTable<ItemToolsList>, ReadTable<ItemToolsList>, "3: 6001 6002 6003", BeginItems,
          EndItems },
        { "item_cards", 526, MakeTable<ItemCardList>, ReadTable<ItemCardList>, "3: 5001 5002 5003", BeginItems,
          EndItems },
        { "item_house_deco", 527, MakeTable<ItemHouseDecoList>, ReadTable<ItemHouseDecoList>,
          "9: 8001 8002 8003 8004 8005 8006 8007 8008 8009", BeginItems, EndItems },
        { "item_material", 528, MakeTable<ItemMaterialList>, ReadTable<ItemMaterialList>, "4: 9001 9002 9003 9004",
          BeginItems, EndItems },
        { "item_recipe", 529, MakeTable<ItemRecipeInfoList>, ReadTable<ItemRecipeInfoList>, "3: 11001 11002 11003",
          BeginItems, EndItems },
        { "item_quick", 530, MakeTable<ItemQuickList>, ReadTable<ItemQuickList>, "3: 4001 4002 4003", BeginItems,
          EndItems },
        { "item_pet_char", 531, MakeTable<ItemPetCharList>, ReadTable<ItemPetCharList>, "8: 1 2 3 4 5 7001 7002 7003",
          BeginItems, EndItems },
        { "item_pet_item", 532, MakeTable<ItemPetItemList>, ReadTable<ItemPetItemList>, "3: 10001 10002 10003",
          BeginItems, EndItems },
        { "item_house", 533, MakeTable<ItemHouseList>, ReadTable<ItemHouseList>, "3: 12001 12002 12003", BeginItems,
          EndItems },
        { "item_lottery", 534, MakeTable<ItemLotteryList>, ReadTable<ItemLotteryList>, "2: 13001 13002", BeginItems,
          EndItems },
        { "item_lottery_prizes", 535, MakePrizes, ReadPrizes, "3 2 2 2 2 ", BeginItems, EndItems },
    };
    return readers;
}
