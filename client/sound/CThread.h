#pragma once

#include "engine/include/KepPlatform.h"

#include <atomic>

// Owns one worker thread: the worker polls the running flag, the owner clears it and waits.
class CThread
{
public:
    typedef unsigned(__stdcall* ThreadProc)(void* argument);

    CThread();
    virtual ~CThread();

    // False when a thread is already running or cannot be started.
    bool StartThread(ThreadProc proc, void* argument);
    // Clears the running flag and waits for the thread to end; safe without a thread.
    void StopThread();

    bool IsRunning() const { return m_running.load() != 0; }
    void SetRunning(bool running) { m_running.store(running ? 1 : 0); }
    bool HasThread() const { return m_thread != INVALID_HANDLE_VALUE; }
    unsigned GetThreadId() const { return m_threadId; }

protected:
    // Read by the worker once per pass while the owner may clear it.
    std::atomic<int> m_running;
    HANDLE m_thread;
    unsigned m_threadId;

private:
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
};
