/*
 * Turns experience totals into levels and progress, with one table for players and one for pets.
 * Load sizes the entries from the expected count and fills them in file order; the queries then
 * work on that array. Two counts matter: m_count bounds the levels passed in, while m_loadedCount
 * bounds the search from experience to level.
 */
#include "client/config/CLevelExpTable.h"

#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <tinyxml.h>

#include <memory>

CLevelExpTable g_playerLevelTable;
CLevelExpTable g_petLevelTable;

namespace
{

// More levels than any table could hold would only be a mistyped count.
const int kMaxLevelCount = 10000;

}

bool CLevelExpTable::Load(int count, const char* path)
{
    // A rejected count leaves the previous table as it was. Any later failure leaves count + 1
    // zero entries and a loaded count of 0, for which GetLevelForExp answers 1.
    if (count < 0 || count > kMaxLevelCount)
        return false;
    m_count = count;
    m_loadedCount = 0;
    m_entries.assign(static_cast<size_t>(count) + 1, 0);
    std::unique_ptr<IKepXmlParser> parser(IKepXmlParserFactory::OpenFromFile(path, "set"));
    if (!parser || parser->GetDocument() == nullptr)
        return false;
    TiXmlNode* list = parser->FindChild(parser->GetDocument(), "ExpList");
    if (list == nullptr)
        return false;
    // The level comes from the position of the element, so the order in the file matters. Elements
    // beyond count are ignored.
    int level = 1;
    for (TiXmlElement* element = list->FirstChildElement("Exp"); element != nullptr && level <= count;
         element = element->NextSiblingElement("Exp"), ++level)
    {
        parser->SetCurrentNode(element);
        int value = 0;
        parser->GetInt("Value", 0, &value);
        m_entries[static_cast<size_t>(level)] = value;
    }
    m_loadedCount = level - 1;
    if (m_loadedCount < count)
        KepTraceA("%s holds %d levels of %d; the others are never reached\n", path, m_loadedCount, count);
    return true;
}

int CLevelExpTable::ClampLevel(int level) const
{
    if (level < 0)
        return 0;
    return level > m_count ? m_count : level;
}

int CLevelExpTable::GetExp(int level) const
{
    if (m_entries.empty())
        return 0;
    return m_entries[static_cast<size_t>(ClampLevel(level))];
}

int CLevelExpTable::GetExpInLevel(int level, int experience) const
{
    return experience - GetExp(level);
}

int CLevelExpTable::GetLevelExpRange(int level) const
{
    // The last level has no next entry, so this test also keeps the read of clamped + 1 inside the
    // array.
    if (m_entries.empty() || level >= m_count)
        return 0;
    int clamped = ClampLevel(level);
    return m_entries[static_cast<size_t>(clamped) + 1] - m_entries[static_cast<size_t>(clamped)];
}

float CLevelExpTable::GetLevelProgress(int level, int experience) const
{
    if (m_entries.empty() || level >= m_count)
        return 1.0f;
    int range = GetLevelExpRange(level);
    // Two equal or falling entries leave no span to divide by. With levels 2 and 3 beginning at
    // 100 and 300, 150 experience at level 2 gives 50 / 200 = 0.25.
    if (range <= 0)
        return 1.0f;
    return static_cast<float>(GetExpInLevel(level, experience)) / static_cast<float>(range);
}

int CLevelExpTable::GetLevelForExp(int experience) const
{
    int top = m_loadedCount;
    if (top < 1)
        return 1;
    // Looks for the level whose start is at or below the experience and whose successor's start is
    // above it. With starts 0, 100 and 300, an experience of 100 gives level 2, and 300 matches no
    // pair and gives the top level 3.
    for (int level = 1; level < top; ++level)
    {
        if (m_entries[static_cast<size_t>(level)] <= experience &&
            experience < m_entries[static_cast<size_t>(level) + 1])
            return level;
    }
    return experience >= m_entries[static_cast<size_t>(top)] ? top : 1;
}
