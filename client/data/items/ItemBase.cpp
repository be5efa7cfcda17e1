/*
 * Reads the attributes common to item records and checks them against fixed rules. LoadCommon runs
 * its readers in turn and stops at the first failure, leaving the fields read so far in the
 * record. The name and description attributes are chosen by file-wide buffers that
 * InitLangAttributeNames fills, so it has to run before a table is loaded in the client's
 * language. Icons are checked against ItemCommon, whose icon names must therefore be loaded first.
 */
#include "client/data/items/ItemBase.h"

#include "client/config/CClientContext.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemXmlReader.h"

#include <cstdio>

const char* const kCharacterTypeNames[kCharacterTypeCount] = { "TAVI", "PEMPEM", "GORVASH", "SEFA", "TENO" };
const char* const kUseTypeNames[ItemUseTypeCount] = { "N/A", "Time", "Count", "Durable", "Instant" };

namespace
{

const char* const kUnit = "ItemBase";
const int kAttributeNameSize = 64;
const int kTextChars = 1023;

// Until InitLangAttributeNames runs, the names carry no language suffix.
char g_nameAttribute[kAttributeNameSize] = "Name";
char g_descAttribute[kAttributeNameSize] = "Desc";

struct UseRange
{
    int minimum;
    int maximum;
};
// Indexed by ItemUseType, in the same order as kUseTypeNames; for example "Time" with MaxUse 400
// fails because 400 is above 365.
const UseRange kUseRanges[ItemUseTypeCount] = { { 0, 0 }, { 1, 365 }, { 1, 999 }, { 1, 999 }, { 0, 0 } };

}

void ItemBase::InitLangAttributeNames()
{
    const char* suffix = g_clientContext.GetLanguageSuffix(true);
    std::snprintf(g_nameAttribute, sizeof(g_nameAttribute), "Name%s", suffix);
    std::snprintf(g_descAttribute, sizeof(g_descAttribute), "Desc%s", suffix);
}

const char* ItemBase::GetNameAttribute()
{
    return g_nameAttribute;
}

const char* ItemBase::GetDescAttribute()
{
    return g_descAttribute;
}

bool ItemBase::LoadCommon(const ItemXmlReader& reader, bool withUse)
{
    if (!reader.Int(kUnit, "Index", &m_index))
        return false;
    reader.OptionalInt("ItemGrade", 0, &m_grade);
    if (!LoadNameDesc(reader) || !LoadItemIcon(reader))
        return false;
    // Without use rules m_useType and m_maxUse keep the values the record's constructor gave them.
    return !withUse || LoadUse(reader);
}

bool ItemBase::LoadNameDesc(const ItemXmlReader& reader)
{
    if (!reader.WideText(kUnit, g_nameAttribute, kTextChars, &m_name))
        return false;
    // The result is not checked, so a description cannot fail the record.
    reader.OptionalWideText(g_descAttribute, kTextChars, &m_desc);
    return true;
}

bool ItemBase::LoadItemIcon(const ItemXmlReader& reader)
{
    if (!reader.Text(kUnit, "Icon", kTextChars, &m_icon))
        return false;
    if (!ItemCommon::GetInstance()->HasIcon(m_icon.c_str()))
        return reader.BreaksRule("Icon \"%s\" is no image of Info_Item_Icon.xml", m_icon.c_str());
    return true;
}

bool ItemBase::LoadUse(const ItemXmlReader& reader)
{
    if (!reader.Enum(kUnit, "UseType", kUseTypeNames, ItemUseTypeCount, &m_useType))
        return false;
    if (!reader.Int(kUnit, "MaxUse", &m_maxUse))
        return false;
    const UseRange& range = kUseRanges[m_useType];
    if (m_maxUse < range.minimum || m_maxUse > range.maximum)
        return reader.BreaksRule("MaxUse %d is outside %d..%d for UseType \"%s\"", m_maxUse, range.minimum,
                                 range.maximum, kUseTypeNames[m_useType]);
    return true;
}
