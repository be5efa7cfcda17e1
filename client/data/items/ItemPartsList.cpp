/*
 * Builds the costume part table in two passes over one shared list. The look pass empties the list
 * and appends a record for each element; the statistics pass then walks the region's file in step
 * with those records and fills in use rules, level and statistics. The second pass creates no
 * records, so it depends on the first having run. Either pass stops at the first element that
 * breaks a rule, which makes the whole load fail.
 */
#include "client/data/items/ItemPartsList.h"

#include "client/config/CClientContext.h"

#include <algorithm>
#include <string>
#include <utility>

namespace
{

const char* const kUnit = "ItemParts";
const char* const kLookFile = "Res/Script/Item/Item_Parts.xml";
// In the order of PartsPart, because the position of the matched name becomes m_part.
const char* const kPartNames[PartCount] = { "HAIR", "FACE",   "BODY",    "PANTS", "SOCKS", "FOOT",
                                            "HAND", "RACKET", "GLASSES", "BAG",   "CAP",   "DYE" };
// Indexed by PartsPart, so it must stay in step with kPartNames: "CAP" is part 10, and entry 10
// files caps under PartsSlotHair together with hair and dye.
const int kSlotGroups[PartCount] = { PartsSlotHair, PartsSlotAux,  PartsSlotUpper, PartsSlotLower,
                                     PartsSlotFoot, PartsSlotFoot, PartsSlotAux,   PartsSlotRacket,
                                     PartsSlotAux,  PartsSlotAux,  PartsSlotHair,  PartsSlotHair };
const char* const kResistNames[] = { "NONE", "LIGHT" };

// Part has to be read before Style, Leg and Foot, since the rules for those three test m_part, and
// the Leg rule tests m_style as well.
bool ReadLook(const ItemXmlReader& reader, ItemParts* parts)
{
    if (!parts->LoadCommon(reader, false))
        return false;
    if (!reader.Enum(kUnit, "Char", kCharacterTypeNames, kCharacterTypeCount, &parts->m_charType) ||
        !reader.Enum(kUnit, "Part", kPartNames, PartCount, &parts->m_part) ||
        !reader.Int(kUnit, "Mesh", &parts->m_mesh) || !reader.Int(kUnit, "Tex", &parts->m_tex) ||
        !reader.Int(kUnit, "Hair", &parts->m_hair))
        return false;
    reader.OptionalInt("Style", 0, &parts->m_style);
    // Only styles 1 and 2 are tied to the body; any other number passes for every part.
    if ((parts->m_style == 1 || parts->m_style == 2) && parts->m_part != PartBody)
        return reader.BreaksRule("Style %d needs Part \"BODY\"", parts->m_style);
    if (!reader.Int(kUnit, "Leg", &parts->m_leg))
        return false;
    // Style 1 has already been tied to "BODY" above, so Leg 3 passes on pants or on a body part of
    // Style 1, but fails on a body part of Style 2.
    if (parts->m_leg != 0 && parts->m_part != PartPants && parts->m_style != 1)
        return reader.BreaksRule("Leg %d needs Part \"PANTS\" or Style 1", parts->m_leg);
    if (!reader.Int(kUnit, "Foot", &parts->m_foot))
        return false;
    if (parts->m_foot != 0 && parts->m_part != PartPants)
        return reader.BreaksRule("Foot %d needs Part \"PANTS\"", parts->m_foot);
    // Enum has refused any text outside kPartNames, so m_part is a valid index here.
    parts->m_kind = kSlotGroups[parts->m_part];
    return true;
}

bool ReadStats(const ItemXmlReader& reader, ItemParts* parts)
{
    CPartsStatSum& stat = parts->m_stat;
    if (!parts->LoadUse(reader) || !reader.Int(kUnit, "Level", &parts->m_level) ||
        !reader.OptionalEnum(kUnit, "Resist", 0, kResistNames, 2, &parts->m_resist))
        return false;
    const char* const statNames[CPartsStatSum::StatCount] = { "STR", "STA", "DEX", "WIL" };
    for (int i = 0; i < CPartsStatSum::StatCount; ++i)
    {
        if (!reader.Byte(kUnit, statNames[i], &stat.m_stats[i]))
            return false;
    }
    // Pairs each attribute with its field, as the names do not always agree: GaugeBattle fills
    // m_afterGauge, ATSS and DFSS fill m_further. All twelve are required.
    const std::pair<const char*, int32_t*> counters[] = {
        { "AddHP", &stat.m_addHP },
        { "SmashSpeed", &stat.m_smashSpeed },
        { "ServeSpeed", &stat.m_serveSpeed },
        { "LobSpeed", &stat.m_lobSpeed },
        { "ChargeshotSpeed", &stat.m_chargeshotSpeed },
        { "BallSpin", &stat.m_ballSpin },
        { "MoveSpeed", &stat.m_moveSpeed },
        { "Socket", &stat.m_socket },
        { "Gauge", &stat.m_gauge },
        { "GaugeBattle", &stat.m_afterGauge },
        { "ATSS", &stat.m_further[0] },
        { "DFSS", &stat.m_further[1] },
    };
    for (const auto& counter : counters)
    {
        // Int writes through an int pointer while the fields are int32_t, so the value passes
        // through a local and is stored only after a successful read.
        int value = 0;
        if (!reader.Int(kUnit, counter.first, &value))
            return false;
        *counter.second = value;
    }
    return true;
}

}

