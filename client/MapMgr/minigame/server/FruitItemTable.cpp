/*
 * Reads the fruit reward table from XML into two sets of fixed-size lists, one list per song.
 * Loading clears both sets, then fills them in two passes over the children of "Tables" through a
 * shared helper, and traces how many pairs each song received. The song number in an element picks
 * its list, so elements of different songs may be mixed in the file.
 */
#include "client/MapMgr/minigame/server/FruitItemTable.h"

#include "client/MapMgr/minigame/MiniGameXml.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"

#include <tinyxml.h>

#include <memory>
#include <string>

namespace
{

// Serves both tables, which differ just in the attribute that holds the value.
void Append(FruitItemTable::List* lists, IKepXmlParser* parser, const char* valueName)
{
    int song = -1;
    FruitItemTable::Pair pair = { -1, -1 };
    parser->GetInt("Song", -1, &song);
    parser->GetInt("Probability", -1, &pair.probability);
    parser->GetInt(valueName, -1, &pair.value);
    // The song comes from the file and is used as an array index, so an element outside 0 to 4 is
    // skipped.
    if (song < 0 || song >= FruitItemTable::kSongCount)
        return;
    FruitItemTable::List& list = lists[song];
    // Pairs keep file order; once a song has 20, its further elements are dropped and the load
    // goes on.
    if (list.count >= FruitItemTable::kPairCount)
        return;
    list.pairs[list.count++] = pair;
}

void TraceCounts(const char* title, const FruitItemTable::List* lists)
{
    std::string line = title;
    for (int song = 0; song < FruitItemTable::kSongCount; ++song)
        line += "Song Entry[" + std::to_string(song) + "]: " + std::to_string(lists[song].count) + " | ";
    KepTraceA("%s\n", line.c_str());
}

}

void FruitItemTable::Clear()
{
    for (int song = 0; song < kSongCount; ++song)
    {
        for (List* list : { &m_itemCounts[song], &m_itemProbabilities[song] })
        {
            list->count = 0;
            for (Pair& pair : list->pairs)
                pair = Pair{ -1, -1 };
        }
    }
}

bool FruitItemTable::LoadItemTable(const char* path)
{
    // Cleared before the file is opened, so a failed load leaves an empty table and not the
    // previous one.
    Clear();
    std::unique_ptr<IKepXmlParser> parser(OpenMiniGameXml(path, "FruitItemTable::LoadItemTable"));
    TiXmlNode* tables = parser ? parser->FindChild(parser->GetDocument(), "Tables") : nullptr;
    if (tables == nullptr)
        return false;
    for (TiXmlElement* element = tables->FirstChildElement("ItemCount"); element;
         element = element->NextSiblingElement("ItemCount"))
    {
        parser->SetCurrentNode(element);
        Append(m_itemCounts, parser.get(), "ItemCount");
    }
    for (TiXmlElement* element = tables->FirstChildElement("ItemProbability"); element;
         element = element->NextSiblingElement("ItemProbability"))
    {
        parser->SetCurrentNode(element);
        Append(m_itemProbabilities, parser.get(), "ItemIndex");
    }
    TraceCounts("Item Count Table - ", m_itemCounts);
    TraceCounts("Item Probability Table - ", m_itemProbabilities);
    // Finding "Tables" is enough for success, even if no pair was stored.
    return true;
}
