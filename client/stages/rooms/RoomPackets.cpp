/*
 * Decodes the bodies of the rooms' packets. A reader pulls the fields in wire order into a local
 * record, tests the packet's read error, and copies the local to the caller as its last step,
 * which is how a short body leaves the caller's data as it was. Several fields are often read
 * before a single test, so this counts on the packet remembering a failed read. Swapping two reads
 * changes the wire format.
 */
#include "client/stages/rooms/RoomPackets.h"

#include "client/net/packets/CReceivePacket.h"

#include <algorithm>
#include <cmath>

namespace
{

// Callers pass a zeroed local buffer one character longer than units, which leaves room for the
// closing zero when the text fills the field.
bool ReadText(CReceivePacket* packet, wchar_t* out, int16_t units)
{
    packet->GetWString(out, units);
    return !packet->HasReadError();
}

// A place on the chat room's floor: the avatars walk and draw there, so only finite numbers.
bool ReadFloorPoints(CReceivePacket* packet, float* values, int count)
{
    // The values are written before they are tested, so callers hand in a local array and copy
    // from it after a true answer.
    if (!packet->GetData(values, int16_t(count * sizeof(float))))
        return false;
    for (int index = 0; index < count; ++index)
    {
        if (!std::isfinite(values[index]))
            return false;
    }
    return true;
}

}

bool ReadRoomShort(CReceivePacket* packet, int* value)
{
    const int read = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *value = read;
    return true;
}

bool ReadRoomByte(CReceivePacket* packet, uint8_t* value)
{
    const uint8_t read = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *value = read;
    return true;
}

