/*
 * Loads the sample's models and effects on a real engine and checks the parts, skins, bones and
 * animations that the game's code picks by number or name. The fixture sets up directory, key and
 * lists, creates the engine and hands it down, and the map classes under test then load through
 * it. Tests that use a shared manager put it back when they end. Where an animation is checked,
 * the object is updated once first and the model is then asked what it plays.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/effects/MapEffectList.h"
#include "client/MapMgr/files/MapHouseRes.h"
#include "client/MapMgr/files/MapObjRes.h"
#include "client/MapMgr/house/MapFurniture.h"
#include "client/MapMgr/house/MapHouseModel.h"
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "client/MapMgr/minigame/fishing/FishFloat.h"
#include "client/MapMgr/minigame/fruit/GathererMgr.h"
#include "client/MapMgr/objects/MapItemBox.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/config/ClientLinks.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/SampleMatchEngine.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Takes the question as a pointer to a member function, so one helper serves both animation and
// part counts. The count starts at -1, which no real count equals, so a call that writes nothing
// fails the comparison.
int Count(IKepObject* model, int (IKepObject::*ask)(int*))
{
    int count = -1;
    (model->*ask)(&count);
    return count;
}

// Starts from -1 for the same reason as Count; it is separate because the question also needs a
// part.
int VariantCount(IKepObject* model, int part)
{
    int count = -1;
    model->GetVariantCount(part, &count);
    return count;
}

// The count belongs to one variant of one part, so the skins of variant 1 are asked for apart from
// those of variant 0.
int SkinCount(IKepObject* model, int part, int variant)
{
    int count = -1;
    model->GetSkinCount(part, variant, 0, &count);
    return count;
}

// The sample installation on the real engine, handed down as the engine the map objects load
// through.
class SampleMapModels : public testing::Test
{
protected:
    ScopedCurrentDirectory m_cwd{ MapFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleDataKey().c_str() };
    ScopedMapResources m_lists;
    // Declared before the engine, so it is already there while the engine is being created and is
    // still there when the engine goes.
    MessageBoxRecorder m_boxes;
    SampleMatchEngine m_engine{ 320, 240, L"Korvel map models" };
    // Declared after the engine it points to, so it is destroyed first and the handed-down engine
    // does not outlast the real one.
    ScopedHandDown<IKepEngine, SetDisplayEngine> m_display{ m_engine.Get() };

    // A fatal failure in SetUp makes gtest skip the test's body, so the tests can use the engine
    // without asking again.
    void SetUp() override { ASSERT_NE(nullptr, m_engine.Get()) << m_engine.Error(); }
    // Runs after each test's body, so a message box raised while loading fails a test whose own
    // checks all passed.
    void TearDown() override { EXPECT_TRUE(m_boxes.Boxes().empty()); }
};

TEST_F(SampleMapModels, EveryObjectOfTheObjectListLoads)
{
    MapObjRes::GetInstance()->Load();
    // An empty list would let the loop below pass without loading anything.
    ASSERT_LT(0, MapObjRes::GetInstance()->GetCount());
    for (int index = 0; index < MapObjRes::GetInstance()->GetCount(); ++index)
    {
        const MapResEntry* entry = MapObjRes::GetInstance()->GetByIndex(index);
        // A new object for each entry, so that one model's failure does not carry over to the
        // next; EXPECT lets the rest of the list be tried as well.
        MapObject object;
        EXPECT_TRUE(object.LoadModel(entry->m_path)) << entry->m_path;
    }
}

// Animations are numbered from 0, so the twelfth is number 11 and the model needs at least twelve
// of them.
TEST_F(SampleMapModels, TheGuideIdlesOnItsTwelfthAnimation)
{
    MapNpc guide;
    ASSERT_TRUE(guide.LoadModel("Res/MapRes/Npc/Guide01.dat"));
    EXPECT_LE(12, Count(guide.GetModel(), &IKepObject::GetAnimationCount));
    // The idle animation is asked for after one update, with no engine passed in.
    guide.Update(nullptr, 0.1f);
    int playing = -1;
    guide.GetModel()->GetAnimation(&playing);
    EXPECT_EQ(11, playing);
}

TEST_F(SampleMapModels, TheItemBoxHasItsThreeMotions)
{
    MapItemBox box;
    ASSERT_TRUE(box.Load(MapItemBox::kModelFile, 2, 2, 7));
    EXPECT_EQ(3, Count(box.GetModel(), &IKepObject::GetAnimationCount));
    // Motion 2 is the last of the three, as they count from 0. The update follows before the model
    // is asked what it plays.
    box.SetMotion(2, 0.0f, 0);
    box.Update(nullptr, 0.1f);
    int playing = -1;
    box.GetModel()->GetAnimation(&playing);
    EXPECT_EQ(2, playing);
}

// The decoration records select part 0 (the walls) skin 3 and part 1 (the trim) variant 1 skin
// 1, in either shell.
TEST_F(SampleMapModels, BothHouseShellsHoldThePartsTheDecorationsSelect)
{
    MapHouseRes::GetInstance()->Load();
    ASSERT_EQ(2, MapHouseRes::GetInstance()->GetCount());
    // Shell numbers start at 1, so the two shells are 1 and 2 and not 0 and 1.
    for (int index = 1; index <= 2; ++index)
    {
        const char* path = MapHouseRes::GetInstance()->FindByIndex(index)->m_path;
        MapHouseModel shell;
        ASSERT_TRUE(shell.Load(path)) << path;
        IKepObject* model = shell.GetModel();
        EXPECT_EQ(2, Count(model, &IKepObject::GetPartCount)) << path;
        EXPECT_EQ(1, VariantCount(model, 0)) << path;
        // Four skins make 3 the highest number, which is the wall skin the records select; in the
        // same way two variants and two skins on the trim make variant 1 with skin 1 the last
        // choice.
        EXPECT_EQ(4, SkinCount(model, 0, 0)) << path;
        EXPECT_EQ(2, VariantCount(model, 1)) << path;
        EXPECT_EQ(2, SkinCount(model, 1, 1)) << path;
        // Selects the trim as a decoration would; 0 is the engine's answer for success.
        EXPECT_EQ(0, model->SetPartVariant(1, 1, 1)) << path;
    }
}

TEST_F(SampleMapModels, EveryPieceOfFurnitureLoads)
{
    // The pieces are named here one by one, so a new piece of furniture has to be added to this
    // list to be tried.
    for (const char* path : { "Res/House/Furniture/Table01.dat", "Res/House/Furniture/Shelf01.dat",
                              "Res/House/Furniture/Bed01.dat", "Res/House/Furniture/Carpet01.dat",
                              "Res/House/Furniture/Bench01.dat", "Res/House/Furniture/Pavilion01.dat" })
    {
        MapFurniture piece;
        EXPECT_TRUE(piece.LoadModel(path)) << path;
    }
}

// The rods the map characters hold, one per character model: the line leaves from the tip bone,
// and the fishing plays animations 0 to 3 on them.
TEST_F(SampleMapModels, EveryFishingRodHasItsTipBoneAndFourAnimations)
{
    for (const char* path : { "Res/MapRes/EventRes/Mesh00/FishRod_A.dat", "Res/MapRes/EventRes/Mesh00/FishRod_B.dat",
                              "Res/MapRes/EventRes/Mesh00/FishRod_C.dat", "Res/MapRes/EventRes/Mesh00/FishRod_D.dat",
                              "Res/MapRes/EventRes/Mesh00/FishRod_E.dat" })
    {
        MapObject rod;
        ASSERT_TRUE(rod.LoadModel(path)) << path;
        // Stays -1 when the bone is not found. Number 0 is a valid bone, hence the check for 0 or
        // more.
        int tip = -1;
        rod.GetModel()->FindBone(&tip, "Bone39");
        EXPECT_LE(0, tip) << path;
        EXPECT_EQ(4, Count(rod.GetModel(), &IKepObject::GetAnimationCount)) << path;
    }
}

// The pond's fish with its hook bone and five animations, the float with its line bone and three,
// as the fishing manager and the fishing action make them; and the fishing's three effects of the
// match's table.
TEST_F(SampleMapModels, TheFishTheFloatAndTheFishingsEffectsLoad)
{
    // Set up before Initialize, so the shared manager is also reset when one of the ASSERTs below
    // leaves the test early.
    ScopedReset reset{ [] { ClientFishingMgr::GetInstance()->ResetForTests(); } };
    ClientFishingMgr::GetInstance()->Initialize(MapMgr::GetInstance());
    IKepObject* fish = ClientFishingMgr::GetInstance()->GetFish(0)->GetModel();
    ASSERT_NE(nullptr, fish);
    int hook = -1;
    fish->FindBone(&hook, "Bone01");
    EXPECT_LE(0, hook);
    EXPECT_EQ(5, Count(fish, &IKepObject::GetAnimationCount));
    FishFloat floatModel;
    ASSERT_TRUE(floatModel.Load());
    ASSERT_NE(nullptr, floatModel.GetModel());
    int tie = -1;
    floatModel.GetModel()->FindBone(&tie, "Bone01");
    EXPECT_LE(0, tie);
    EXPECT_EQ(3, Count(floatModel.GetModel(), &IKepObject::GetAnimationCount));
    floatModel.SetPosition(D3DXVECTOR3(10.0f, -3.0f, -20.0f));
    // The position is set first and the model updated after it, so the bone is asked for where the
    // float now stands.
    floatModel.Update(0.1f);
    D3DXVECTOR3 tied;
    floatModel.GetBoneWorldPosition(&tied);
    // The float stands at height -3, so a bone at its very origin would not pass: it has to lie
    // higher.
    EXPECT_GT(tied.y, -3.0f) << "the line is tied above the water";
    for (const char* path : { "Res/Effect/EftC/EF_Fish_Bite.Eft", "Res/Effect/EftC/EF_Fish_Bite_Wave.Eft",
                              "Res/Effect/EftC/EF_Float_Wave.Eft" })
    {
        // Stays null when the effect cannot be created, and in that case there is nothing to
        // release.
        IKepEffect* effect = nullptr;
        EXPECT_EQ(0, m_engine.Get()->CreateKepEffect(path, &effect)) << path;
        if (effect != nullptr)
            effect->Release();
    }
}

TEST_F(SampleMapModels, TheFruitTreeStandsAndShakesAndItsFruitLoads)
{
    ScopedReset reset{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    GathererMgr* gatherer = GathererMgr::GetInstance();
    gatherer->Initialize(m_engine.Get(), MapMgr::GetInstance());
    // The later steps need a working gatherer, so the test stops here if Initialize did not make
    // it active.
    ASSERT_TRUE(gatherer->IsActive());
    gatherer->CreateTree(0, 4, 6);
    // A tree is found again by the same three numbers it was created with, and the shake and the
    // fruit drop below name it by them too.
    ClientFruitTree* tree = gatherer->FindTree(0, 4, 6);
    ASSERT_NE(nullptr, tree);
    ASSERT_NE(nullptr, tree->GetModel());
    EXPECT_EQ(2, Count(tree->GetModel(), &IKepObject::GetAnimationCount));
    gatherer->StartTreeShake(0, 4, 6);
    // The shake is started on the gatherer and shows on the model after the gatherer's update.
    gatherer->Update(0.1f);
    int playing = -1;
    tree->GetModel()->GetAnimation(&playing);
    EXPECT_EQ(ClientFruitTree::kAnimShaking, playing);
    // The first number is the fruit's own and is what GetFruit asks for; the next three name the
    // tree it falls from.
    gatherer->DropFruit(1, 0, 4, 6, D3DXVECTOR3(30.0f, 0.0f, -40.0f));
    ASSERT_NE(nullptr, gatherer->GetFruit(1));
    EXPECT_NE(nullptr, gatherer->GetFruit(1)->GetModel());
}

TEST_F(SampleMapModels, TheTownsThreeEffectsLoad)
{
    MapEffectList* effects = MapEffectList::GetInstance();
    EXPECT_TRUE(effects->Load());
    EXPECT_EQ(MapEffectList::EffectCount, effects->GetLoadedCount());
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(effects->Play(MapEffectList::SwordHit, 0.3f, &at, &at, nullptr, nullptr));
    // The list is one shared instance that outlives the test, so its effects are released while
    // the fixture's engine still exists. The checks above are EXPECT, so a failure there does not
    // skip this.
    effects->Release();
}

}
