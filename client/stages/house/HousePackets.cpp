/*
 * Converts between the house packets' bodies and plain record vectors, holding no state between
 * calls. The two readers report failure by returning false, while the writer appends to a packet
 * its caller supplies and reports nothing.
 */
#include "client/stages/house/HousePackets.h"

#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

bool ReadHouseFurnitureList(CReceivePacket* packet, std::vector<HouseListedPiece>* pieces)
{
    if (packet == nullptr || pieces == nullptr)
        return false;
    const int16_t count = packet->GetShort();
    if (packet->HasReadError())
        return false;
    // The count is signed, so 0xFFFF arrives as -1 and also empties the caller's vector.
    if (count <= 0)
    {
        pieces->clear();
        return true;
    }
    // Checked before allocating: a count of 3 needs 36 bytes left. Surplus bytes are accepted.
    if (packet->GetRemaining() < int(count) * HouseListedPieceWireSize)
        return false;
    std::vector<HouseListedPiece> read(static_cast<size_t>(count));
    for (HouseListedPiece& piece : read)
    {
        piece.m_placedId = packet->GetInt();
        piece.m_itemIndex = packet->GetInt();
        piece.m_map = packet->GetByte();
        piece.m_rotation = packet->GetByte();
        piece.m_col = packet->GetByte();
        piece.m_row = packet->GetByte();
    }
    if (packet->HasReadError())
        return false;
    pieces->swap(read);
    return true;
}

bool ReadHouseItemList(CReceivePacket* packet, std::vector<CInventory::WireItem>* items)
{
    if (packet == nullptr || items == nullptr)
        return false;
    // Read only to move past it; the item list starts right after.
    packet->GetShort();
    if (packet->HasReadError())
        return false;
    return CInventory::ReadWireItems(packet, items);
}

void WriteHouseArrangement(CSendPacket* packet, const std::vector<HouseFurnitureRecord>& records)
{
    packet->AddShort(static_cast<int16_t>(static_cast<uint16_t>(records.size())));
    for (const HouseFurnitureRecord& record : records)
    {
        // Call order is the wire layout: two records make 2 + 2 * 16 = 34 bytes.
        packet->AddInt(record.m_ownedId);
        packet->AddInt(record.m_placedId);
        packet->AddInt(record.m_itemIndex);
        packet->AddByte(record.m_map);
        packet->AddByte(record.m_rotation);
        packet->AddByte(record.m_col);
        packet->AddByte(record.m_row);
    }
}
