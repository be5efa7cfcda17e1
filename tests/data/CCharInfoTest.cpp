/*
 * Checks the character record and the pet record inside it: defaults, reading from packets, slot
 * searches, match counts and the tables by pet type. Packets are written as CSendPacket and turned
 * into received ones by Received, or by ReceivedCut where the body has to end early. The CharInfo
 * tests take the current character and its pets from lists delivered to the account. The
 * CharInfoEquipment test works on the inventory singleton, so its equipped marks have to be
 * cleared between cases.
 */
#include "tests/data/AccountFixture.h"
#include "tests/data/items/InventoryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{

// A slot list of count ints: the values given, then zeros.
CSendPacket Slots(int count, const std::vector<int32_t>& values)
{
    CSendPacket slots(1);
    std::vector<int32_t> all(values);
    // Pads a short list and would cut a long one, so the body is count ints whatever is passed: {
    // 1101, 0, 1102 } with count 12 goes out as these three and nine zeros.
    all.resize(size_t(count), 0);
    for (int32_t value : all)
        slots.AddInt(value);
    return slots;
}

class CharInfo : public AccountTest
{
protected:
    // Writes the fields in the order ReadRoomUser takes them. The twelve part slots come last,
    // each holding its index plus 100, so slot 11 reads back as 111 and a body one byte short ends
    // inside that slot.
    static CSendPacket RoomUser(int16_t roomId, const wchar_t* name)
    {
        CSendPacket user(1);
        user.AddShort(roomId);
        user.AddWString(name, 12);
        user.AddByte(20);
        user.AddByte(1);
        user.AddByte(1);
        user.AddByte(1);
        user.AddByte(0xFF);
        user.AddByte(1);
        user.AddInt(220);
        for (uint8_t stat : { 1, 2, 3, 4 })
            user.AddByte(stat);
        for (int slot = 0; slot < 12; ++slot)
            user.AddInt(slot + 100);
        return user;
    }
};

// The character's equipped lists over the inventory, which owns parts 1101 and 1102 and card
// 5002 of the sample tables; nobody owns 666.
class CharInfoEquipment : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        CInventory* inventory = CInventory::GetInstance();
        inventory->AddOrUpdate(1, 1, 1101, 2, 1, 0, 0);
        inventory->AddOrUpdate(2, 1, 1102, 2, 1, 0, 0);
        inventory->AddOrUpdate(3, 4, 5002, 2, 1, 0, 0);
        // A fatal failure here keeps the test body from running; its cases need all three items.
        ASSERT_EQ(3, inventory->GetItemCount());
    }

    // {category, index} of every equipped item, by uid.
    static std::vector<std::pair<int, int>> Equipped()
    {
        std::vector<std::pair<int, int>> equipped;
        for (int32_t uid : { 1, 2, 3 })
        {
            const COwnedItem* item = CInventory::GetInstance()->FindByUid(uid);
            if (item != nullptr && item->m_equipped)
                equipped.push_back({ item->m_category, item->m_itemIndex });
        }
        return equipped;
    }
};

TEST_F(CharInfo, FreshRecordsHaveTheirDefaults)
{
    const CCharInfo character;
    EXPECT_EQ(1, character.m_level);
    EXPECT_EQ(1, character.m_created);
    EXPECT_EQ(-1, character.m_charType);
    EXPECT_EQ(200, character.m_hp);
    // This default and the room id of -1 below are what other tests look for to see that a read
    // left the field alone.
    EXPECT_EQ(255, character.m_petKey);
    EXPECT_EQ(-1, character.m_roomId);
    EXPECT_EQ(0, character.m_quickSlots[4]);
    EXPECT_EQ(0, character.m_matchStats.m_gamesPlayed);
    const CPetInfo& pet = character.m_pet;
    EXPECT_EQ(-1, pet.m_type);
    EXPECT_EQ(1, pet.m_level);
    EXPECT_EQ(1, pet.m_alive);
    EXPECT_EQ(200, pet.m_hp);
    EXPECT_EQ(100, pet.m_stomach);
    EXPECT_EQ(100, pet.m_energy);
    EXPECT_EQ(30, pet.m_life);
    EXPECT_EQ(-1, pet.m_matchPosition);
    EXPECT_EQ(0u, pet.m_lifeEnd);
}

