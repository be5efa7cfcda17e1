/*
 * Checks the model of an item attached to a player against an engine that logs its calls as text:
 * loading the mesh, taking special values from the parts item, combining matrices, and running,
 * drawing and releasing the trails of a racket. SetItem must succeed before the engine object or
 * trails are there to use. Slot 0 is the racket and the one slot tested here that has trails and
 * keeps specials; the other slots serve as the contrast. Several tests clear the log after loading
 * so that only the calls under test remain.
 */
#include "client/actors/CAttachedItemModel.h"

#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The sample's attached items on the recording engine: Gorvash's racket 1301 (mesh 1), Teno's
// glasses 1501 (mesh 1) and the default racket (mesh 0).
class AttachedItem : public testing::Test
{
protected:
    SampleFixtureTree tree;
    MatchTestBed bed{ 17 };
    ScopedSampleItemTables items;

    D3DXMATRIX Translation(float x, float y, float z)
    {
        D3DXMATRIX matrix;
        // D3DX matrices keep the translation in their fourth row, which is why the tests read _41
        // for x and _42 for y.
        D3DXMatrixTranslation(&matrix, x, y, z);
        return matrix;
    }
};

TEST_F(AttachedItem, LoadsTheMeshOfItsCharacterAndMeshNumberWithTheSkinAndTwoRacketTrails)
{
    CAttachedItemModel racket(0, &bed.engine);
    // The skin number 3 appears as the last number of the SetPartVariant call expected below.
    ASSERT_TRUE(racket.SetItem(2, 1, 3, 1301));
    EXPECT_EQ(std::vector<std::string>{ "Res/Mesh/Item/Gorvash_Racket_01.dat.SetPartVariant 0 0 3" },
              bed.engine.Calls("Res/Mesh/Item/Gorvash_Racket_01.dat.SetPartVariant"));
    EXPECT_EQ(2u, racket.GetTrailCount());
    EXPECT_EQ((std::vector<std::string>{ "trail0.Init 15 2", "trail0.SetSampleInterval 0", "trail0.SetMaxLength 20",
                                         "trail0.SetActive 0" }),
              bed.engine.Calls("trail0."));
    ASSERT_TRUE(racket.SetItem(2, 1, 0, 1301));
    EXPECT_EQ(4u, racket.GetTrailCount()) << "a repeated load appends two more";

    CAttachedItemModel glasses(1, &bed.engine);
    ASSERT_TRUE(glasses.SetItem(4, 1, 0, 1501));
    EXPECT_EQ(0u, glasses.GetTrailCount());
    CAttachedItemModel unknown(1, &bed.engine);
    EXPECT_FALSE(unknown.SetItem(4, 7, 0, 1501)) << "no mesh number 7 for Teno";
    EXPECT_EQ(nullptr, unknown.GetEngineObject());
}

// Only the racket keeps the item's specials; no item and an index the table lacks leave them 0.
TEST_F(AttachedItem, TakesTheRacketsSpecialsFromItsPartsItem)
{
    // Expected specials are read from the item table, so the cases follow the sample data. The
    // pointer is asserted before the cases dereference it.
    const ItemParts* heavy = ItemPartsList::GetInstance()->FindItem(1301);
    ASSERT_NE(nullptr, heavy);
    struct Case
    {
        int slot;
        int item;
        int attack;
        int defence;
    };
    const Case cases[] = {
        { 0, 1301, heavy->m_stat.m_further[0], heavy->m_stat.m_further[1] },
        { 0, 0, 0, 0 },
        { 0, 9999, 0, 0 },
        { 1, 1301, 0, 0 },
    };
    for (const Case& c : cases)
    {
        CAttachedItemModel model(c.slot, &bed.engine);
        // The real item is set first, so the rows with item 0 and the unknown 9999 show that old
        // specials are cleared, not merely that they start at 0.
        model.SetPartsItem(1301);
        model.SetPartsItem(c.item);
        EXPECT_EQ(c.item, model.GetPartsItem());
        EXPECT_EQ(c.attack, model.GetAttackSpecial()) << c.slot << " " << c.item;
        EXPECT_EQ(c.defence, model.GetDefenceSpecial()) << c.slot << " " << c.item;
    }
}

