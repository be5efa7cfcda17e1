/*
 * Keeps one stored copy per text in a chained hash table whose nodes and characters come from one
 * arena. Intern hashes the text without regard to case, searches that bucket's chain and appends a
 * copy when nothing matches. Chain order matters: it decides which form a case-insensitive lookup
 * returns, so both Intern and Rehash append at the end.
 */
#include "engine/foundation/KepStringPool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

const int kInitialBuckets = 29;
const unsigned kArenaBlockSize = 16376;

KepStringPool* g_pool = nullptr;

struct HashTable
{
    unsigned char values[256];

    HashTable()
    {
        for (int b = 0; b < 256; ++b)
        {
            // Folding case puts "AB" and "ab" in the same bucket, which case-insensitive lookups
            // need. 'a' is 97, and 97 * 97 = 9409 leaves 193 in the low byte.
            int c = (b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b;
            values[b] = static_cast<unsigned char>((c * c) & 0xFF);
        }
    }
};

}

void KepStringPool::Create()
{
    if (g_pool == nullptr)
        g_pool = new (std::nothrow) KepStringPool;
}

void KepStringPool::Destroy()
{
    delete g_pool;
    g_pool = nullptr;
    ++s_generation;
}

KepStringPool* KepStringPool::GetInstance()
{
    if (g_pool == nullptr)
        Create();
    return g_pool;
}

KepStringPool::KepStringPool() : m_buckets(nullptr), m_bucketCount(0), m_count(0), m_arena(kArenaBlockSize)
{
    m_buckets = static_cast<Node**>(std::calloc(kInitialBuckets, sizeof(Node*)));
    // The count stays 0 when the allocation fails, and Intern then returns null before it divides
    // by it.
    if (m_buckets != nullptr)
        m_bucketCount = kInitialBuckets;
}

KepStringPool::~KepStringPool()
{
    // Nodes and texts belong to m_arena and must not be freed one by one.
    std::free(m_buckets);
}

unsigned KepStringPool::Hash(const char* text)
{
    static const HashTable table;
    unsigned hash = 0;
    // "ab" gives 193, then 386 ^ 132 = 262, which is bucket 1 of 29.
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0; ++byte)
        hash = (hash * 2) ^ table.values[*byte];
    return hash;
}

const char* KepStringPool::Intern(const char* text, bool exactCase)
{
    if (text == nullptr || m_bucketCount == 0)
        return nullptr;
    unsigned bucket = Hash(text) % static_cast<unsigned>(m_bucketCount);
    // Points at the link rather than the node, so after the search it is the null slot to fill, be
    // it the bucket head or the last node's next.
    Node** link = &m_buckets[bucket];
    for (; *link != nullptr; link = &(*link)->next)
    {
        const char* stored = (*link)->text;
        int difference = exactCase ? std::strcmp(stored, text) : _stricmp(stored, text);
        if (difference == 0)
            return stored;
    }

    size_t length = std::strlen(text);
    Node* node = static_cast<Node*>(m_arena.Alloc(sizeof(Node)));
    char* copy = static_cast<char*>(m_arena.Alloc(length + 1));
    // Nothing is linked yet, so a failure leaves the table as it was.
    if (node == nullptr || copy == nullptr)
        return nullptr;
    std::memcpy(copy, text, length + 1);
    node->text = copy;
    node->next = nullptr;
    *link = node;
    ++m_count;
    // With 29 buckets the 59th text triggers growth to 115. Nodes are relinked but texts do not
    // move, so copy stays valid.
    if (m_count > 2 * m_bucketCount)
        Rehash(m_bucketCount * 4 - 1);
    return copy;
}

void KepStringPool::Rehash(int bucketCount)
{
    Node** buckets = static_cast<Node**>(std::calloc(static_cast<size_t>(bucketCount), sizeof(Node*)));
    // The last node of each new chain, so that appending needs no walk.
    Node** tails = static_cast<Node**>(std::calloc(static_cast<size_t>(bucketCount), sizeof(Node*)));
    if (buckets == nullptr || tails == nullptr)
    {
        // Longer chains are slower, not wrong.
        std::free(buckets);
        std::free(tails);
        return;
    }
    // Appending in the old chains' order keeps the first-stored form of a text first.
    for (int i = 0; i < m_bucketCount; ++i)
    {
        Node* node = m_buckets[i];
        while (node != nullptr)
        {
            Node* next = node->next;
            unsigned bucket = Hash(node->text) % static_cast<unsigned>(bucketCount);
            node->next = nullptr;
            if (tails[bucket] == nullptr)
                buckets[bucket] = node;
            else
                tails[bucket]->next = node;
            tails[bucket] = node;
            node = next;
        }
    }
    std::free(tails);
    std::free(m_buckets);
    m_buckets = buckets;
    m_bucketCount = bucketCount;
}

const char* KepIntern(const char* text, bool exactCase)
{
    KepStringPool* pool = KepStringPool::GetInstance();
    return pool ? pool->Intern(text, exactCase) : nullptr;
}