TEST_F(CharInfo, RoomUserWithTheCurrentNameTakesTheCurrentPetKey)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    // Puts a key other than the default 255 on the current character, so that a room user who
    // takes it over can be told from one who does not.
    g_userInfo.GetCurrentChar()->m_petKey = 3;
    CCharInfo me;
    ASSERT_TRUE(me.ReadRoomUser(Received(RoomUser(2, L"Ann")).get()));
    EXPECT_EQ(1, me.m_own);
    EXPECT_EQ(3, me.m_petKey);
    EXPECT_EQ(-1, me.m_charType);
    EXPECT_EQ(1, me.m_observer);
    EXPECT_EQ(111, me.m_partItems[11]);
    CCharInfo other;
    // The whole name has to match: "Annie" begins with the current name "Ann" but counts as
    // another user and keeps the default pet key.
    ASSERT_TRUE(other.ReadRoomUser(Received(RoomUser(1, L"Annie")).get()));
    EXPECT_EQ(0, other.m_own);
    EXPECT_EQ(255, other.m_petKey);
    CCharInfo cut;
    // The room id is whole in this packet and only the last part slot is cut, yet the record keeps
    // its default id: a failed read stores nothing of it.
    const CSendPacket sent = RoomUser(1, L"Cut");
    EXPECT_FALSE(cut.ReadRoomUser(ReceivedCut(sent, int16_t(sent.GetBodySize() - 1)).get()));
    EXPECT_EQ(-1, cut.m_roomId);
}

