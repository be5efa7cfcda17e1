#pragma once

#include "client/data/CMatchRecord.h"

#include <cstdint>

class CReceivePacket;
struct COwnedItem;

typedef CMatchRecord CMatchStats;

// A pet: one of the account's pets, or the pet sent with another user's character. A plain
// value, copied whole; its 120-byte layout is the one every copy of the record relies on.
class CPetInfo
{
public:
    enum
    {
        NameUnits = 13,
        StatCount = 4,
        TypeCount = 5,
        MaxLevel = 50,
        MaxHp = 900,
    };

    // The forms of the wire record: a new pet, a pet-list entry, an update of a known pet.
    enum
    {
        ReadNew = 0,
        ReadListEntry = 1,
        ReadUpdate = 2,
    };

    CPetInfo();

    // Both readers answer whether the record is valid. A packet that ends inside the record
    // changes nothing and answers false (HasReadError tells the two apart).
    bool Read(CReceivePacket* packet, int mode);
    bool ReadFromPacket(CReceivePacket* packet);
    bool ReadStats(CReceivePacket* packet);
    // Name, life (a life of 0 or less becomes 1), level, type, HP, in this order.
    bool Validate();

    int GetGrade() const;
    int GetGradeUncapped() const;
    int GetMaxEnergy() const;
    int GetMaxStomach() const;
    int GetBaseStat(int stat) const;
    // From the pet speed settings of the account.
    float GetSpeedFactor() const;
    static float ComputeSpeedFactor(int stomach, int minSpeedPercent, int fullSpeedStomach);

    CMatchStats m_matchStats;
    uint8_t m_accountPet;
    uint8_t m_alive;
    wchar_t m_name[NameUnits];
    int32_t m_type;
    uint8_t m_level;
    int32_t m_experience;
    int32_t m_hp;
    uint8_t m_stats[StatCount];
    int32_t m_stomach;
    int32_t m_energy;
    // Days: the maximum of the life gauge.
    int32_t m_life;
    // Server clock, 100-nanosecond units.
    uint64_t m_lifeEnd;
    // The owner's room id + 2; -1 none.
    int16_t m_matchPosition;
};
static_assert(sizeof(CPetInfo) == 120, "pet record layout");

// A character: an entry of the account's list, a room user, a match side. A plain value; the
// equipment slots beyond parts and cards hold owned-item uids (0 empty), as packets send them.
class CCharInfo
{
public:
    enum
    {
        NameUnits = 13,
        PartSlotCount = 12,
        CardSlotCount = 2,
        SpecialSlotCount = 2,
        QuickSlotCount = 5,
        BasicQuickSlotCount = 2,
        ToolSlotCount = 5,
        PetItemSlotCount = 2,
        StatCount = 4,
        NoPet = 255,
        MaxLevel = 50,
    };

    CCharInfo();
    void SetDefaults();
    void CopyFrom(const CCharInfo& other);

    // The wire records. Each reads its whole record before it changes anything: a packet that
    // ends inside the record leaves the character as it was and answers false.
    bool ReadListEntry(CReceivePacket* packet);
    bool ReadFull(CReceivePacket* packet);
    bool ReadGoldAndEquipment(CReceivePacket* packet);
    bool ReadRoomUser(CReceivePacket* packet);
    bool ReadRoomUserStats(CReceivePacket* packet);
    bool ReadStats(CReceivePacket* packet, bool withPoints);
    // With validate each non-zero slot is marked equipped as it is taken; the first not owned
    // ends the list with false, the slots after it as they were.
    bool ReadEquippedParts(CReceivePacket* packet, bool validate);
    bool ReadEquippedCards(CReceivePacket* packet, bool validate);

    int GetGrade() const;
    CMatchStats* GetMatchRecord(int slot);
    CPetInfo* GetPetInfo();
    void SetPetInfo(const CPetInfo* pet);
    void AddMatchResult(bool won);

    int FindFreeSpecialSlot() const;
    int FindFreeQuickSlot() const;
    int IsToolSlotUsed(int slot) const;
    int RemoveSpecialItem(int32_t uid);
    int RemoveQuickItem(int32_t uid);
    int RemoveToolItem(int32_t uid);
    int RemovePetItem(int32_t uid);
    // Clears whichever slot holds the owned item; null and categories without slots do nothing.
    void Unequip(const COwnedItem* item);
    void UnequipOwnedItem(int32_t uid);
    CCharInfo* CopyQuickSlots(CCharInfo* out) const;

    CMatchStats m_matchStats;
    CPetInfo m_pet;
    // Set for the account's characters and for the room user who is the current character:
    // such a record takes its pet from the account by the pet key.
    uint8_t m_own;
    int32_t m_charId;
    wchar_t m_name[NameUnits];
    uint8_t m_level;
    // 0: chosen but not yet named.
    uint8_t m_created;
    uint8_t m_deletable;
    int32_t m_charType;
    int32_t m_partItems[PartSlotCount];
    int32_t m_cardItems[CardSlotCount];
    int32_t m_specialSlots[SpecialSlotCount];
    int32_t m_quickSlots[QuickSlotCount];
    int32_t m_toolSlots[ToolSlotCount];
    // 0 energy, 1 stomach.
    int32_t m_petItemSlots[PetItemSlotCount];
    uint8_t m_quickSlotFlag;
    int32_t m_gold;
    // The type of the account pet taken along; 255 none.
    uint8_t m_petKey;
    wchar_t m_guildName[NameUnits];
    int32_t m_experience;
    int32_t m_perfectCount;
    int32_t m_guardBreakCount;
    int32_t m_hp;
    int32_t m_matchCode;
    uint8_t m_stats[StatCount];
    uint8_t m_statPoints;
    // Position in the room, -1 none; above 3 an observer.
    int16_t m_roomId;
    uint8_t m_chatMark;
    uint8_t m_master;
    uint8_t m_ready;
    int32_t m_observer;

private:
    int QuickSlotsInUse() const;
};
static_assert(sizeof(CCharInfo) == 400, "character record layout");
