#pragma once

#include "AccountFixture.h"
#include "CMessenger.h"

#include <string>
#include <vector>

// The messenger on a clean account, with the stage seam's message box, sounds and house-visit
// entries recorded, and packet builders for the messenger's wire records.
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
        CMessenger::GetInstance()->Reset();
        s_boxOpen = false;
        s_houseVisitActive = false;
        s_sounds.clear();
        s_houseCalls.clear();
        s_boxCodes.clear();
        CStageServices& stage = GetStageServices();
        stage.IsMessageBoxOpen = BoxOpen;
        stage.IsHouseVisitActive = HouseVisitActive;
        stage.PlayEffectSound = RecordSound;
        stage.RequestFriendHouse = RecordFriendHouse;
        stage.CheckChannelGrade = RecordChannelGrade;
        stage.ShowMessageBox = RecordBoxWithCode;
    }

    void TearDown() override
    {
        CMessenger::GetInstance()->Reset();
        AccountTest::TearDown();
    }

    static CMessenger* Messenger() { return CMessenger::GetInstance(); }

    static bool DeliverToMessenger(const CSendPacket& sent)
    {
        return Messenger()->HandlePacket(Received(sent).get());
    }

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
        packet->AddInt64(uint32_t(memo.time), uint32_t(memo.time >> 32));
        packet->AddInt(memo.id == 0 ? 0 : 700);
        packet->AddByte(1);
    }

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

    static std::vector<int32_t> MemoIds(int box)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < Messenger()->GetMemoCount(box); ++i)
            ids.push_back(Messenger()->GetMemo(box, i)->m_memoId);
        return ids;
    }

    static int CountNotices(int code)
    {
        int count = 0;
        for (const Notice& notice : s_notices)
            count += notice.code == code ? 1 : 0;
        return count;
    }

    static bool BoxOpen() { return s_boxOpen; }
    static bool HouseVisitActive() { return s_houseVisitActive; }
    static void RecordSound(int index) { s_sounds.push_back(index); }
    static void RecordFriendHouse(const wchar_t* name, int channel, int value)
    {
        s_houseCalls.push_back(std::wstring(L"visit ") + name + L" " + std::to_wstring(channel) + L" " + std::to_wstring(value));
    }
    static void RecordChannelGrade(bool same) { s_houseCalls.push_back(same ? L"grade 1" : L"grade 0"); }
    static void RecordBoxWithCode(const wchar_t* text, int mode, int code)
    {
        RecordBox(text, mode, code);
        s_boxCodes.push_back(code);
    }

    inline static bool s_boxOpen = false;
    inline static bool s_houseVisitActive = false;
    inline static std::vector<int> s_sounds;
    inline static std::vector<std::wstring> s_houseCalls;
    inline static std::vector<int> s_boxCodes;
};
