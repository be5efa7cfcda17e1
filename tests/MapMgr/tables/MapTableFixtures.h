#pragma once

#include "client/config/CClientContext.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/engine/EngineMessageBoxes.h"
#include "tests/support/files/SetFileWriter.h"

#include <string>
#include <vector>

const char* const kMapTablesKey = "Map table tests";

// An installation in a temporary folder, current while it lives: the map mode's scripts written
// encrypted as the client reads them (a .xml or .ini path is stored as .set), and the boxes the
// readers' reports show recorded.
class MapTableTree
{
public:
    void Write(const std::string& path, const std::string& plain) const
    {
        const size_t dot = path.rfind('.');
        m_folder.WriteFile(path.substr(0, dot) + ".set", EncryptSetFile(plain, kMapTablesKey));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecorder::Box& box : m_boxes.Boxes())
            texts.push_back(std::string(box.text.begin(), box.text.end()));
        return texts;
    }

private:
    TempDirectory m_folder;
    ScopedCurrentDirectory m_cwd{ m_folder.Path() };
    ScopedDataKey m_key{ kMapTablesKey };
    EngineMessageBoxRecorder m_boxes;
};

// The sample installation of the data tool, current with its own key while it lives.
struct SampleTree
{
    ScopedCurrentDirectory cwd{ MapFixturesPath("Sample") };
    ScopedDataKey key{ SampleDataKey().c_str() };
    EngineMessageBoxRecorder boxes;
};

// The language of the client for the guard's life.
class ScopedLanguage
{
public:
    explicit ScopedLanguage(int index) : m_previous(g_clientContext.GetLanguageIndex())
    {
        g_clientContext.SetLanguage(index);
    }
    ~ScopedLanguage() { g_clientContext.SetLanguage(m_previous); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    int m_previous;
};
