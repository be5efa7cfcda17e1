/*
 * Loads field item settings from small fixture files, or builds them through the manager's
 * setters, and checks what the manager then holds: definitions, shared icons, drop tables and the
 * revival chance. Two helpers flatten that state into one line of text, so a whole load can be
 * compared as a string. The fixture's manager sits on a recording engine, whose records show which
 * effects and models were loaded or released. Tests that compare several inputs build a new
 * manager for each. The last test loads the larger sample file and checks properties that the
 * match relies on.
 */
#include "client/Tennis/items/CFieldItemMgr.h"
#include "engine/include/KepExports.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace
{

// Chance tables as runs ("0x70 1x30"), so a table reads as its weights laid out.
std::string ChanceRuns(const CFieldItemMgr& items, int table)
{
    // The loop runs one step past the last entry, so that the final run is written too. With 70
    // zeros and 30 ones, entry 70 differs and writes "0x70", then entry 100 writes "1x30". The
    // bound is tested before the getter is called: outside the table the getter answers 0, which
    // would look like a continuing run of item 0 and leave "0x100" unwritten.
    std::ostringstream out;
    int runStart = 0;
    for (int entry = 1; entry <= CFieldItemMgr::kChanceEntries; ++entry)
    {
        if (entry < CFieldItemMgr::kChanceEntries &&
            items.GetGradeChance(table, entry) == items.GetGradeChance(table, runStart))
            continue;
        out << (runStart > 0 ? " " : "") << items.GetGradeChance(table, runStart) << "x" << entry - runStart;
        runStart = entry;
    }
    return out.str();
}

// What a load left, as one comparable line: the definitions with their icon slots, the icons, the
// drop tables (weights and chance runs) and the revival chance.
std::string Summary(const CFieldItemMgr& items)
{
    std::ostringstream out;
    out << "defs";
    for (int index = 0; index < items.GetDefinitionCount(); ++index)
        out << " " << items.GetDefinition(index)->m_name << "@" << items.GetDefinition(index)->m_iconSlot;
    out << "; icons";
    for (int slot = 0; slot < items.GetIconCount(); ++slot)
        out << " " << items.GetIconEntry(slot)->m_iconId;
    out << "; tables";
    for (int table = 0; table < items.GetGradeCount(); ++table)
    {
        // Each weight is followed by a comma, the last one too, so a table reads "[70,30, 0x70
        // 1x30]". The expected strings depend on this exact spacing.
        out << " [";
        for (int32_t weight : *items.GetGradeWeights(table))
            out << weight << ",";
        out << " " << ChanceRuns(items, table) << "]";
    }
    out << "; rebirth " << items.GetDropRebirth();
    return out.str();
}

// The manager receives the engine's address, so the engine has to be declared before it: members
// are built in this order and destroyed in reverse.
class FieldItemSettings : public testing::Test
{
protected:
    TennisFixtureTree m_tree;
    RecordingMatchEngine engine;
    CFieldItemMgr items{ &engine };
};

}

TEST_F(FieldItemSettings, ParserTable)
{
    struct Case
    {
        const char* file;
        const char* summary;
        const char* why;
    };
    // In the first row table 2 has weights 50 and 50, a valid sum, and still gives only item 0:
    // validation does not fill the tables that come after a bad one.
    const Case cases[] = {
        { "FieldItemEdges.ini",
          "defs Burst@0 Twin@0; icons 5; tables [70,30, 0x70 1x30] [10,20,30, 0x100] [50,50, 0x100]; rebirth 0",
          "table 0 stops at its missing key; table 1 sums to 60, so it and table 2 give item 0; no SoundShotID cuts "
          "the "
          "file at Broken; a shared IconID shares one icon; no ItemDropRebirth gives 0" },
        { "FieldItemNoColumns.ini", "defs Lone@-1; icons; tables [100, 0x100]; rebirth 45",
          "no columns: the items load without icons" },
        { "FieldItemNoGrades.ini", "defs; icons; tables; rebirth 30",
          "no drop-table counts: nothing after the layout" },
        { "FieldItemEffectNoPath.ini", "defs Kept@0; icons 0; tables [90,10, 0x90 1x10]; rebirth 25",
          "an effect time without its path cuts the file" },
        { "FieldItemManyShots.ini", "defs Volley@0; icons 3; tables [100, 0x100]; rebirth 30",
          "65 projectiles still load" },
        { "FieldItemMissing.ini", "defs; icons; tables; rebirth 30", "no file loads nothing" },
    };
    for (const Case& c : cases)
    {
        // The missing file's expected chance of 30 is the value a new manager starts with, whereas
        // ClearDefinitions leaves 0, so a manager used for an earlier row could not show it.
        CFieldItemMgr fresh(&engine);
        // Load answers true even for the cut and the missing file. Its result does not tell how
        // much was read; only the summary does.
        EXPECT_TRUE(fresh.Load((std::string("Res/Script/ETC/") + c.file).c_str()));
        EXPECT_EQ(c.summary, Summary(fresh)) << c.file << ": " << c.why;
    }
}

