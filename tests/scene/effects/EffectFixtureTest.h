#pragma once

#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/scene/effects/KepEffect.h"
#include "engine/scene/effects/KepEffectFile.h"
#include "engine/scene/effects/KepEffectManager.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

// The scripted engine in a fresh folder, with the effect manager emptied; Install copies the
// data tool's effect fixtures below Res/Effect/ for the engine to scan.
struct EffectFixtureTest : ::testing::Test
{
    TempDirectory root;
    ScopedCurrentDirectory current{ root.Path() };
    ScriptedEngine scripted;

    void SetUp() override
    {
        KepEffectManager::GetInstance()->ResetForTests();
        ASSERT_EQ(0, scripted.Create());
    }

    void TearDown() override { KepEffectManager::GetInstance()->ResetForTests(); }

    static std::string Fixture(const std::string& name)
    {
        return TempDirectory::ReadFile(EffectFixturesPath() + "/" + name);
    }

    void Install(const std::string& name, const std::string& installedAs)
    {
        ASSERT_TRUE(root.WriteFile("Res/Effect/" + installedAs, Fixture(name)));
    }

    void Scan() { ASSERT_TRUE(scripted.engine->SetResourcePaths("Res")); }

    // An effect of the caller's, read straight from a fixture; null when it does not load.
    static KepEffect* LoadFixture(const std::string& name)
    {
        FileStream stream;
        if (!stream.Open((EffectFixturesPath() + "/" + name).c_str(), 0))
            return nullptr;
        KepResInstance* loaded = KepLoadEffect(&stream);
        stream.Close();
        return static_cast<KepEffect*>(loaded);
    }
};
