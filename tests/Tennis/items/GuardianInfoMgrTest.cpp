/*
 * Runs the guardian manager against fixture scripts: loading guardians with the battle item lists
 * they name, drawing from a list's hundred-entry chance table, and holding the room's slots.
 * Loading a guardian list also brings in its battle item lists, so a test can draw from list 7
 * straight after LoadList. Most loading checks compare one compact string from Summary, which
 * shows guardians and lists together. Message boxes are recorded, so a failure that is reported
 * can be told from one that only returns false.
 */
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/config/CClientContext.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

// Narrows each wide character to one char without encoding it, so only ASCII text comes through
// intact. The German name is therefore compared as a wide string.
std::string Utf8(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The guardians as "index:name/model/skin/list/level" and the lists as "id[item x run ...]".
std::string Summary(const GuardianInfoMgr& guardians, std::initializer_list<int> ids, std::initializer_list<int> lists)
{
    std::ostringstream out;
    for (int id : ids)
    {
        const GuardianEntry* entry = guardians.FindGuardian(id);
        if (entry == nullptr)
            out << id << ":none ";
        else
            out << id << ":" << Utf8(entry->m_name) << "/" << entry->m_model << "/" << entry->m_skin << "/"
                << entry->m_battleItemList << "/" << entry->m_level << " ";
    }
    for (int listId : lists)
    {
        const BattleItemList* list = guardians.FindBattleItems(listId);
        out << listId << "[";
        // A list that isn't loaded prints as empty brackets, which is how the tests assert its
        // absence.
        if (list != nullptr)
        {
            int runStart = 0;
            // Goes one step past the last entry so that the final run is written too. For list 7
            // the runs are written at entry 35 (7x35), 60 (9x25) and 100 (0x40).
            for (int entry = 1; entry <= BattleItemList::kChanceEntries; ++entry)
            {
                // The bound is tested first, so the extra step never reads beyond the table.
                if (entry < BattleItemList::kChanceEntries && list->m_chances[entry] == list->m_chances[runStart])
                    continue;
                out << (runStart > 0 ? " " : "") << list->m_chances[runStart] << "x" << entry - runStart;
                runStart = entry;
            }
        }
        out << "] ";
    }
    return out.str();
}

class GuardianList : public testing::Test
{
protected:
    // Members are built in this order, so the tree and the recorder exist before the manager and
    // outlive it.
    TennisFixtureTree m_tree;
    EngineMessageBoxRecorder m_boxes;
    GuardianInfoMgr guardians;
};

}