TEST_F(FieldItemSettings, KeepsTheValuesOfADefinitionAsTheCastsReadThem)
{
    items.Load("Res/Script/ETC/FieldItemEdges.ini");
    // This check is fatal because the lines below dereference definitions 0 and 1.
    ASSERT_EQ(2, items.GetDefinitionCount());
    const FieldItemDefinition& burst = *items.GetDefinition(0);
    // Vibration 1,2,3 is start 1, duration 3, amplitude 2.
    EXPECT_FLOAT_EQ(1.0f, burst.m_vibration[0]);
    EXPECT_FLOAT_EQ(3.0f, burst.m_vibration[1]);
    EXPECT_FLOAT_EQ(2.0f, burst.m_vibration[2]);
    EXPECT_FLOAT_EQ(0.5f, burst.m_damageInfo[0]);
    EXPECT_FLOAT_EQ(0.0f, burst.m_damageInfo[1]);
    EXPECT_FLOAT_EQ(0.0f, burst.m_damageInfo[2]);
    EXPECT_FLOAT_EQ(40.0f, burst.m_targetPosition[2]);
    EXPECT_EQ(-20, burst.m_damage);
    EXPECT_EQ(120, burst.m_soundShotId);
    EXPECT_FLOAT_EQ(4000.0f, burst.m_gdCoolingTime);
    ASSERT_EQ(2u, burst.m_effects.size());
    EXPECT_FLOAT_EQ(0.25f, burst.m_effects[1].m_time);
    EXPECT_STREQ("Res/Effect/EftA/EF_BoundA.eft", burst.m_effects[1].m_path);
    ASSERT_EQ(1u, burst.m_particles.size());
    EXPECT_STREQ("Res/Effect/Particle/Smoke_Ring.ssp", burst.m_particles[0].m_path);
    EXPECT_EQ(1u, items.GetDefinition(1)->m_effects.size());
}

TEST_F(FieldItemSettings, CutsMoreThanSixtyFourProjectilesAndSaysSo)
{
    items.Load("Res/Script/ETC/FieldItemManyShots.ini");
    ASSERT_EQ(1, items.GetDefinitionCount());
    // The count is cut from 65 to 64 while the definition itself is kept.
    EXPECT_EQ(64u, items.GetDefinition(0)->m_shotCount);
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "Volley asks for 65 projectiles")) << KepGetTraceMsgA();
    // Sixty-four itself stays.
    CFieldItemMgr edges(&engine);
    edges.Load("Res/Script/ETC/FieldItemEdges.ini");
    EXPECT_EQ(64u, edges.GetDefinition(1)->m_shotCount);
}

TEST_F(FieldItemSettings, RefusesAnIconLayoutWithoutColumnsWithoutDividingByZero)
{
    // The column count is the divisor that turns an icon's number into its row and column, so zero
    // has to be refused before any icon is placed.
    EXPECT_FALSE(items.SetIconLayout(64, 0, 4));
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "0 columns")) << KepGetTraceMsgA();
    items.Load("Res/Script/ETC/FieldItemNoColumns.ini");
    // Loading a file without columns leaves the count at 0, and the getters have to cope with
    // that: no icon, but the definition is still there.
    EXPECT_EQ(0, items.GetIconColumns());
    EXPECT_EQ(nullptr, items.GetIcon(0));
    EXPECT_EQ(1, items.GetDefinitionCount());
}

