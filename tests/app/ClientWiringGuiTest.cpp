#include "client/app/CClientApp.h"
#include "client/app/ClientWiring.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The GUI's start-up steps over the sample tree's scripts on the scripted engine: the sample
// loads, a missing font list or shared layout stops start-up, and so does a device that cannot
// be made.
TEST(ClientWiringGui, LoadTheSampleGuiAndStopWhenAListTheLayoutOrTheDeviceIsMissing)
{
    // Start-up hands the custom-control types down; they go back when the test ends.
    ScopedCustomControlTypes types;
    ScriptedGuiEngine engine;
    RecordingD3DXFactory d3dx;
    SetClientDevicesForTests(&engine.engine, nullptr);
    {
        ScopedCurrentDirectory sample(TestProgramPath("fixtures/gui/Sample"));
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
        KepSetDataKey(config->FindValue("DataKey"));
        EXPECT_EQ(-1, KepGuiDialog::GetRegisteredControlType("GuardianGameItem"));
        EXPECT_TRUE(LoadGuiFontLists());
        // The custom-control names are known before any layout loads.
        EXPECT_EQ(12, KepGuiDialog::GetRegisteredControlType("Custom"));
        EXPECT_EQ(58, KepGuiDialog::GetRegisteredControlType("GuardianGameItem"));
        EXPECT_FALSE(g_clientContext.GetDefaultFontFace().empty());
        EXPECT_GT(g_clientContext.GetDefaultFontHeight(), 0);
        EXPECT_TRUE(LoadSharedGui());
        EXPECT_NE(nullptr, KepGuiDialog::GetSharedDialog());
        ShutdownGui();
        EXPECT_EQ(nullptr, KepGuiResManager::GetInstance());
        EXPECT_EQ(nullptr, KepGuiDialog::GetSharedDialog());
    }
    {
        TempDirectory empty;
        ScopedCurrentDirectory nothing(empty.Path());
        EXPECT_FALSE(LoadGuiFontLists());
        EXPECT_FALSE(LoadSharedGui());
        ShutdownGui();
    }
    SetClientDevicesForTests(nullptr, nullptr);
    EXPECT_FALSE(LoadGuiFontLists());
    ShutdownGui();
    KepSetDataKey(nullptr);
    g_clientContext.Reset();
    KepGuiDialog::ResetForTests();
}
