/*
 * Plays the launcher's message box, registry and window from memory. Boxes take their answers from
 * a queue in order. Registry values can be read or written only after a successful open or create,
 * until the key is closed or deleted. The window keeps the latest bar values and a list of opened
 * programs.
 */
#include "tests/support/handdown/ScriptedLauncherSeams.h"

#include "engine/include/KepMessageBox.h"

int ScriptedLauncherMessageBox::Show(const char* text, UINT type)
{
    m_boxes.push_back({ text, type });
    if (m_answers.empty())
        return KepMessageBoxDefaultAnswer(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::string ScriptedLauncherMessageBox::Describe() const
{
    std::string text;
    for (const Box& box : m_boxes)
        text += "[" + box.text + "]\n";
    return text;
}

bool ScriptedLauncherRegistry::OpenForRead()
{
    // A failed open also ends any earlier open state.
    m_open = keyExists && !deleted;
    return m_open;
}

bool ScriptedLauncherRegistry::Create()
{
    if (failCreate)
        return false;
    keyExists = true;
    deleted = false;
    m_open = true;
    return true;
}

bool ScriptedLauncherRegistry::QueryString(const char* name, size_t capacity, std::string* value)
{
    auto found = values.find(name);
    // The capacity includes the terminating zero, so a five-character value needs 6; on refusal
    // the output stays untouched.
    if (!m_open || found == values.end() || found->second.size() + 1 > capacity)
        return false;
    *value = found->second;
    return true;
}

bool ScriptedLauncherRegistry::SetString(const char* name, const std::string& value)
{
    if (!m_open || failSetValue == name)
        return false;
    values[name] = value;
    // Repeated writes are listed again, while the map keeps only the last value.
    writtenNames.push_back(name);
    return true;
}

void ScriptedLauncherRegistry::DeleteKey()
{
    m_open = false;
    keyExists = false;
    deleted = true;
    // The list of written names survives, so earlier writes can still be checked.
    values.clear();
}

void RecordingLauncherWindow::SetTotalBar(int percent)
{
    // Both bar setters share this lock, so their writes cannot overlap across threads.
    std::lock_guard<std::mutex> guard(m_lock);
    lastTotalBar = percent;
}

void RecordingLauncherWindow::SetFileBar(int percent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    lastFileBar = percent;
}

INT_PTR RecordingLauncherWindow::OpenProgram(const char* file, const char* parameters, const char* folder)
{
    openedPrograms.push_back(std::string(file) + " " + parameters + " in " + folder);
    return openResult;
}
