#pragma once

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "engine/include/KepExports.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

// The fixture trees the data tool installs at build time below the tests' folder:
// fixtures/shell-context/Install (ContextFixtures/, key kShellFixturesKey) and
// fixtures/shell-context/Sample (the sample data tree, its scripts loose).
const char* const kShellFixturesKey = "Korvel shell fixtures";

inline std::string ShellFixturesPath()
{
    return TestProgramPath("fixtures/shell-context");
}

// Every test starts from the constructed configuration and context and a fixed random source,
// and gets them back afterwards. Nothing is handed down unless the test hands it.
class ShellContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedConfig = new CClientConfig(g_clientConfig);
        g_clientConfig = CClientConfig();
        g_clientContext.Reset();
        CClientContext::SetRandomSource(FixedRandom);
        s_random = 0;
    }

    void TearDown() override
    {
        g_clientConfig = *m_savedConfig;
        delete m_savedConfig;
        g_clientContext.Reset();
        CClientContext::SetRandomSource(nullptr);
        CClientContext::SetSystemLanguageSource(nullptr);
        KepSetDataKey(nullptr);
    }

    // Loads the fixture tree's text tables in a language (with underscore).
    static bool LoadFixtureTexts(int languageIndex)
    {
        KepSetDataKey(kShellFixturesKey);
        g_clientContext.SetLanguage(languageIndex);
        return g_clientContext.LoadTextTables();
    }

    static int FixedRandom() { return s_random; }
    inline static int s_random = 0;

    CClientConfig* m_savedConfig = nullptr;
};

// A ShellContextTest run in the installed fixture tree.
class ShellFixtureTreeTest : public ShellContextTest
{
protected:
    ScopedCurrentDirectory m_cwd{ ShellFixturesPath() + "/Install" };
};
