#pragma once

#include "client/Tennis/tables/CBallSetTable.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <memory>
#include <string>

// The trees the data tool installs at build time below the tests' folder, their scripts loose:
// fixtures/tennis/Install (Fixtures/, key kTennisFixturesKey) and fixtures/tennis/Sample (the
// sample data tree, with the key of its own Save/Config.ini).
const char* const kTennisFixturesKey = "Korvel match fixtures";

inline std::string TennisFixturesPath(const std::string& tree)
{
    return TestProgramPath("fixtures/tennis/" + tree);
}

// Reading the installed fixtures: their folder current and their key set, both put back.
struct TennisFixtureTree
{
    ScopedCurrentDirectory cwd{ TennisFixturesPath("Install") };
    ScopedDataKey key{ kTennisFixturesKey };
};

// The key the sample tree's Save/Config.ini names (empty when it cannot be read).
inline std::string SampleTreeKey()
{
    std::unique_ptr<IKepIniParser> config(
        IKepIniParserFactory::OpenFromFile((TennisFixturesPath("Sample") + "/Save/Config.ini").c_str(), 0));
    char key[256] = {};
    if (config && config->SelectSection("Default"))
        config->GetString("DataKey", "", key, sizeof(key));
    return key;
}

// Reading the installed sample tree: its folder current and its key set, both put back.
struct SampleFixtureTree
{
    ScopedCurrentDirectory cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey key{ SampleTreeKey().c_str() };
};

// A stream over a text the test holds; the text must outlive it.
inline std::unique_ptr<IKepStream> TextStream(std::string& text)
{
    return std::unique_ptr<IKepStream>(KepStreamFactory::OpenFromMemory(reinterpret_cast<unsigned char*>(&text[0]),
                                                                        static_cast<unsigned>(text.size())));
}

// Header values as the sample's: distance divisor 100, start factor 20, minimum lob speed 22,
// start addend 8; every row split in thirds with the bridges at 1 and 2.
inline std::unique_ptr<CBallSetTable> MakeSampleBallTable()
{
    std::unique_ptr<CBallSetTable> table(new CBallSetTable);
    table->InitRows();
    table->m_distDivide = 100.0f;
    table->m_startSpeed = 20.0f;
    table->m_endSpeed = 10.0f;
    table->m_startMinSpeed = 22.0f;
    table->m_startAddSpeed = 8.0f;
    for (BallSetRow& row : table->m_rows)
    {
        for (int segment = 0; segment < 2; ++segment)
        {
            row.m_divide[segment] = 3.0f;
            row.m_bridge0[segment] = 1.0f;
            row.m_bridge1[segment] = 2.0f;
        }
        row.m_height[0] = 0.45f;
        row.m_height[1] = 0.5f;
        row.m_reduceDist = 0.4f;
    }
    return table;
}
