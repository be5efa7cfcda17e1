#pragma once

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ProductInfo.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/stages/shop/CShopStage.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"
#include "tests/support/net/ScriptedSessionSettings.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

// One owned item as the server lists it.
struct ListedItem
{
    int uid;
    int category;
    int itemIndex;
    int count = 1;
    // 1 "Time", 2 "Count".
    int useType = 2;
};

// The shop (or the screen under test) in its slot of a manager of fake stages over the popup test
// bed with the sample item tables and shop: its requests recorded by the bed, its message boxes by
// text (answered at once), its one-second pauses recorded, an empty inventory and a current
// character of type 0 ("Me", level 1). The screen is entered from the lobby (5).
template <class Screen, int Slot>
class ScreenStageFixture : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        CInventory::GetInstance()->ResetForTests();
        // Before the stages are made: the shop enables its character tabs from the catalogue.
        EXPECT_TRUE(ProductInfo::GetInstance()->Load());
        StageManagerFixture::SetUp();
        boxHost.keepsOpen = false;
        m_handedBoxHost.reset(new ScopedMessageBoxHost(&boxHost));
        g_userInfo.AddChar(0, 10, true);
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        current = g_userInfo.GetCurrentChar();
        std::wcscpy(current->m_name, L"Me");
        current->m_level = 1;
        screen = static_cast<Screen*>(manager->GetStage(Slot));
        ASSERT_NE(nullptr, screen);
        ASSERT_NE(nullptr, screen->GetLayout());
    }

    void TearDown() override
    {
        m_handedBoxHost.reset();
        StageManagerFixture::TearDown();
        ProductInfo::GetInstance()->Clear();
        CInventory::GetInstance()->ResetForTests();
    }

    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[Slot] = { MakeStage<Screen>, nullptr };
        return table;
    }

    // The screen opened from the lobby, what opening sent and showed forgotten.
    void Enter()
    {
        manager->ChangeStage(5);
        manager->ChangeStage(Slot);
        ASSERT_EQ(Slot, manager->GetCurrentIndex());
        Forget();
    }
    // The stages made again, as at start-up, after the test changed the configuration switches
    // they read when they are made.
    void Remake()
    {
        manager->Destroy();
        ASSERT_TRUE(manager->Init(m_window, 0, &engine.engine, &input));
        screen = static_cast<Screen*>(manager->GetStage(Slot));
        ASSERT_NE(nullptr, screen);
        ASSERT_NE(nullptr, screen->GetLayout());
    }
    void Forget()
    {
        m_seen = bed.Packets().size();
        boxHost.boxes.clear();
        sleeper.pauses.clear();
    }
    std::vector<PopupPacket> Sent() const
    {
        std::vector<PopupPacket> sent;
        for (size_t index = m_seen; index < bed.Packets().size(); ++index)
        {
            if (bed.Packets()[index].command != 4209)
                sent.push_back(bed.Packets()[index]);
        }
        return sent;
    }
    std::vector<int> SentCommands() const
    {
        std::vector<int> commands;
        for (const PopupPacket& packet : Sent())
            commands.push_back(packet.command);
        return commands;
    }
    static std::wstring Text(const char* key)
    {
        const wchar_t* text = g_clientContext.GetText(key);
        return text != nullptr ? text : L"";
    }
    std::vector<std::wstring> Boxes() const { return boxHost.Texts(); }

    void Deliver(const CSendPacket& sent)
    {
        auto packet = Received(sent);
        screen->OnPacket(packet.get());
    }
    void DeliverCut(const CSendPacket& sent, int bodySize)
    {
        auto packet = ReceivedCut(sent, int16_t(bodySize));
        screen->OnPacket(packet.get());
    }
    // An item list: i16 count, then the 22-byte records.
    static void AddItems(CSendPacket* packet, const std::vector<ListedItem>& items, int count = -1)
    {
        packet->AddShort(int16_t(count >= 0 ? count : int(items.size())));
        for (const ListedItem& item : items)
        {
            packet->AddInt(item.uid);
            packet->AddByte(uint8_t(item.category));
            packet->AddInt(item.itemIndex);
            packet->AddByte(uint8_t(item.useType));
            packet->AddInt(item.count);
            packet->AddInt(0);
            packet->AddInt(0);
        }
    }
    // Owned items put in the inventory as the server's 7017 would.
    static void Own(const std::vector<ListedItem>& items)
    {
        CSendPacket list(7017);
        AddItems(&list, items);
        auto packet = Received(list);
        CInventory::GetInstance()->HandlePacket(packet.get());
    }
    // The message box's OK or Yes, as the stage manager sends it.
    void AnswerYes(size_t box)
    {
        ASSERT_LT(box, boxHost.boxes.size());
        const GuiNotifyRecord yes = boxHost.boxes[box].yes;
        screen->OnNotify(yes.m_code, yes.m_object, yes.m_value);
    }

    RecordingMessageBoxHost boxHost;
    RecordingSessionSleeper sleeper;
    ScopedSessionSleeper handedSleeper{ &sleeper };
    CCharInfo* current = nullptr;
    Screen* screen = nullptr;

private:
    std::unique_ptr<ScopedMessageBoxHost> m_handedBoxHost;
    size_t m_seen = 0;
};

using ShopStageFixture = ScreenStageFixture<CShopStage, 9>;
