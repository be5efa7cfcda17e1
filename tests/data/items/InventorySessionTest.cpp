/*
 * Runs the inventory behind a real session and a scripted server on the local machine, so an item
 * list has to pass through the connection and the command table instead of a direct HandlePacket
 * call. The network pools and sessions are built after the inventory fixture and taken down before
 * it.
 */
#include "tests/data/items/InventoryFixture.h"

#include "client/net/GameProtocol.h"
#include "client/net/NetworkPools.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/support/handdown/ScopedCommandTable.h"
#include "tests/support/net/ScriptedServer.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The inventory behind the real main session: the client's command table hands it its
// commands.
class InventorySession : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        CreateNetworkPools();
        CreateGameNets();
        UseRealMainSession();
        // Comes last because it needs the main session to exist; TearDown drops it first for the
        // same reason.
        commandTable.reset(new ScopedCommandTable(GetGameNet()));
    }

    void TearDown() override
    {
        commandTable.reset();
        UseRecordedMainSession();
        DeleteGameNets();
        DestroyNetworkPools();
        InventoryTest::TearDown();
    }

    std::unique_ptr<ScopedCommandTable> commandTable;
};

TEST_F(InventorySession, ItemListAfterCharacterLoginFillsTheInventory)
{
    ScriptedServer server;
    CGameNet* main = GetGameNet();
    ASSERT_TRUE(main->Initialize(CClientNet::kModeBoth, true));
    ASSERT_TRUE(server.Listen());
    server.SendKeyPlain();
    ASSERT_TRUE(main->ConnectServer(L"127.0.0.1", server.GetPort(), 15000, false));
    // The character list goes before the item list, the order of a login.
    server.Send({ ScriptedServer::Packet(CharacterList({ { 5, L"Ann" } }, 5)),
                  ScriptedServer::Packet(ItemList(GameProtocol::kInventoryList,
                                                  { { 21, 1, 1101, 1, 1, 9000 }, { 22, 4, 5001, 2, 3, 0 } })) });
    CInventory* inventory = CInventory::GetInstance();
    // Packets are handled only while this thread pumps. The loop ends once both items are in, or
    // after 500 passes of at least about 10 ms, roughly five seconds.
    for (int pass = 0; pass < 500 && inventory->GetItemCount() < 2; ++pass)
    {
        main->PumpConnectors();
        Sleep(10);
    }
    ASSERT_EQ(2, inventory->GetItemCount());
    EXPECT_EQ(3, inventory->FindByUid(22)->m_count);
    // Only uid 21 has use type 1 (timed); uid 22 is counted and gets no timed entry.
    EXPECT_EQ(1u, inventory->GetTimedItems().size());
    server.CloseClient();
}
}