TEST_F(FieldItemSettings, PlacesEachIconByItsNumberInTheAtlas)
{
    ASSERT_TRUE(items.SetIconLayout(32, 4, 2));
    struct Case
    {
        uint32_t iconId;
        RECT source;
    };
    // With 4 columns of 32 pixels, icon 5 is in column 5 % 4 = 1 and row 5 / 4 = 1, so its left
    // and top are 32. Right and bottom are the last pixel inside the cell: 32 + 32 - 1 = 63.
    const Case cases[] = {
        { 0, { 0, 0, 31, 31 } },
        { 5, { 32, 32, 63, 63 } },
        { 3, { 96, 0, 127, 31 } },
        // Rows are not bounded by IconYcnt.
        { 9, { 32, 64, 63, 95 } },
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<FieldItemDefinition> definition(new FieldItemDefinition());
        definition->m_iconId = c.iconId;
        items.AddDefinition(std::move(definition));
    }
    // These definitions came from no file, so the resource step that Load otherwise runs is called
    // by hand.
    items.LoadItemResources();
    // The bound is the number of rows in cases. GetIcon takes the definition's index, not its icon
    // number, so index 1 is icon 5.
    for (int index = 0; index < 4; ++index)
    {
        const FieldItemIcon* icon = items.GetIcon(index);
        ASSERT_NE(nullptr, icon);
        const RECT& expected = cases[index].source;
        EXPECT_EQ(expected.left, icon->m_source.left) << cases[index].iconId;
        EXPECT_EQ(expected.top, icon->m_source.top) << cases[index].iconId;
        EXPECT_EQ(expected.right, icon->m_source.right) << cases[index].iconId;
        EXPECT_EQ(expected.bottom, icon->m_source.bottom) << cases[index].iconId;
        // Drawn 69 pixels square, whatever the cell size.
        const GuiVertex* vertices = icon->m_sprite.GetVertices();
        EXPECT_FLOAT_EQ(69.0f, vertices[1].x - vertices[0].x);
    }
}

TEST_F(FieldItemSettings, ChanceTablesNeedWeightsSummingToExactlyOneHundred)
{
    struct Case
    {
        std::vector<int32_t> weights;
        bool valid;
        const char* runs;
    };
    // Each weight claims that many consecutive entries: 25, 25, 50 fills 0-24, 25-49 and 50-99. A
    // weight of 0 claims none, so the second row starts with item 1. As 32-bit unsigned numbers,
    // -1 and 101 add up to 100 after wrapping, which must not pass as a valid sum.
    const Case cases[] = {
        { { 25, 25, 50 }, true, "0x25 1x25 2x50" },
        { { 0, 100 }, true, "1x100" },
        { {}, false, "0x100" },
        { { 60, 30 }, false, "0x100" },
        { { 60, 50 }, false, "0x100" },
        // Unsigned weights that would wrap to 100 in 32 bits overfill nothing.
        { { -1, 101 }, false, "0x100" },
    };
    for (const Case& c : cases)
    {
        CFieldItemMgr fresh(&engine);
        fresh.SetGradeCount(1);
        for (int32_t weight : c.weights)
            fresh.AddGradeDrop(0, weight);
        // ValidateGrades both judges the weights and fills the chance entries, so it has to run
        // before ChanceRuns reads them.
        EXPECT_EQ(c.valid, fresh.ValidateGrades()) << c.runs;
        EXPECT_EQ(c.runs, ChanceRuns(fresh, 0));
    }
    CFieldItemMgr none(&engine);
    none.SetGradeCount(0);
    // Having no tables counts as valid.
    EXPECT_TRUE(none.ValidateGrades());
    EXPECT_EQ(30, none.GetDropRebirth());
}

TEST_F(FieldItemSettings, GettersAnswerNothingOutsideTheDefinitions)
{
    items.Load("Res/Script/ETC/FieldItemEdges.ini");
    // The file holds two definitions, so 2 is the first index past the end.
    for (int32_t index : { -1, 2, 250, 255, INT32_MIN, INT32_MAX })
    {
        EXPECT_EQ(nullptr, items.GetDefinition(index)) << index;
        EXPECT_EQ(0u, items.GetRandMaxTime(index)) << index;
        EXPECT_EQ(0, items.GetDamage(index)) << index;
        EXPECT_FLOAT_EQ(0.0f, items.GetChantTime(index)) << index;
        EXPECT_EQ(nullptr, items.GetIcon(index)) << index;
    }
    EXPECT_FLOAT_EQ(1.5f, items.GetChantTime(1));
    EXPECT_EQ(2u, items.GetRandMaxTime(0));
    EXPECT_EQ(nullptr, items.GetGradeWeights(3));
    // Entry 99 of this table gives item 1, so the 0 for entry 100 is the out-of-range answer and
    // not a neighbour's value.
    EXPECT_EQ(0, items.GetGradeChance(0, 100));
    EXPECT_EQ(0, items.GetGradeChance(-1, 0));
}

