/*
 * Checks which sent copies CRSendPacketList still holds after an acknowledgement, with orders that
 * run from 1 to 255 and then start again at 1. Keep fills a list in sending order, RemoveAcked is
 * called with one order, and Kept reads back what is left by probing the orders one by one. The
 * acknowledged copy itself stays in the list, and an order that is not in the list deletes
 * nothing.
 */
#include "client/net/sockets/CRSendPacketList.h"
#include "client/net/packets/CSendPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
void Keep(CRSendPacketList* list, const std::vector<int>& orders)
{
    for (int order : orders)
    {
        CSendPacket packet(100);
        packet.SetSerial(int16_t(order));
        packet.AddInt(order);
        ASSERT_TRUE(list->AddPacket(&packet));
    }
}

// The result is sorted by order number, not by age: a list filled with 255, 1, 2 reads back as 1,
// 2, 255. Expected values have to be written in that form.
std::vector<int> Kept(const CRSendPacketList& list)
{
    std::vector<int> orders;
    for (int order = 1; order <= 255; ++order)
    {
        if (list.FindPacket(uint8_t(order)))
            orders.push_back(order);
    }
    return orders;
}

std::vector<int> Orders(int first, int last)
{
    std::vector<int> orders;
    for (int order = first; order <= last; ++order)
        orders.push_back(order);
    return orders;
}

TEST(RSendPacketList, AcknowledgementDeletesOnlyTheCopiesSentBeforeTheOneItNames)
{
    struct Case
    {
        std::vector<int> kept;
        int ack;
        std::vector<int> left;
        const char* why;
    };
    // Filled as 224 to 255 and then 1 to 223, so the list holds the whole range of 255 orders and
    // 224 is the oldest. Ack 5 therefore reaches back over 1 to 4 and across the wrap to 224.
    std::vector<int> all = Orders(224, 255);
    const std::vector<int> low = Orders(1, 223);
    all.insert(all.end(), low.begin(), low.end());
    const Case cases[] = {
        { all, 5, Orders(5, 223), "ack 5 deletes 1-4 and 224-255, keeps 5-223" },
        { Orders(40, 71), 60, Orders(60, 71), "no wrap: the copies below the order go" },
        { { 250, 251, 252, 253, 254, 255, 1, 2 },
          253,
          { 1, 2, 253, 254, 255 },
          "ack before the wrap keeps the orders after it" },
        { { 250, 251, 252, 253, 254, 255, 1, 2 }, 1, { 1, 2 }, "ack after the wrap deletes the orders before it" },
        { { 250, 251, 252, 253, 254, 255, 1, 2, 3, 4, 5 }, 3, { 3, 4, 5 }, "ack across the wrap" },
        { { 1, 2, 3, 4, 5 }, 5, { 5 }, "the newest acknowledged: the rest goes" },
        { { 5 }, 5, { 5 }, "a duplicate of the newest changes nothing" },
        { Orders(1, 5), 9, Orders(1, 5), "an order never sent deletes nothing" },
    };
    for (const Case& c : cases)
    {
        CRSendPacketList list;
        Keep(&list, c.kept);
        list.RemoveAcked(uint8_t(c.ack));
        EXPECT_EQ(c.left, Kept(list)) << c.why;
    }
}

TEST(RSendPacketList, IgnoresLateAcknowledgementsOfOrdersNoLongerKept)
{
    struct Case
    {
        std::vector<int> kept;
        int lateAck;
        const char* why;
    };
    std::vector<int> afterWrap = { 255 };
    const std::vector<int> low = Orders(1, 18);
    afterWrap.insert(afterWrap.end(), low.begin(), low.end());
    const Case cases[] = {
        { afterWrap, 206, "206 would delete 1-18 as orders below it" },
        { Orders(10, 41), 230, "230 would delete 33-41 as orders above 32" },
        { Orders(240, 255), 20, "20 would delete 240-255 as orders above 223" },
    };
    for (const Case& c : cases)
    {
        CRSendPacketList list;
        Keep(&list, c.kept);
        list.RemoveAcked(uint8_t(c.lateAck));
        // Kept reports ascending orders, while a list that crosses the wrap was filled with 255
        // first.
        std::vector<int> sorted = c.kept;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, Kept(list)) << c.why;
    }
}

TEST(RSendPacketList, KeepsOneCopyPerOrderAndFindsItWithItsBytes)
{
    CRSendPacketList list;
    Keep(&list, { 7 });
    // This packet has the same order but an empty body, so the body size of 4 found below shows
    // that the first copy, with its one int, was kept.
    CSendPacket again(100);
    again.SetSerial(7);
    EXPECT_FALSE(list.AddPacket(&again));
    EXPECT_EQ(1, list.GetCount());
    const CSendPacket* kept = list.FindPacket(7);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(4, kept->GetBodySize());
    EXPECT_EQ(nullptr, list.FindPacket(8));
    EXPECT_EQ(7, list.GetOldestOrder());
}
}
