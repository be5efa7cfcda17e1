/*
 * Checks the shop's and the pocket's reply readers against given packets. Each builder writes one
 * whole reply; the matching check parses an input into a packet, calls the client's reader and
 * reports acceptance, the values read and a fault. Results are preset to 99 and the uid list to
 * -7, so a refused reply that wrote to its output can be told from one that did not. The checks
 * share no state of their own, so the table's entries name no functions to run before or after
 * them.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/net/GameProtocol.h"
#include "client/stages/shop/ShopPackets.h"

#include <memory>

// What the shop and the pocket read themselves: the results of purchases, gifts, parcels, splits,
// merges and transmutations, the coupon, the sell price, the sale and the sold uids.
namespace
{

// An item takes 4 + 1 + 4 + 1 + 4 + 4 + 4 = 22 bytes. Uid, item index and count are the parts that
// come back in the summary, as in 501:11001x1.
void AddItem(CSendPacket* sent, int32_t uid, int category, int32_t itemIndex, int32_t count)
{
    sent->AddInt(uid);
    sent->AddByte(uint8_t(category));
    sent->AddInt(itemIndex);
    sent->AddByte(2);
    sent->AddInt(count);
    sent->AddInt(0);
    sent->AddInt(0);
}

std::string MakePurchaseResult()
{
    CSendPacket sent(GameProtocol::kBuyProductsReply);
    sent.AddShort(-21);
    return Bytes(sent);
}

MutationOutcome ReadResultPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    int16_t result = 99;
    outcome.opened = ReadShopResult(packet.get(), &result);
    outcome.summary = "result " + std::to_string(result);
    if (!outcome.opened && result != 99)
        outcome.fault = "a refused body gave a result";
    return outcome;
}

std::string MakeCoupon()
{
    CSendPacket sent(GameProtocol::kCouponReply);
    sent.AddShort(0);
    sent.AddWString(L"KORVEL-2026", CouponNumberUnits);
    sent.AddInt(301);
    sent.AddByte(2);
    return Bytes(sent);
}

MutationOutcome ReadCoupon(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CouponReply reply = {};
    reply.m_result = 99;
    outcome.opened = ReadCouponReply(packet.get(), &reply);
    outcome.summary = "result " + std::to_string(reply.m_result) + " " + Utf8Of(reply.m_number) + " product " +
                      std::to_string(reply.m_productIndex) + " option " + std::to_string(reply.m_option);
    // The array is longer than CouponNumberUnits, and the unit at that index was zeroed above, so
    // another value there means the reader wrote beyond the number's units.
    if (reply.m_number[CouponNumberUnits] != L'\0')
        outcome.fault = "the coupon number runs past its units";
    if (!outcome.opened && reply.m_result != 99)
        outcome.fault = "a refused body changed the reply";
    return outcome;
}

std::string MakeSellPrice()
{
    CSendPacket sent(GameProtocol::kSellPrice);
    sent.AddByte(0);
    sent.AddInt(8801);
    sent.AddInt(450);
    return Bytes(sent);
}

MutationOutcome ReadSellPrice(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    SellPriceReply reply = { 99, 0, 0 };
    outcome.opened = ReadSellPriceReply(packet.get(), &reply);
    outcome.summary = "result " + std::to_string(reply.m_result) + " uid " + std::to_string(reply.m_uid) + " price " +
                      std::to_string(reply.m_price);
    if (!outcome.opened && reply.m_result != 99)
        outcome.fault = "a refused body changed the reply";
    return outcome;
}

std::string MakeSale()
{
    CSendPacket sent(GameProtocol::kSellReply);
    // The result is one signed byte: -2 goes out as 0xFE and must come back as -2, not 254.
    sent.AddByte(uint8_t(-2));
    return Bytes(sent);
}

MutationOutcome ReadSale(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    int8_t result = 99;
    outcome.opened = ReadSaleResult(packet.get(), &result);
    // std::to_string widens the int8_t to int, so this prints a number and not a character.
    outcome.summary = "result " + std::to_string(result);
    return outcome;
}

std::string MakeSold()
{
    CSendPacket sent(GameProtocol::kItemsSold);
    sent.AddShort(3);
    for (int32_t uid : { 11, 12, 13 })
        sent.AddInt(uid);
    return Bytes(sent);
}

MutationOutcome ReadSold(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // Starts with one uid, so both clearing and appending show after a refusal. The expected
    // summary has no -7, so an accepted list must replace the old contents.
    std::vector<int32_t> uids = { -7 };
    outcome.opened = ReadSoldUids(packet.get(), &uids);
    outcome.summary = "uids";
    for (int32_t uid : uids)
        outcome.summary += " " + std::to_string(uid);
    if (!outcome.opened && uids != std::vector<int32_t>{ -7 })
        outcome.fault = "a refused list changed the uids";
    // Each uid needs 4 bytes, which bounds the list whatever count the packet states. The
    // builder's body has 2 + 12 = 14 bytes, and 14 / 4 rounds down to 3.
    if (outcome.opened)
        outcome.fault = CheckAtMost("uids", uids.size(), size_t(packet->GetBodySize()) / 4);
    return outcome;
}

// Split and transmute replies have the same body: result, item count, then the items. The count of
// 2 has to match the number of AddItem calls.
std::string MakeItemListReply(int16_t command)
{
    CSendPacket sent(command);
    sent.AddShort(0);
    sent.AddShort(2);
    AddItem(&sent, 501, 9, 11001, 1);
    AddItem(&sent, 502, 8, 9002, 4);
    return Bytes(sent);
}

std::string MakeSplitReply()
{
    return MakeItemListReply(GameProtocol::kSplitReply);
}
std::string MakeTransmuteReply()
{
    return MakeItemListReply(GameProtocol::kTransmuteReply);
}

MutationOutcome ReadItemListPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    int16_t result = 99;
    std::vector<CInventory::WireItem> items;
    outcome.opened = ReadItemListReply(packet.get(), &result, &items);
    outcome.summary = "result " + std::to_string(result) + " items";
    for (const CInventory::WireItem& item : items)
        outcome.summary +=
            " " + std::to_string(item.uid) + ":" + std::to_string(item.itemIndex) + "x" + std::to_string(item.count);
    // Only the list is judged after a refusal; the result may already have been read by then.
    if (!outcome.opened && !items.empty())
        outcome.fault = "a refused list kept items";
    // The limit comes from the body's size and not from the count in the packet, since that count
    // may itself be mutated.
    if (outcome.opened)
        outcome.fault =
            CheckAtMost("items", items.size(), size_t(packet->GetBodySize()) / GameProtocol::kOwnedItemWireSize);
    return outcome;
}

}

// The table is built once and kept, so the reference stays valid. Split and transmute share a
// check and an expected text because their builders differ only in the command.
const std::vector<MutationReader>& ShopMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "shop_purchase_result", 4801, MakePurchaseResult, ReadResultPacket, "result -21" },
        { "shop_coupon_reply", 4802, MakeCoupon, ReadCoupon, "result 0 KORVEL-2026 product 301 option 2" },
        { "pocket_sell_price", 4803, MakeSellPrice, ReadSellPrice, "result 0 uid 8801 price 450" },
        { "pocket_sale_result", 4804, MakeSale, ReadSale, "result -2" },
        { "pocket_items_sold", 4805, MakeSold, ReadSold, "uids 11 12 13" },
        { "pocket_split_reply", 4806, MakeSplitReply, ReadItemListPacket, "result 0 items 501:11001x1 502:9002x4" },
        { "pocket_transmute_reply", 4807, MakeTransmuteReply, ReadItemListPacket,
          "result 0 items 501:11001x1 502:9002x4" },
    };
    return readers;
}
