/*
 * Plays sample effects and draws trails through a real engine set up on the sample installation,
 * so resource files, parsing and device calls are covered together. One test creates three
 * effects, plays them, renders three frames and then reads the manager's instances; the other
 * feeds points to a single trail and draws it with three textures in turn. Rendering sits between
 * BeginFrame and EndFrame, and a failed BeginFrame ends the test before anything is drawn.
 */
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/scene/effects/KepEffect.h"
#include "engine/scene/effects/KepEffectManager.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"
#include "tests/support/engine/SampleTreeEngine.h"

#include <gtest/gtest.h>

namespace
{
// The real engine on the sample installation.
struct EffectSmokeTest : SampleTreeEngineTest
{
    EffectSmokeTest() : SampleTreeEngineTest(L"Korvel effects") {}
};
}

TEST_F(EffectSmokeTest, PlaysTheSampleEffectsOnARealDevice)
{
    struct Case
    {
        const char* path;
        int tracks;
        bool looping;
    };
    // The last effect has no tracks, yet it must still be created and played without an error.
    const Case cases[] = {
        { "Res/Effect/EftA/EF_Hit_A.eft", 2, false },
        { "Res/Effect/EftC/EF_Item_Cube_Loop.Eft", 2, true },
        { "Res/Effect/EftA/EF_Empty.eft", 0, false },
    };
    IKepEffect* effects[3] = {};
    const D3DXVECTOR3 position(0.0f, 0.0f, 5.0f);
    const D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
    for (int index = 0; index < 3; ++index)
    {
        ASSERT_EQ(0, engine->CreateKepEffect(cases[index].path, &effects[index])) << cases[index].path;
        const KepEffect* effect = static_cast<KepEffect*>(effects[index]);
        EXPECT_EQ(cases[index].tracks, effect->m_trackCount) << cases[index].path;
        EXPECT_EQ(cases[index].looping, effect->m_looping != 0) << cases[index].path;
        EXPECT_EQ(0, engine->PlayEffect(effects[index], 1.0f, &position, &direction, nullptr, nullptr, 0));
    }
    const KepEffect* cube = static_cast<KepEffect*>(effects[1]);
    // This walk needs the cube effect to have at least one entry at each level, from part down to
    // texture.
    const KepTextureRecord* glow =
        cube->m_mesh.GetPart(0)->m_variants[0]->m_materials[0].m_slots[0].front()->m_textures.front();
    ASSERT_NE(nullptr, glow->resource) << "the glow's image list is found beside the effect";
    EXPECT_NE(0, glow->resource->m_isImageList);
    EXPECT_EQ(3u, glow->resource->m_frames.size());

    for (int frame = 0; frame < 3; ++frame)
    {
        ASSERT_EQ(0, engine->BeginFrame());
        EXPECT_EQ(0, engine->UpdateAndRenderEffects());
        engine->EndFrame();
    }
    // Index 1 is the cube only while instances keep the order of the PlayEffect calls and the
    // first effect is still listed after three frames.
    const KepEffectInstance* cubeInstance = KepEffectManager::GetInstance()->GetInstances().at(1);
    EXPECT_EQ(cube, cubeInstance->m_effect);
    EXPECT_NE(0, cubeInstance->m_texAnimated);
    EXPECT_NEAR(0.3f, cubeInstance->m_texPeriod, 1e-5f);
    EXPECT_EQ(0, engine->StopAllEffects());
    // Instances point at their effect through m_effect, so they are stopped before these
    // references are given up.
    for (IKepEffect* effect : effects)
        effect->Release();
}

TEST_F(EffectSmokeTest, DrawsATrailWithEachSampleTrailTexture)
{
    const char* textures[] = { "Res/Effect/EftA/EF_RacketTail00", "Res/Object/Ball/Tail01",
                               "Res/Effect/Extra/FootTrail" };
    IKepEffTrailObj* trail = nullptr;
    ASSERT_EQ(0, engine->CreateKepTrail(0, &trail));
    ASSERT_EQ(1, trail->Init(15, 2));
    trail->SetSampleInterval(0.0f);
    trail->SetMaxLength(20.0f);
    trail->SetActive(true);
    for (const char* name : textures)
    {
        IKepTextureHandle* texture = nullptr;
        ASSERT_EQ(0, engine->CreateKepTextureFromFile(name, 1, 1, D3DFMT_A8R8G8B8, &texture)) << name;
        ASSERT_NE(nullptr, texture->GetTexture()) << name;
        for (int step = 0; step < 5; ++step)
        {
            // Each pair is an upright edge one unit tall, moving from x = 0 to x = 4. The trail is
            // shared by all three textures, so the next texture starts with a jump back to x = 0.
            const D3DXVECTOR3 a(static_cast<float>(step), 0.0f, 5.0f);
            const D3DXVECTOR3 b(static_cast<float>(step), 1.0f, 5.0f);
            EXPECT_EQ(1, trail->Update(16.0f, &a, &b));
        }
        ASSERT_EQ(0, engine->BeginFrame());
        EXPECT_EQ(1, trail->Render(texture));
        engine->EndFrame();
        texture->Release();
    }
    trail->Release();
}
