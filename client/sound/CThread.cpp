/*
 * Starts a worker with _beginthreadex and ends it by clearing a flag and waiting, with
 * INVALID_HANDLE_VALUE meaning that no thread is held.
 */
#include "client/sound/CThread.h"

#include <process.h>

CThread::CThread() : m_running(1), m_thread(INVALID_HANDLE_VALUE), m_threadId(0)
{
}

CThread::~CThread()
{
    StopThread();
}

bool CThread::StartThread(ThreadProc proc, void* argument)
{
    if (HasThread() || proc == nullptr)
        return false;
    // Set before the thread exists, or the worker could read 0 and leave at once.
    m_running.store(1);
    uintptr_t handle = _beginthreadex(nullptr, 0, proc, argument, 0, &m_threadId);
    if (handle == 0)
    {
        m_running.store(0);
        return false;
    }
    m_thread = reinterpret_cast<HANDLE>(handle);
    return true;
}

void CThread::StopThread()
{
    // Cleared before the wait, which has no time limit and relies on the worker seeing it.
    m_running.store(0);
    if (!HasThread())
        return;
    // Never called from the thread itself: it would wait for its own end.
    if (WaitForSingleObjectEx(m_thread, INFINITE, FALSE) != WAIT_FAILED && CloseHandle(m_thread))
        m_thread = INVALID_HANDLE_VALUE;
}
