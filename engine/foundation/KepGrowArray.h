/*
 * Holds plain records in one realloc'd block that the object owns. All changes of size go through
 * Resize, except RemoveLast, which lowers the count and keeps the storage. Any growth past the
 * capacity may move the block, so pointers and references from GetData, Append or operator[] last
 * only until then. Indexing is unchecked.
 */
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

// A growable array of plain records: capacity grows in steps of 16 elements, and resizing to 0
// frees the storage. Resize fails (and changes nothing) when memory runs out.
template <typename T>
class KepGrowArray
{
    static_assert(std::is_trivially_copyable<T>::value, "records are moved with realloc");

public:
    KepGrowArray() : m_data(nullptr), m_count(0), m_capacity(0) {}
    ~KepGrowArray() { std::free(m_data); }

    int GetCount() const { return m_count; }
    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }
    T* GetData() { return m_data; }

    bool Resize(int count)
    {
        if (count < 0)
            return false;
        if (count == 0)
        {
            std::free(m_data);
            m_data = nullptr;
            m_count = 0;
            m_capacity = 0;
            return true;
        }
        if (count > m_capacity)
        {
            // Keeps the arithmetic below within int: for one-byte records the limit is 0x7FFFFFF0,
            // and adding 15 gives exactly 0x7FFFFFFF.
            const int kMaxCount = 0x7FFFFFF0 / static_cast<int>(sizeof(T));
            if (count > kMaxCount)
                return false;
            // Rounds up to a multiple of 16: 17 gives 32 / 16 * 16 = 32, while 16 stays 16.
            int capacity = (count + 15) / 16 * 16;
            void* grown = std::realloc(m_data, static_cast<size_t>(capacity) * sizeof(T));
            if (grown == nullptr)
                return false;
            m_data = static_cast<T*>(grown);
            m_capacity = capacity;
        }
        // Also clears slots given up earlier by RemoveLast or a smaller Resize.
        if (count > m_count)
            std::memset(static_cast<void*>(m_data + m_count), 0, static_cast<size_t>(count - m_count) * sizeof(T));
        m_count = count;
        return true;
    }

    // The new element, zeroed; null when memory runs out.
    T* Append()
    {
        if (!Resize(m_count + 1))
            return nullptr;
        return &m_data[m_count - 1];
    }

    void RemoveLast()
    {
        if (m_count > 0)
            --m_count;
    }

    void Clear() { Resize(0); }

private:
    KepGrowArray(const KepGrowArray&) = delete;
    KepGrowArray& operator=(const KepGrowArray&) = delete;

    T* m_data;
    int m_count;
    int m_capacity;
};
