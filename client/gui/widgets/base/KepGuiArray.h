#pragma once

#include "engine/include/KepPlatform.h"

#include <climits>
#include <cstdlib>
#include <type_traits>

// The GUI's growable list of pointers or 32-bit integers. It holds raw items and never deletes
// what they point to; the capacity doubles from 16.
template <class Item>
class KepGuiArray
{
    static_assert(std::is_trivially_copyable<Item>::value, "KepGuiArray moves its items as bytes");

public:
    KepGuiArray() : m_items(nullptr), m_count(0), m_capacity(0) {}
    ~KepGuiArray() { std::free(m_items); }

    // Makes room for n items without changing the count; n = 0 frees the storage.
    HRESULT SetSize(int n)
    {
        if (n < 0)
            return E_INVALIDARG;
        if (n == 0)
        {
            RemoveAll();
            return S_OK;
        }
        if (m_items != nullptr && m_capacity >= n)
            return S_OK;
        int capacity = m_capacity == 0 ? 16 : (m_capacity > INT_MAX / 2 ? INT_MAX : m_capacity * 2);
        if (capacity < n)
            capacity = n;
        if (static_cast<size_t>(capacity) > SIZE_MAX / sizeof(Item))
            return E_OUTOFMEMORY;
        Item* grown = static_cast<Item*>(std::realloc(m_items, static_cast<size_t>(capacity) * sizeof(Item)));
        if (grown == nullptr)
            return E_OUTOFMEMORY;
        m_items = grown;
        m_capacity = capacity;
        return S_OK;
    }

    HRESULT Add(const Item& item)
    {
        if (m_count == INT_MAX)
            return E_OUTOFMEMORY;
        const HRESULT result = SetSize(m_count + 1);
        if (FAILED(result))
            return result;
        m_items[m_count++] = item;
        return S_OK;
    }

    void RemoveAll()
    {
        std::free(m_items);
        m_items = nullptr;
        m_count = 0;
        m_capacity = 0;
    }

    // The index must be below the count.
    Item& operator[](int index) { return m_items[index]; }
    const Item& operator[](int index) const { return m_items[index]; }
    Item GetAt(int index) const { return m_items[index]; }
    void SetAt(int index, const Item& item) { m_items[index] = item; }
    int GetSize() const { return m_count; }
    int GetCapacity() const { return m_capacity; }

private:
    KepGuiArray(const KepGuiArray&) = delete;
    KepGuiArray& operator=(const KepGuiArray&) = delete;

    Item* m_items;
    int m_count;
    int m_capacity;
};
