/*
 * Turns packets built inside the program back into plain structs. Each Read function opens a
 * CSendPacketReader on the packet, checks the command, then pulls the fields in wire order through
 * a chain of &&, so the first failure ends the read. The reader keeps the offset and a failure
 * flag, and all field types go through its one bounds-checked Read. AddFloat is the writing
 * counterpart of ReadFloat.
 */
#include "client/MapMgr/minigame/MiniGamePackets.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <cstring>

// Points into the packet's own buffer and copies nothing, so the packet must outlive the reader
// and stay unchanged while it is read.
CSendPacketReader::CSendPacketReader(const CSendPacket& packet)
    : m_body(packet.GetBuffer() + kPacketHeaderSize), m_size(packet.GetBodySize()), m_offset(0), m_failed(false)
{
    // The size field is the header's, so it is held to what the packet's area can hold.
    if (m_size < 0 || m_size > kPacketMaxBodySize)
        m_size = m_size < 0 ? 0 : kPacketMaxBodySize;
}

bool CSendPacketReader::Read(void* out, int size)
{
    // Compares with what is left rather than adding to the offset. With a 3-byte body, one u16
    // leaves 1 byte, so a second u16 fails and the offset stays at 2.
    if (m_failed || size > m_size - m_offset)
    {
        m_failed = true;
        return false;
    }
    // Fields are packed and may start at odd offsets, so the bytes are copied rather than read
    // through a typed pointer.
    memcpy(out, m_body + m_offset, size_t(size));
    m_offset += size;
    return true;
}

bool CSendPacketReader::ReadU8(uint8_t* out)
{
    return Read(out, sizeof *out);
}

bool CSendPacketReader::ReadU16(uint16_t* out)
{
    return Read(out, sizeof *out);
}

bool CSendPacketReader::ReadFloat(float* out)
{
    return Read(out, sizeof *out);
}

bool AddFloat(CSendPacket* packet, float value)
{
    int32_t pattern = 0;
    // Copies the bits; a cast would turn 1.5 into 1, and ReadFloat expects the untouched pattern.
    memcpy(&pattern, &value, sizeof pattern);
    return packet->AddInt(pattern);
}

bool ReadFishSpawn(const CSendPacket& packet, FishSpawnAnswer* out)
{
    CSendPacketReader reader(packet);
    uint8_t pad = 0;
    // The closing byte is read only to require it: the body needs 2 + 4 * 4 + 1 + 1 = 20 bytes.
    // Longer bodies pass, as nothing checks for leftovers.
    return packet.GetCommand() == GameProtocol::kFishSpawn && reader.ReadU16(&out->fishId) &&
           reader.ReadFloat(&out->x) && reader.ReadFloat(&out->y) && reader.ReadFloat(&out->z) &&
           reader.ReadFloat(&out->heading) && reader.ReadU8(&out->mapIndex) && reader.ReadU8(&pad);
}

bool ReadFishGoes(const CSendPacket& packet, FishGoesAnswer* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kFishGoes && reader.ReadU16(&out->fishId) &&
           reader.ReadU8(&out->state) && reader.ReadFloat(&out->targetX) && reader.ReadFloat(&out->targetZ) &&
           reader.ReadFloat(&out->speed);
}

bool ReadFishDash(const CSendPacket& packet, FishDashAnswer* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kFishDashes && reader.ReadU16(&out->fishId) &&
           reader.ReadU16(&out->baitIndex) && reader.ReadFloat(&out->speed);
}

bool ReadFishCaught(const CSendPacket& packet, FishCaughtAnswer* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kFishCaught && reader.ReadU16(&out->fishId) &&
           reader.ReadU8(&out->state);
}

bool ReadFishBite(const CSendPacket& packet, FishBiteAnswer* out)
{
    CSendPacketReader reader(packet);
    // Here the bait index comes before the fish id, the reverse of ReadFishDash; both are u16, so
    // a swap would go unnoticed.
    return packet.GetCommand() == GameProtocol::kFishBite && reader.ReadU16(&out->baitIndex) &&
           reader.ReadU16(&out->fishId) && reader.ReadFloat(&out->struggleTime) && reader.ReadU8(&out->group);
}

bool ReadBaitRemoved(const CSendPacket& packet, uint16_t* baitIndex)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kBaitRemoved && reader.ReadU16(baitIndex);
}

bool ReadStartFishingReply(const CSendPacket& packet, StartFishingReply* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kStartFishingReply && reader.ReadU16(&out->roomPosition) &&
           reader.ReadU8(&out->refused);
}

bool ReadShakeTreeReply(const CSendPacket& packet, ShakeTreeReply* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kShakeTreeReply && reader.ReadU16(&out->roomPosition) &&
           reader.ReadU16(&out->column) && reader.ReadU16(&out->row) && reader.ReadU8(&out->hasFruit);
}

bool ReadTreeCell(const CSendPacket& packet, TreeCellAnswer* out)
{
    CSendPacketReader reader(packet);
    const int16_t command = packet.GetCommand();
    // Two commands share this layout and the struct does not record which one came, so the caller
    // must look at the command itself.
    return (command == GameProtocol::kTreeShakeEnded || command == GameProtocol::kFruitDropped) &&
           reader.ReadU16(&out->roomPosition) && reader.ReadU16(&out->column) && reader.ReadU16(&out->row) &&
           reader.ReadU16(&out->mapIndex);
}

bool ReadBaitPoint(const CSendPacket& packet, BaitPointRequest* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kCreateBait && reader.ReadFloat(&out->x) && reader.ReadFloat(&out->y) &&
           reader.ReadFloat(&out->z);
}

bool ReadShakeTree(const CSendPacket& packet, ShakeTreeRequest* out)
{
    CSendPacketReader reader(packet);
    return packet.GetCommand() == GameProtocol::kShakeTree && reader.ReadU16(&out->column) && reader.ReadU16(&out->row);
}
