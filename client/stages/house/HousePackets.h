#pragma once

#include "client/data/items/CInventory.h"

#include <cstdint>
#include <vector>

class CReceivePacket;
class CSendPacket;

// The house screen's own packets. Each reader takes its body whole before anything changes, so
// a short body changes nothing.

// One piece of the house's arrangement as the screen tracks it: the owned item it came from (-1
// for a piece the server listed, 0 in a shell record the screen made), the server's id of a
// placed piece (-1 for one newly placed), the copy number among the pieces placed from one owned
// item in this visit (0 for listed pieces), the decoration's item index, the map (0 inside, 1
// outside, 2 pet house), the quarter turns and the cell.
struct HouseFurnitureRecord
{
    int32_t m_ownedId;
    int32_t m_placedId;
    int32_t m_copy;
    int32_t m_itemIndex;
    uint8_t m_map;
    uint8_t m_rotation;
    uint8_t m_col;
    uint8_t m_row;
};

// One piece of 9551, for the house and the house room alike: i32 placed-item id, i32 item index,
// u8 map, u8 rotation, u8 col, u8 row.
struct HouseListedPiece
{
    int32_t m_placedId;
    int32_t m_itemIndex;
    uint8_t m_map;
    uint8_t m_rotation;
    uint8_t m_col;
    uint8_t m_row;
};

enum
{
    HouseListedPieceWireSize = 12,
    HouseArrangementRecordWireSize = 16,
};

// 9551: i16 count, then the pieces; a count of 0 or less is an empty list, which still counts as
// the arrangement arriving. False, with pieces unchanged, when the body ends before its count or
// its pieces.
bool ReadHouseFurnitureList(CReceivePacket* packet, std::vector<HouseListedPiece>* pieces);
// 9701: a u16 the screen does not use, then an item list. False, with items unchanged, when the
// list does not hold together.
bool ReadHouseItemList(CReceivePacket* packet, std::vector<CInventory::WireItem>* items);
// 9552's body: u16 count, then per record i32 owned-item id, i32 placed-item id, i32 item index,
// u8 map, u8 rotation, u8 col, u8 row (the copy number is never sent).
void WriteHouseArrangement(CSendPacket* packet, const std::vector<HouseFurnitureRecord>& records);