TEST_F(FieldItemSettings, LoadsTheEffectsAndTheChickAndClearingReleasesThem)
{
    items.Load("Res/Script/ETC/FieldItemEdges.ini");
    const FieldItemDefinition& burst = *items.GetDefinition(0);
    ASSERT_NE(nullptr, burst.m_effects[0].m_effect);
    // The pointer is read again after the release, which relies on the recording engine keeping
    // its effects alive and only marking them.
    RecordingEffect* first = static_cast<RecordingEffect*>(burst.m_effects[0].m_effect);
    EXPECT_EQ("Res/Effect/EftA/EF_Hit_A.eft", first->name);
    ASSERT_EQ(1u, items.GetPreloadedModels().size());
    EXPECT_EQ(std::string("Res/StageObj/Object02/Chick00.dat"), engine.objects.back()->name);

    // Loading the resources again releases and reloads the effects, and keeps one chick.
    items.LoadItemResources();
    EXPECT_TRUE(first->released);
    EXPECT_NE(first, burst.m_effects[0].m_effect);
    EXPECT_EQ(1u, items.GetPreloadedModels().size());

    // Both pointers are taken before the clear, because burst refers to a definition that the
    // clear drops.
    RecordingEffect* reloaded = static_cast<RecordingEffect*>(burst.m_effects[0].m_effect);
    RecordingKepObject* chick = engine.objects.back().get();
    items.ClearDefinitions();
    EXPECT_TRUE(reloaded->released);
    EXPECT_TRUE(chick->released);
    EXPECT_EQ("defs; icons; tables; rebirth 0", Summary(items));
}

TEST_F(FieldItemSettings, AnEffectThatCannotBeLoadedLeavesItsEntryEmpty)
{
    // The failure has to be set up before Load, since Load fetches the effects itself.
    engine.failingFiles.insert("Res/Effect/EftA/EF_BoundA.eft");
    items.Load("Res/Script/ETC/FieldItemEdges.ini");
    EXPECT_NE(nullptr, items.GetDefinition(0)->m_effects[0].m_effect);
    // The entry stays in the list with a null effect, so code that walks m_effects must check for
    // null.
    EXPECT_EQ(nullptr, items.GetDefinition(0)->m_effects[1].m_effect);
}

// The sample as the match's casts and item slots use it; the real engine's loading of its files
// is SampleFieldItemsScreenTest's.
TEST(FieldItemSample, DefinesItemsZeroToTwentyWithEveryShotTypeAndTenUsableDropTables)
{
    SampleFixtureTree tree;
    MessageBoxRecorder boxes;
    RecordingMatchEngine engine;
    CFieldItemMgr items(&engine);
    items.Load("Res/Script/ETC/Fielditem_EU.ini");
    ASSERT_EQ(21, items.GetDefinitionCount());
    // Twenty icons serve 21 definitions, and each definition has one, so at least two share an
    // icon.
    EXPECT_EQ(20, items.GetIconCount());
    ASSERT_EQ(10, items.GetGradeCount());
    for (int table = 0; table < 10; ++table)
        EXPECT_NE("0x100", ChanceRuns(items, table)) << "table " << table << " hands out only item 0";
    EXPECT_EQ(30, items.GetDropRebirth());
    bool shotTypes[6] = {};
    bool properties[5] = {};
    for (int index = 0; index < 21; ++index)
    {
        const FieldItemDefinition& definition = *items.GetDefinition(index);
        EXPECT_NE(nullptr, items.GetIcon(index)) << index;
        EXPECT_FALSE(definition.m_effects.empty()) << index;
        // A value past the end of its array is redirected to an entry inside it. For properties
        // that is entry 2, which the last loop does not ask about.
        shotTypes[definition.m_shotType < 6 ? definition.m_shotType : 1] = true;
        properties[definition.m_property < 5 ? definition.m_property : 2] = true;
    }
    for (int type : { 0, 1, 2, 3, 4, 5 })
        EXPECT_TRUE(shotTypes[type]) << "no item of shot type " << type;
    for (int property : { 0, 1, 3, 4 })
        EXPECT_TRUE(properties[property]) << "no item of property " << property;
    EXPECT_EQ(12u, items.GetDefinition(10)->m_targeting);
    EXPECT_EQ(13u, items.GetDefinition(13)->m_targeting);
    EXPECT_EQ(14u, items.GetDefinition(16)->m_targeting);
    EXPECT_TRUE(boxes.Boxes().empty());
}
