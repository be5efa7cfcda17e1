#pragma once

#include "client/app/CSharedDialogIcons.h"
#include "client/config/CClientContext.h"
#include "client/data/items/ItemLists.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>

// The built sample GUI tree (fixtures/gui/Sample) on a real device, for smoke tests: its data key
// and texts, a real engine in a window of its own, the GUI's fonts and shared dialog speaking
// the texts, the item tables with their icons on the shared dialog, and the mouse kept off the
// screen. All of it is put back on every path out of the test. Header only: programs that use it
// link the application library.
class SampleGuiDevice
{
public:
    SampleGuiDevice(int width, int height, const wchar_t* title) : m_cwd(TestProgramPath("fixtures/gui/Sample"))
    {
        m_system.cursor = CGuiPoint(-100, -100);
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        if (!config || !config->SelectSection("Default") || config->FindValue("DataKey") == nullptr)
        {
            ADD_FAILURE() << "the sample tree has no data key";
            return;
        }
        KepSetDataKey(config->FindValue("DataKey"));
        g_clientContext.Reset();
        if (!g_clientContext.LoadTextTables())
        {
            ADD_FAILURE() << "the sample texts did not load";
            return;
        }
        m_engine = CreateKepEngine();
        if (m_engine == nullptr || !CreateDevice(width, height, title))
        {
            ADD_FAILURE() << "no real device";
            return;
        }
        KepGuiResManager* manager = KepGuiResManager::GetInstance();
        if (!manager->LoadFontList("Res/Script/Font/TTF.xml") ||
            !KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"))
        {
            ADD_FAILURE() << "the sample fonts or shared dialog did not load";
            return;
        }
        KepGuiDialog::GetSharedDialog()->SetTextTable(g_clientContext.GetTextTable());
        g_clientContext.SetDefaultFont(manager->GetDefaultFontFace(), manager->GetDefaultFontHeight());
        CSharedDialogIcons icons(KepGuiDialog::GetSharedDialog());
        if (!CreateItemLists(&icons))
        {
            ADD_FAILURE() << "the sample item tables or their icons did not load";
            return;
        }
        m_ready = true;
    }

    ~SampleGuiDevice()
    {
        ClearItemLists();
        CGuiFontCache::GetInstance()->Clear();
        KepGuiResManager::Shutdown();
        if (m_engine != nullptr)
            m_engine->Release();
        g_clientContext.Reset();
        KepSetDataKey(nullptr);
    }

    SampleGuiDevice(const SampleGuiDevice&) = delete;
    SampleGuiDevice& operator=(const SampleGuiDevice&) = delete;

    bool IsReady() const { return m_ready; }
    IKepEngine* Engine() const { return m_engine; }

    // Hands the window its messages, as the client's loop does before each frame.
    static void PumpMessages()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    // Draws the GUI over a cleared ground, then drawOver when given (a control outside any
    // layout), gives the display time to show it and reads the window back; false when there was
    // nothing to read.
    bool ShowAndCapture(CGuiRoot& root, D3DCOLOR ground, ScreenCapture& capture,
                        const std::function<void()>& drawOver = {})
    {
        if (m_engine->BeginFrame() == 0)
        {
            m_engine->Clear(ground);
            root.Render();
            if (drawOver)
                drawOver();
            m_engine->EndFrame();
            m_engine->Present(nullptr, nullptr);
        }
        Sleep(50);
        return capture.CaptureClientArea(m_engine->GetWindowHandle());
    }

private:
    bool CreateDevice(int width, int height, const wchar_t* title)
    {
        KepEngineInitParams params = {};
        params.m_width = width;
        params.m_height = height;
        wcsncpy(params.m_title, title, sizeof(params.m_title) / sizeof(params.m_title[0]) - 1);
        IKepState status(IKepState::KepStatusFailure);
        // As the client: the resource paths before the device, whose shaders are read through them
        // (without them skinned models draw nothing where they stand).
        return m_engine->InitResources() == 0 && m_engine->SetResourcePaths("Res") &&
               m_engine->Create(&status, &params, false) == 0 && KepGuiResManager::CreateDevice(m_engine);
    }

    ScopedCurrentDirectory m_cwd;
    // The mouse off the screen, the tick standing still.
    ScriptedGuiSystem m_system;
    ScopedGuiSystem m_handedSystem{ &m_system };
    IKepEngine* m_engine = nullptr;
    bool m_ready = false;
};
