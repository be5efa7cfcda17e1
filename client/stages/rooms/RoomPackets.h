#pragma once

#include "client/data/CCharInfo.h"

#include <cstdint>
#include <string>
#include <vector>

class CReceivePacket;

// The rooms' packets, each read whole into a plain record before the room changes anything: a
// reader answers false, with its record untouched, when the body ends before what it announces.
// Ids and positions are the server's numbers as they come; the room checks them before it
// indexes with them.
enum
{
    RoomNameUnits = 12,
    RoomChatTextUnits = 83,
    RoomAddressUnits = 256,
    RoomMaxProbeAddresses = 4,
    RoomGuardianSlots = 3,
};

// One i16: 5016 the user who left, 6002 the reason, 6004 the new master, 6118 the refusal's code.
bool ReadRoomShort(CReceivePacket* packet, int* value);
// One byte: 6020 the all-ready mark, 6025 the court (signed), 6323 the match type.
bool ReadRoomByte(CReceivePacket* packet, uint8_t* value);

// 6006: i16 position, u8 ready.
struct RoomReadyRecord
{
    int m_id;
    uint8_t m_ready;
};
bool ReadRoomReady(CReceivePacket* packet, RoomReadyRecord* record);

// 6022: i16 result, i16 from, i16 to; 6023: i16 a, i16 b (result 0).
struct RoomMoveRecord
{
    int m_result;
    int m_from;
    int m_to;
};
bool ReadRoomMove(CReceivePacket* packet, RoomMoveRecord* record);
bool ReadRoomSwap(CReceivePacket* packet, RoomMoveRecord* record);

// 6028: the kicked user's name.
struct RoomNameRecord
{
    wchar_t m_name[RoomNameUnits + 1];
};
bool ReadRoomName(CReceivePacket* packet, RoomNameRecord* record);

// 6008: u8 type (the sender's choice), the sender's name, the line.
struct RoomChatRecord
{
    int m_type;
    wchar_t m_name[RoomNameUnits + 1];
    wchar_t m_text[RoomChatTextUnits + 1];
};
bool ReadRoomChat(CReceivePacket* packet, RoomChatRecord* record);

// 5019's head: i16 result; on 0 i16 id and the name, whose user's record reads the statistics
// behind them (a refusal reads as its result alone).
struct RoomUserInfoRecord
{
    int m_result;
    int m_id;
    wchar_t m_name[RoomNameUnits + 1];
};
bool ReadRoomUserInfo(CReceivePacket* packet, RoomUserInfoRecord* record);

// A peer: i16 peer id, its address, u16 port (6106, and 6014 for a guest).
struct RoomPeerRecord
{
    int m_peerId;
    wchar_t m_address[RoomAddressUnits + 1];
    uint16_t m_port;
};
bool ReadRoomPeer(CReceivePacket* packet, RoomPeerRecord* record);

// 6014: u8 host; a guest's record carries the host's peer.
struct RoomHostPeerRecord
{
    bool m_host;
    RoomPeerRecord m_peer;
};
bool ReadRoomHostPeer(CReceivePacket* packet, RoomHostPeerRecord* record);

// 6102: u8 host, and for the host i8 the match's players.
struct RoomMatchHostRecord
{
    bool m_host;
    int m_players;
};
bool ReadRoomMatchHost(CReceivePacket* packet, RoomMatchHostRecord* record);

// 6104: i16 count and the addresses to probe; false also for a count outside 0..4.
bool ReadRoomProbeAddresses(CReceivePacket* packet, std::vector<std::wstring>* addresses);

// 7014: i16 id, the name, i8 character type and the equipped parts.
struct RoomEquipmentRecord
{
    int m_id;
    wchar_t m_name[RoomNameUnits + 1];
    int8_t m_charType;
    int32_t m_parts[CCharInfo::PartSlotCount];
};
bool ReadRoomEquipment(CReceivePacket* packet, RoomEquipmentRecord* record);

// 7501, the closed places: count bytes (the layout's count, at most 8).
bool ReadRoomPlacesClosed(CReceivePacket* packet, int count, uint8_t* closed);
// 7502, one place: u8 position, u8 closed.
struct RoomPlaceRecord
{
    int m_position;
    uint8_t m_closed;
};
bool ReadRoomPlaceClosed(CReceivePacket* packet, RoomPlaceRecord* record);

// 7503: the three guardians of the slots.
bool ReadRoomGuardianSlots(CReceivePacket* packet, uint8_t* guardians);
// 7504: u8 count, then each entry i8 slot, i16 value, four bytes.
struct RoomGuardianSlotInfo
{
    int m_slot;
    int m_value;
    uint8_t m_bytes[4];
};
bool ReadRoomGuardianSlotInfo(CReceivePacket* packet, std::vector<RoomGuardianSlotInfo>* entries);

// One entry of 5012 and 5014: the room user's record, in the chat room its place and walk target
// (four floats, two bytes; a place that is not a finite number refuses the entry), and in pet
// rooms its pet's record.
struct RoomUserEntry
{
    CCharInfo m_user;
    float m_x;
    float m_z;
    float m_targetX;
    float m_targetZ;
};
bool ReadRoomUserEntry(CReceivePacket* packet, bool chatRoom, bool withPet, RoomUserEntry* entry);

// 6307, a chat-room avatar's walk: i16 room id, a byte, the target's x and z (finite numbers only).
struct ChatRoomWalkRecord
{
    int m_id;
    float m_targetX;
    float m_targetZ;
};
bool ReadChatRoomWalk(CReceivePacket* packet, ChatRoomWalkRecord* record);
