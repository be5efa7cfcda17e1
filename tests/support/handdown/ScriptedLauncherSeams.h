#pragma once

#include "launcher/ILauncherMessageBox.h"
#include "launcher/ILauncherRegistry.h"
#include "launcher/ILauncherWindow.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Doubles of the launcher's seams, for its patch steps without a window or a real registry.

// Records every box; answers from a script, then with the box's default button.
class ScriptedLauncherMessageBox : public ILauncherMessageBox
{
public:
    struct Box
    {
        std::string text;
        UINT type;
    };

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    int Show(const char* text, UINT type) override;

    const std::vector<Box>& Boxes() const { return m_boxes; }
    // The texts of all boxes, one per line, for failure messages.
    std::string Describe() const;

private:
    std::deque<int> m_answers;
    std::vector<Box> m_boxes;
};

// One registry key in memory; each operation can be made to fail.
class ScriptedLauncherRegistry : public ILauncherRegistry
{
public:
    bool keyExists = false;
    std::map<std::string, std::string> values;
    bool failCreate = false;
    // The value whose writing fails; empty for none.
    std::string failSetValue;
    std::vector<std::string> writtenNames;
    bool deleted = false;

    bool OpenForRead() override;
    bool Create() override;
    bool QueryString(const char* name, size_t capacity, std::string* value) override;
    bool SetString(const char* name, const std::string& value) override;
    void Close() override { m_open = false; }
    void DeleteKey() override;

private:
    bool m_open = false;
};

// Records what the steps show and start; opening a program answers openResult.
class RecordingLauncherWindow : public ILauncherWindow
{
public:
    INT_PTR openResult = 42;

    void SetTotalBar(int percent) override;
    void SetFileBar(int percent) override;
    void InvalidateTexts() override {}
    void StartProgressTimer() override { ++timerStarts; }
    void EnableStartButton() override { startEnabled = true; }
    void Close() override { ++closes; }
    INT_PTR OpenProgram(const char* file, const char* parameters, const char* folder) override;

    int timerStarts = 0;
    bool startEnabled = false;
    int closes = 0;
    std::vector<std::string> openedPrograms;
    int lastTotalBar = 0;
    int lastFileBar = 0;

private:
    std::mutex m_lock;
};
