#include "IKepState.h"
#include "KepEngine.h"
#include "KepExports.h"
#include "KepShaderMgr.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The sample installation the build made beside the programs (Res/Shader.res among its packs).
std::string SampleTreePath()
{
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA("../bin", MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(full) : std::string();
}
}

TEST(KepShaderSmoke, TheRealEngineCreatesEveryProgramOfTheSampleTree)
{
    ScopedCurrentDirectory current(SampleTreePath());
    KepEngine::SetRenderFactory(nullptr);
    KepShaderMgr::SetProgramFolder(nullptr);
    IKepEngine* engine = CreateKepEngine();
    ASSERT_NE(nullptr, engine);
    ASSERT_EQ(0, engine->InitResources());
    ASSERT_TRUE(engine->SetResourcePaths("Res"));
    KepEngineInitParams params = {};
    params.m_width = 320;
    params.m_height = 240;
    wcscpy(params.m_title, L"Korvel shaders");
    IKepState status(IKepState::KepStatusFailure);
    KepTraceA("before the engine\n");
    ASSERT_EQ(0, engine->Create(&status, &params, false));

    KepShaderMgr* shaders = KepShaderMgr::GetInstance();
    EXPECT_EQ(0, shaders->GetFailureCount());
    EXPECT_EQ(8u, shaders->GetDeclarations().size());
    EXPECT_EQ(36u, shaders->GetVertexShaders().size());
    EXPECT_EQ(9u, shaders->GetPixelShaders().size());
    for (const auto* list : { &shaders->GetDeclarations(), &shaders->GetVertexShaders(), &shaders->GetPixelShaders() })
    {
        for (const KepShaderEntry& entry : *list)
            EXPECT_NE(nullptr, entry.m_object) << entry.m_name;
    }
    EXPECT_EQ(std::string::npos, std::string(KepGetTraceMsgA()).find("KepShaderMgr")) << KepGetTraceMsgA();

    engine->Release();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
}
