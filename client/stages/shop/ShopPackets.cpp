/*
 * Decodes server answers on purchases, coupons and sales into plain values. The readers take
 * fields in wire order, since each read moves the packet forward, and check for a read error
 * before handing values out. A true return means the body was readable, not that the request
 * succeeded; the result value tells that.
 */
#include "client/stages/shop/ShopPackets.h"

#include "client/net/packets/CReceivePacket.h"

bool ReadShopResult(CReceivePacket* packet, int16_t* result)
{
    if (packet == nullptr || result == nullptr)
        return false;
    const int16_t read = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *result = read;
    return true;
}

bool ReadCouponReply(CReceivePacket* packet, CouponReply* reply)
{
    if (packet == nullptr || reply == nullptr)
        return false;
    CouponReply read = {};
    read.m_result = packet->GetShort();
    if (packet->HasReadError())
        return false;
    // Further fields are read only for result 0. For any other result they keep the zeros set
    // above.
    if (read.m_result == 0)
    {
        // At most 16 units kept: the field's last unit is its terminator, whatever the server sent.
        packet->GetWString(read.m_number, CouponNumberUnits);
        read.m_productIndex = packet->GetInt();
        read.m_option = packet->GetByte();
        if (packet->HasReadError())
            return false;
    }
    *reply = read;
    return true;
}

bool ReadSellPriceReply(CReceivePacket* packet, SellPriceReply* reply)
{
    if (packet == nullptr || reply == nullptr)
        return false;
    SellPriceReply read = {};
    read.m_result = packet->GetByte();
    if (packet->HasReadError())
        return false;
    if (read.m_result == 0)
    {
        read.m_uid = packet->GetInt();
        read.m_price = packet->GetInt();
        if (packet->HasReadError())
            return false;
    }
    *reply = read;
    return true;
}

bool ReadSaleResult(CReceivePacket* packet, int8_t* result)
{
    if (packet == nullptr || result == nullptr)
        return false;
    // The cast restores the sign: a byte of 255 becomes -1.
    const int8_t read = static_cast<int8_t>(packet->GetByte());
    if (packet->HasReadError())
        return false;
    *result = read;
    return true;
}

bool ReadSoldUids(CReceivePacket* packet, std::vector<int32_t>* uids)
{
    if (packet == nullptr || uids == nullptr)
        return false;
    const int16_t count = packet->GetShort();
    // Checked before allocating, so the count cannot ask for more than the body holds: 3 uids need
    // 12 bytes left.
    if (packet->HasReadError() || count < 0 || packet->GetRemaining() < int(count) * 4)
        return false;
    std::vector<int32_t> read(static_cast<size_t>(count));
    for (int32_t& uid : read)
        uid = packet->GetInt();
    if (packet->HasReadError())
        return false;
    uids->swap(read);
    return true;
}

bool ReadItemListReply(CReceivePacket* packet, int16_t* result, std::vector<CInventory::WireItem>* items)
{
    if (items == nullptr || !ReadShopResult(packet, result))
        return false;
    // Cleared before the result is tested, so a refused request leaves an empty list rather than
    // old entries.
    items->clear();
    if (*result != 0)
        return true;
    return CInventory::ReadWireItems(packet, items);
}