bool ReadRoomReady(CReceivePacket* packet, RoomReadyRecord* record)
{
    RoomReadyRecord read;
    read.m_id = packet->GetShort();
    read.m_ready = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomMove(CReceivePacket* packet, RoomMoveRecord* record)
{
    RoomMoveRecord read;
    read.m_result = packet->GetShort();
    read.m_from = packet->GetShort();
    read.m_to = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomSwap(CReceivePacket* packet, RoomMoveRecord* record)
{
    RoomMoveRecord read;
    read.m_result = 0;
    read.m_from = packet->GetShort();
    read.m_to = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomName(CReceivePacket* packet, RoomNameRecord* record)
{
    RoomNameRecord read = {};
    if (!ReadText(packet, read.m_name, RoomNameUnits))
        return false;
    *record = read;
    return true;
}

bool ReadRoomChat(CReceivePacket* packet, RoomChatRecord* record)
{
    RoomChatRecord read = {};
    read.m_type = packet->GetByte();
    packet->GetWString(read.m_name, RoomNameUnits);
    packet->GetWString(read.m_text, RoomChatTextUnits);
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomUserInfo(CReceivePacket* packet, RoomUserInfoRecord* record)
{
    RoomUserInfoRecord read = {};
    read.m_result = packet->GetShort();
    // Tested before the result is used: a read that failed must not pass for the 0 that announces
    // an id and a name.
    if (packet->HasReadError())
        return false;
    // A refusal keeps this -1 and an empty name.
    read.m_id = -1;
    if (read.m_result == 0)
    {
        read.m_id = packet->GetShort();
        if (packet->HasReadError() || !ReadText(packet, read.m_name, RoomNameUnits))
            return false;
    }
    *record = read;
    return true;
}

bool ReadRoomPeer(CReceivePacket* packet, RoomPeerRecord* record)
{
    RoomPeerRecord read = {};
    read.m_peerId = packet->GetShort();
    packet->GetWString(read.m_address, RoomAddressUnits);
    // The short is taken as unsigned: port 60000 has the bits of -5536 as a signed short and
    // becomes 60000 again here.
    read.m_port = uint16_t(packet->GetShort());
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomHostPeer(CReceivePacket* packet, RoomHostPeerRecord* record)
{
    RoomHostPeerRecord read = {};
    read.m_host = packet->GetByte() != 0;
    if (packet->HasReadError())
        return false;
    // A host gets peer id -1, an empty address and port 0, since no peer follows on the wire.
    read.m_peer.m_peerId = -1;
    if (!read.m_host && !ReadRoomPeer(packet, &read.m_peer))
        return false;
    *record = read;
    return true;
}

bool ReadRoomMatchHost(CReceivePacket* packet, RoomMatchHostRecord* record)
{
    RoomMatchHostRecord read;
    read.m_host = packet->GetByte() != 0;
    // The second byte is there for a host alone; reading it for a guest would run past the body
    // and refuse a good packet.
    read.m_players = read.m_host ? int8_t(packet->GetByte()) : 0;
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomProbeAddresses(CReceivePacket* packet, std::vector<std::wstring>* addresses)
{
    const int count = packet->GetShort();
    // The count is bounded before the loop, so a wild number costs no reads and no memory.
    if (packet->HasReadError() || count < 0 || count > RoomMaxProbeAddresses)
        return false;
    std::vector<std::wstring> read;
    for (int index = 0; index < count; ++index)
    {
        wchar_t address[RoomAddressUnits + 1] = {};
        if (!ReadText(packet, address, RoomAddressUnits))
            return false;
        read.push_back(address);
    }
    *addresses = read;
    return true;
}

bool ReadRoomEquipment(CReceivePacket* packet, RoomEquipmentRecord* record)
{
    RoomEquipmentRecord read = {};
    read.m_id = packet->GetShort();
    packet->GetWString(read.m_name, RoomNameUnits);
    read.m_charType = int8_t(packet->GetByte());
    for (int32_t& part : read.m_parts)
        part = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomPlacesClosed(CReceivePacket* packet, int count, uint8_t* closed)
{
    uint8_t read[8] = {};
    // Bounded by the local array: a count of 12 reads 8 bytes, -3 reads none. The caller's array
    // needs room for the bounded count, and its entries past that keep their values.
    count = std::min(std::max(count, 0), 8);
    if (!packet->GetData(read, int16_t(count)))
        return false;
    std::copy(read, read + count, closed);
    return true;
}

bool ReadRoomPlaceClosed(CReceivePacket* packet, RoomPlaceRecord* record)
{
    RoomPlaceRecord read;
    read.m_position = packet->GetByte();
    read.m_closed = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadRoomGuardianSlots(CReceivePacket* packet, uint8_t* guardians)
{
    uint8_t read[RoomGuardianSlots] = {};
    if (!packet->GetData(read, sizeof read))
        return false;
    std::copy(read, read + RoomGuardianSlots, guardians);
    return true;
}

bool ReadRoomGuardianSlotInfo(CReceivePacket* packet, std::vector<RoomGuardianSlotInfo>* entries)
{
    const int count = packet->GetByte();
    if (packet->HasReadError())
        return false;
    std::vector<RoomGuardianSlotInfo> read;
    for (int index = 0; index < count; ++index)
    {
        RoomGuardianSlotInfo entry = {};
        entry.m_slot = int8_t(packet->GetByte());
        entry.m_value = packet->GetShort();
        packet->GetData(entry.m_bytes, sizeof entry.m_bytes);
        // Tested per entry, so a count larger than the body ends at the first short entry and the
        // list gathered so far is dropped.
        if (packet->HasReadError())
            return false;
        read.push_back(entry);
    }
    *entries = read;
    return true;
}

bool ReadRoomUserEntry(CReceivePacket* packet, bool chatRoom, bool withPet, RoomUserEntry* entry)
{
    RoomUserEntry read;
    read.m_x = 0;
    read.m_z = 0;
    read.m_targetX = 0;
    read.m_targetZ = 0;
    // An entry with a negative room id is refused as a whole, even when the record itself read
    // well.
    if (!read.m_user.ReadRoomUser(packet) || read.m_user.m_roomId < 0)
        return false;
    if (chatRoom)
    {
        float position[4] = {};
        // These two bytes must be stepped over, or a pet's record or the next entry would be read
        // two bytes early.
        uint8_t unused[2] = {};
        if (!ReadFloorPoints(packet, position, 4) || !packet->GetData(unused, sizeof unused))
            return false;
        read.m_x = position[0];
        read.m_z = position[1];
        read.m_targetX = position[2];
        read.m_targetZ = position[3];
    }
    if (withPet)
    {
        CPetInfo* pet = read.m_user.GetPetInfo();
        if (pet == nullptr || !pet->ReadFromPacket(packet))
            return false;
    }
    // The user goes over through CopyFrom and the rest field by field, so a new field of
    // RoomUserEntry needs its own line here.
    entry->m_user.CopyFrom(read.m_user);
    entry->m_x = read.m_x;
    entry->m_z = read.m_z;
    entry->m_targetX = read.m_targetX;
    entry->m_targetZ = read.m_targetZ;
    return true;
}

bool ReadChatRoomWalk(CReceivePacket* packet, ChatRoomWalkRecord* record)
{
    ChatRoomWalkRecord read;
    read.m_id = packet->GetShort();
    // The house room reads this byte of 6307 as its map; here it is dropped, but it has to be
    // consumed for the target to line up.
    packet->GetByte();
    float target[2] = {};
    if (packet->HasReadError() || !ReadFloorPoints(packet, target, 2))
        return false;
    read.m_targetX = target[0];
    read.m_targetZ = target[1];
    *record = read;
    return true;
}
