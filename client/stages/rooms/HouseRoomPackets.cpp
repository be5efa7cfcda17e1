/*
 * Reads the packets of the house room into plain records. Each reader takes the fields in wire
 * order into a local copy, checks the packet for a read error and only then writes to the caller,
 * so a false result leaves the caller's record as it was. The order of the reads is the packet
 * format and must not be changed. Cells sent as floats pass through CellOf, and the fishing and
 * tree readers choose their fields by the packet's command.
 */
#include "client/stages/rooms/HouseRoomPackets.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"

#include <cmath>

namespace
{

// Far beyond any grid; a float past it (or no number at all) cannot be truncated safely.
const float kCellLimit = 32767.0f;

// The value starts at zero so that it is defined even if the read does not fill it. Failure is not
// reported here: the caller must check HasReadError before using the result.
float ReadFloat(CReceivePacket* packet)
{
    float value = 0.0f;
    packet->GetData(&value, int16_t(sizeof value));
    return value;
}

// A float cell truncated as the room does; -1, which no grid holds, for a value it cannot be.
int CellOf(float value)
{
    // NaN compares false with everything, so the limit test alone would let it through. Converting
    // a float that does not fit an int is undefined in C++, hence both tests before the cast.
    if (!std::isfinite(value) || std::fabs(value) > kCellLimit)
        return -1;
    // The cast drops the fraction towards zero: 5.9 gives 5 and -0.5 gives 0, while 40000 was
    // already turned into -1 above.
    return static_cast<int>(value);
}

}

bool ReadHouseRoomUserEntry(CReceivePacket* packet, HouseRoomUserEntry* entry)
{
    HouseRoomUserEntry read;
    // The id is looked at only after the user record was read, and a negative one refuses the
    // entry.
    if (!read.m_user.ReadRoomUser(packet) || read.m_user.m_roomId < 0)
        return false;
    // The four floats are column, row, target column and target row, in that order, with the
    // action and map bytes behind them.
    float place[4];
    for (float& value : place)
        value = ReadFloat(packet);
    read.m_action = packet->GetByte();
    read.m_map = packet->GetByte();
    if (packet->HasReadError())
        return false;
    read.m_col = CellOf(place[0]);
    read.m_row = CellOf(place[1]);
    read.m_targetCol = CellOf(place[2]);
    read.m_targetRow = CellOf(place[3]);
    // The user is copied through CopyFrom and the rest field by field, so a field added to the
    // entry must be added here too or the caller will not get it.
    entry->m_user.CopyFrom(read.m_user);
    entry->m_col = read.m_col;
    entry->m_row = read.m_row;
    entry->m_targetCol = read.m_targetCol;
    entry->m_targetRow = read.m_targetRow;
    entry->m_action = read.m_action;
    entry->m_map = read.m_map;
    return true;
}

bool ReadHouseWalk(CReceivePacket* packet, HouseWalkRecord* record)
{
    HouseWalkRecord read;
    read.m_roomId = uint16_t(packet->GetShort());
    read.m_map = packet->GetByte();
    const float col = ReadFloat(packet);
    const float row = ReadFloat(packet);
    if (packet->HasReadError())
        return false;
    // A float that is no cell does not fail the packet: the reader returns true with -1, and the
    // caller must be ready for that cell.
    read.m_col = CellOf(col);
    read.m_row = CellOf(row);
    *record = read;
    return true;
}

bool ReadHouseMotion(CReceivePacket* packet, HouseMotionRecord* record)
{
    HouseMotionRecord read;
    read.m_roomId = uint16_t(packet->GetShort());
    // The action is kept signed, so a byte of 255 reads as -1.
    read.m_action = int8_t(packet->GetByte());
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadHouseMapMove(CReceivePacket* packet, HouseMapMoveRecord* record)
{
    HouseMapMoveRecord read;
    read.m_roomId = uint16_t(packet->GetShort());
    read.m_map = int8_t(packet->GetByte());
    // The cells come as integers here and do not pass through CellOf, so their range is left to
    // the caller.
    read.m_col = packet->GetInt();
    read.m_row = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadHouseItemObtained(CReceivePacket* packet, HouseItemObtainedRecord* record)
{
    HouseItemObtainedRecord read;
    read.m_ownedId = packet->GetInt();
    read.m_itemIndex = packet->GetInt();
    read.m_count = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadHouseMonsterSpawn(CReceivePacket* packet, HouseMonsterSpawnRecord* record)
{
    HouseMonsterSpawnRecord read;
    // The casts keep the 16 bits and drop the sign: a short read as -1 becomes 65535.
    read.m_monsterId = uint16_t(packet->GetShort());
    read.m_map = packet->GetByte();
    read.m_col = uint16_t(packet->GetShort());
    read.m_row = uint16_t(packet->GetShort());
    read.m_kind = uint16_t(packet->GetShort());
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadHouseItemBox(CReceivePacket* packet, HouseItemBoxRecord* record)
{
    HouseItemBoxRecord read;
    read.m_map = packet->GetByte();
    read.m_col = uint16_t(packet->GetShort());
    read.m_row = uint16_t(packet->GetShort());
    read.m_boxId = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadHouseByte(CReceivePacket* packet, uint8_t* value)
{
    const uint8_t read = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *value = read;
    return true;
}

bool ReadHouseFishing(CReceivePacket* packet, HouseFishingRecord* record)
{
    // Fields that the command does not carry stay zero, and a command outside the cases below
    // yields just the room id.
    HouseFishingRecord read = {};
    read.m_roomId = uint16_t(packet->GetShort());
    switch (packet->GetCommand())
    {
    case GameProtocol::kFishBite:
        read.m_fishId = uint16_t(packet->GetShort());
        read.m_strength = ReadFloat(packet);
        read.m_group = int8_t(packet->GetByte());
        // The strength goes on to the fishing bar's arithmetic.
        if (!std::isfinite(read.m_strength))
            return false;
        break;
    case GameProtocol::kStartFishingReply:
        read.m_result = packet->GetByte();
        break;
    case GameProtocol::kRemoteFloat:
        for (float& value : read.m_landing)
        {
            value = ReadFloat(packet);
            // The float is drawn there.
            if (!std::isfinite(value))
                return false;
        }
        break;
    default:
        break;
    }
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

// The reply to a shake ends in a result byte, while the other commands end in a 16-bit map.
// Reading the wrong tail would take one byte too many or too few; the field not sent stays zero.
bool ReadHouseTree(CReceivePacket* packet, HouseTreeRecord* record)
{
    HouseTreeRecord read = {};
    read.m_roomId = uint16_t(packet->GetShort());
    read.m_col = uint16_t(packet->GetShort());
    read.m_row = uint16_t(packet->GetShort());
    if (packet->GetCommand() == GameProtocol::kShakeTreeReply)
        read.m_result = packet->GetByte();
    else
        read.m_map = uint16_t(packet->GetShort());
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}
