#pragma once

#include "client/data/CMessenger.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/messenger/CGuiPopMessenger.h"
#include "tests/popups/common/PopupsTestFixture.h"
#include "tests/support/net/ShellPackets.h"

#include <string>
#include <vector>

// The messenger data and the messenger's shared tab and boxes, as at the start of a run, put back
// when the test has gone whatever it asserted.
struct ScopedMessengerState
{
    ScopedMessengerState() { Reset(); }
    ~ScopedMessengerState() { Reset(); }
    ScopedMessengerState(const ScopedMessengerState&) = delete;
    ScopedMessengerState& operator=(const ScopedMessengerState&) = delete;
    static void Reset()
    {
        CMessenger::GetInstance()->Reset();
        CGuiPopMessenger::ResetSharedState();
    }
};

struct SampleMemo
{
    int id;
    const wchar_t* name;
    int read;
    const wchar_t* text;
    int product = 0;
    int option = 0;
};

// The popup test bed with the current character Ace and the messenger filled from the packets
// the server sends.
class MessengerTest : public PopupsTest
{
protected:
    void SetUp() override
    {
        PopupsTest::SetUp();
        AddCurrentCharacter(0, 7, L"Ace", true);
    }

    static void Give(const CSendPacket& packet)
    {
        ASSERT_TRUE(CMessenger::GetInstance()->HandlePacket(Received(packet).get()));
    }

    // Friends named Friend0.. of type index % 5, online on channel 0 unless listed offline.
    static void GiveFriends(int count, std::vector<int> offline = {})
    {
        CSendPacket list(GameProtocol::kFriendList);
        list.AddByte(uint8_t(count));
        for (int index = 0; index < count; ++index)
        {
            list.AddInt(100 + index);
            list.AddWString((L"Friend" + std::to_wstring(index)).c_str(), 12);
            list.AddByte(uint8_t(index % 5));
            const bool away = std::find(offline.begin(), offline.end(), index) != offline.end();
            list.AddShort(away ? -1 : 0);
        }
        Give(list);
    }

    static void GiveMemoPage(int box, const std::vector<SampleMemo>& memos)
    {
        CSendPacket page(GameProtocol::kMemoPage);
        page.AddByte(uint8_t(box));
        page.AddByte(uint8_t(memos.size()));
        uint32_t time = 1000;
        for (const SampleMemo& memo : memos)
        {
            page.AddInt(memo.id);
            page.AddWString(memo.name, 12);
            page.AddByte(uint8_t(memo.read));
            page.AddWString(memo.text, 200);
            // Newest first: the first memo given is the latest.
            page.AddInt64(time--, 0);
            page.AddInt(memo.product);
            page.AddByte(uint8_t(memo.option));
        }
        Give(page);
    }

    static void GiveParcels(int box, int count)
    {
        CSendPacket page(GameProtocol::kParcelPage);
        page.AddByte(uint8_t(box));
        page.AddByte(uint8_t(count));
        for (int index = 0; index < count; ++index)
        {
            page.AddInt(500 + index);
            page.AddWString(L"Cara", 12);
            page.AddInt64(uint32_t(2000 - index), 0);
            page.AddWString(L"A racket for you", 200);
            page.AddByte(0);
            page.AddInt(0);
            page.AddInt(0);
            page.AddByte(0);
            page.AddInt(0);
        }
        Give(page);
    }

    static std::wstring TextOf(KepGuiControl* control)
    {
        KepGuiStatic* label = control != nullptr ? control->AsStatic() : nullptr;
        return label != nullptr ? std::wstring(label->GetText()) : std::wstring(L"<none>");
    }
    static std::wstring Text(const char* key)
    {
        const wchar_t* text = g_clientContext.GetText(key);
        return text != nullptr ? text : L"";
    }
    static bool Shown(KepGuiControl* control)
    {
        return control != nullptr && control->IsActive() && control->IsVisible();
    }

    std::vector<PopupPacket> PacketsOf(int command) const
    {
        std::vector<PopupPacket> found;
        for (const PopupPacket& packet : bed.Packets())
        {
            if (packet.command == command)
                found.push_back(packet);
        }
        return found;
    }

    // A wide text as the packets carry it: UTF-16 little-endian and a 16-bit 0.
    static void AddText(std::vector<uint8_t>* body, const std::wstring& text)
    {
        for (wchar_t unit : text)
        {
            body->push_back(uint8_t(unit & 0xFF));
            body->push_back(uint8_t(unit >> 8));
        }
        body->push_back(0);
        body->push_back(0);
    }

    ScopedMessengerState m_messengerState;
};
