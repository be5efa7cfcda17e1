#pragma once

#include <memory>
#include <string>
#include <vector>

// One opponent a map event sets up for a match ("Res/MapSet/Script/MapEnemyInfo.xml").
struct QVMEnemyRecord
{
    enum
    {
        PetType = 3,
    };

    int m_index = -1;
    std::string m_enemyId;
    // The kind of match side: PetType a pet, anything else a character.
    int m_type = 0;
    // The character's or the pet's model number.
    int m_model = 0;
    int m_gameLevel = 0;
    int m_aiLevel = 0;
    int m_str = 0;
    int m_sta = 0;
    int m_dex = 0;
    int m_wil = 0;
};

// The opponents of the map events' matches, read once at start-up.
class QVMEnemyInfo
{
public:
    static QVMEnemyInfo* GetInstance();

    // Empties the table, then reads the file: false when it cannot be opened, has no EnemyList or
    // an Enemy misses an attribute (reported; the enemies before it stay).
    bool LoadEnemyList();
    void Clear();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const QVMEnemyRecord* GetRecord(int n) const;
    // The first enemy whose INDEX is index; null when none.
    const QVMEnemyRecord* FindByIndex(int index) const;

private:
    QVMEnemyInfo() = default;

    std::vector<std::unique_ptr<QVMEnemyRecord>> m_records;
};
