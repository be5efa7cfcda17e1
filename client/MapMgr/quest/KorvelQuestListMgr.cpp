/*
 * Reads the quest list XML into owned records and answers lookups by index or by position.
 * LoadQuestList empties the list and passes ReadQuest to LoadMapTableXml as the reader of one
 * Quest element; ReadQuest runs ReadResults as its last step. The records belong to m_quests, so a
 * pointer given out by a lookup is good until the next Clear or load.
 */
#include "client/MapMgr/quest/KorvelQuestListMgr.h"

#include "client/MapMgr/tables/MapTableXml.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemCommon.h"
#include "client/data/items/ItemXmlReader.h"

#include <cstdio>
#include <string>

namespace
{

const char* const kPath = "Res/Script/Quest/Quest_List.xml";
const char* const kSource = "KorvelQuestListMgr";
const int kTextChars = 1023;

bool ReadResults(const ItemXmlReader& reader, QuestListRecord* quest)
{
    // The attribute number is the array slot: Result0 and Result_Pr0 fill m_result[0] and
    // m_resultPr[0]. Both halves of a pair are required, so one missing number fails the whole
    // quest.
    for (int i = 0; i < QuestListRecord::ResultCount; ++i)
    {
        char result[16];
        char chance[16];
        std::snprintf(result, sizeof(result), "Result%d", i);
        std::snprintf(chance, sizeof(chance), "Result_Pr%d", i);
        if (!reader.Int(kSource, result, &quest->m_result[i]) || !reader.Int(kSource, chance, &quest->m_resultPr[i]))
            return false;
    }
    return true;
}

bool ReadQuest(IKepXmlParser* parser, TiXmlElement* element, QuestListRecord* quest)
{
    const ItemXmlReader reader(parser, kPath, element);
    // The suffix picks the language of the Name, Dungeon and Desc attributes; Icon and the numbers
    // are read without it.
    const std::string suffix = g_clientContext.GetLanguageSuffix(true);
    if (!reader.Ints(kSource, { { "Index", &quest->m_index },
                                { "Enable", &quest->m_enable },
                                { "RequireLevel", &quest->m_requireLevel },
                                { "RequireGold", &quest->m_requireGold },
                                { "RandInfoIdx", &quest->m_randInfoIdx } }))
        return false;
    if (!reader.WideText(kSource, ("Name" + suffix).c_str(), kTextChars, &quest->m_name) ||
        !reader.WideText(kSource, ("Dungeon" + suffix).c_str(), kTextChars, &quest->m_dungeon))
        return false;
    // The result is not looked at, so a quest without a description still loads.
    reader.OptionalWideText(("Desc" + suffix).c_str(), kTextChars, &quest->m_desc);
    if (!reader.Text(kSource, "Icon", kTextChars, &quest->m_icon))
        return false;
    // An icon no sheet registered ends the list without a report, as the data's authors know it.
    if (!ItemCommon::GetInstance()->HasIcon(quest->m_icon.c_str()))
        return false;
    return ReadResults(reader, quest);
}

}

KorvelQuestListMgr* KorvelQuestListMgr::GetInstance()
{
    static KorvelQuestListMgr s_list;
    return &s_list;
}

KorvelQuestListMgr::~KorvelQuestListMgr()
{
    Clear();
}

bool KorvelQuestListMgr::LoadQuestList()
{
    Clear();
    return LoadMapTableXml(kPath, "QuestList", "Quest", &m_quests, ReadQuest);
}

void KorvelQuestListMgr::Clear()
{
    m_quests.clear();
}

const QuestListRecord* KorvelQuestListMgr::FindByIndex(int key) const
{
    return FindRecordByIndex(m_quests, key);
}

const QuestListRecord* KorvelQuestListMgr::GetQuest(int n) const
{
    return RecordAt(m_quests, n);
}
