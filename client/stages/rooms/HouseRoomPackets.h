#pragma once

#include "client/data/CCharInfo.h"

#include <cstdint>

class CReceivePacket;

// The house room's own packets, each read whole into a plain record before the room changes
// anything: a reader answers false, its record untouched, when the body ends before what it
// announces. Maps, cells and ids are the server's numbers as they come; the room checks them
// against the loaded maps before it hands them on. A place sent as a float that is no number or
// lies far outside any grid reads as cell -1, which no map holds. The furniture list (9551) is
// the house's own, read by ReadHouseFurnitureList (client/stages/house/HousePackets.h).

// One member of 5012 and 5014 in a house room: the room user's record, then f32 x, f32 y, f32
// target x, f32 target y (cells, truncated), u8 action, u8 map.
struct HouseRoomUserEntry
{
    CCharInfo m_user;
    int m_col;
    int m_row;
    int m_targetCol;
    int m_targetRow;
    uint8_t m_action;
    uint8_t m_map;
};
bool ReadHouseRoomUserEntry(CReceivePacket* packet, HouseRoomUserEntry* entry);

// 6307: u16 room id, u8 map, f32 col, f32 row (truncated).
struct HouseWalkRecord
{
    uint16_t m_roomId;
    uint8_t m_map;
    int m_col;
    int m_row;
};
bool ReadHouseWalk(CReceivePacket* packet, HouseWalkRecord* record);

// 6409: u16 room id, i8 action.
struct HouseMotionRecord
{
    uint16_t m_roomId;
    int8_t m_action;
};
bool ReadHouseMotion(CReceivePacket* packet, HouseMotionRecord* record);

// 6411: u16 room id, i8 map (signed), i32 col, i32 row.
struct HouseMapMoveRecord
{
    uint16_t m_roomId;
    int8_t m_map;
    int32_t m_col;
    int32_t m_row;
};
bool ReadHouseMapMove(CReceivePacket* packet, HouseMapMoveRecord* record);

// 9700: i32 owned id, i32 item index, i32 count.
struct HouseItemObtainedRecord
{
    int32_t m_ownedId;
    int32_t m_itemIndex;
    int32_t m_count;
};
bool ReadHouseItemObtained(CReceivePacket* packet, HouseItemObtainedRecord* record);

// 9805: u16 monster id, u8 map, u16 col, u16 row, u16 monster kind.
struct HouseMonsterSpawnRecord
{
    uint16_t m_monsterId;
    uint8_t m_map;
    uint16_t m_col;
    uint16_t m_row;
    uint16_t m_kind;
};
bool ReadHouseMonsterSpawn(CReceivePacket* packet, HouseMonsterSpawnRecord* record);

// 9807: u8 map (128 or more: ignored by the room), u16 col, u16 row, u8 box id.
struct HouseItemBoxRecord
{
    uint8_t m_map;
    uint16_t m_col;
    uint16_t m_row;
    uint8_t m_boxId;
};
bool ReadHouseItemBox(CReceivePacket* packet, HouseItemBoxRecord* record);

// 9806 (u8 on) and 9810 (u8 box id).
bool ReadHouseByte(CReceivePacket* packet, uint8_t* value);

// The fishing answers, each behind u16 room id: 11124 {u16 fish id, f32 strength, i8 group},
// 11125 {}, 11206 {u8 result}, 11209 {f32 x, f32 y, f32 z: where another player's float came down}.
struct HouseFishingRecord
{
    uint16_t m_roomId;
    uint16_t m_fishId;
    float m_strength;
    int8_t m_group;
    uint8_t m_result;
    float m_landing[3];
};
bool ReadHouseFishing(CReceivePacket* packet, HouseFishingRecord* record);

// The fruit-tree answers, each behind u16 room id: 11306 {u16 col, u16 row, u8 result}, 11325
// and 11330 {u16 col, u16 row, u16 map}.
struct HouseTreeRecord
{
    uint16_t m_roomId;
    uint16_t m_col;
    uint16_t m_row;
    uint8_t m_result;
    uint16_t m_map;
};
bool ReadHouseTree(CReceivePacket* packet, HouseTreeRecord* record);
