#include "client/Tennis/tables/CDelayedCallQueue.h"

CDelayedCallQueue* CDelayedCallQueue::GetInstance()
{
    static CDelayedCallQueue queue;
    return &queue;
}

CDelayedCallQueue::~CDelayedCallQueue()
{
    Clear();
}

void CDelayedCallQueue::ResetForTests()
{
    GetInstance()->Clear();
}

bool CDelayedCallQueue::Add(float delayMs, Callback callback, void* object)
{
    if (callback == nullptr)
        return false;
    m_entries.push_back(Entry{ 0.0f, delayMs, object, callback, false });
    return true;
}

void CDelayedCallQueue::Update(float elapsedMs)
{
    for (Entry& entry : m_entries)
        entry.elapsed += elapsedMs;
    // A callback may run the queue again: only the outermost walk erases, so no walk loses the
    // entry it stands on.
    const bool outermost = !m_walking;
    m_walking = true;
    // The end is read again at each step: entries a callback appends are reached by this walk.
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry)
    {
        if (entry->done || entry->delay > entry->elapsed)
            continue;
        entry->done = true;
        entry->callback(entry->object);
    }
    if (!outermost)
        return;
    m_walking = false;
    EraseDone();
}

void CDelayedCallQueue::Clear()
{
    for (Entry& entry : m_entries)
        entry.done = true;
    if (!m_walking)
        m_entries.clear();
}

void CDelayedCallQueue::RemoveObject(const void* object)
{
    for (Entry& entry : m_entries)
    {
        if (entry.object == object)
            entry.done = true;
    }
    if (!m_walking)
        EraseDone();
}

size_t CDelayedCallQueue::GetCount() const
{
    size_t count = 0;
    for (const Entry& entry : m_entries)
        count += entry.done ? 0 : 1;
    return count;
}

void CDelayedCallQueue::EraseDone()
{
    m_entries.remove_if([](const Entry& entry) { return entry.done; });
}