TEST_F(CharInfoEquipment, ValidatedEquippedListsStopAtTheFirstUnownedSlotAndLeaveTheRestAsTheyWere)
{
    struct Case
    {
        const char* name;
        bool cards;
        std::vector<int32_t> slots; // the first slots sent, zeros after them
        bool validate;
        bool result;
        std::vector<std::pair<int, int>> equipped;
        std::vector<int32_t> slotsAfter; // the first slots afterwards; 9 is the value they held
    };
    // In the third case slot 0 takes 1101 and equips it, slot 1 takes 666 and ends the read, so
    // slot 2 still holds 9 and 1102 stays unequipped. A slot of 0 is empty and does not end the
    // read. Without validation all slots are stored, the unowned 666 is accepted and nothing gets
    // equipped.
    const Case cases[] = {
        { "parts owned", false, { 1101, 0, 1102 }, true, true, { { 1, 1101 }, { 1, 1102 } }, { 1101, 0, 1102 } },
        { "parts unowned first", false, { 666, 0, 1102 }, true, false, {}, { 666, 9, 9 } },
        { "parts unowned after an owned one",
          false,
          { 1101, 666, 1102 },
          true,
          false,
          { { 1, 1101 } },
          { 1101, 666, 9 } },
        { "parts not validated", false, { 666, 0, 1102 }, false, true, {}, { 666, 0, 1102 } },
        { "cards unowned", true, { 666, 5002 }, true, false, {}, { 666, 9 } },
        { "cards owned", true, { 5002, 0 }, true, true, { { 4, 5002 } }, { 5002, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The inventory is shared by the cases, so marks set by one would show up in the next.
        CInventory::GetInstance()->ClearAllEquipped();
        CCharInfo character;
        int32_t* slots = c.cards ? character.m_cardItems : character.m_partItems;
        // No case sends a 9, so a 9 found afterwards marks a slot the read never reached.
        std::fill(slots, slots + (c.cards ? 2 : 12), 9);
        const CSendPacket sent = Slots(c.cards ? 2 : 12, c.slots);
        const bool result = c.cards ? character.ReadEquippedCards(Received(sent).get(), c.validate)
                                    : character.ReadEquippedParts(Received(sent).get(), c.validate);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.equipped, Equipped());
        EXPECT_EQ(c.slotsAfter, std::vector<int32_t>(slots, slots + c.slotsAfter.size()));
    }
}

TEST_F(CharInfo, SlotOperationsFindAndRemoveTheFirstMatch)
{
    CCharInfo character;
    character.m_specialSlots[0] = 40;
    character.m_quickSlots[0] = 41;
    character.m_quickSlots[1] = 42;
    character.m_quickSlots[3] = 43;
    character.m_toolSlots[1] = 44;
    character.m_petItemSlots[1] = 45;
    EXPECT_EQ(1, character.FindFreeSpecialSlot());
    // Slots 0 and 1 are full. Slot 2 is empty but does not count while the flag is clear.
    EXPECT_EQ(-1, character.FindFreeQuickSlot());
    EXPECT_EQ(-1, character.RemoveQuickItem(43)) << "only two quick slots without the flag";
    character.m_quickSlotFlag = 1;
    // With the flag set the search goes past the first two slots: 2 is the free one, and item 43
    // is now found in slot 3.
    EXPECT_EQ(2, character.FindFreeQuickSlot());
    EXPECT_EQ(3, character.RemoveQuickItem(43));
    EXPECT_EQ(0, character.RemoveSpecialItem(40));
    // The first removal emptied the slot, so the same item is not found again.
    EXPECT_EQ(-1, character.RemoveSpecialItem(40));
    // A filled slot answers -1 and an empty one 0, so callers have to compare with zero and not
    // with 1.
    EXPECT_EQ(-1, character.IsToolSlotUsed(1));
    EXPECT_EQ(0, character.IsToolSlotUsed(0));
    EXPECT_EQ(1, character.RemoveToolItem(44));
    EXPECT_EQ(1, character.RemovePetItem(45));
    CCharInfo copy;
    // The slots are copied from the object called into the argument, which is also the return
    // value.
    EXPECT_EQ(&copy, character.CopyQuickSlots(&copy));
    EXPECT_EQ(42, copy.m_quickSlots[1]);
}

TEST_F(CharInfo, MatchResultCountsByMatchTypeOnCharacterAndPet)
{
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    Deliver(PetList({ Pet(2) }));
    CCharInfo* current = g_userInfo.GetCurrentChar();
    // The key ties the character to the pet delivered above; through it AddMatchResult finds the
    // pet whose counters go up along with the character's.
    current->m_petKey = 2;
    // A copy and not a reference, since the pet arrives with counters of its own and the test
    // compares against their values before the matches.
    const CMatchStats before = g_userInfo.GetPet(0)->m_matchStats;
    // Match type 0 counts under basic and type 2 under battle, so the win and the loss land in
    // different counters.
    g_clientContext.SetMatchType(0);
    current->AddMatchResult(true);
    g_clientContext.SetMatchType(2);
    current->AddMatchResult(false);
    EXPECT_EQ(1, current->m_matchStats.m_basicWins);
    EXPECT_EQ(1, current->m_matchStats.m_battleLosses);
    EXPECT_EQ(before.m_basicWins + 1, g_userInfo.GetPet(0)->m_matchStats.m_basicWins);
    EXPECT_EQ(before.m_battleLosses + 1, g_userInfo.GetPet(0)->m_matchStats.m_battleLosses);
}

TEST_F(CharInfo, RoomUserStatsOfAPetMatchNeedThePet)
{
    // In this mode the packet carries a second block of eight counters behind the guild name, for
    // the pet. Its values run from 20 to 27, and the last one is the games played checked below.
    g_clientContext.SetGameMode(2);
    CSendPacket stats(1);
    for (int i = 0; i < 8; ++i)
        stats.AddInt(i);
    stats.AddInt(4);
    stats.AddInt(5);
    stats.AddWString(L"Aces", 12);
    for (int i = 0; i < 8; ++i)
        stats.AddInt(i + 20);
    CCharInfo other;
    ASSERT_TRUE(other.ReadRoomUserStats(Received(stats).get()));
    EXPECT_EQ(27, other.m_pet.m_matchStats.m_gamesPlayed);
    EXPECT_STREQ(L"Aces", other.m_guildName);
    // For another user the pet counters go into the record's own pet. For the player's own record
    // the pet has to be found in the account, and as no pet list was delivered here, the read
    // fails.
    CCharInfo own;
    own.m_own = 1;
    EXPECT_FALSE(own.ReadRoomUserStats(Received(stats).get()));
}

TEST_F(CharInfo, PetTablesByType)
{
    CPetInfo pet;
    for (int type = -1; type <= 5; ++type)
    {
        SCOPED_TRACE(type);
        pet.m_type = type;
        // The tables start at type -1, hence the index type + 1. Types -1 and 5 lie outside the
        // known 0 to 4 and get a maximum of 1.
        const int energy[] = { 1, 50, 100, 150, 200, 200, 1 };
        const int stomach[] = { 1, 100, 150, 100, 200, 200, 1 };
        EXPECT_EQ(energy[type + 1], pet.GetMaxEnergy());
        EXPECT_EQ(stomach[type + 1], pet.GetMaxStomach());
    }
    pet.m_type = 1;
    EXPECT_EQ(21, pet.GetBaseStat(2));
    EXPECT_EQ(0, pet.GetBaseStat(4));
    pet.m_level = 50;
    EXPECT_EQ(11, pet.GetGrade());
    EXPECT_EQ(10, pet.GetGradeUncapped());
}

}
