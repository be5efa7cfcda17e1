#pragma once

#include <cstddef>
#include <list>

// Runs a function with one object argument after a delay in match frame time, so a paused
// match (frame time 0) holds every pending call. One queue for the whole program.
class CDelayedCallQueue
{
public:
    typedef void (*Callback)(void* object);

    static CDelayedCallQueue* GetInstance();

    // False, and nothing queued, for a null callback.
    bool Add(float delayMs, Callback callback, void* object);
    // Calls every entry that is due, in the order they were added; an entry a callback adds
    // with a delay of 0 or less runs in the same frame.
    void Update(float elapsedMs);
    // Drops every entry without calling it.
    void Clear();
    // Drops the entries of one object without calling them: its owner is going away mid-match.
    void RemoveObject(const void* object);
    size_t GetCount() const;

    // The program's queue emptied, for tests that share it.
    static void ResetForTests();

    ~CDelayedCallQueue();

private:
    CDelayedCallQueue() {}
    CDelayedCallQueue(const CDelayedCallQueue&) = delete;
    CDelayedCallQueue& operator=(const CDelayedCallQueue&) = delete;

    struct Entry
    {
        float elapsed;
        float delay;
        void* object;
        Callback callback;
        // Set once the entry has run or was dropped during a walk; unlinked when the walk ends.
        bool done;
    };

    void EraseDone();

    std::list<Entry> m_entries;
    // While Update walks the list, callbacks that clear or remove only mark entries done, so
    // the walk's position stays valid.
    bool m_walking = false;
};