TEST_F(GuardianList, ReadsSharedListsOnceAndKeepsTheChanceTableInsideItsHundredEntries)
{
    EXPECT_TRUE(guardians.LoadList("Res/Script/MonSet/GuardianShared.xml"));
    EXPECT_EQ(5, guardians.GetGuardianCount());
    // Two guardians name list 7: it is held once. Lists 0 and -1 load nothing.
    EXPECT_EQ(2, guardians.GetBattleItemListCount());
    EXPECT_EQ("5:Fifth/3/2/7/0 6:Sixth/4/0/7/60 7:Seventh/3/0/0/20 8:Eighth/3/0/-1/20 7[7x35 9x25 0x40] 13[6x70 8x30] "
              "0[] -1[] ",
              Summary(guardians, { 5, 6, 7, 8 }, { 7, 13, 0, -1 }));
    const GuardianEntry* longName = guardians.FindGuardian(9);
    ASSERT_NE(nullptr, longName);
    EXPECT_EQ(64u, longName->m_name.size());
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(GuardianList, ReadsTheNameInTheClientsLanguage)
{
    // The language is global to the process, so the previous index is passed along for restoring.
    // It must be set before LoadList, because an entry holds a single name, chosen while loading.
    ScopedSetting<int> german([](int index) { g_clientContext.SetLanguage(index); }, CClientContext::LanguageGerman,
                              g_clientContext.GetLanguageIndex());
    ASSERT_STREQ("_de", g_clientContext.GetLanguageSuffix(true));
    ASSERT_TRUE(guardians.LoadList("Res/Script/MonSet/GuardianShared.xml"));
    EXPECT_EQ(L"F\u00fcnfter", guardians.FindGuardian(5)->m_name);
}

TEST_F(GuardianList, DrawsAnItemFromTheListsChanceTable)
{
    ASSERT_TRUE(guardians.LoadList("Res/Script/MonSet/GuardianShared.xml"));
    // rand differs between C runtimes, so the counts get a tolerance. At a 40% share, 1000 draws
    // have a standard deviation of about 15.5, which makes 60 nearly four deviations.
    std::srand(66);
    int draws[10] = {};
    for (int draw = 0; draw < 1000; ++draw)
    {
        uint8_t item = 0xEE;
        ASSERT_TRUE(guardians.PickBattleItem(7, &item));
        // Must stop the test here, since the item indexes a ten-element array next.
        ASSERT_LT(item, 10);
        ++draws[item];
    }
    // 40 of the 100 entries are left to definition 0.
    EXPECT_NEAR(400, draws[0], 60);
    EXPECT_NEAR(350, draws[7], 60);
    EXPECT_NEAR(250, draws[9], 60);
    for (int listId : { 0, -1, 99 })
    {
        // 0xEE is a marker: a failed pick has to leave the output untouched.
        uint8_t item = 0xEE;
        EXPECT_FALSE(guardians.PickBattleItem(listId, &item)) << listId;
        EXPECT_EQ(0xEE, item) << listId;
    }
}

TEST_F(GuardianList, GivesTheChanceTableEveryEntryOnce)
{
    BattleItemList list;
    for (int chance : { 60, -5, 30 })
    {
        std::unique_ptr<BattleItemEntry> item(new BattleItemEntry);
        // The size is read before the push, so the items become 7, 8 and 9.
        item->m_itemIndex = 7 + static_cast<int>(list.m_items.size());
        item->m_chance = chance;
        list.m_items.push_back(std::move(item));
    }
    // The chance of -5 takes no entries, so 60 + 30 fill 90 and the remaining 10 stay with
    // definition 0.
    GuardianInfoMgr::BuildChanceTable(&list);
    int counts[10] = {};
    for (int32_t chance : list.m_chances)
        ++counts[chance];
    EXPECT_EQ(60, counts[7]);
    EXPECT_EQ(0, counts[8]);
    EXPECT_EQ(30, counts[9]);
    EXPECT_EQ(10, counts[0]);
}

TEST_F(GuardianList, OpensTheListsOfTheRegionFolderByNumber)
{
    EXPECT_EQ("Res/Script/ItemMob/R/R_GdBtItem_07.xml", GuardianInfoMgr::BattleItemListPath("R", 7));
    EXPECT_EQ("Res/Script/ItemMob/R/R_GdBtItem_12.xml", GuardianInfoMgr::BattleItemListPath("R", 12));
    EXPECT_TRUE(guardians.LoadBattleItems(12));
    EXPECT_TRUE(guardians.LoadBattleItems(7));
    EXPECT_EQ("12[5x100] 7[7x35 9x25 0x40] ", Summary(guardians, {}, { 12, 7 }));
    // A list that fails to load this way returns false without a message box.
    EXPECT_FALSE(guardians.LoadBattleItems(99));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(GuardianList, StopsAtAGuardianThatCannotBeReadAndKeepsTheOnesBefore)
{
    EXPECT_FALSE(guardians.LoadList("Res/Script/MonSet/GuardianNoAddWill.xml"));
    // Guardian 1 and its list 12 survive the failure; guardian 2 is not stored, and loading stops
    // before 3.
    EXPECT_EQ("1:Kept/3/0/12/10 2:none 3:none 12[5x100] ", Summary(guardians, { 1, 2, 3 }, { 12 }));
    ASSERT_EQ(1u, m_boxes.Boxes().size());
    EXPECT_NE(std::wstring::npos, m_boxes.Boxes()[0].text.find(L"\"AddWILL\"")) << Utf8(m_boxes.Boxes()[0].text);
    EXPECT_NE(std::wstring::npos, m_boxes.Boxes()[0].text.find(L"Tennis\\GuardianInfoMgr"));

    // A second manager, because the first already holds guardian 1 and list 12.
    GuardianInfoMgr listless;
    EXPECT_FALSE(listless.LoadList("Res/Script/MonSet/GuardianMissingList.xml"));
    EXPECT_EQ("1:Kept/3/0/0/10 2:none ", Summary(listless, { 1, 2 }, {}));
    EXPECT_FALSE(listless.LoadList("Res/Script/MonSet/NoSuchList.xml"));
    // The recorder serves both managers, so the one box is still the "AddWILL" one and neither
    // later failure added another.
    EXPECT_EQ(1u, m_boxes.Boxes().size());
}

TEST_F(GuardianList, KeepsTheRoomSlotsTheServerFilled)
{
    ASSERT_TRUE(guardians.LoadList("Res/Script/MonSet/GuardianShared.xml"));
    guardians.SetSlotInfo(1, -1, 10, 20, 30, 40);
    // One guardian index per slot: 5 is loaded, 0 leaves the slot empty, and 99 matches no loaded
    // guardian, so slot 2 counts as unused. The record set for slot 1 just before must survive
    // this call.
    guardians.SetSlotGuardians(5, 0, 99);
    EXPECT_TRUE(guardians.IsSlotUsed(0));
    EXPECT_FALSE(guardians.IsSlotUsed(1));
    EXPECT_FALSE(guardians.IsSlotUsed(2));
    ASSERT_NE(nullptr, guardians.GetSlotGuardian(0));
    EXPECT_EQ(5, guardians.GetSlotGuardian(0)->m_index);
    EXPECT_EQ(nullptr, guardians.GetSlotGuardian(2));
    // A record keeps its values while its slot is empty; -1 arrives as a signed 16-bit value.
    const GuardianSlotInfo* info = guardians.GetSlotInfo(1);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(-1, info->m_hitPoints);
    EXPECT_EQ(40, info->m_wil);

    // Valid slots are 0 to 2. Writes on either side are ignored, and the later look at slot 1
    // checks that they did not spill into it.
    guardians.SetSlotInfo(3, 500, 1, 1, 1, 1);
    guardians.SetSlotInfo(-1, 500, 1, 1, 1, 1);
    for (int slot : { 3, -1 })
    {
        EXPECT_EQ(nullptr, guardians.GetSlotInfo(slot)) << slot;
        EXPECT_EQ(nullptr, guardians.GetSlotGuardian(slot)) << slot;
        EXPECT_FALSE(guardians.IsSlotUsed(slot)) << slot;
    }
    EXPECT_EQ(-1, guardians.GetSlotInfo(1)->m_hitPoints);

    // Clearing empties the guardian slots and zeroes the records as well, unlike an empty slot,
    // which keeps its values.
    guardians.ClearSlots();
    EXPECT_FALSE(guardians.IsSlotUsed(0));
    EXPECT_EQ(0, guardians.GetSlotInfo(1)->m_hitPoints);
    EXPECT_EQ(0, guardians.GetSlotInfo(1)->m_wil);
}
