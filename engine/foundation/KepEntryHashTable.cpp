/*
 * A chained hash table whose entries link through their own m_hashNext, so it neither allocates
 * per entry nor frees any. Hashing and comparing use addresses, so strings must come from one
 * pool, and an entry's directory and name must not change while it is linked. Chain order decides
 * which entry Find returns, and Rebuild preserves it for equal pairs. If the first bucket array
 * cannot be allocated, the table stays empty and its operations do nothing.
 */
#include "engine/foundation/KepEntryHashTable.h"

#include "engine/foundation/KepResourceEntry.h"

#include <cstdint>
#include <cstdlib>

namespace
{

const int kInitialBuckets = 1023;

}

KepEntryHashTable::KepEntryHashTable() : m_buckets(nullptr), m_count(0), m_bucketCount(0)
{
    m_buckets = static_cast<KepResourceEntry**>(std::calloc(kInitialBuckets, sizeof(KepResourceEntry*)));
    if (m_buckets != nullptr)
        m_bucketCount = kInitialBuckets;
}

KepEntryHashTable::~KepEntryHashTable()
{
    std::free(m_buckets);
}

unsigned KepEntryHashTable::BucketOf(const char* directory, const char* name) const
{
    // Addresses 4000 and 8000 give 1000 + 2000 = 3000, and 3000 % 1023 = bucket 954. Callers check
    // for zero buckets first, as the remainder would divide by zero.
    uintptr_t key = reinterpret_cast<uintptr_t>(directory) / 4 + reinterpret_cast<uintptr_t>(name) / 4;
    return static_cast<unsigned>(key % static_cast<uintptr_t>(m_bucketCount));
}

KepResourceEntry* KepEntryHashTable::Find(const char* directory, const char* name) const
{
    if (m_bucketCount == 0)
        return nullptr;
    for (KepResourceEntry* entry = m_buckets[BucketOf(directory, name)]; entry != nullptr; entry = entry->m_hashNext)
    {
        if (entry->m_directory == directory && entry->m_name == name)
            return entry;
    }
    return nullptr;
}

KepResourceEntry* KepEntryHashTable::Find(const char* directory, const char* name, const char* packDirectory,
                                          const char* packName) const
{
    if (m_bucketCount == 0)
        return nullptr;
    for (KepResourceEntry* entry = m_buckets[BucketOf(directory, name)]; entry != nullptr; entry = entry->m_hashNext)
    {
        if (entry->m_directory == directory && entry->m_name == name && entry->m_packDirectory == packDirectory &&
            entry->m_packName == packName)
            return entry;
    }
    return nullptr;
}

void KepEntryHashTable::Insert(KepResourceEntry* entry)
{
    if (m_bucketCount == 0)
        return;
    KepResourceEntry** head = &m_buckets[BucketOf(entry->m_directory, entry->m_name)];
    entry->m_hashNext = *head;
    *head = entry;
    ++m_count;
    // The 1024th entry in 1023 buckets makes the table grow to 2045.
    if (m_count > m_bucketCount)
        Rebuild(m_bucketCount * 2 - 1);
}

void KepEntryHashTable::Remove(KepResourceEntry* entry)
{
    if (m_bucketCount == 0)
        return;
    // Walking the links instead of the entries lets a chain's first entry be cut out like any
    // other. An entry that is not found changes nothing, the count included.
    for (KepResourceEntry** link = &m_buckets[BucketOf(entry->m_directory, entry->m_name)]; *link != nullptr;
         link = &(*link)->m_hashNext)
    {
        if (*link == entry)
        {
            *link = entry->m_hashNext;
            entry->m_hashNext = nullptr;
            --m_count;
            return;
        }
    }
}

void KepEntryHashTable::Reinsert(KepResourceEntry* entry, unsigned flagMask)
{
    // Unlinked first, so an entry already present is not chained twice; one not yet present is
    // simply added.
    Remove(entry);
    if (m_bucketCount == 0)
        return;
    KepResourceEntry** link = &m_buckets[BucketOf(entry->m_directory, entry->m_name)];
    // Given a chain of flagged, flagged, unflagged, the entry lands third. Entries of other pairs
    // in the same bucket are tested too.
    while (*link != nullptr && ((*link)->m_flags & flagMask) != 0)
        link = &(*link)->m_hashNext;
    entry->m_hashNext = *link;
    *link = entry;
    ++m_count;
}

void KepEntryHashTable::Rebuild(int bucketCount)
{
    KepResourceEntry** buckets =
        static_cast<KepResourceEntry**>(std::calloc(static_cast<size_t>(bucketCount), sizeof(KepResourceEntry*)));
    KepResourceEntry** tails =
        static_cast<KepResourceEntry**>(std::calloc(static_cast<size_t>(bucketCount), sizeof(KepResourceEntry*)));
    if (buckets == nullptr || tails == nullptr)
    {
        // Longer chains are slower, not wrong.
        std::free(buckets);
        std::free(tails);
        return;
    }
    KepResourceEntry** oldBuckets = m_buckets;
    int oldCount = m_bucketCount;
    m_buckets = buckets;
    // Must be set before the loop, since BucketOf divides by it.
    m_bucketCount = bucketCount;
    // Appending in the old chains' order keeps entries of one pair in their order.
    for (int i = 0; i < oldCount; ++i)
    {
        KepResourceEntry* entry = oldBuckets[i];
        while (entry != nullptr)
        {
            KepResourceEntry* next = entry->m_hashNext;
            unsigned bucket = BucketOf(entry->m_directory, entry->m_name);
            // Cut before appending, or the entry would drag the rest of its old chain into the new
            // bucket.
            entry->m_hashNext = nullptr;
            if (tails[bucket] == nullptr)
                buckets[bucket] = entry;
            else
                tails[bucket]->m_hashNext = entry;
            tails[bucket] = entry;
            entry = next;
        }
    }
    std::free(tails);
    std::free(oldBuckets);
}
