/*
 * Checks the process-wide match setup and the side records it holds: what a reset restores, which
 * record the side setters write, and how a side index is resolved. Tests of the setup work on the
 * singleton itself through the fixture, so their changes are undone afterwards. Tests of the
 * setters and of the start values use a local side and leave the singleton alone.
 */
#include "client/data/CMatchSetup.h"

#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The process-wide setup, put back after each test.
class MatchSetupTest : public testing::Test
{
protected:
    // gtest builds a new fixture for each test, so this captures the setup as that test finds it.
    // No test but the first calls Reset, so checks that a side is still at level 1 rely on the
    // setup holding its start values on entry.
    ScopedValue<CMatchSetup> m_saved{ *CMatchSetup::GetInstance() };
    CMatchSetup* setup = CMatchSetup::GetInstance();
};

// Wraps the pointer so that EXPECT_EQ compares the text and not two addresses. It reads up to the
// closing zero, so name must be terminated and not null.
std::wstring Name(const wchar_t* name)
{
    return std::wstring(name);
}

TEST_F(MatchSetupTest, ResetGivesTheStartValuesAndKeepsTheSideRecords)
{
    // Every field gets a value other than its start value; otherwise a field that Reset skips
    // would still pass.
    setup->m_singles = 0;
    setup->SetReturnPoint(4, 5, 6, L"Town");
    setup->m_returnPointSet = 1;
    setup->m_mapChangePending = 1;
    setup->m_matchRequest = 2;
    setup->m_backFromMatch = 1;
    setup->m_house = 1;
    setup->m_noFishingRod = 1;
    setup->m_noBasket = 1;
    for (CMatchSide& side : setup->m_sides)
    {
        // The kind has to be set before SetName, because it decides which record takes the name;
        // the check below reads the pet record.
        side.m_kind = CMatchSide::KindPet;
        side.m_aiLevel = 9;
        side.SetName(L"Kept");
    }
    setup->Reset();
    EXPECT_EQ(1, setup->m_singles);
    // Filled with values other than the expected -1 and empty text, so the getter must really
    // write all four outputs.
    int values[3] = { 0, 0, 0 };
    std::wstring map = L"x";
    setup->GetReturnPoint(&values[0], &values[1], &values[2], &map);
    EXPECT_EQ((std::vector<int>{ -1, -1, -1 }), (std::vector<int>{ values[0], values[1], values[2] }));
    EXPECT_EQ(L"", map);
    EXPECT_EQ(-1, setup->m_matchRequest);
    // Each of the six was set to 1 above, so one forgotten field already makes the sum 1.
    EXPECT_EQ(0, setup->m_returnPointSet + setup->m_mapChangePending + setup->m_backFromMatch + setup->m_house +
                     setup->m_noFishingRod + setup->m_noBasket);
    for (const CMatchSide& side : setup->m_sides)
    {
        EXPECT_EQ(CMatchSide::KindCharacter, side.m_kind);
        EXPECT_EQ(1, side.m_aiLevel);
        EXPECT_EQ(L"Kept", Name(side.m_petInfo.m_name)) << "the records stay as they were";
    }
}

TEST_F(MatchSetupTest, AFreshSideIsACharacterAtLevelOneWithRecordDefaults)
{
    const CMatchSide side;
    EXPECT_EQ(CMatchSide::KindCharacter, side.m_kind);
    EXPECT_EQ(1, side.m_aiLevel);
    EXPECT_EQ(-1, side.m_charInfo.m_charType);
    EXPECT_EQ(200, side.m_charInfo.m_hp);
    EXPECT_EQ(-1, side.m_petInfo.m_type);
    EXPECT_EQ(200, side.m_petInfo.m_hp);
}

