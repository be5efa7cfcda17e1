/*
 * Loads fixture motion lists into the manager's slots and checks the records read, the lookups by
 * name and index, and the mapping from player type and model to a slot. A list has its faces first
 * and its motions after them, because a motion names its faces and stores their indexes. Failures
 * show in three ways: the return value, the engine's trace message and, for a missing label, a
 * message box. The manager is a singleton, so the fixture resets its lists around a test.
 */
#include "client/actors/MotionManager.h"

#include "engine/include/KepExports.h"
#include "tests/actors/MotionListFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class MotionLists : public testing::Test
{
protected:
    TennisFixtureTree m_tree;
    ScopedMotionLists m_lists;
    MotionManager* manager = MotionManager::GetInstance();
};

// Returns a copy, so a later trace does not change a text already taken. Call it straight after
// the step under test, before another trace can replace the message.
std::string LastTrace()
{
    return KepGetTraceMsgA();
}

}

TEST_F(MotionLists, ReadsTheFacesThenTheMotionsUpToTheNextPart)
{
    ASSERT_TRUE(LoadMotionFixture(0, "Res/Script/ETC/MotionCases.ini"));
    EXPECT_TRUE(manager->IsLoaded(0));
    EXPECT_FALSE(manager->IsLoaded(1));
    const FacialAnimRecord* blink = manager->GetFacialAnim(0, 0);
    ASSERT_NE(nullptr, blink);
    EXPECT_EQ("Blink", blink->m_name);
    EXPECT_EQ(2u, blink->m_repeat);
    ASSERT_EQ(2u, blink->m_frames.size());
    EXPECT_EQ(1, blink->m_frames[1].m_skin);
    EXPECT_FLOAT_EQ(0.2f, blink->m_frames[1].m_seconds);
    // The total is the sum of one pass, 0.1 + 0.2, without the repeats.
    EXPECT_FLOAT_EQ(0.3f, blink->m_totalSeconds);
    EXPECT_EQ(nullptr, manager->GetFacialAnim(0, 5));
    EXPECT_EQ(nullptr, manager->GetFacialAnim(0, -1));
    EXPECT_EQ(nullptr, manager->GetFacialAnim(11, 0));

    const MotionRecord* fun = manager->FindMotion(0, "MT_Fun");
    ASSERT_NE(nullptr, fun);
    EXPECT_EQ(121, fun->m_matchAnimation);
    EXPECT_EQ(12, fun->m_townAnimation);
    EXPECT_FALSE(fun->m_loop);
    // Faces are found without case, motions with it.
    EXPECT_EQ((std::vector<int>{ 4, 0 }), fun->m_facialGroups);
    // The result is the index of the face, the same 4 that MT_Fun stores first in its groups.
    EXPECT_EQ(4, manager->FindFacialAnim(0, "SMILE"));
    EXPECT_EQ(nullptr, manager->FindMotion(0, "mt_fun"));
    EXPECT_NE(std::string::npos, LastTrace().find("There is no motion animation by this name (mt_fun)")) << LastTrace();
    EXPECT_TRUE(manager->FindMotion(0, "MT_QVM_CHAT_IDLE")->m_facialGroups.empty());
    EXPECT_TRUE(manager->FindMotion(0, "MT_RootIdle")->m_loop);
    // A section after the motions' part ends belongs to no part.
    EXPECT_EQ(nullptr, manager->FindMotion(0, "MT_AfterTheEnd"));
    EXPECT_EQ(-1, manager->FindFacialAnim(0, "Tears"));
    EXPECT_NE(std::string::npos, LastTrace().find("There is no facial animation by this name (Tears)")) << LastTrace();
}

TEST_F(MotionLists, AListThatFailsLeavesItsSlotNotLoadedWithTheRecordsReadBefore)
{
    struct Case
    {
        const char* file;
        const char* trace;
        size_t boxes;
    };
    for (const Case& c :
         { Case{ "Res/Script/ETC/MotionNoMotion.ini", "ERROR : <Motion> section not found", 0 },
           Case{ "Res/Script/ETC/MotionUnknownFace.ini", "There is no facial animation by this name (Tears)", 0 },
           Case{ "Res/Script/ETC/MotionMissingLabel.ini", "", 1 }, Case{ "Res/Script/ETC/MotionAbsent.ini", "", 0 } })
    {
        MessageBoxRecorder boxes;
        // All cases use slot 2, so what one list left there must go before the next is read.
        manager->Reset();
        EXPECT_FALSE(LoadMotionFixture(2, c.file)) << c.file;
        EXPECT_FALSE(manager->IsLoaded(2)) << c.file;
        // An empty text is found in any string, so the two cases without a trace pass here
        // whatever was traced.
        EXPECT_NE(std::string::npos, LastTrace().find(c.trace)) << c.file << ": " << LastTrace();
        EXPECT_EQ(c.boxes, boxes.Boxes().size()) << c.file;
        if (!boxes.Boxes().empty())
        {
            EXPECT_NE(std::wstring::npos, boxes.Boxes()[0].text.find(L"Could not find label. \"Random\"")) << c.file;
        }
    }
    manager->Reset();
    // The load fails as in the case above. MT_Fun is then refused because the slot is not loaded,
    // whatever records it holds.
    LoadMotionFixture(2, "Res/Script/ETC/MotionUnknownFace.ini");
    EXPECT_EQ(nullptr, manager->FindMotion(2, "MT_Fun"));
    EXPECT_NE(std::string::npos, LastTrace().find("has not yet been loaded")) << LastTrace();
    // A failed slot can be loaded again without a Reset in between.
    ASSERT_TRUE(LoadMotionFixture(2, "Res/Script/ETC/MotionCases.ini"));
    EXPECT_EQ(121, manager->FindMotion(2, "MT_Fun")->m_matchAnimation);
}

TEST_F(MotionLists, AHandleIsTheSlotOfACharacterThePetsOrTheSpecialModel)
{
    SampleFixtureTree sample;
    struct Case
    {
        int playerType;
        int model;
        int slot;
    };
    // Types 0 to 2 use the model number, 0 to 4, as the slot, and type 3 adds 5 to it, so model 2
    // gives 7. Model 5 is accepted for type 2 alone and has slot 10.
    for (const Case& c : { Case{ 0, 0, 0 }, Case{ 1, 4, 4 }, Case{ 2, 3, 3 }, Case{ 3, 2, 7 }, Case{ 3, 0, 5 },
                           Case{ 2, 5, 10 }, Case{ 0, 5, -1 }, Case{ 1, 5, -1 }, Case{ 3, 5, -1 }, Case{ 4, 0, -1 },
                           Case{ -1, 0, -1 }, Case{ 0, -1, -1 } })
    {
        EXPECT_EQ(c.slot, manager->GetHandle(c.playerType, c.model)) << c.playerType << " " << c.model;
        if (c.slot < 0)
        {
            EXPECT_NE(std::string::npos, LastTrace().find("Invalid player type")) << LastTrace();
        }
    }
}
