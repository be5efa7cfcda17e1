/*
 * Holds the NPC names in file order: a load refills the list through ReadNpc, and lookups go by
 * position or by NPC id. Returned pointers stay valid until the next load or Clear.
 */
#include "client/MapMgr/tables/NpcInfoList.h"

#include "client/MapMgr/tables/MapTableXml.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemXmlReader.h"

#include <cstring>

namespace
{

const char* const kPath = "Res/MapSet/Script/NPC_List.xml";
const char* const kSource = ".\\MapMgr\\NpcInfoList";
const int kTextChars = 1023;

bool ReadNpc(IKepXmlParser* parser, TiXmlElement* element, NpcInfo* npc)
{
    const ItemXmlReader reader(parser, kPath, element);
    // The attribute's name depends on the client's language, so a file without that language's
    // name fails at its first NPC.
    const std::string name = std::string("Name") + g_clientContext.GetLanguageSuffix(true);
    return reader.Int(kSource, "Index", &npc->m_index) && reader.Text(kSource, "NPC_ID", kTextChars, &npc->m_npcId) &&
           reader.WideText(kSource, name.c_str(), kTextChars, &npc->m_name);
}

}

NpcInfoList* NpcInfoList::GetInstance()
{
    static NpcInfoList s_list;
    return &s_list;
}

bool NpcInfoList::LoadNpcList()
{
    Clear();
    return LoadMapTableXml(kPath, "NpcList", "Npc", &m_records, ReadNpc);
}

void NpcInfoList::Clear()
{
    m_records.clear();
}

const NpcInfo* NpcInfoList::GetRecord(int n) const
{
    return RecordAt(m_records, n);
}

const NpcInfo* NpcInfoList::FindByName(const char* npcId) const
{
    // _stricmp must not be given a null pointer, so null is answered before the loop.
    if (npcId == nullptr)
        return nullptr;
    for (const std::unique_ptr<NpcInfo>& npc : m_records)
    {
        // With ids "Abc" and "ABC" in the file, either spelling finds the earlier one.
        if (_stricmp(npc->m_npcId.c_str(), npcId) == 0)
            return npc.get();
    }
    return nullptr;
}