TEST_F(MatchSetupTest, SettersWriteThePetOnAPetSideAndTheCharacterOtherwise)
{
    for (int kind : { CMatchSide::KindCharacter, CMatchSide::KindPet })
    {
        SCOPED_TRACE(kind);
        CMatchSide side;
        // Must come before the setters, which choose the record by it.
        side.m_kind = kind;
        side.SetName(L"ABCDEFGHIJKLMNOPQRST");
        side.SetCharacterModel(3);
        side.SetLevel(7);
        side.SetStats(1, 2, 3, 4);
        side.SetHP(640);
        const bool pet = kind == CMatchSide::KindPet;
        // Supplies the start HP for the record that was not written. One value serves both kinds,
        // since character and pet both start at 200.
        const CMatchSide fresh;
        EXPECT_EQ(L"ABCDEFGHIJKL", Name(pet ? side.m_petInfo.m_name : side.m_charInfo.m_name))
            << "12 characters and a zero";
        EXPECT_EQ(L"", Name(pet ? side.m_charInfo.m_name : side.m_petInfo.m_name));
        EXPECT_EQ(3, pet ? side.m_petInfo.m_type : side.m_charInfo.m_charType);
        EXPECT_EQ(-1, pet ? side.m_charInfo.m_charType : side.m_petInfo.m_type);
        EXPECT_EQ(7, pet ? side.m_petInfo.m_level : side.m_charInfo.m_level);
        EXPECT_EQ(1, pet ? side.m_charInfo.m_level : side.m_petInfo.m_level);
        const uint8_t* written = pet ? side.m_petInfo.m_stats : side.m_charInfo.m_stats;
        const uint8_t* untouched = pet ? side.m_charInfo.m_stats : side.m_petInfo.m_stats;
        EXPECT_EQ((std::vector<int>{ 1, 2, 3, 4 }),
                  (std::vector<int>{ written[0], written[1], written[2], written[3] }));
        EXPECT_EQ((std::vector<int>{ 0, 0, 0, 0 }),
                  (std::vector<int>{ untouched[0], untouched[1], untouched[2], untouched[3] }));
        EXPECT_EQ(640, pet ? side.m_petInfo.m_hp : side.m_charInfo.m_hp);
        EXPECT_EQ(fresh.m_charInfo.m_hp, pet ? side.m_charInfo.m_hp : side.m_petInfo.m_hp);
    }
}

TEST_F(MatchSetupTest, SetSideCopiesKindLevelAndBothRecords)
{
    CMatchSide side;
    side.m_kind = CMatchSide::KindPet;
    side.m_aiLevel = 12;
    side.SetName(L"Kelpit");
    // Written into the character record of a pet side, to show that the copy takes the record the
    // kind does not select as well.
    side.m_charInfo.m_partItems[3] = 303;
    setup->SetSide(1, side);
    const CMatchSide& stored = setup->GetSide(1);
    EXPECT_EQ(CMatchSide::KindPet, stored.m_kind);
    EXPECT_EQ(12, stored.m_aiLevel);
    EXPECT_EQ(L"Kelpit", Name(stored.m_petInfo.m_name));
    EXPECT_EQ(303, stored.m_charInfo.m_partItems[3]);
    EXPECT_EQ(1, setup->GetSide(0).m_aiLevel) << "side 0 untouched";
}

// Mended: an index outside the pair answered memory past it.
TEST_F(MatchSetupTest, ASideOutsideThePairAnswersSideZero)
{
    // Just below the pair, just past it and far past it. Comparing addresses proves the same
    // object is returned and not an equal copy.
    for (int index : { -1, 2, 1000 })
    {
        EXPECT_EQ(&setup->GetSide(0), &setup->GetSide(index)) << index;
    }
    CMatchSide side;
    side.m_aiLevel = 5;
    // Writing follows the same rule as reading: index 7 lands in side 0, and side 1 keeps level 1.
    setup->SetSide(7, side);
    EXPECT_EQ(5, setup->GetSide(0).m_aiLevel);
    EXPECT_EQ(1, setup->GetSide(1).m_aiLevel);
}

TEST_F(MatchSetupTest, KeepsTheReturnPointWithItsMapName)
{
    // Three different numbers, one of them negative, so swapped outputs or a lost sign would show.
    setup->SetReturnPoint(3, -4, 5, L"Shore");
    int first = 0;
    int second = 0;
    int third = 0;
    std::wstring map;
    setup->GetReturnPoint(&first, &second, &third, &map);
    EXPECT_EQ(3, first);
    EXPECT_EQ(-4, second);
    EXPECT_EQ(5, third);
    EXPECT_EQ(L"Shore", map);
}

}
