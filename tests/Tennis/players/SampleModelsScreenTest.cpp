/*
 * Loads the sample player model table on a real match engine and makes three models from each
 * entry: match, town, then match again by mesh file name. Each model's animation count is read
 * back as soon as it is made, and the first one's once more at the end, so a creation that
 * disturbs another model on the same mesh shows up.
 */
#include "client/actors/CPlayerResTable.h"

#include "client/config/ClientLinks.h"
#include "engine/include/IKepObject.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/SampleMatchEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

int AnimationCount(IKepObject* model)
{
    // If the call writes nothing, -1 stays and matches neither 127 nor 27.
    int count = -1;
    model->GetAnimationCount(&count);
    return count;
}

void EmptyPlayerModels()
{
    CPlayerResTable::GetInstance()->Clear();
}

}

// Every sample model made by the real engine holds its 127 match animations, the 27 town ones
// when made for the town, and its 127 again when a match creation follows, for every object of
// the shared mesh.
TEST(SampleModels, EachModelHoldsItsMatchAnimationsAlsoAfterATownSetCreation)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    ScopedReset table(&EmptyPlayerModels);
    MessageBoxRecorder boxes;
    SampleMatchEngine engine(320, 240, L"Korvel player models");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    CPlayerResTable* models = CPlayerResTable::GetInstance();
    models->Load();
    ASSERT_EQ(11, models->GetEntryCount());
    std::vector<IKepObject*> made;
    for (int index = 0; index < models->GetEntryCount(); ++index)
    {
        const PlayerResEntry& entry = *models->GetEntry(index);
        IKepObject* match = models->CreateModel(entry.m_modelType, entry.m_modelNumber, false);
        ASSERT_NE(nullptr, match) << index;
        made.push_back(match);
        EXPECT_EQ(127, AnimationCount(match)) << index;
        IKepObject* town = models->CreateModel(entry.m_modelType, entry.m_modelNumber, true);
        ASSERT_NE(nullptr, town) << index;
        made.push_back(town);
        EXPECT_EQ(27, AnimationCount(town)) << index;
        IKepObject* again = models->CreateModelByName(entry.m_meshFile.c_str(), false);
        ASSERT_NE(nullptr, again) << index;
        made.push_back(again);
        EXPECT_EQ(127, AnimationCount(again)) << index;
        // The first match model is counted again now that a town and another match model have been
        // made from its mesh; 127 means neither creation changed its set.
        EXPECT_EQ(127, AnimationCount(match)) << index;
    }
    // The models go while the engine that made them still exists; it is destroyed with the test's
    // locals.
    for (IKepObject* model : made)
        model->Release();
    EXPECT_TRUE(boxes.Boxes().empty());
}
