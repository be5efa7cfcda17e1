#pragma once

#include <memory>
#include <string>
#include <vector>

// The display name of one event NPC ("Res/MapSet/Script/NPC_List.xml"), found by the NPC's map
// object id.
struct NpcInfo
{
    // In the client's language.
    std::wstring m_name;
    int m_index = -1;
    std::string m_npcId;
};

// The names the event NPCs' name tags show, read once at start-up.
class NpcInfoList
{
public:
    static NpcInfoList* GetInstance();

    // Empties the list, then reads the file: false when it cannot be opened, has no NpcList or
    // an Npc misses an attribute (reported; the NPCs before it stay).
    bool LoadNpcList();
    void Clear();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const NpcInfo* GetRecord(int n) const;
    // The first NPC whose NPC_ID equals npcId, ignoring case; null for none or a null npcId.
    const NpcInfo* FindByName(const char* npcId) const;

private:
    NpcInfoList() = default;

    std::vector<std::unique_ptr<NpcInfo>> m_records;
};