int GetPartsSlotGroup(int part)
{
    return part >= 0 && part < PartCount ? kSlotGroups[part] : -1;
}

ItemPartsList* ItemPartsList::GetInstance()
{
    static ItemPartsList instance;
    return &instance;
}

bool ItemPartsList::Load()
{
    return LoadLooks() && LoadStats();
}

bool ItemPartsList::LoadLooks()
{
    // Emptying first keeps a repeated load from appending the same parts again.
    Clear();
    bool loaded = ForEachItemElement(kLookFile, "ItemList", "Item",
                                     [&](const ItemXmlReader& reader)
                                     {
                                         // Owned here until ReadLook succeeds, so a rejected
                                         // element is freed and never enters the list.
                                         std::unique_ptr<ItemParts> parts(new ItemParts());
                                         if (!ReadLook(reader, parts.get()))
                                             return false;
                                         m_items.push_back(parts.release());
                                         return true;
                                     });
    if (loaded)
        KepTraceA("%s: %d records\n", kLookFile, GetCount());
    return loaded;
}

// Elements are matched to the look records by position; a file with fewer elements leaves the
// later records without statistics (use type and maximum uses -1).
bool ItemPartsList::LoadStats()
{
    std::string path = std::string("Res/Script/Item/Item_Parts") + g_clientContext.GetRegionFolder(true) + ".xml";
    size_t position = 0;
    bool loaded = ForEachItemElement(
        path.c_str(), "ItemList", "Item",
        [&](const ItemXmlReader& reader)
        {
            // Must come before the index test below, which reads m_items[position].
            if (position >= m_items.size())
                return reader.BreaksRule("more statistics than the %d parts of Item_Parts.xml", GetCount());
            int index = 0;
            if (!reader.Int(kUnit, "Index", &index))
                return false;
            // The two files must list the same indices in the same order: with looks 10, 11, 11, a
            // statistics file that begins 10, 12 fails at position 1.
            if (index != m_items[position]->m_index)
                return reader.BreaksRule("Index %d where part %d of Item_Parts.xml has %d", index,
                                         static_cast<int>(position), m_items[position]->m_index);
            ++position;
            // Kept: the statistics go to the first part with the index, the one every lookup finds.
            auto first = std::find_if(m_items.begin(), m_items.end(),
                                      [index](const ItemParts* parts) { return parts->m_index == index; });
            // The search cannot come back empty, because the record at this position has just
            // matched the index. With looks 10, 11, 11 the third element writes over the
            // statistics of the first 11, and the second 11 keeps its defaults.
            return ReadStats(reader, *first);
        });
    if (loaded)
        KepTraceA("%s: %d records\n", path.c_str(), static_cast<int>(position));
    return loaded;
}
