/*
 * Loads the lottery boxes together with their prizes. Each box element gives a list number;
 * GetPrizeFilePath turns it into a file of the client's region, and LoadPrizes reads that file
 * into one prize list per character. A box enters the table only when its attributes and its prize
 * file both load, so FindItem never returns a box with a partly read prize file.
 */
#include "client/data/items/ItemLotteryList.h"

#include "client/config/CClientContext.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <cstdio>

namespace
{

const char* const kUnit = "ItemLottery";
const char* const kBoxFile = "Res/Script/Item/Item_Lottery.xml";
// In the order of kCharacterTypeNames, since the position selects the character's prize list.
const char* const kPrizeElements[kCharacterTypeCount] = { "LotteryItem_Tavi", "LotteryItem_Pempem",
                                                          "LotteryItem_Gorvash", "LotteryItem_Sefa",
                                                          "LotteryItem_Teno" };
const int kPrizeNameChars = 511;

LotteryPrize* FindPrize(LotteryPrizeList& list, int index)
{
    for (auto& prize : list)
    {
        if (prize->m_index == index)
            return prize.get();
    }
    return nullptr;
}

bool ReadPrize(const ItemXmlReader& reader, LotteryPrize* prize)
{
    return reader.Text(kUnit, "_Name_", kPrizeNameChars, &prize->m_name) &&
           reader.Int(kUnit, "ShopIndex", &prize->m_shopIndex) &&
           reader.Int(kUnit, "QuantityMin", &prize->m_quantityMin) &&
           reader.Int(kUnit, "QuantityMax", &prize->m_quantityMax) &&
           reader.Tenths(kUnit, "ChansPer", &prize->m_chance) && reader.Int(kUnit, "Effect", &prize->m_effect);
}

bool ReadPrizeElement(const ItemXmlReader& reader, LotteryPrizeList& list)
{
    // Read into a local first, so an element that fails leaves the list untouched.
    LotteryPrize read;
    if (!reader.Int(kUnit, "Index", &read.m_index) || !ReadPrize(reader, &read))
        return false;
    LotteryPrize* existing = FindPrize(list, read.m_index);
    // A repeated Index overwrites the earlier prize in its place: indexes 1, 2, 1 leave two
    // prizes, the first with the values of the third element.
    if (existing != nullptr)
        *existing = read;
    else
        list.emplace_back(new LotteryPrize(read));
    return true;
}

}

ItemLotteryList* ItemLotteryList::GetInstance()
{
    static ItemLotteryList instance;
    return &instance;
}

bool ItemLotteryList::Load()
{
    Clear();
    bool loaded = ForEachItemElement(
        kBoxFile, "LotteryList", "Lottery",
        [&](const ItemXmlReader& reader)
        {
            std::unique_ptr<ItemLottery> box(new ItemLottery());
            if (!box->LoadCommon(reader, true) || !reader.Int(kUnit, "LotteryItemListPath", &box->m_listNumber))
                return false;
            if (!LoadPrizes(box->m_listNumber, box->m_prizes))
                return reader.BreaksRule("its prize file %s did not load", GetPrizeFilePath(box->m_listNumber).c_str());
            // From here the table owns the box; on the returns above, the unique_ptr deletes it.
            m_items.push_back(box.release());
            return true;
        });
    if (loaded)
        KepTraceA("%s: %d records\n", kBoxFile, GetCount());
    return loaded;
}

std::string ItemLotteryList::GetPrizeFilePath(int listNumber)
{
    const char* region = g_clientContext.GetRegionFolder(false);
    char path[260];
    // Numbers up to 9 get a leading zero: 7 ends in _Lot_07.xml and 12 in _Lot_12.xml. The region
    // serves both as folder and as file prefix.
    std::snprintf(path, sizeof(path),
                  listNumber <= 9 ? "Res/Script/Lottery/%s/%s_Lot_0%d.xml" : "Res/Script/Lottery/%s/%s_Lot_%d.xml",
                  region, region, listNumber);
    return path;
}

bool ItemLotteryList::LoadPrizes(int listNumber, LotteryPrizeList* lists)
{
    std::string path = GetPrizeFilePath(listNumber);
    // The elements read below belong to the parser's document, so the parser must live until the
    // loops end.
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path.c_str(), "set"));
    if (!parser || parser->GetDocument() == nullptr)
        return false;
    TiXmlNode* root = parser->FindChild(parser->GetDocument(), "LotteryItemList");
    if (root == nullptr)
        return false;
    // One pass per character, so elements of different characters may be mixed in the file. The
    // caller's array needs kCharacterTypeCount lists, and a character without elements adds
    // nothing and is no failure.
    for (int charType = 0; charType < kCharacterTypeCount; ++charType)
    {
        const char* name = kPrizeElements[charType];
        for (TiXmlElement* element = root->FirstChildElement(name); element != nullptr;
             element = element->NextSiblingElement(name))
        {
            if (!ReadPrizeElement(ItemXmlReader(parser.get(), path.c_str(), element), lists[charType]))
                return false;
        }
    }
    return true;
}
