#pragma once

#include "client/data/items/CInventory.h"

#include <cstdint>
#include <vector>

class CReceivePacket;

// The answers the shop and the pocket read themselves, each read whole before anything changes,
// so a short body changes nothing. Item lists go through the inventory's bounded reader.

enum
{
    CouponNumberUnits = 16,
};

// 8504 on success: the redeemed coupon and the product it gave.
struct CouponReply
{
    int16_t m_result;
    wchar_t m_number[CouponNumberUnits + 1];
    int32_t m_productIndex;
    uint8_t m_option;
};

// 7431: the sell price of one item.
struct SellPriceReply
{
    uint8_t m_result;
    int32_t m_uid;
    int32_t m_price;
};

// The i16 result that leads 7016, 8052, 7436, 7438, 8602 and 9151. False for an empty body.
bool ReadShopResult(CReceivePacket* packet, int16_t* result);
// 8504: the result, and on 0 the coupon number (its first 16 units, terminated within the field),
// product index and option.
bool ReadCouponReply(CReceivePacket* packet, CouponReply* reply);
// 7431: the result, and on 0 the item's uid and price.
bool ReadSellPriceReply(CReceivePacket* packet, SellPriceReply* reply);
// 7433: the signed result of a sale.
bool ReadSaleResult(CReceivePacket* packet, int8_t* result);
// 7434: the uids sold; false, with uids unchanged, for a negative count or one past the body.
bool ReadSoldUids(CReceivePacket* packet, std::vector<int32_t>* uids);
// 7436, 7438 and 9151: the result and, on 0, the item list. False for a body without its result
// or, on 0, a list that does not hold together (items then stay empty).
bool ReadItemListReply(CReceivePacket* packet, int16_t* result, std::vector<CInventory::WireItem>* items);
