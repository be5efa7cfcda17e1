/*
 * Tests loading the quest list from XML and looking quests up in it. Quest() builds the elements,
 * the fixture's tree holds the file, and ScopedIcons registers the icon sheet that a quest's icon
 * must belong to. Icons therefore have to be loaded before LoadQuestList(), or a quest with an
 * icon stops the load. The list, the icons and the language are shared state, so scoped helpers
 * surround each use. Failures are judged by the return value, the quests kept and the message
 * boxes recorded.
 */
#include "client/MapMgr/quest/KorvelQuestListMgr.h"
#include "client/data/items/ItemCommon.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"
#include "tests/support/handdown/RecordingIconImages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// The dungeon quests of the house room: the attributes read and what a missing one or an icon no
// sheet registered leaves, the lookups, and the sample tree's list.
namespace
{

const char* const kQuestPath = "Res/Script/Quest/Quest_List.xml";
const char* const kIconPath = "Res/Script/Item/Info_Item_Icon.xml";

// One Quest element; without names an attribute left out, icon replaces the registered one.
std::string Quest(int index, const std::string& without = "", const std::string& icon = "Icon_Etc_03")
{
    std::map<std::string, std::string> given = { { "Index", std::to_string(index) },
                                                 { "Enable", "1" },
                                                 { "RequireLevel", "4" },
                                                 { "RequireGold", "250" },
                                                 { "RandInfoIdx", "0" },
                                                 { "Name_en", "Cellar " + std::to_string(index) },
                                                 { "Dungeon_en", "Mossy Cellar" },
                                                 { "Desc_en", "Chase them out" },
                                                 { "Icon", icon } };
    // The map sorts its entries by name, so this array sets the order in which the attributes are
    // written.
    const char* const order[] = { "Index",   "Enable",     "RequireLevel", "RequireGold", "RandInfoIdx",
                                  "Name_en", "Dungeon_en", "Desc_en",      "Icon" };
    std::string element = "<Quest";
    for (const char* name : order)
    {
        if (name != without)
            element += std::string(" ") + name + "=\"" + given[name] + "\"";
    }
    // The rewards are always written and cannot be left out through without. Result0 to Result4
    // are 10 to 14 and Result_Pr0 to Result_Pr4 are 20 to 24, so no two slots share a value and a
    // mix-up would show.
    for (int i = 0; i < 5; ++i)
    {
        element += " Result" + std::to_string(i) + "=\"" + std::to_string(10 + i) + "\"";
        element += " Result_Pr" + std::to_string(i) + "=\"" + std::to_string(20 + i) + "\"";
    }
    return element + "/>\n";
}

// The icon sheets registered for the test's life (the set otherwise stays until exit).
struct ScopedIcons
{
    // A null tree writes no icon list, leaving the load to use the one already present, as the
    // sample test does.
    explicit ScopedIcons(const MapTableTree* tree)
    {
        if (tree != nullptr)
            tree->Write(kIconPath, "<IconList>\n<Icon Name=\"Icon_Etc\" Path=\"Res/Gui/Icon\"/>\n</IconList>\n");
        // The initializers of images and loaded run before this body although they are declared
        // below it, so the result stored here is not overwritten.
        loaded = ItemCommon::GetInstance()->LoadIcons(&images);
    }
    // Runs while images still exists, as members are destroyed after the destructor's body;
    // ItemCommon is a singleton and outlives this object.
    ~ScopedIcons() { ItemCommon::GetInstance()->LoadIcons(nullptr); }
    RecordingIconImages images;
    bool loaded = false;
};

// The members' order matters: they are destroyed from last to first, so the list is cleared before
// the language scope and the tree end.
class KorvelQuestList : public testing::Test
{
protected:
    MapTableTree m_tree;
    // Language 3 reads the "_en" attributes.
    ScopedLanguage m_english{ 3 };
    ScopedReset m_list{ [] { KorvelQuestListMgr::GetInstance()->Clear(); } };
};

}

TEST_F(KorvelQuestList, ReadsEveryAttributeAndADescriptionLeftOutIsEmpty)
{
    ScopedIcons icons(&m_tree);
    ASSERT_TRUE(icons.loaded);
    m_tree.Write(kQuestPath, "<QuestList>\n" + Quest(1) + Quest(2, "Desc_en") + "</QuestList>\n");
    KorvelQuestListMgr* list = KorvelQuestListMgr::GetInstance();
    ASSERT_TRUE(list->LoadQuestList());
    ASSERT_EQ(2, list->GetCount());
    const QuestListRecord* first = list->GetQuest(0);
    EXPECT_EQ(std::vector<int>({ 1, 1, 4, 250, 0 }),
              std::vector<int>({ first->m_index, first->m_enable, first->m_requireLevel, first->m_requireGold,
                                 first->m_randInfoIdx }));
    EXPECT_EQ(L"Cellar 1", first->m_name);
    EXPECT_EQ(L"Mossy Cellar", first->m_dungeon);
    EXPECT_EQ(L"Chase them out", first->m_desc);
    EXPECT_EQ("Icon_Etc_03", first->m_icon);
    // Element 4 of the results is 10 + 4, and element 2 below is 20 + 2, so the two attribute
    // families stay apart and keep their numbering.
    EXPECT_EQ(14, first->m_result[4]);
    EXPECT_EQ(22, first->m_resultPr[2]);
    EXPECT_EQ(L"", list->GetQuest(1)->m_desc);
    // Quest 2 has no description, and that is accepted without a report, unlike the attributes
    // tried in the next test.
    EXPECT_TRUE(m_tree.BoxTexts().empty());
}

