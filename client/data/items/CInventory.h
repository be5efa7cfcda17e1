#pragma once

#include "client/config/HandDown.h"
#include "client/data/items/COwnedItem.h"

#include <cstdint>
#include <vector>

class CCharInfo;
class ILocalPlayerLook;
class CReceivePacket;
struct Product;

// The items the player owns, filled and changed only by server packets, filed in page lists per
// category and kind for the screens, with equipped marks mirroring the current character.
class CInventory
{
public:
    typedef uint64_t (*ServerClockSource)();

    // One owned item as the server sends it (the item lists, the lottery's prizes).
    struct WireItem
    {
        int32_t uid;
        int category;
        int32_t itemIndex;
        int useType;
        int32_t count;
        uint32_t expiryLow;
        uint32_t expiryHigh;
    };
    // False when the body ends inside the record.
    static bool ReadWireItem(CReceivePacket* packet, WireItem* item);
    // An item list (i16 count, count records) read whole: false, with items unchanged, for a
    // negative count or records past the body.
    static bool ReadWireItems(CReceivePacket* packet, std::vector<WireItem>* items);

    struct TimedEntry
    {
        int32_t m_uid;
        uint64_t m_expiry;
    };

    enum
    {
        PageSize = 16,
        NotifyDataChanged = 37,
        NotifyItemRemoved = 49,
        NotifyFeedPet = 52,
    };

    static CInventory* GetInstance();
    ~CInventory();

    bool HandlePacket(CReceivePacket* packet);
    void AddOrUpdate(int32_t uid, int category, int32_t itemIndex, int useType, int32_t count, uint32_t expiryLow,
                     uint32_t expiryHigh);
    // A list whose records run past the body is refused whole: nothing is added.
    bool ReadItemList(CReceivePacket* packet, int* firstCategory, int* firstUid);
    bool RemoveItem(int32_t uid, CCharInfo* character);
    void Clear();

    COwnedItem* FindByUid(int32_t uid);
    COwnedItem* FindByIndex(int category, int32_t itemIndex);
    bool SetEquipped(int32_t uid, bool equipped);
    bool SetEquippedByIndex(int category, int32_t itemIndex, bool equipped);
    void ClearAllEquipped();
    void ClearEquipped(int category);
    bool MarkEquipped(CCharInfo* character);
    bool OwnsEquippedPart(CCharInfo* character);

    // A category without lists, or a sub out of range, answers the always-empty list.
    const std::vector<int32_t>& GetPageList(int category, int sub) const;
    int GetPageCount(int category, int sub) const;
    int CopyPage(std::vector<int32_t>* out, int category, int sub, int start, int count) const;

    bool OwnsProductItem(const Product* product) const;
    bool CanBuyProduct(const Product* product) const;
    void AskFeedPet(int kind);
    void Update(float seconds);

    bool HasSpecialItem11() const { return m_specialItem11; }
    int GetItemCount() const { return int(m_items.size()); }
    const std::vector<TimedEntry>& GetTimedItems() const { return m_timed; }
    float GetFrameTime() const { return m_frameTime; }

    // Tests: the server clock the expiry test compares with (the main session's by default), and
    // everything back to the state of construction.
    static void SetServerClockSource(ServerClockSource source);
    // Handed down by client/app (null takes it back); answers the one before.
    ILocalPlayerLook* SetLocalPlayerLook(ILocalPlayerLook* look);
    void ResetForTests();
    // The special item 11 owned or not, without an item table holding it; ResetForTests clears it.
    void SetSpecialItem11ForTests(bool owned) { m_specialItem11 = owned; }

private:
    enum
    {
        PartsLists = 7,
        PetItemLists = 2,
        HouseDecoLists = 2,
        MaterialLists = 5,
        RecipeLists = 6,
    };

    CInventory();
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    std::vector<int32_t>* FindPageList(int category, int sub);
    void RemoveTimed(int32_t uid);
    void SortTimed();
    bool MarkSlotsByIndex(int category, const int32_t* slots, int count);
    bool MarkSlotsByUid(const int32_t* slots, int count);
    void SendExpired();
    void NotifyChanged();

    void OnWearReply(CReceivePacket* packet);
    void OnRemoveList(CReceivePacket* packet);
    void OnSlots(CReceivePacket* packet, int slotKind);
    void OnCount(CReceivePacket* packet);
    void OnCards(CReceivePacket* packet);

    float m_frameTime;
    HandedDown<ILocalPlayerLook> m_localLook{ "the local player's look", nullptr };
    std::vector<COwnedItem*> m_items;
    std::vector<TimedEntry> m_timed;
    std::vector<int32_t> m_empty;
    std::vector<int32_t> m_parts[PartsLists];
    std::vector<int32_t> m_special;
    std::vector<int32_t> m_quick;
    std::vector<int32_t> m_cards;
    std::vector<int32_t> m_tools;
    std::vector<int32_t> m_petItems[PetItemLists];
    std::vector<int32_t> m_houseDecos[HouseDecoLists];
    std::vector<int32_t> m_materials[MaterialLists];
    std::vector<int32_t> m_recipes[RecipeLists];
    std::vector<int32_t> m_lotteries;
    bool m_specialItem11;
};
