/*
 * Runs the particle system on a real device against a sample resource tree: it loads a scene,
 * checks names and textures, plays emitters and counts the pixels they light. The fixture sets the
 * data key before the base set-up, then removes emitters and key before the base tear-down,
 * because both are reached outside the fixture and would carry over into the next test. Tests
 * address emitters by their offset from the first one's id. Drawing goes through one helper that
 * updates the manager and renders frame by frame.
 */
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepFactories.h"
#include "engine/scene/effects/KepParticleEmit.h"
#include "engine/scene/effects/KepParticleMgr.h"
#include "tests/support/engine/SampleTreeEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
// The real engine drawing the sample tree's particles; the sample's definitions are encrypted
// with its own DataKey.
struct ParticleSmokeTest : SampleTreeEngineTest
{
    ParticleSmokeTest() : SampleTreeEngineTest(L"Korvel particles") {}

    // The key is read before the engine narrows the file search to Res/.
    void SetUp() override
    {
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        // The && chain asks for the key only once the section is selected. A failure here returns
        // before the base set-up has run; gtest then skips the test body but still calls TearDown.
        ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
        KepSetDataKey(config->FindValue("DataKey"));
        SampleTreeEngineTest::SetUp();
    }

    void TearDown() override
    {
        KepParticleMgr::GetInstance()->RemoveAllEmitters();
        KepSetDataKey(nullptr);
        SampleTreeEngineTest::TearDown();
    }

    // The scene's emitters in order, 0 to 4; ids are never reused in the process.
    KepParticleEmit* Emitter(int index)
    {
        KepParticleMgr* manager = KepParticleMgr::GetInstance();
        // Three emitters share this name, so the lookup relies on getting the first. Ids must
        // follow on from it: if the first is 12, Emitter(3) asks for 15, the Smoke_Ring.
        IKepEffParticleObj* first = manager->GetEmitter("Court_Dust", true);
        return first != nullptr ? static_cast<KepParticleEmit*>(manager->GetEmitterById(first->GetUniqueId() + index))
                                : nullptr;
    }

    // Lit pixels of the back buffer after frames of 50 ms looking down +z from (0, 1, -6).
    int DrawFrames(int frames)
    {
        D3DXMATRIX view, projection;
        const D3DXVECTOR3 eye(0.0f, 1.0f, -6.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 320.0f / 240.0f, 0.1f, 100.0f);
        for (int frame = 0; frame < frames; ++frame)
        {
            // -1 keeps a failed frame apart from a black screen, so a test that expects 0 lit
            // pixels cannot pass by accident.
            if (engine->BeginFrame() != 0)
                return -1;
            engine->Clear(0xFF000000);
            engine->SetTransform(D3DTS_VIEW, &view);
            engine->SetTransform(D3DTS_PROJECTION, &projection);
            KepParticleMgr::GetInstance()->Update(50.0f);
            engine->RenderParticles();
            engine->EndFrame();
            // The last frame stays unpresented because presenting may discard the back buffer that
            // is about to be read. Six frames advance the particles 300 ms with five presents.
            if (frame + 1 == frames)
                break;
            engine->Present(nullptr, nullptr);
        }
        const RECT screen = { 0, 0, 320, 240 };
        return CountLitPixels(engine->GetDevice(), screen);
    }
};
}

TEST_F(ParticleSmokeTest, LoadsTheSampleSceneWithItsTexturesAndSprayVectors)
{
    ASSERT_EQ(0, engine->LoadParticleScene("Res/Effect/Particle/Scene_Sample.ini"));
    ASSERT_EQ(5, KepParticleMgr::GetInstance()->GetEmitterCount());
    const char* const names[] = { "Court_Dust", "Court_Dust", "Court_Dust", "Smoke_Ring", "Def_000" };
    for (int index = 0; index < 5; ++index)
    {
        KepParticleEmit* emitter = Emitter(index);
        ASSERT_NE(nullptr, emitter);
        EXPECT_STREQ(names[index], emitter->GetName());
        EXPECT_TRUE(emitter->IsTextureLoaded()) << names[index];
    }
    EXPECT_TRUE(Emitter(3)->GetDefinition().m_startListLoaded);
    EXPECT_TRUE(Emitter(3)->GetDefinition().m_endListLoaded);
    EXPECT_EQ(-1.0f, Emitter(0)->GetDisplayUntil()) << "the dust is endless";

    IKepEffParticleObj* attack = nullptr;
    IKepEffParticleObj* defence = nullptr;
    ASSERT_EQ(0, engine->CreateKepParticleFromFile("Res/Effect/Particle/Att_000.ssp", &attack));
    ASSERT_EQ(0, engine->CreateKepParticleFromFile("Res/Effect/Particle/Def_000.ssp", &defence));
    EXPECT_STREQ("Att_000", attack->GetName());
    EXPECT_STREQ("Def_000", defence->GetName());
    EXPECT_TRUE(attack->IsTextureLoaded() && defence->IsTextureLoaded());
}

TEST_F(ParticleSmokeTest, LoadsTheSevenFlareTextures)
{
    for (int index = 0; index < 7; ++index)
    {
        char path[64];
        std::snprintf(path, sizeof(path), "Res/Effect/Extra/flare%d", index);
        IKepTextureHandle* texture = nullptr;
        EXPECT_EQ(0, engine->CreateKepTextureFromFile(path, 1, 0, D3DFMT_A8R8G8B8, &texture)) << path;
        ASSERT_NE(nullptr, texture) << path;
        EXPECT_EQ(64, texture->GetWidth()) << path;
        // The handle belongs to the test and is given back on each turn; the null assertion above
        // keeps this call valid.
        texture->Release();
    }
}

TEST_F(ParticleSmokeTest, DrawsPlayedSceneEmittersOnTheRealDevice)
{
    ASSERT_EQ(0, engine->LoadParticleScene("Res/Effect/Particle/Scene_Sample.ini"));
    EXPECT_EQ(0, DrawFrames(2)) << "scene emitters wait to be played";
    const D3DXVECTOR3 centre(0.0f, 1.0f, 0.0f);
    // The returned id must be the scene emitter's own, which shows that the loaded emitter was
    // played and not a fresh one. The centre is the camera's target, so the particles land
    // mid-screen.
    ASSERT_EQ(Emitter(4)->GetUniqueId(), KepParticleMgr::GetInstance()->PlayEmitter("Def_000", &centre, 1));
    ASSERT_EQ(Emitter(3)->GetUniqueId(), KepParticleMgr::GetInstance()->PlayEmitter("Smoke_Ring", &centre, -1));
    EXPECT_GT(DrawFrames(6), 200);
}
