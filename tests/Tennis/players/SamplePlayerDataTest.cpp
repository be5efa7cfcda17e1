/*
 * Checks the sample tree's player data without an engine. One test loads the model table and
 * compares each entry's type, number, mesh file and animation totals; another looks motions up by
 * name in the motion lists and compares their ids with their places in two name tables; the last
 * binds a face player to a character and reads its starting motion. The fixture supplies the tree
 * and the lists to all three and empties the shared model table, so no test depends on what
 * another loaded.
 */
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/actors/CPlayerResTable.h"
#include "client/actors/FacialEmotionPlayer.h"
#include "client/actors/MotionManager.h"
#include "tests/actors/MotionListFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

void EmptyPlayerModels()
{
    CPlayerResTable::GetInstance()->Clear();
}

// The sample tree's player models and motion lists, read with no box shown.
class SamplePlayerData : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the lists and the model table are put back while
    // the sample tree is still in place.
    SampleFixtureTree m_tree;
    ScopedReset m_table{ &EmptyPlayerModels };
    ScopedMotionLists m_lists;
    MessageBoxRecorder boxes;
};

// The order is the data under test: a name's index here is the town animation id its motion must
// carry, so MT_QVM_CHAT_IDLE, at index 11, must have id 11.
const char* const kTownMotions[] = {
    "MT_QVM_ATTIDLE",
    "MT_QVM_ATTRUN",
    "MT_QVM_DELAY",
    "MT_QVM_STDJUMP",
    "MT_QVM_FWDJUMP",
    "MT_QVM_SDEMAGE",
    "MT_QVM_BDEMAGE",
    "MT_QVM_DEATH",
    "MT_QVM_ATT0",
    "MT_QVM_ATT1",
    "MT_QVM_ATT2",
    "MT_QVM_CHAT_IDLE",
    "MT_QVM_CHAT_RUN",
    "MT_QVM_CHAT_SIT",
    "MT_QVM_CHAT_SITDOWN",
    "MT_QVM_CHAT_STANDUP",
    "MT_QVM_EMO_FUN",
    "MT_QVM_EMO_CRY",
    "MT_QVM_EMO_ANGRY",
    "MT_QVM_EMO_TAI_BOW",
    "MT_QVM_EMO_LOVE",
    "MT_QVM_FISHING_THROWLURE",
    "MT_QVM_FISHING_WAITING",
    "MT_QVM_FISHING_STRUGGLING",
    "MT_QVM_FISHING_FINISH",
    "MT_QVM_PICKING_GROUND",
    "MT_QVM_SHAKING_TREE",
};

}

TEST_F(SamplePlayerData, TheModelsAreTheCharactersAndPetsWithBothTheirSets)
{
    CPlayerResTable* table = CPlayerResTable::GetInstance();
    table->Load();
    ASSERT_EQ(11, table->GetEntryCount());
    for (int index = 0; index < 11; ++index)
    {
        const PlayerResEntry& entry = *table->GetEntry(index);
        // Entries 0 to 5 are type 0 with numbers 0 to 5; from 6 on they are type 1 and the number
        // starts again, so index 8 is type 1, number 2.
        const bool pet = index >= 6;
        EXPECT_EQ(pet ? 1 : 0, entry.m_modelType) << index;
        EXPECT_EQ(pet ? index - 6 : index, entry.m_modelNumber) << index;
        EXPECT_EQ(pet ? "Res/Char/Pet00/Pet00.Dat" : "Res/Char/Char00/Char00.Dat", entry.m_meshFile) << index;
        EXPECT_EQ(127, entry.m_matchAnimationTotal) << index;
        EXPECT_EQ(27, entry.m_townAnimationTotal) << index;
        EXPECT_EQ(1u, entry.m_matchAnimations.size()) << index;
        EXPECT_EQ(1u, entry.m_townAnimations.size()) << index;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Every list names the match motions at their ids (the hit files' names among them), the town
// motions at the town set's, the chat room's face-only emotes and the guardian's shot.
TEST_F(SamplePlayerData, EveryMotionListLoadsAndNamesTheMotionsAtTheirIds)
{
    MotionManager* manager = MotionManager::GetInstance();
    struct Pair
    {
        int playerType;
        int model;
    };
    // The pairs are no full grid: type 0 has models 0, 1 and 4, type 1 only 2, type 2 has 3 and 5,
    // and type 3 has 0 to 4.
    for (const Pair& pair : { Pair{ 0, 0 }, Pair{ 0, 1 }, Pair{ 1, 2 }, Pair{ 2, 3 }, Pair{ 0, 4 }, Pair{ 3, 0 },
                              Pair{ 3, 1 }, Pair{ 3, 2 }, Pair{ 3, 3 }, Pair{ 3, 4 }, Pair{ 2, 5 } })
    {
        const int slot = manager->GetHandle(pair.playerType, pair.model);
        ASSERT_GE(slot, 0) << pair.playerType << " " << pair.model;
        // The name table's last entry is left out of this loop. For the others the index is the
        // expected match animation id.
        for (int id = 0; id < kHitMotionNameCount - 1; ++id)
        {
            const MotionRecord* motion = manager->FindMotion(slot, (std::string("MT_") + kHitMotionNames[id]).c_str());
            ASSERT_NE(nullptr, motion) << slot << " " << kHitMotionNames[id];
            EXPECT_EQ(id, motion->m_matchAnimation) << slot << " " << kHitMotionNames[id];
        }
        for (int id = 0; id < 27; ++id)
        {
            const MotionRecord* motion = manager->FindMotion(slot, kTownMotions[id]);
            ASSERT_NE(nullptr, motion) << slot << " " << kTownMotions[id];
            EXPECT_EQ(id, motion->m_townAnimation) << kTownMotions[id];
        }
        for (const char* name : { "MT_Only_Face_Fun", "MT_Only_Face_Cry", "MT_Only_Face_Angry", "MT_Only_Face_Tai_Bow",
                                  "MT_Only_Face_Love" })
        {
            const MotionRecord* motion = manager->FindMotion(slot, name);
            ASSERT_NE(nullptr, motion) << name;
            EXPECT_FALSE(motion->m_facialGroups.empty()) << name;
        }
        // Only the presence of this motion is checked, not its id.
        ASSERT_NE(nullptr, manager->FindMotion(slot, "MT_Guardian_Shot"));
        EXPECT_EQ(126, manager->FindMotion(slot, "MT_TPM_UseItem")->m_matchAnimation);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SamplePlayerData, ACharacterBoundInEitherWorldStartsItsIdleFace)
{
    for (int mode : { 0, 1 })
    {
        FacialEmotionPlayer face;
        ASSERT_TRUE(face.Bind(mode, 0, 0));
        ASSERT_NE(nullptr, face.GetCurrent());
        EXPECT_EQ(mode == 0 ? "MT_RootIdle" : "MT_QVM_CHAT_IDLE", face.GetCurrent()->m_name);
        EXPECT_FALSE(face.GetTimeline().empty());
        // Starts at -1 so that the 0 expected below must have been written by Update, even with no
        // time elapsed.
        int skin = -1;
        face.Update(0.0f, &skin);
        EXPECT_EQ(0, skin);
    }
}
