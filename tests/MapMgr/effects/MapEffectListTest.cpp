/*
 * Loads the map's effects on a recording engine, plays them by index and compares the engine's
 * call log. The list loads in index order and stops at the first failure, so the loaded indexes
 * run from 0 without a gap. Release both frees the effects and stops those instances whose id the
 * caller asked for.
 */
#include "client/MapMgr/effects/MapEffectList.h"

#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The list on the recording engine (handed down by the bed), empty before and after every test.
class MapEffects : public testing::Test
{
protected:
    MatchTestBed bed;
    // Declared after the bed, so the closing Release runs while the engine that made the effects
    // is still there.
    ScopedReset fresh{ [] { MapEffectList::GetInstance()->Release(); } };
    MapEffectList* effects = MapEffectList::GetInstance();
};

TEST_F(MapEffects, LoadsTheTownsThreeEffectsInIndexOrder)
{
    ASSERT_TRUE(effects->Load());
    EXPECT_EQ(3, effects->GetLoadedCount());
    const std::vector<std::string> expected = {
        "CreateKepEffect Res/Effect/EftD/EF_Sword_Hit.Eft",
        "CreateKepEffect Res/Effect/EftD/EF_Attack_Mark.Eft",
        "CreateKepEffect Res/Effect/EftC/EF_Move_Mark.Eft",
    };
    EXPECT_EQ(expected, bed.engine.Calls("CreateKepEffect"));
    ASSERT_TRUE(effects->Load()) << "a second load starts again";
    EXPECT_EQ(3, effects->GetLoadedCount());
    // Entry 0 belongs to the first load; the recording engine keeps released effects in its list.
    EXPECT_TRUE(bed.engine.effects[0]->released) << "the first load's effects were released";
}

TEST_F(MapEffects, AFailedEffectEndsTheLoadKeepingTheOnesBefore)
{
    // Index 1 fails, so two creations are logged but one effect counts as loaded; index 0 stays
    // playable and index 1 is refused.
    bed.engine.failingFiles.insert("Res/Effect/EftD/EF_Attack_Mark.Eft");
    EXPECT_FALSE(effects->Load());
    EXPECT_EQ(1, effects->GetLoadedCount());
    EXPECT_EQ(2u, bed.engine.Calls("CreateKepEffect").size()) << "the move mark is not tried";
    const D3DXVECTOR3 at(5.0f, 0.0f, -5.0f);
    EXPECT_TRUE(effects->Play(MapEffectList::SwordHit, 0.3f, &at, &at, nullptr, nullptr));
    EXPECT_FALSE(effects->Play(MapEffectList::AttackMark, 1.0f, &at, &at, nullptr, nullptr));
}

TEST_F(MapEffects, PlaysOnlyLoadedIndexesAndStopsTheKeptOnesOnRelease)
{
    ASSERT_TRUE(effects->Load());
    const D3DXVECTOR3 at(15.0f, 0.0f, -25.0f);
    const D3DXVECTOR3 facing(0.0f, 0.0f, -1.0f);
    // 3 is one past the last index and -1 one below the first; both are refused before the engine
    // is called.
    for (int index : { 3, -1 })
        EXPECT_FALSE(effects->Play(index, 1.0f, &at, &facing, nullptr, nullptr)) << "index " << index;
    EXPECT_TRUE(bed.engine.Calls("PlayEffect").empty());

    // The last argument is null, so this instance is played but not remembered, and Release below
    // stops only instance 2.
    EXPECT_TRUE(effects->Play(MapEffectList::SwordHit, 0.3f, &at, &facing, nullptr, nullptr));
    int kept = -1;
    EXPECT_TRUE(effects->Play(MapEffectList::MoveMark, 1.0f, &at, &facing, nullptr, &kept));
    const std::vector<std::string> played = {
        "PlayEffect Res/Effect/EftD/EF_Sword_Hit.Eft 0.3 15,0,-25 0,0,-1 group 0",
        "PlayEffect Res/Effect/EftC/EF_Move_Mark.Eft 1 15,0,-25 0,0,-1 group 0",
    };
    EXPECT_EQ(played, bed.engine.Calls("PlayEffect"));
    EXPECT_EQ(2, kept) << "the id the engine gave";
    EXPECT_EQ(1, effects->GetKeptCount()) << "only an instance whose id was asked for is kept";

    effects->Release();
    EXPECT_EQ(std::vector<std::string>{ "StopEffect 2" }, bed.engine.Calls("StopEffect"));
    EXPECT_EQ(0, effects->GetLoadedCount());
    EXPECT_EQ(0, effects->GetKeptCount());
    for (const auto& effect : bed.engine.effects)
        EXPECT_TRUE(effect->released) << effect->name;
    EXPECT_FALSE(effects->Play(MapEffectList::SwordHit, 1.0f, &at, &facing, nullptr, nullptr)) << "nothing loaded now";
}

}
