#pragma once

#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepShaderMgr.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

// The real engine over the real device, reading the sample installation the build made beside
// the programs (its packs, shader programs and meshes), in a hidden window of its own.
class SampleTreeEngineTest : public ::testing::Test
{
protected:
    explicit SampleTreeEngineTest(const wchar_t* title) : m_title(title) {}

    void SetUp() override
    {
        KepEngine::SetRenderFactory(nullptr);
        KepShaderMgr::SetProgramFolder(nullptr);
        engine = CreateKepEngine();
        ASSERT_NE(nullptr, engine);
        ASSERT_EQ(0, engine->InitResources());
        ASSERT_TRUE(engine->SetResourcePaths("Res"));
        params.m_width = 320;
        params.m_height = 240;
        wcsncpy(params.m_title, m_title, sizeof(params.m_title) / sizeof(params.m_title[0]) - 1);
        IKepState status(IKepState::KepStatusFailure);
        ASSERT_EQ(0, engine->Create(&status, &params, false));
    }

    void TearDown() override
    {
        if (engine != nullptr)
            engine->Release();
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

    ScopedCurrentDirectory current{ TestProgramPath("../bin") };
    IKepEngine* engine = nullptr;
    KepEngineInitParams params = {};

private:
    const wchar_t* m_title;
};
