/*
 * Hooks the log manager's output for the object's lifetime and stores each message under a mutex,
 * so that a test can query the lines while other threads still log.
 */
#pragma once

#include "CLogManager.h"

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
        // The reset comes first, so settings left by earlier code do not affect what the hook
        // receives.
        CLogManager::GetInstance()->ResetForTest();
        CLogManager::GetInstance()->SetOutputHook(&NetLogCapture::Hook, this);
    }
    ~NetLogCapture() { CLogManager::GetInstance()->ResetForTest(); }

    std::vector<std::wstring> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy, so the caller can walk it without the lock while new lines arrive.
        return m_Lines;
    }

    bool Contains(const std::wstring& text)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::wstring& line : m_Lines)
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
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        // The text is copied into a string, so the message pointer is needed only during the call.
        self->m_Lines.push_back(message);
    }

    std::mutex m_Mutex;
    std::vector<std::wstring> m_Lines;
};
