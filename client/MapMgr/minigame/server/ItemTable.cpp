/*
 * Loads the fishing rewards from XML and picks a difficulty group from them by level and roll. The
 * "Level" elements give the thresholds that select a level, and the "Item" elements give the rows
 * whose probabilities are added up within it. PickItem depends on the order of levels and rows, so
 * neither is sorted or merged.
 */
#include "client/MapMgr/minigame/server/ItemTable.h"

#include "client/MapMgr/minigame/MiniGameXml.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"

#include <tinyxml.h>

#include <cstdint>
#include <memory>

void ItemTable::Clear()
{
    for (int level = 0; level < kLevelCount; ++level)
    {
        m_rows[level].clear();
        // -1 marks a threshold as not read; the check at the end of loading looks for it.
        m_thresholds[level] = -1;
    }
}

bool ItemTable::LoadItemTable(const char* path)
{
    Clear();
    std::unique_ptr<IKepXmlParser> parser(OpenMiniGameXml(path, "ItemTable::LoadItemTable"));
    TiXmlNode* tables = parser ? parser->FindChild(parser->GetDocument(), "Tables") : nullptr;
    if (tables == nullptr)
        return false;
    for (TiXmlElement* element = tables->FirstChildElement("Level"); element;
         element = element->NextSiblingElement("Level"))
    {
        parser->SetCurrentNode(element);
        const int level = ReadLetter(parser.get(), "Group");
        if (level < 0 || level >= kLevelCount)
            continue;
        parser->GetInt("Range", -1, &m_thresholds[level]);
    }
    for (TiXmlElement* element = tables->FirstChildElement("Item"); element;
         element = element->NextSiblingElement("Item"))
    {
        parser->SetCurrentNode(element);
        const int level = ReadLetter(parser.get(), "Level");
        if (level < 0 || level >= kLevelCount)
            continue;
        const int group = ReadLetter(parser.get(), "Group");
        // A group outside 0 to 2 becomes -1, but the row is kept and its probability still counts
        // in the sum.
        Row row = { group >= 0 && group <= 2 ? group : -1, -1, -1 };
        parser->GetInt("Probability", -1, &row.probability);
        parser->GetInt("ItemIndex", -1, &row.itemIndex);
        m_rows[level].push_back(row);
    }
    KepTraceA("Level A: %d, Level B: %d, Level C: %d, Level D: %d, Level E: %d\n", int(m_rows[0].size()),
              int(m_rows[1].size()), int(m_rows[2].size()), int(m_rows[3].size()), int(m_rows[4].size()));
    // The rows stay loaded even when a missing threshold makes the result false.
    for (int threshold : m_thresholds)
    {
        if (threshold < 0)
            return false;
    }
    return true;
}

int ItemTable::PickItem(int level, int roll) const
{
    for (int index = 0; index < kLevelCount; ++index)
    {
        // With thresholds 0, 5 and 9, level 1 skips the first and uses the second.
        if (m_thresholds[index] < level)
            continue;
        // The sum is 64 bits wide so that large probabilities from the file don't overflow an int.
        int64_t sum = 0;
        for (const Row& row : m_rows[index])
        {
            sum += row.probability;
            // With probabilities 30, 50 and 20, a roll of 45 passes the first sum, 30, and stops
            // at the second, 80.
            if (sum >= roll)
                return row.group;
        }
        // A roll above the total of the chosen level ends here; later levels are not tried.
        return -1;
    }
    return -1;
}
