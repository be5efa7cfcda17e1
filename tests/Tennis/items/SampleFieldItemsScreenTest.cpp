#include "client/Tennis/items/CFieldItemMgr.h"

#include "client/config/ClientLinks.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepObject.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/SampleMatchEngine.h"

#include <gtest/gtest.h>

// The sample battle items on the real engine: every effect and particle file they name exists in
// the installation, and so do the chick and the stone the transformations draw.
TEST(SampleFieldItems, LoadEveryDefinitionIconEffectAndModelWithoutABox)
{
    ScopedCurrentDirectory cwd(TennisFixturesPath("Sample"));
    MessageBoxRecorder boxes;
    SampleMatchEngine engine(320, 240, L"Korvel field items");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    CFieldItemMgr items(engine.Get());
    items.Load("Res/Script/ETC/Fielditem_EU.ini");
    ASSERT_EQ(21, items.GetDefinitionCount());
    EXPECT_EQ(20, items.GetIconCount());
    for (int index = 0; index < items.GetDefinitionCount(); ++index)
    {
        const FieldItemDefinition& definition = *items.GetDefinition(index);
        EXPECT_NE(nullptr, items.GetIcon(index)) << index;
        for (const FieldItemEffect& effect : definition.m_effects)
            EXPECT_NE(nullptr, effect.m_effect) << index << " " << effect.m_path;
        for (const FieldItemParticle& particle : definition.m_particles)
        {
            IKepEffParticleObj* emitter = nullptr;
            EXPECT_EQ(0, engine.Get()->CreateKepParticleFromFile(particle.m_path, &emitter)) << particle.m_path;
            if (emitter == nullptr)
                continue;
            emitter->Stop();
            emitter->SetSelfDestruct();
        }
    }
    EXPECT_EQ(1u, items.GetPreloadedModels().size());
    // The stone of condition 8 and the spider of a drop object, each with its one animation.
    for (const char* mesh : { "Res/StageObj/Extra/Moai.dat", "Res/Object/DropItemA/Spider.dat" })
    {
        IKepObject* model = nullptr;
        ASSERT_TRUE(engine.Get()->CreateKepObject(mesh, &model)) << mesh;
        int animations = 0;
        model->GetAnimationCount(&animations);
        EXPECT_EQ(1, animations) << mesh;
        model->Release();
    }
    items.ClearDefinitions();
    EXPECT_TRUE(boxes.Boxes().empty());
}
