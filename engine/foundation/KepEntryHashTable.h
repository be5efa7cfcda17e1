#pragma once

class KepResourceEntry;

// Entries by their pooled (directory, name) pair, hashed on the two pointers. Several entries may
// share a pair (a loose file and the packs that hold the same path); the first in the chain wins.
class KepEntryHashTable
{
public:
    KepEntryHashTable();
    ~KepEntryHashTable();

    KepResourceEntry* Find(const char* directory, const char* name) const;
    KepResourceEntry* Find(const char* directory, const char* name, const char* packDirectory,
                           const char* packName) const;
    // At the chain's head; the table grows to 2n - 1 buckets when it holds more entries than buckets.
    void Insert(KepResourceEntry* entry);
    void Remove(KepResourceEntry* entry);
    // Moves the entry just ahead of the first entry of its chain that has none of flagMask's bits.
    void Reinsert(KepResourceEntry* entry, unsigned flagMask);

    int GetCount() const { return m_count; }
    int GetBucketCount() const { return m_bucketCount; }

private:
    KepEntryHashTable(const KepEntryHashTable&) = delete;
    KepEntryHashTable& operator=(const KepEntryHashTable&) = delete;

    unsigned BucketOf(const char* directory, const char* name) const;
    void Rebuild(int bucketCount);

    KepResourceEntry** m_buckets;
    int m_count;
    int m_bucketCount;
};