TEST_F(AttachedItem, AppliesItsOffsetOnTopOfTheLastWorldMatrixWhenGivenNone)
{
    CAttachedItemModel glasses(1, &bed.engine);
    ASSERT_TRUE(glasses.SetItem(4, 1, 0, 1501));
    // The offset moves 1 along x and the bone 5 along y, which gives (1, 5) after the first
    // update. With a null matrix the second update starts from that result and adds the offset
    // again, so x becomes 2.
    glasses.SetOffsetMatrix(Translation(1, 0, 0));
    const D3DXMATRIX bone = Translation(0, 5, 0);
    glasses.SetWorldMatrix(&bone);
    glasses.Update(16.0f);
    EXPECT_FLOAT_EQ(1.0f, glasses.GetWorldMatrix()._41);
    EXPECT_FLOAT_EQ(5.0f, glasses.GetWorldMatrix()._42);
    glasses.SetWorldMatrix(nullptr);
    glasses.Update(16.0f);
    EXPECT_FLOAT_EQ(2.0f, glasses.GetWorldMatrix()._41) << "the offset again on the last result";
    const RecordingKepObject* object = bed.engine.FindObject("Res/Mesh/Item/Teno_Glasses_01.dat");
    ASSERT_NE(nullptr, object);
    EXPECT_FLOAT_EQ(2.0f, object->world._41);
    // The model is updated in milliseconds but passes seconds to the engine object, so 16 becomes
    // 0.016.
    EXPECT_EQ(2u, bed.engine.Calls("Res/Mesh/Item/Teno_Glasses_01.dat.Update 0.016").size());
}

TEST_F(AttachedItem, StartsItsTrailsOnceSamplesAtOnceAndKeepsNoneOnOtherSlots)
{
    CAttachedItemModel racket(0, &bed.engine);
    ASSERT_TRUE(racket.SetItem(0, 0, 0, 0));
    const D3DXMATRIX bone = Translation(0, 10, 0);
    racket.SetWorldMatrix(&bone);
    bed.engine.log.clear();
    racket.SetEffectsShown(true);
    racket.SetEffectsShown(true);
    // Showing the trails takes a first sample with zero elapsed time, without waiting for Update.
    // A second start would log another SetActive and another sample, and the exact list would not
    // match.
    EXPECT_EQ(
        (std::vector<std::string>{ "trail0.SetActive 1", "trail0.Update 0 5.364,18.572,6.889 6.753,17.425,3.177" }),
        bed.engine.Calls("trail0."))
        << "the second call restarts nothing";
    EXPECT_EQ(
        (std::vector<std::string>{ "trail1.SetActive 1", "trail1.Update 0 7.612,17.201,6.373 4.86,18.583,3.528" }),
        bed.engine.Calls("trail1."));
    bed.engine.log.clear();
    racket.SetEffectsShown(false);
    // This update runs with the trails hidden, so it may log no further trail call after SetActive
    // 0.
    racket.Update(16.0f);
    EXPECT_EQ(std::vector<std::string>{ "trail0.SetActive 0" }, bed.engine.Calls("trail0."));

    for (int slot = 1; slot <= 4; ++slot)
    {
        CAttachedItemModel other(slot, &bed.engine);
        ASSERT_TRUE(other.SetItem(4, 1, 0, 1501));
        other.SetEffectsShown(true);
        EXPECT_FALSE(other.AreEffectsShown()) << slot;
        EXPECT_EQ(0u, other.GetTrailCount()) << slot;
    }
}

// Only a racket with its trails shown draws them, and only with the shared texture its owner hands.
TEST_F(AttachedItem, DrawsItsTrailsOnlyWhenShownWithTheSharedTexture)
{
    RecordingTexture shared("RacketTail");
    struct Case
    {
        int slot;
        bool shown;
        IKepTextureHandle* texture;
        std::vector<std::string> draws;
    };
    // The row that draws comes first, so on this new engine its trails are numbered 0 and 1, as
    // the expected names need.
    const Case cases[] = {
        { 0, true, &shared, { "trail0.Render", "trail1.Render" } },
        { 0, true, nullptr, {} },
        { 0, false, &shared, {} },
        { 1, true, &shared, {} },
    };
    for (const Case& c : cases)
    {
        CAttachedItemModel item(c.slot, &bed.engine);
        // Slot 0 loads the default racket, the other slot Teno's glasses, so each row has a mesh
        // that exists.
        ASSERT_TRUE(item.SetItem(c.slot == 0 ? 0 : 4, c.slot == 0 ? 0 : 1, 0, c.slot == 0 ? 0 : 1501)) << c.slot;
        item.SetEffectsShown(c.shown);
        bed.engine.log.clear();
        item.ApplySharedTexture(c.texture);
        EXPECT_EQ(c.draws, bed.engine.Calls("trail")) << c.slot << " " << c.shown << " " << (c.texture != nullptr);
    }
    // The model of the first row is already destroyed, but the engine keeps its trail's record, so
    // the texture it was drawn with can still be read.
    EXPECT_EQ(&shared, bed.engine.trails[0]->renderedWith);
}

TEST_F(AttachedItem, ReleasesItsTrailsAndObject)
{
    {
        // The inner block ends the model's life before the checks, while the engine and its
        // records live on in the fixture.
        CAttachedItemModel racket(0, &bed.engine);
        ASSERT_TRUE(racket.SetItem(0, 0, 0, 0));
    }
    EXPECT_TRUE(bed.engine.trails[0]->released);
    EXPECT_TRUE(bed.engine.trails[1]->released);
    EXPECT_TRUE(bed.engine.FindObject("Res/Mesh/Item/Racket_Default.dat")->released);
}

}
