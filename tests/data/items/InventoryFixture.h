/*
 * Provides the shared setup for inventory tests: an account, the sample item tables, English texts
 * and an emptied inventory singleton with a test-driven clock. Its helpers build item-list
 * packets, pass them straight to HandlePacket without a connection, and log in a character to wear
 * things.
 */
#pragma once

#include "client/data/items/CInventory.h"
#include "client/data/items/ItemLists.h"
#include "tests/data/AccountFixture.h"
#include "tests/data/items/ItemDataFixture.h"

#include <vector>

// The account's fixture over the sample item tables, with an empty inventory whose server
// clock the test sets.
class InventoryTest : public AccountTest
{
protected:
    // The language index of "_en".
    static const int kEnglish = 3;

    // The tests fill this by position, and the fields stand in the order in which they are written
    // to the packet.
    struct Owned
    {
        int32_t uid;
        uint8_t category;
        int32_t itemIndex;
        uint8_t useType;
        int32_t count;
        uint64_t expiry;
    };

    void SetUp() override
    {
        AccountTest::SetUp();
        CInventory::GetInstance()->ResetForTests();
        CInventory::SetServerClockSource(ServerClock);
        // The config path below is relative, so the sample directory has to be current before
        // anything is loaded.
        ScopedCurrentDirectory sample(ItemFixturesPath() + "/Sample");
        ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
        g_clientContext.SetLanguage(kEnglish);
        ASSERT_TRUE(g_clientContext.LoadTextTables());
        // A failed assertion in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(CreateItemLists(&m_icons));
    }

    void TearDown() override
    {
        CInventory::SetServerClockSource(nullptr);
        CInventory::GetInstance()->ResetForTests();
        ClearItemLists();
        AccountTest::TearDown();
    }

    // Writes a 16-bit count, then 22 bytes per item: 4 + 1 + 4 + 1 + 4 + 8. The expiry is passed
    // as its low half, then its high half.
    static void AddItemList(CSendPacket* packet, const std::vector<Owned>& items)
    {
        packet->AddShort(int16_t(items.size()));
        for (const Owned& item : items)
        {
            packet->AddInt(item.uid);
            packet->AddByte(item.category);
            packet->AddInt(item.itemIndex);
            packet->AddByte(item.useType);
            packet->AddInt(item.count);
            packet->AddInt64(uint32_t(item.expiry), uint32_t(item.expiry >> 32));
        }
    }

    RecordingIconImages m_icons;

    static CSendPacket ItemList(int16_t command, const std::vector<Owned>& items)
    {
        CSendPacket packet(command);
        AddItemList(&packet, items);
        return packet;
    }

    static bool DeliverToInventory(const CSendPacket& sent)
    {
        return CInventory::GetInstance()->HandlePacket(Received(sent).get());
    }

    // One character, current, wearing nothing.
    static CCharInfo* LogInCharacter()
    {
        Deliver(CharacterList({ { 7, L"Ace" } }, 7));
        CCharInfo* character = g_userInfo.GetCurrentChar();
        // Part slot 0 is emptied by hand after the login, so that a test starts without a worn
        // part there.
        if (character != nullptr)
            character->m_partItems[0] = 0;
        return character;
    }

    std::vector<int> NoticeCodes() const
    {
        std::vector<int> codes;
        for (const Notice& notice : stageHost.notices)
            codes.push_back(notice.code);
        return codes;
    }
};