TEST_F(KorvelQuestList, AMissingRequiredAttributeOrAnUnregisteredIconStopsTheLoadAndTheQuestsBeforeStay)
{
    struct Case
    {
        const char* what;
        std::string third;
        // The report shown, none for an icon.
        const char* box;
    };
    // Each case puts one faulty quest third, between good ones. An absent attribute is reported by
    // name, whereas an icon of an unknown sheet fails without a box.
    const Case cases[] = {
        { "no Dungeon", Quest(3, "Dungeon_en"),
          "KorvelQuestListMgr (4) : Failed to find attribute. \"Dungeon_en\".\n" },
        { "no Name", Quest(3, "Name_en"), "KorvelQuestListMgr (4) : Failed to find attribute. \"Name_en\".\n" },
        { "no RandInfoIdx", Quest(3, "RandInfoIdx"),
          "KorvelQuestListMgr (4) : Failed to find attribute. \"RandInfoIdx\".\n" },
        { "an icon of a sheet nobody registered", Quest(3, "", "Icon_Pet_01"), nullptr },
        { "no icon at all", Quest(3, "Icon"), "KorvelQuestListMgr (4) : Failed to find attribute. \"Icon\".\n" },
    };
    ScopedIcons icons(&m_tree);
    ASSERT_TRUE(icons.loaded);
    for (const Case& c : cases)
    {
        // The recorded boxes add up over the cases, so each case checks the growth and the newest
        // text rather than the total.
        const size_t boxesBefore = m_tree.BoxTexts().size();
        m_tree.Write(kQuestPath, "<QuestList>\n" + Quest(1) + Quest(2) + c.third + Quest(4) + "</QuestList>\n");
        EXPECT_FALSE(KorvelQuestListMgr::GetInstance()->LoadQuestList()) << c.what;
        // Quest 4 is valid but comes after the fault and is not read. The count is 2 in each round
        // although nothing clears the list in between, so a load replaces the earlier quests
        // instead of adding to them.
        EXPECT_EQ(2, KorvelQuestListMgr::GetInstance()->GetCount()) << c.what;
        EXPECT_EQ(nullptr, KorvelQuestListMgr::GetInstance()->FindByIndex(3)) << c.what;
        const std::vector<std::string> boxes = m_tree.BoxTexts();
        if (c.box == nullptr)
        {
            EXPECT_EQ(boxesBefore, boxes.size()) << c.what;
            continue;
        }
        ASSERT_EQ(boxesBefore + 1, boxes.size()) << c.what;
        EXPECT_EQ(c.box, boxes.back()) << c.what;
    }
}

TEST_F(KorvelQuestList, AMissingFileOrListIsNoListAndAListWithoutQuestsIsEmpty)
{
    EXPECT_FALSE(KorvelQuestListMgr::GetInstance()->LoadQuestList()) << "no file";
    // A valid quest under another root element does not count. False means that no list was found,
    // while the empty QuestList below succeeds with zero quests.
    m_tree.Write(kQuestPath, "<Quests>\n" + Quest(1) + "</Quests>\n");
    EXPECT_FALSE(KorvelQuestListMgr::GetInstance()->LoadQuestList()) << "no QuestList";
    m_tree.Write(kQuestPath, "<QuestList/>");
    EXPECT_TRUE(KorvelQuestListMgr::GetInstance()->LoadQuestList());
    EXPECT_EQ(0, KorvelQuestListMgr::GetInstance()->GetCount());
    EXPECT_TRUE(m_tree.BoxTexts().empty());
}

TEST_F(KorvelQuestList, TheFirstOfTwoQuestsWithOneIndexIsFoundAndClearEmptiesTheList)
{
    ScopedIcons icons(&m_tree);
    // Index 5 stands at positions 0 and 2. The duplicate is accepted and stays reachable by
    // position, but a lookup by index stops at the first.
    m_tree.Write(kQuestPath, "<QuestList>\n" + Quest(5) + Quest(6) + Quest(5, "Desc_en") + "</QuestList>\n");
    KorvelQuestListMgr* list = KorvelQuestListMgr::GetInstance();
    ASSERT_TRUE(list->LoadQuestList());
    EXPECT_EQ(list->GetQuest(0), list->FindByIndex(5));
    EXPECT_EQ(list->GetQuest(1), list->FindByIndex(6));
    EXPECT_EQ(nullptr, list->FindByIndex(0));
    // Three quests occupy positions 0 to 2, so 3 is just past the end and gives null.
    EXPECT_EQ(nullptr, list->GetQuest(3));
    list->Clear();
    EXPECT_EQ(0, list->GetCount());
    EXPECT_EQ(nullptr, list->FindByIndex(5));
}

TEST(KorvelQuestListSample, TheSampleTreesTwoQuestsLoadWithTheirIconsRegistered)
{
    SampleTree sample;
    ScopedLanguage english(3);
    ScopedReset list{ [] { KorvelQuestListMgr::GetInstance()->Clear(); } };
    ScopedIcons icons(nullptr);
    ASSERT_TRUE(icons.loaded);
    ASSERT_TRUE(KorvelQuestListMgr::GetInstance()->LoadQuestList());
    ASSERT_EQ(2, KorvelQuestListMgr::GetInstance()->GetCount());
    // Looked up by the quest's Index attribute, not by its position in the list.
    const QuestListRecord* second = KorvelQuestListMgr::GetInstance()->FindByIndex(2);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(L"Brute Caves", second->m_dungeon);
    EXPECT_EQ(5, second->m_requireLevel);
    EXPECT_TRUE(sample.boxes.Boxes().empty());
}
