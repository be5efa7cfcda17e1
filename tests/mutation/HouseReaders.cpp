/*
 * Builds one sample furniture list and one sample item list, and reads such packets into vectors
 * through the house screen's own functions. Each reader reports whether the list was accepted,
 * writes the decoded records into a summary, and looks for two faults: a refused list that still
 * changed the output, and an accepted list with more records than its body has room for.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/net/GameProtocol.h"
#include "client/stages/house/HousePackets.h"

#include <memory>

// What the house screen reads itself: the arrangement (9551, read by the house room too) and the
// items that come into the inventory there (9701).
namespace
{

std::string MakeFurnitureList()
{
    CSendPacket sent(GameProtocol::kHouseFurnitureList);
    sent.AddShort(2);
    // Each row is placed id, item index, map, rotation, column and row. The first two go out as
    // ints and the other four as bytes, so a piece takes 12 bytes.
    static const int32_t pieces[2][6] = { { 7001, 8001, 0, 1, 6, 7 }, { 7002, 8006, 1, 0, 10, 8 } };
    for (const int32_t* piece : pieces)
    {
        sent.AddInt(piece[0]);
        sent.AddInt(piece[1]);
        for (int field = 2; field < 6; ++field)
            sent.AddByte(uint8_t(piece[field]));
    }
    return Bytes(sent);
}

MutationOutcome ReadFurnitureList(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // The vector starts with a marker piece of id -7. A refused list must leave it alone, and an
    // accepted one must replace it, as the expected summary holds just the two listed pieces.
    std::vector<HouseListedPiece> pieces = { HouseListedPiece{ -7, -7, 0, 0, 0, 0 } };
    outcome.opened = ReadHouseFurnitureList(packet.get(), &pieces);
    outcome.summary = "pieces";
    for (const HouseListedPiece& piece : pieces)
        outcome.summary += " " + std::to_string(piece.m_placedId) + ":" + std::to_string(piece.m_itemIndex) + "@" +
                           std::to_string(piece.m_map) + "/" + std::to_string(piece.m_rotation) + "/" +
                           std::to_string(piece.m_col) + "," + std::to_string(piece.m_row);
    if (!outcome.opened && (pieces.size() != 1 || pieces[0].m_placedId != -7))
        outcome.fault = "a refused list changed the pieces";
    // The division rounds down: at the sample's 12 bytes a piece, a 26-byte body allows two
    // pieces.
    if (outcome.opened)
        outcome.fault = CheckAtMost("pieces", pieces.size(), size_t(packet->GetBodySize()) / HouseListedPieceWireSize);
    return outcome;
}

std::string MakeItemList()
{
    CSendPacket sent(GameProtocol::kHouseItemsAdded);
    sent.AddShort(0);
    sent.AddShort(1);
    sent.AddInt(610);
    sent.AddByte(7);
    sent.AddInt(8002);
    sent.AddByte(2);
    sent.AddInt(2);
    // These two ints are the low and high halves of the expiry, which completes the same 22-byte
    // record that AddItem writes in the inventory readers.
    sent.AddInt(0);
    sent.AddInt(0);
    return Bytes(sent);
}

MutationOutcome ReadItemList(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    std::vector<CInventory::WireItem> items;
    outcome.opened = ReadHouseItemList(packet.get(), &items);
    outcome.summary = "items";
    for (const CInventory::WireItem& item : items)
        outcome.summary +=
            " " + std::to_string(item.uid) + ":" + std::to_string(item.itemIndex) + "x" + std::to_string(item.count);
    // The vector starts empty, so no marker is needed here.
    if (!outcome.opened && !items.empty())
        outcome.fault = "a refused list kept items";
    if (outcome.opened)
        outcome.fault =
            CheckAtMost("items", items.size(), size_t(packet->GetBodySize()) / GameProtocol::kOwnedItemWireSize);
    return outcome;
}

}

const std::vector<MutationReader>& HouseMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "house_furniture_list", 4951, MakeFurnitureList, ReadFurnitureList,
          "pieces 7001:8001@0/1/6,7 7002:8006@1/0/10,8" },
        { "house_item_list", 4952, MakeItemList, ReadItemList, "items 610:8002x2" },
    };
    return readers;
}
