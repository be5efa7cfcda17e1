#pragma once

#include <cstdint>

class ItemBase;

// One item the player owns, as the server listed it: its table record (not owned) and the
// values of its wire record.
struct COwnedItem
{
    const ItemBase* m_record;
    int32_t m_uid;
    int32_t m_category;
    // The record's kind: slot group of a part, Kind of a decoration, material, recipe or pet item.
    int32_t m_sub;
    int32_t m_itemIndex;
    int32_t m_useType;
    int32_t m_count;
    // Server clock, 100-nanosecond units.
    uint64_t m_expiry;
    bool m_equipped;
};
