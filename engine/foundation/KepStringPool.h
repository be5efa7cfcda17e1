#pragma once

#include "engine/foundation/KepBlockArena.h"

// The engine-wide pool of interned texts: equal texts share one pointer, so names compare as
// pointers. Case-insensitive lookups return the first form of a text that was stored. Texts live
// until the pool is destroyed.
class KepStringPool
{
public:
    static void Create();
    static void Destroy();
    // The pool, made on first use when the engine has not made it yet.
    static KepStringPool* GetInstance();

    // Null for a null text (or when memory runs out).
    const char* Intern(const char* text, bool exactCase);

    int GetCount() const { return m_count; }
    int GetBucketCount() const { return m_bucketCount; }

    static unsigned Hash(const char* text);
    // Changes whenever a pool is destroyed: a text kept from the pool is valid while this
    // stays what it was when the text was interned.
    static unsigned GetGeneration() { return s_generation; }

private:
    struct Node
    {
        const char* text;
        Node* next;
    };

    KepStringPool();
    ~KepStringPool();
    KepStringPool(const KepStringPool&) = delete;
    KepStringPool& operator=(const KepStringPool&) = delete;

    void Rehash(int bucketCount);

    inline static unsigned s_generation = 0;

    Node** m_buckets;
    int m_bucketCount;
    int m_count;
    KepBlockArena m_arena;
};

// Shorthand for KepStringPool::GetInstance()->Intern.
const char* KepIntern(const char* text, bool exactCase);
