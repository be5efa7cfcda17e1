#pragma once

#include "client/gui/widgets/base/KepGuiXmlReport.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

// The trees the data tool installs below the tests' folder at build time:
// fixtures/gui/Install (FontFixtures/, key kGuiFixturesKey) and fixtures/gui/Sample (the sample
// data tree with its scripts and textures loose, key of its own Config.ini).
const char* const kGuiFixturesKey = "Korvel gui fixtures";

inline std::string GuiFixturesPath()
{
    return TestProgramPath("fixtures/gui");
}

// A real engine in a window of its own with the GUI's resource manager on its device, reading
// the current folder's Res/; the manager, the engine, its window and the data key go on every
// path out of the test.
class GuiSmokeEngine
{
public:
    GuiSmokeEngine(int width, int height, const wchar_t* title)
    {
        m_engine = CreateKepEngine();
        if (m_engine == nullptr)
            return;
        KepEngineInitParams params = {};
        params.m_width = width;
        params.m_height = height;
        wcsncpy(params.m_title, title, sizeof(params.m_title) / sizeof(params.m_title[0]) - 1);
        IKepState status(IKepState::KepStatusFailure);
        m_ready = m_engine->Create(&status, &params, true) == 0 && m_engine->SetResourcePaths("Res") &&
                  KepGuiResManager::CreateDevice(m_engine);
    }
    ~GuiSmokeEngine()
    {
        KepGuiResManager::Shutdown();
        if (m_engine != nullptr)
            m_engine->Release();
        KepSetDataKey(nullptr);
    }
    GuiSmokeEngine(const GuiSmokeEngine&) = delete;
    GuiSmokeEngine& operator=(const GuiSmokeEngine&) = delete;

    IKepEngine* Get() const { return m_engine; }
    bool IsReady() const { return m_ready; }

private:
    IKepEngine* m_engine = nullptr;
    bool m_ready = false;
};

// Records the reports of the GUI's data-file readers while it lives (they would otherwise reach
// the engine library's own message box, which a test cannot watch).
class GuiReportRecorder
{
public:
    GuiReportRecorder()
    {
        s_reports.clear();
        KepGuiSetXmlReport(&Record);
    }
    ~GuiReportRecorder() { KepGuiSetXmlReport(nullptr); }
    GuiReportRecorder(const GuiReportRecorder&) = delete;
    GuiReportRecorder& operator=(const GuiReportRecorder&) = delete;

    const std::vector<std::string>& Reports() const { return s_reports; }

private:
    static void Record(bool showBox, const char* format, ...)
    {
        char text[1024];
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        s_reports.push_back(std::string(showBox ? "" : "(no box) ") + text);
    }

    inline static std::vector<std::string> s_reports;
};

// Runs in the installed font fixtures with their key; reports are recorded, and no manager
// instance outlives a test.
class GuiFixtureTreeTest : public testing::Test
{
protected:
    void SetUp() override { KepSetDataKey(kGuiFixturesKey); }
    void TearDown() override
    {
        KepGuiResManager::ResetForTests();
        KepSetDataKey(nullptr);
    }

    ScopedCurrentDirectory m_cwd{ GuiFixturesPath() + "/Install" };
    GuiReportRecorder m_reports;
};
