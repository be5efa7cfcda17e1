/*
 * Checks three lookup tables, for enemies, monsters and NPCs, that load in the same manner from
 * XML lists. Builders write complete records with one attribute left out on request, the tree
 * stores the file under the path its table reads, and the tests compare return value, record count
 * and reported boxes. All three tables are singletons, so they are emptied around each test. A
 * broken record is reported in a box, while an absent file or list only makes the load return
 * false.
 */
#include "client/MapMgr/tables/MonsterInfoMgr.h"
#include "client/MapMgr/tables/NpcInfoList.h"
#include "client/MapMgr/tables/QVMEnemyInfo.h"
#include "tests/MapMgr/tables/MapTableFixtures.h"

#include <gtest/gtest.h>

#include <functional>

// The enemy, monster and NPC tables: what a missing attribute leaves, the lookups, and the sample
// tree's tables as start-up reads them.
namespace
{

const char* const kEnemyPath = "Res/MapSet/Script/MapEnemyInfo.xml";
const char* const kMonsterPath = "Res/Script/MonSet/Mon_List.xml";
const char* const kNpcPath = "Res/MapSet/Script/NPC_List.xml";

// Builds a complete enemy record whose id follows from its index, such as "E5" for 5. The four
// abilities run from 11 to 14, so a reader that swaps two of them is caught.
std::string Enemy(int index, const char* without = "")
{
    std::string element = "<Enemy";
    const std::pair<std::string, std::string> attributes[] = { { "INDEX", std::to_string(index) },
                                                               { "ENEMY_ID", "E" + std::to_string(index) },
                                                               { "TYPE", "2" },
                                                               { "MODEL", "1" },
                                                               { "GAME_LEVEL", "4" },
                                                               { "AI_LEVEL", "2" },
                                                               { "STR", "11" },
                                                               { "STA", "12" },
                                                               { "DEX", "13" },
                                                               { "WIL", "14" } };
    for (const auto& attribute : attributes)
    {
        // Compares the text and not the pointer, since one side is a std::string. The empty
        // default equals no name and so leaves the record whole.
        if (attribute.first != without)
            element += " " + attribute.first + "=\"" + attribute.second + "\"";
    }
    return element + "/>\n";
}

// Carries the name in two languages, so that the one taken shows which attribute was read. The
// four resistances differ from each other, which exposes a mix-up between them.
std::string Monster(int index, const char* without = "")
{
    std::string element = "<Monster";
    const std::pair<std::string, std::string> attributes[] = { { "Index", std::to_string(index) },
                                                               { "Enable", "1" },
                                                               { "Name_en", "Slime" },
                                                               { "Name_de", "Schleim" },
                                                               { "ResPath", "Mon.dat" },
                                                               { "Scale", "1.5" },
                                                               { "Level", "3" },
                                                               { "AI_Level", "2" },
                                                               { "HP", "50" },
                                                               { "Properties", "1" },
                                                               { "Attack", "7" },
                                                               { "Defence", "4" },
                                                               { "FireResistance", "5" },
                                                               { "WaterResistance", "6" },
                                                               { "WindResistance", "8" },
                                                               { "EarthResistance", "9" } };
    for (const auto& attribute : attributes)
    {
        if (attribute.first != without)
            element += " " + attribute.first + "=\"" + attribute.second + "\"";
    }
    return element + "/>\n";
}

// Both names contain the id, so an expected name tells the record and the language at once:
// "Guide01" gives "Mr Guide01" and "Herr Guide01".
std::string Npc(int index, const char* id, const char* without = "")
{
    std::string element = "<Npc";
    const std::pair<std::string, std::string> attributes[] = { { "Index", std::to_string(index) },
                                                               { "NPC_ID", id },
                                                               { "Name_en", std::string("Mr ") + id },
                                                               { "Name_de", std::string("Herr ") + id } };
    for (const auto& attribute : attributes)
    {
        if (attribute.first != without)
            element += " " + attribute.first + "=\"" + attribute.second + "\"";
    }
    return element + "/>\n";
}

// Empties all three tables whichever one a test used, so the tests need not keep track and none
// sees the records of another.
void ClearTables()
{
    QVMEnemyInfo::GetInstance()->Clear();
    MonsterInfoMgr::GetInstance()->Clear();
    NpcInfoList::GetInstance()->Clear();
}

class MapTables : public testing::Test
{
protected:
    MapTableTree m_tree;
    // Destroyed before the tree, being declared after it, so the tables are reset while the
    // temporary folder is still the current one.
    ScopedReset m_tables{ &ClearTables };
};

TEST_F(MapTables, ARecordMissingAnAttributeStopsTheLoadWithAReportAndTheRecordsBeforeItStay)
{
    struct Case
    {
        const char* table;
        // The file is written through a callback just before its own load, so at that moment only
        // the tables of the earlier cases have files in the folder.
        std::function<void(const MapTableTree&)> write;
        std::function<bool()> load;
        std::function<int()> count;
        const char* box;
    };
    const Case cases[] = {
        { "enemies",
          [](const MapTableTree& tree) {
              tree.Write(kEnemyPath,
                         "<EnemyList>\n" + Enemy(1) + Enemy(2) + Enemy(3, "WIL") + Enemy(4) + "</EnemyList>\n");
          },
          [] { return QVMEnemyInfo::GetInstance()->LoadEnemyList(); },
          [] { return QVMEnemyInfo::GetInstance()->GetCount(); },
          ".\\MapMgr\\QVMEnemyInfo (4) : Failed to find attribute. \"WIL\".\n" },
        { "monsters",
          [](const MapTableTree& tree)
          { tree.Write(kMonsterPath, "<MonsterList>\n" + Monster(1) + Monster(2, "Scale") + "</MonsterList>\n"); },
          [] { return MonsterInfoMgr::GetInstance()->LoadMonsterList(); },
          [] { return MonsterInfoMgr::GetInstance()->GetCount(); },
          ".\\MapMgr\\MonsterInfoMgr (3) : Failed to find attribute. \"Scale\".\n" },
        { "npcs",
          [](const MapTableTree& tree)
          { tree.Write(kNpcPath, "<NpcList>\n" + Npc(0, "Guide") + Npc(1, "Cook", "Name_en") + "</NpcList>\n"); },
          [] { return NpcInfoList::GetInstance()->LoadNpcList(); },
          [] { return NpcInfoList::GetInstance()->GetCount(); },
          ".\\MapMgr\\NpcInfoList (3) : Failed to find attribute. \"Name_en\".\n" },
    };
    // All cases share the recorder of one tree, so its boxes add up. Each load must add exactly
    // one, and the newest is the last in the list.
    int expectedBoxes = 0;
    for (const Case& c : cases)
    {
        c.write(m_tree);
        EXPECT_FALSE(c.load()) << c.table;
        // Two complete enemies precede the broken record, but just one monster and one NPC do.
        EXPECT_EQ(c.table == std::string("enemies") ? 2 : 1, c.count()) << c.table;
        ++expectedBoxes;
        ASSERT_EQ(expectedBoxes, int(m_tree.BoxTexts().size())) << c.table;
        EXPECT_EQ(c.box, m_tree.BoxTexts().back()) << c.table;
    }
}

TEST_F(MapTables, AMissingFileOrListElementLoadsNothingWithoutAReport)
{
    // No file has been written yet, so this is the absent-file case. The monsters then get a wrong
    // root element and the NPCs an empty file; the enemy file is written only afterwards.
    EXPECT_FALSE(QVMEnemyInfo::GetInstance()->LoadEnemyList());
    m_tree.Write(kMonsterPath, "<Monsters>\n" + Monster(1) + "</Monsters>\n");
    EXPECT_FALSE(MonsterInfoMgr::GetInstance()->LoadMonsterList());
    m_tree.Write(kNpcPath, "");
    EXPECT_FALSE(NpcInfoList::GetInstance()->LoadNpcList());
    m_tree.Write(kEnemyPath, "<EnemyList/>");
    EXPECT_TRUE(QVMEnemyInfo::GetInstance()->LoadEnemyList()) << "an empty list is a list";
    // Counts cannot be negative, so a sum of 0 means that each table is empty.
    EXPECT_EQ(0, QVMEnemyInfo::GetInstance()->GetCount() + MonsterInfoMgr::GetInstance()->GetCount() +
                     NpcInfoList::GetInstance()->GetCount());
    EXPECT_TRUE(m_tree.BoxTexts().empty());
}

TEST_F(MapTables, RecordsAreFoundByTheirIndexTheFirstOfTwoWinning)
{
    // The second record with index 5 differs from the first in every other attribute, so any field
    // taken from it would show. Loading accepts the duplicate without failing.
    m_tree.Write(kEnemyPath,
                 "<EnemyList>\n" + Enemy(5) + Enemy(6) +
                     "<Enemy INDEX=\"5\" ENEMY_ID=\"Second\" TYPE=\"3\" MODEL=\"0\" "
                     "GAME_LEVEL=\"1\" AI_LEVEL=\"1\" STR=\"1\" STA=\"1\" DEX=\"1\" WIL=\"1\"/>\n</EnemyList>\n");
    m_tree.Write(kMonsterPath, "<MonsterList>\n" + Monster(3) + "</MonsterList>\n");
    ASSERT_TRUE(QVMEnemyInfo::GetInstance()->LoadEnemyList());
    ASSERT_TRUE(MonsterInfoMgr::GetInstance()->LoadMonsterList());

    const QVMEnemyRecord* enemy = QVMEnemyInfo::GetInstance()->FindByIndex(5);
    ASSERT_NE(nullptr, enemy);
    EXPECT_EQ("E5", enemy->m_enemyId);
    EXPECT_EQ(std::vector<int>({ 2, 1, 4, 2, 11, 12, 13, 14 }),
              std::vector<int>({ enemy->m_type, enemy->m_model, enemy->m_gameLevel, enemy->m_aiLevel, enemy->m_str,
                                 enemy->m_sta, enemy->m_dex, enemy->m_wil }));
    // Index 0 has to give null and not, say, the first record or a default one.
    EXPECT_EQ(nullptr, QVMEnemyInfo::GetInstance()->FindByIndex(0)) << "no record has index 0";

    const MonsterInfo* monster = MonsterInfoMgr::GetInstance()->FindByIndex(3);
    ASSERT_NE(nullptr, monster);
    EXPECT_EQ(L"Slime", monster->m_name);
    EXPECT_EQ("Mon.dat", monster->m_resPath);
    // 1.5 has an exact binary form, so comparing floats for equality is sound here. A scale such
    // as 1.1 would depend on rounding.
    EXPECT_EQ(1.5f, monster->m_scale);
    EXPECT_EQ(
        std::vector<int>({ 1, 3, 2, 50, 1, 7, 4, 5, 6, 8, 9 }),
        std::vector<int>({ monster->m_enable, monster->m_level, monster->m_aiLevel, monster->m_hp,
                           monster->m_properties, monster->m_attack, monster->m_defence, monster->m_fireResistance,
                           monster->m_waterResistance, monster->m_windResistance, monster->m_earthResistance }));
    EXPECT_EQ(nullptr, MonsterInfoMgr::GetInstance()->FindByIndex(0));
}

TEST_F(MapTables, AnNpcIsFoundByItsIdWhateverTheCaseAndNamedInTheClientsLanguage)
{
    // The language has to be set before the load, because the load itself reads the name attribute
    // of the current language. A change made afterwards would leave the names already stored as
    // they are.
    ScopedLanguage german(CClientContext::LanguageGerman);
    m_tree.Write(kNpcPath, "<NpcList>\n" + Npc(0, "Guide01") + Npc(1, "Cook") + "</NpcList>\n");
    ASSERT_TRUE(NpcInfoList::GetInstance()->LoadNpcList());
    const NpcInfo* guide = NpcInfoList::GetInstance()->FindByName("gUIDE01");
    ASSERT_NE(nullptr, guide);
    EXPECT_EQ(0, guide->m_index);
    EXPECT_EQ(L"Herr Guide01", guide->m_name);
    // Only letter case is ignored. The id must match in full, so a mere beginning of "Guide01"
    // finds nothing.
    EXPECT_EQ(nullptr, NpcInfoList::GetInstance()->FindByName("Guide"));
    EXPECT_EQ(nullptr, NpcInfoList::GetInstance()->FindByName(nullptr));
}

TEST(SampleMapTables, StartUpsFourTablesLoadFromTheSampleTreeWithoutAReport)
{
    // Makes the sample folder and its key current before any load. The tables find their files by
    // relative paths, so this has to come first and last until the end of the test.
    SampleTree sample;
    ScopedReset tables(&ClearTables);
    EXPECT_TRUE(QVMEnemyInfo::GetInstance()->LoadEnemyList());
    EXPECT_TRUE(MonsterInfoMgr::GetInstance()->LoadMonsterList());
    EXPECT_TRUE(NpcInfoList::GetInstance()->LoadNpcList());
    EXPECT_TRUE(sample.boxes.Boxes().empty());
    ASSERT_NE(nullptr, QVMEnemyInfo::GetInstance()->FindByIndex(1)) << "the guide's match opponent";
    const QVMEnemyRecord* pet = QVMEnemyInfo::GetInstance()->FindByIndex(6);
    ASSERT_NE(nullptr, pet);
    // Compared with the named constant, so the sample is tied to the code's own notion of a pet
    // and not to a bare number.
    EXPECT_EQ(QVMEnemyRecord::PetType, pet->m_type);
    ASSERT_NE(nullptr, MonsterInfoMgr::GetInstance()->FindByIndex(2));
    const NpcInfo* guide = NpcInfoList::GetInstance()->FindByName("Guide01");
    ASSERT_NE(nullptr, guide) << "the guide's name tag";
    EXPECT_EQ(L"Mira", guide->m_name);
}

}
