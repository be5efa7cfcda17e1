#pragma once

class KepResourceEntry;

// The base of every resource the resource manager loads. The reference count lives in the entry:
// a holder that got the resource through the manager gives it back with
// KepResourceManager::ReleaseEntry; a resource without entry is deleted by its holder.
class KepResInstance
{
public:
    KepResInstance() : m_entry(nullptr) {}
    virtual ~KepResInstance() {}

    KepResourceEntry* m_entry;
};
