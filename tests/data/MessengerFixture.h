/*
 * Gives messenger tests a resettable messenger and builds the packets it reads. The builders
 * append fields in wire order, so a change in the messenger's read order has to be matched here. A
 * test builds a page, passes it to the messenger as a received packet, and then reads the stored
 * memos, friends or notices back.
 */
#pragma once

#include "client/data/CMessenger.h"
#include "tests/data/AccountFixture.h"

#include <string>
#include <vector>

// The messenger on a clean account, with the stage host's message box and a house visit double
// handed down, and packet builders for the messenger's wire records.
class MessengerTest : public AccountTest
{
protected:
    struct MemoFields
    {
        int32_t id;
        uint64_t time;
        uint8_t read;
    };

    void SetUp() override
    {
        AccountTest::SetUp();
        // The messenger is a single instance shared by all tests, so it is reset on both sides of
        // a test; in TearDown that happens while the account is still set up.
        CMessenger::GetInstance()->Reset();
    }

    void TearDown() override
    {
        CMessenger::GetInstance()->Reset();
        AccountTest::TearDown();
    }

    static CMessenger* Messenger() { return CMessenger::GetInstance(); }

    static bool DeliverToMessenger(const CSendPacket& sent) { return Messenger()->HandlePacket(Received(sent).get()); }

    static void AddFriend(CSendPacket* packet, int32_t charId, const wchar_t* name, int16_t channel)
    {
        packet->AddInt(charId);
        packet->AddWString(name, 12);
        packet->AddByte(2);
        packet->AddShort(channel);
    }

    static void AddPageMemo(CSendPacket* packet, const MemoFields& memo)
    {
        packet->AddInt(memo.id);
        packet->AddWString(L"Ann", 12);
        packet->AddByte(memo.read);
        packet->AddWString(L"Hello", 200);
        // The 64-bit time travels as two halves, low one first: 0x100000002 is written as 2 and
        // then 1.
        packet->AddInt64(uint32_t(memo.time), uint32_t(memo.time >> 32));
        packet->AddInt(memo.id == 0 ? 0 : 700);
        packet->AddByte(1);
    }

    // The page starts with the box and the memo count, a byte each, so a page can announce at most
    // 255 memos.
    static CSendPacket MemoPage(int8_t box, const std::vector<MemoFields>& memos, int16_t command = 8036)
    {
        CSendPacket page(command);
        page.AddByte(uint8_t(box));
        page.AddByte(uint8_t(memos.size()));
        for (const MemoFields& memo : memos)
            AddPageMemo(&page, memo);
        return page;
    }

    static void AddParcel(CSendPacket* packet, int32_t id, uint64_t time)
    {
        packet->AddInt(id);
        packet->AddWString(L"Bob", 12);
        packet->AddInt64(uint32_t(time), uint32_t(time >> 32));
        packet->AddWString(L"A box", 200);
        packet->AddByte(1);
        packet->AddInt(2);
        packet->AddInt(3);
        packet->AddByte(4);
        packet->AddInt(5);
    }

    static CSendPacket ParcelPage(int8_t box, const std::vector<std::pair<int32_t, uint64_t>>& parcels)
    {
        CSendPacket page(8605);
        page.AddByte(uint8_t(box));
        page.AddByte(uint8_t(parcels.size()));
        for (const auto& parcel : parcels)
            AddParcel(&page, parcel.first, parcel.second);
        return page;
    }

    // Lists the ids in the order the messenger keeps them, which lets a test check sorting as well
    // as content.
    static std::vector<int32_t> MemoIds(int box)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < Messenger()->GetMemoCount(box); ++i)
            ids.push_back(Messenger()->GetMemo(box, i)->m_memoId);
        return ids;
    }

    int CountNotices(int code) const { return stageHost.CountNotices(code); }

    RecordingHouseVisit houseVisit;
    // Declared after houseVisit because it takes that member's address; members are destroyed in
    // reverse order, so the double outlives its hand-down.
    ScopedHouseVisit handedHouseVisit{ CMessenger::GetInstance(), &houseVisit };
};
