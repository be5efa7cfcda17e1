#pragma once

#include "KepExports.h"
#include "KepGuiResManager.h"
#include "KepGuiXmlReport.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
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

inline const std::string& GuiFixturesPath()
{
    static const std::string path = [] {
        char full[MAX_PATH];
        DWORD length = GetFullPathNameA("fixtures/gui", MAX_PATH, full, nullptr);
        return length > 0 && length < MAX_PATH ? std::string(full) : std::string();
    }();
    return path;
}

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

    ScopedCurrentDirectory m_cwd{GuiFixturesPath() + "/Install"};
    GuiReportRecorder m_reports;
};
