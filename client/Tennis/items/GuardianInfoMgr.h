#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the server gave one computer partner of the current guardian room: its hit points and the
// four stat bytes of its pet block. All zero when cleared.
struct GuardianSlotInfo
{
    int32_t m_hitPoints = 0;
    uint8_t m_str = 0;
    uint8_t m_sta = 0;
    uint8_t m_dex = 0;
    uint8_t m_wil = 0;
};

// One guardian of the guardian list. Only the index, name, model, skin, list and level are read by
// the client; the rest belongs to the server's rules and is only kept.
struct GuardianEntry
{
    static constexpr int kNameChars = 255;

    int32_t m_index = 0;
    std::wstring m_name;
    int32_t m_model = 0;
    int32_t m_skin = 0;
    // 0 or less: no battle-item list.
    int32_t m_battleItemList = 0;
    int32_t m_hitPointPercent = 0;
    int32_t m_level = 0;
    int32_t m_baseStats[4] = {};
    int32_t m_addedStats[4] = {};
};

// One item a partner may be handed: a field-item definition and how many of the 100 chance entries
// it fills.
struct BattleItemEntry
{
    static constexpr int kNameChars = 511;

    std::string m_name;
    int32_t m_itemIndex = 0;
    int32_t m_chance = 0;
};

struct BattleItemList
{
    static constexpr int kChanceEntries = 100;

    int32_t m_listId = 0;
    std::vector<std::unique_ptr<BattleItemEntry>> m_items;
    int32_t m_chances[kChanceEntries] = {};
};

// The guardians of the guardian battles, the battle-item lists their computer partners draw from,
// and the current guardian room's three partner slots, which the room screens fill. One per
// process through GetInstance; tests make their own.
class GuardianInfoMgr
{
public:
    static constexpr int kSlotCount = 3;

    GuardianInfoMgr();
    ~GuardianInfoMgr();
    GuardianInfoMgr(const GuardianInfoMgr&) = delete;
    GuardianInfoMgr& operator=(const GuardianInfoMgr&) = delete;

    static GuardianInfoMgr* GetInstance();

    // Appends the guardians of an encrypted list file with their battle-item lists; false at the
    // first guardian that cannot be read (the ones before stay).
    bool LoadList(const char* path);
    // True at once for a list already held.
    bool LoadBattleItems(int32_t listId);
    static void BuildChanceTable(BattleItemList* list);
    // An item index drawn from the list's chance table with rand(); false (out untouched) without
    // the list.
    bool PickBattleItem(int32_t listId, uint8_t* item) const;
    const GuardianEntry* FindGuardian(int32_t id) const;
    const BattleItemList* FindBattleItems(int32_t listId) const;
    // "Res/Script/ItemMob/R/R_GdBtItem_07.xml" for region folder R and list 7.
    static std::string BattleItemListPath(const char* regionFolder, int32_t listId);

    void ClearSlots();
    // Ids the guardian list does not know become 0.
    void SetSlotGuardians(int32_t slot0, int32_t slot1, int32_t slot2);
    void SetSlotInfo(int32_t slot, int16_t hitPoints, uint8_t str, uint8_t sta, uint8_t dex, uint8_t wil);
    // Null, false or null for a slot outside 0..2.
    const GuardianSlotInfo* GetSlotInfo(int32_t slot) const;
    bool IsSlotUsed(int32_t slot) const;
    const GuardianEntry* GetSlotGuardian(int32_t slot) const;

    // Forgets the guardians, the lists and the slots, as at start-up.
    void ResetForTests();

    int32_t GetGuardianCount() const { return static_cast<int32_t>(m_guardians.size()); }
    int32_t GetBattleItemListCount() const { return static_cast<int32_t>(m_battleItems.size()); }

private:
    static bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }

    int32_t m_slotGuardians[kSlotCount] = {};
    GuardianSlotInfo m_slots[kSlotCount];
    std::vector<std::unique_ptr<GuardianEntry>> m_guardians;
    std::vector<std::unique_ptr<BattleItemList>> m_battleItems;
};
