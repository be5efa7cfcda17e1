/*
 * Turns step packets into records and step values into packet bodies. Fields carry no tags, so the
 * order of the calls is the wire layout and must stay as it is. The readers fill a local record
 * and copy it out after the error check, while the writers append to a packet that the caller has
 * opened and will send.
 */
#include "client/MapMgr/chars/MapStepPackets.h"

#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

bool ReadMapRemoteStep(CReceivePacket* packet, MapRemoteStepRecord* out)
{
    MapRemoteStepRecord record;
    // The cast keeps ids above 32767 positive: the bits 0xFFFF read as 65535, not -1.
    record.m_roomId = static_cast<uint16_t>(packet->GetShort());
    record.m_map = packet->GetByte();
    record.m_direction = packet->GetByte();
    record.m_col = packet->GetShort();
    record.m_row = packet->GetShort();
    record.m_motion = packet->GetByte();
    record.m_value = packet->GetByte();
    // One check after the last read covers every field, since nothing has reached *out yet.
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

bool ReadMapMonsterStep(CReceivePacket* packet, MapMonsterStepRecord* out)
{
    MapMonsterStepRecord record;
    record.m_monsterId = static_cast<uint16_t>(packet->GetShort());
    record.m_map = packet->GetByte();
    record.m_col = static_cast<uint16_t>(packet->GetShort());
    record.m_row = static_cast<uint16_t>(packet->GetShort());
    // Here the direction follows the cell, whereas in the remote player's step it comes before it.
    record.m_direction = packet->GetByte();
    record.m_motion = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *out = record;
    return true;
}

// Same field order as ReadMapRemoteStep reads, without the leading room position.
void WriteMapStep(CSendPacket* packet, uint8_t map, uint8_t direction, uint16_t col, uint16_t row, uint8_t motion,
                  uint8_t value)
{
    packet->AddByte(map);
    packet->AddByte(direction);
    // The cast changes the type but not the bits: column 40000 is passed as -25536 and reads back
    // as 40000 through a uint16_t.
    packet->AddShort(static_cast<int16_t>(col));
    packet->AddShort(static_cast<int16_t>(row));
    packet->AddByte(motion);
    packet->AddByte(value);
}

void WriteMapPickupItem(CSendPacket* packet, uint8_t itemBoxId)
{
    packet->AddByte(itemBoxId);
}

void WriteMonsterMove(CSendPacket* packet, uint16_t monsterId, uint8_t direction, uint16_t col, uint16_t row,
                      uint8_t motion, uint8_t value)
{
    packet->AddShort(static_cast<int16_t>(monsterId));
    packet->AddByte(direction);
    packet->AddShort(static_cast<int16_t>(col));
    packet->AddShort(static_cast<int16_t>(row));
    packet->AddByte(motion);
    packet->AddByte(value);
}

void WriteSpawnRequest(CSendPacket* packet, uint8_t map, uint16_t col, uint16_t row)
{
    packet->AddByte(map);
    // One monster per request, always.
    packet->AddShort(1);
    packet->AddShort(static_cast<int16_t>(col));
    packet->AddShort(static_cast<int16_t>(row));
}
