/*
 * Keeps a copy of each line passed to its hook, behind a mutex because the writers and the test
 * may be on different threads.
 */
#pragma once

#include "client/net/CLogManager.h"

#include <mutex>
#include <string>
#include <vector>

// Collects every network diagnostic line while it lives (from any thread), and puts the log
// manager back to its defaults afterwards.
class NetLogCapture
{
public:
    NetLogCapture()
    {
        CLogManager::GetInstance()->ResetForTest();
        // The hook is static, so this travels as its context. The mutex member makes the object
        // uncopyable, so the pointer stays tied to one object.
        CLogManager::GetInstance()->SetOutputHook(&NetLogCapture::Hook, this);
    }
    ~NetLogCapture() { CLogManager::GetInstance()->ResetForTest(); }

    // Returns a copy, so the caller can walk it while new lines arrive.
    std::vector<std::wstring> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    bool Contains(const std::wstring& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::wstring& line : m_lines)
        {
            if (line.find(text) != std::wstring::npos)
                return true;
        }
        return false;
    }

private:
    static void Hook(const wchar_t* message, void* context)
    {
        NetLogCapture* self = static_cast<NetLogCapture*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.push_back(message);
    }

    std::mutex m_mutex;
    std::vector<std::wstring> m_lines;
};
