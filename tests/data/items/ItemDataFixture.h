#pragma once

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemLists.h"
#include "engine/include/KepExports.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/RecordingIconImages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The trees MakeItemFixtures.py makes at build time below the tests' folder:
// fixtures/data-items/Sample (the sample data tree, scripts loose) and
// fixtures/data-items/Fixtures/<name> (its item and lottery files with one change each).
inline std::string ItemFixturesPath()
{
    return TestProgramPath("fixtures/data-items");
}

// Every test starts with empty tables, the constructed context with the sample's data key and
// English ("_en") texts, and leaves them so. Each load registers its icons in a fresh registry
// that stands in for the shared dialog, as start-up does once.
class ItemDataTest : public testing::Test
{
protected:
    // The language index of "_en".
    static const int kEnglish = 3;

    void SetUp() override
    {
        ResetState();
        ScopedCurrentDirectory sample(ItemFixturesPath() + "/Sample");
        ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
        ASSERT_TRUE(LoadTexts(kEnglish));
    }

    void TearDown() override
    {
        m_cwd.reset();
        ResetState();
        KepSetDataKey(nullptr);
    }

    static bool LoadTexts(int languageIndex)
    {
        ScopedCurrentDirectory sample(ItemFixturesPath() + "/Sample");
        g_clientContext.SetLanguage(languageIndex);
        return g_clientContext.LoadTextTables();
    }

    // Makes the sample tree, or a fixture tree when one is named, current for the rest of the test.
    void EnterTree(const char* fixture = nullptr)
    {
        m_cwd.reset();
        std::string path = ItemFixturesPath() + (fixture ? std::string("/Fixtures/") + fixture : "/Sample");
        m_cwd.reset(new ScopedCurrentDirectory(path));
    }

    bool LoadTree(const char* fixture = nullptr)
    {
        EnterTree(fixture);
        icons = RecordingIconImages();
        return CreateItemLists(&icons);
    }

    RecordingIconImages icons;

private:
    static void ResetState()
    {
        ClearItemLists();
        g_clientConfig = CClientConfig();
        g_clientContext.Reset();
    }

    std::unique_ptr<ScopedCurrentDirectory> m_cwd;
};
