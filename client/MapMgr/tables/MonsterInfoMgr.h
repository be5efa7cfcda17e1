#pragma once

#include <memory>
#include <string>
#include <vector>

// One monster of the random dungeon floors ("Res/Script/MonSet/Mon_List.xml").
struct MonsterInfo
{
    int m_index = -1;
    int m_enable = 0;
    // In the client's language.
    std::wstring m_name;
    // The monster's model file.
    std::string m_resPath;
    float m_scale = 0.0f;
    int m_level = 0;
    int m_aiLevel = 0;
    int m_hp = 0;
    int m_properties = 0;
    int m_attack = 0;
    int m_defence = 0;
    int m_fireResistance = 0;
    int m_waterResistance = 0;
    int m_windResistance = 0;
    int m_earthResistance = 0;
};

// The monsters of the random floors, read once at start-up.
class MonsterInfoMgr
{
public:
    static MonsterInfoMgr* GetInstance();

    // Empties the table, then reads the file: false when it cannot be opened, has no MonsterList
    // or a Monster misses an attribute (reported; the monsters before it stay).
    bool LoadMonsterList();
    void Clear();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const MonsterInfo* GetRecord(int n) const;
    // The first monster whose Index is index; null when none.
    const MonsterInfo* FindByIndex(int index) const;

private:
    MonsterInfoMgr() = default;

    std::vector<std::unique_ptr<MonsterInfo>> m_records;
};
