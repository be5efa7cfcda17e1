/*
 * Runs the field item manager inside a match and checks the life of an item: spawn, pickup, expiry
 * and the packets these cause. An online host spawns, expires and hands out items and tells the
 * others; an online peer shows what it is told and asks for what it stands on; a local match
 * decides everything itself and sends nothing. Most tests make a room, add players, call
 * ResetForRound so that the players are counted, and call Enable if items should spawn. They then
 * advance time in exact binary fractions of a second and compare the items, slots and recorded
 * sends.
 */
#include "client/Tennis/items/CFieldItemMgr.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingPeerSends.h"
#include "tests/support/net/GameNetHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A guardian match on the match test bed with the main session of the harness: online game
// type 0 (the host decides when the session says so) in a room of the test's guardian mode and
// player count, on the sample court.
class FieldItemRuntime : public testing::Test
{
protected:
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleTreeKey().c_str() };
    MatchTestBed bed{ 66 };
    // The guardian lists live in a singleton that outlasts each test, so they are reset with the
    // fixture.
    ScopedReset m_guardians{ [] { GuardianInfoMgr::GetInstance()->ResetForTests(); } };
    std::unique_ptr<GameNetHarness> m_sessions;
    std::unique_ptr<ScopedHandDown<IMainSession, SetMainSession>> m_bedSession;
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    // The player count is global. It is saved when the fixture is built and put back when it is
    // destroyed, whatever rooms the test made in between.
    struct PlayerCountGuard
    {
        int saved = g_clientContext.GetPlayerCount();
        ~PlayerCountGuard() { g_clientContext.SetPlayerCount(saved); }
    } m_playerCount;
    std::unique_ptr<ScopedMatchRoom> m_room;
    std::unique_ptr<TennisGameMgr> mgr;
    // Borrowed from mgr. MakeRoom replaces the manager and fetches this pointer again, so a copy
    // taken before a MakeRoom call must not be used after it.
    CFieldItemMgr* items = nullptr;

    void SetUp() override
    {
        // Setting a session returns the one it replaces. Setting null therefore reveals the bed's
        // session, and the next line puts it back.
        IMainSession* bedSession = SetMainSession(nullptr);
        SetMainSession(bedSession);
        m_sessions.reset(new GameNetHarness(bed.clock));
        // The bed's session is handed down again after the harness has been built, so it is the
        // one in force during the test.
        m_bedSession.reset(new ScopedHandDown<IMainSession, SetMainSession>(bedSession));
        MakeRoom(1, 2, true);
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the manager before its room, and the session
        // hand-down before the harness beneath it.
        mgr.reset();
        m_room.reset();
        m_bedSession.reset();
        m_sessions.reset();
    }

    void MakeRoom(int guardianMode, int playerCount, bool host, int gameType = 0)
    {
        // The old manager and room are destroyed before the new room is built. Calling reset with
        // a new room alone would construct that room first and run the old one's destructor
        // afterwards.
        mgr.reset();
        m_room.reset();
        m_room.reset(new ScopedMatchRoom(gameType, guardianMode));
        // The player count and the host flag are in place before the manager is created and
        // initialised.
        g_clientContext.SetPlayerCount(playerCount);
        GetGameNet()->SetHost(host);
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        items = mgr->GetFieldItems();
        // Spawn times in the expected strings count from here, so each new room starts at zero
        // again.
        m_time = 0.0f;
        items->SetItemModelPath("Res/Object/FieldItem/fielditem.dat");
    }

    CTennisPlayer* Make(int controlType, int id, int team, float z)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, 0);
        // A fatal assertion needs a function returning void, so this one only records the failure,
        // and the null is returned by hand.
        EXPECT_NE(nullptr, player);
        if (player == nullptr)
            return nullptr;
        player->SetTeam(team);
        // A player with z above 0 gets court side 0; z of 0 or less gets side 1.
        player->SetCourtSide(z > 0 ? 0 : 1);
        // Far from every spawn place, so nothing is picked up unless the test moves it.
        player->SetPosition(D3DXVECTOR3(150, 0, z));
        return player;
    }

    // Drop tables whose chance entries all give one definition each, in table order.
    void DropTables(std::initializer_list<int> definitions)
    {
        // Clearing also removes the old drop tables and sets the revival chance to 0. A test that
        // needs a chance has to set it after this call. Items already lying on the court stay.
        items->ClearDefinitions();
        items->SetGradeCount(static_cast<int32_t>(definitions.size()));
        int table = 0;
        for (int definition : definitions)
        {
            // Zero weights fill the places before the wanted definition. For definition 2 the
            // weights are 0, 0, 100, so all the entries give item 2.
            for (int item = 0; item < definition; ++item)
                items->AddGradeDrop(table, 0);
            items->AddGradeDrop(table, 100);
            ++table;
        }
        // The weights have no effect on the draw until this call turns them into chance entries.
        items->ValidateGrades();
    }

    // Frames of a quarter second (exact in binary, so times add up); each item spawned as
    // "side@seconds" since the room was made.
    std::string Run(float seconds)
    {
        std::string out;
        // Four frames make a second, and the added half rounds to the nearest frame: 9.75 s gives
        // 39 frames.
        const int frames = static_cast<int>(seconds * 4.0f + 0.5f);
        for (int frame = 0; frame < frames; ++frame)
        {
            const int firstId = items->GetNextItemId();
            items->Update(0.25f);
            m_time += 0.25f;
            // Item ids run from 0 to 250 and then start again, hence the 251. Going from next id
            // 250 to next id 0 gives (0 - 250 + 251) % 251 = 1 spawn.
            const int spawned = (items->GetNextItemId() - firstId + 251) % 251;
            const auto& active = items->GetActiveItems();
            // New items are appended, so this frame's spawns are the last ones in the list. This
            // needs them still to be there when Update returns.
            for (size_t index = active.size() - static_cast<size_t>(spawned); index < active.size(); ++index)
            {
                char label[32];
                // %g drops trailing zeros, so the labels read "13" and "15.75".
                std::snprintf(label, sizeof label, "%d@%g ", active[index]->GetSide(), m_time);
                out += label;
            }
        }
        return out;
    }

    // An item placed as a received one would be, without the spawn's packet.
    void PlaceItem(uint8_t id, float x, float z)
    {
        // Only the id and the place are set; the other fields keep what FieldItem's constructor
        // gave them. The translation is in the matrix's fourth row, with x in _41 and z in _43.
        std::unique_ptr<FieldItem> item(new FieldItem);
        item->m_id = id;
        D3DXMatrixIdentity(&item->m_world);
        item->m_world._41 = x;
        item->m_world._43 = z;
        items->SpawnItem(std::move(item));
    }

    float m_time = 0.0f;
};

// "command:body" of each send, in hex; a spawn shows only its id and type (its place is drawn).
std::string Describe(const RecordingPeerSends& peers)
{
    std::string out;
    for (const RecordingPeerSends::Sent& sent : peers.All())
    {
        // The second condition in the loop below keeps a spawn with fewer than two bytes from
        // being read past its end.
        const size_t shown = sent.command == GameProtocol::kFieldItemSpawn ? 2 : sent.body.size();
        out += (out.empty() ? "" : " ") + std::to_string(sent.command) + ":";
        for (size_t index = 0; index < shown && index < sent.body.size(); ++index)
        {
            char byte[3];
            std::snprintf(byte, sizeof byte, "%02x", sent.body[index]);
            out += byte;
        }
    }
    return out;
}

}

TEST_F(FieldItemRuntime, SpawnsEveryThreeSecondsASideAndTenAfterAPickupThere)
{
    MakeRoom(1, 2, true);
    Make(0, 0, 0, -100.0f);
    items->ResetForRound();
    EXPECT_EQ(1, items->GetMaxPerSide()) << "one item a side in singles";
    items->Enable();
    EXPECT_EQ("0@3 1@3 ", Run(3.0f));
    EXPECT_EQ(1, items->GetSideCount(1));
    // The local player walks onto the side-1 item.
    const FieldItem* sideOne = items->GetActiveItems()[1].get();
    ASSERT_EQ(1, sideOne->GetSide());
    mgr->GetLocalPlayer()->SetPosition(sideOne->GetPosition());
    // One frame is enough for the pickup, and it spawns nothing, which leaves the clock at 3.25 s.
    EXPECT_EQ("", Run(0.25f));
    EXPECT_TRUE(items->IsSidePicked(1));
    EXPECT_EQ(0, items->GetSideCount(1));
    int32_t first = -1;
    mgr->GetLocalPlayer()->GetItemSlotIds(&first, nullptr);
    EXPECT_GE(first, 0) << "the host hands the pickup over itself";
    // The player steps away again, so that the next item to appear is not picked up at once.
    mgr->GetLocalPlayer()->SetPosition(D3DXVECTOR3(150, 0, -100));
    // Side 1 waits 10 s after its last item; side 0 stays full until its item expires at 13 s,
    // then keeps its 3 s rhythm.
    EXPECT_EQ("", Run(9.5f));
    // The clock stood at 3.25 + 9.5 = 12.75 s. This frame ends at 13 s, ten seconds after side 1's
    // last spawn at 3 s, and the side-0 item of 3 s expires in it as well.
    EXPECT_EQ("1@13 ", Run(0.25f));
    EXPECT_EQ(0, items->GetSideCount(0));
    // Its count drops in the frame it expires, which already counts toward the next spawn.
    EXPECT_EQ("0@15.75 ", Run(3.0f));
}

TEST_F(FieldItemRuntime, HoldsTwoItemsASideInDoublesAndStartsAgainAfterFifteenFullSeconds)
{
    MakeRoom(1, 4, true);
    Make(0, 0, 0, -100.0f);
    items->ResetForRound();
    EXPECT_EQ(2, items->GetMaxPerSide());
    items->Enable();
    EXPECT_EQ("0@3 1@3 0@6 1@6 ", Run(6.0f));
    EXPECT_EQ(2, items->GetSideCount(0));
    // Items gone without this client seeing them leave keep the sides full: after 15 s full the
    // counts start again.
    while (!items->GetActiveItems().empty())
        items->RemoveItem(items->GetActiveItems()[0]->m_id);
    // RemoveItem takes an item off the court without lowering its side's count, unlike a pickup or
    // an expiry.
    EXPECT_EQ(2, items->GetSideCount(0));
    // Both sides have been full since 6 s. After 14.75 s the clock shows 20.75 s and nothing has
    // changed; the next frame reaches 21 s, clears both counts, and new items follow three seconds
    // later, at 24 s.
    EXPECT_EQ("", Run(14.75f));
    EXPECT_EQ(2, items->GetSideCount(0));
    EXPECT_EQ("", Run(0.25f));
    EXPECT_EQ(0, items->GetSideCount(0));
    EXPECT_EQ(0, items->GetSideCount(1));
    EXPECT_EQ("0@24 1@24 ", Run(3.0f));
}

TEST_F(FieldItemRuntime, GuardianModeTwoSpawnsOnlyOnSideZeroAtThePlayerCountsPace)
{
    struct Case
    {
        int players;
        float interval;
    };
    // With no match player at all the interval is that of a single one.
    const Case cases[] = { { 1, 5.0f }, { 2, 4.0f }, { 3, 3.0f }, { 4, 2.0f }, { 0, 5.0f } };
    for (const Case& c : cases)
    {
        MakeRoom(2, 4, true);
        for (int id = 0; id < c.players; ++id)
            Make(id == 0 ? 0 : 1, id, 0, -100.0f);
        // A guardian partner is counted separately and does not speed up the spawning.
        Make(3, 10, 1, 100.0f)->SetGuardianPartner(true);
        items->ResetForRound();
        EXPECT_EQ(c.players, items->GetMatchPlayerCount());
        EXPECT_EQ(1, items->GetPartnerCount());
        items->Enable();
        // The time is made an integer because std::to_string would print a float as "5.000000",
        // while the labels from Run read "5".
        const int interval = static_cast<int>(c.interval);
        EXPECT_EQ("0@" + std::to_string(interval) + " 0@" + std::to_string(2 * interval) + " ", Run(2.0f * c.interval))
            << c.players << " players";
    }
}

TEST_F(FieldItemRuntime, NumbersItemsUpTo250ThenFromZero)
{
    MakeRoom(2, 4, true);
    for (int id = 0; id < 4; ++id)
        Make(id == 0 ? 0 : 1, id, 0, -100.0f);
    items->ResetForRound();
    items->Enable();
    std::vector<int> ids;
    for (int spawn = 0; spawn < 253; ++spawn)
    {
        // Four match players mean one spawn every 2 s, so each pass yields exactly one item.
        // Giving it away at the end of the pass keeps the side from filling up.
        Run(2.0f);
        ASSERT_EQ(1u, items->GetActiveItems().size()) << spawn;
        const int id = items->GetActiveItems()[0]->m_id;
        ids.push_back(id);
        ASSERT_TRUE(items->GiveItem(id, 1, 0));
    }
    // The first item has id 0, so up to 250 the id equals the position in the list. The 252nd
    // spawn starts again at 0. The value 0xFF, which marks a gift without a field item, is
    // therefore never an item's id.
    EXPECT_EQ(249, ids[249]);
    EXPECT_EQ(250, ids[250]);
    EXPECT_EQ(0, ids[251]);
    EXPECT_EQ(1, ids[252]);
}

TEST_F(FieldItemRuntime, TheHostLetsItemsGoAfterTenSecondsAndThePeersAfterFifteen)
{
    MakeRoom(1, 2, false);
    Make(0, 0, 0, -100.0f);
    items->ResetForRound();
    items->Enable();
    // A peer spawns nothing itself; it shows the host's items.
    EXPECT_EQ("", Run(5.0f));
    items->OnSpawnPacket(7, 0, 10.0f, 40.0f);
    ASSERT_EQ(1u, items->GetActiveItems().size());
    // A spawn received from the host adds the item but leaves the peer's own side counts alone.
    EXPECT_EQ(0, items->GetSideCount(1));
    // The peer keeps an item five seconds longer than the host does, which leaves time for the
    // host's expiry packet to arrive first.
    Run(14.75f);
    EXPECT_EQ(1u, items->GetActiveItems().size());
    Run(0.25f);
    EXPECT_EQ(0u, items->GetActiveItems().size());
    // The host's 3101 takes it off first; an unknown id does nothing.
    items->OnSpawnPacket(8, 0, 10.0f, -40.0f);
    items->OnExpirePacket(99);
    EXPECT_EQ(1u, items->GetActiveItems().size());
    items->OnExpirePacket(8);
    EXPECT_EQ(0u, items->GetActiveItems().size());

    MakeRoom(1, 2, true);
    Make(0, 0, 0, -100.0f);
    items->ResetForRound();
    items->Enable();
    EXPECT_EQ("0@3 1@3 ", Run(3.0f));
    // Spawned at 3 s, both items are still there at 12.75 s and leave in the frame that ends at 13
    // s. Expiry on the host also lowers the side counts.
    Run(9.75f);
    EXPECT_EQ(2u, items->GetActiveItems().size());
    Run(0.25f);
    EXPECT_EQ(0u, items->GetActiveItems().size());
    EXPECT_EQ(0, items->GetSideCount(0));
}

TEST_F(FieldItemRuntime, TheHostIgnoresTheItemPacketsOnlyItSends)
{
    MakeRoom(1, 2, true);
    Make(0, 0, 0, -100.0f);
    CTennisPlayer* remote = Make(1, 1, 1, 100.0f);
    items->ResetForRound();
    items->Enable();
    Run(3.0f);
    ASSERT_EQ(2u, items->GetActiveItems().size());
    const int id = items->GetActiveItems()[0]->m_id;
    // A forged spawn, expiry or gift from a peer changes nothing on the host.
    items->OnSpawnPacket(40, 0, 0.0f, 50.0f);
    items->OnExpirePacket(static_cast<uint8_t>(id));
    items->OnGivePacket(-1, 1, 9);
    items->OnGivePacket(static_cast<int8_t>(id), 1, 9);
    EXPECT_EQ(2u, items->GetActiveItems().size());
    // Starting from 0 shows that the call really wrote the -1 of an empty slot.
    int32_t first = 0;
    remote->GetItemSlotIds(&first, nullptr);
    EXPECT_EQ(-1, first);
    // A pickup request is the host's to answer: the item goes to the asking player.
    DropTables({ 2 });
    // The player argument is 0x101, yet player 1 receives the item: only the low byte is used. The
    // item drawn is 2, because the one table now in place gives nothing else. The items spawned
    // earlier outlived the change of tables.
    items->OnPickupRequest(static_cast<uint8_t>(id), 0x101);
    EXPECT_EQ(1u, items->GetActiveItems().size());
    remote->GetItemSlotIds(&first, nullptr);
    EXPECT_EQ(2, first);
    // Asked again for the same item: it is gone, nothing more is given.
    items->OnPickupRequest(static_cast<uint8_t>(id), 1);
    int32_t second = 0;
    remote->GetItemSlotIds(nullptr, &second);
    EXPECT_EQ(-1, second);

    MakeRoom(1, 2, false);
    CTennisPlayer* local = Make(0, 0, 0, -100.0f);
    items->OnSpawnPacket(3, 0, 0.0f, -50.0f);
    items->OnPickupRequest(3, 0);
    EXPECT_EQ(1u, items->GetActiveItems().size()) << "a peer does not answer pickup requests";
    // A gift with item id -1 fills a slot and takes nothing off the court. The next gift names
    // item 3, so it fills the second slot and also removes that item.
    items->OnGivePacket(-1, 0, 9);
    items->OnGivePacket(3, 0, 5);
    local->GetItemSlotIds(&first, &second);
    EXPECT_EQ(9, first);
    EXPECT_EQ(5, second);
    EXPECT_EQ(0u, items->GetActiveItems().size());
}

TEST_F(FieldItemRuntime, ChoosesTheDropTableByLevel)
{
    struct Case
    {
        int tables;
        int level;
        int table;
        const char* why;
    };
    // Up to level 50 the table is (level - 1) / 5, limited to the last one there is. Level 20
    // gives 19 / 5 = 3, which is table 3 of ten, but becomes table 2 when there are only three.
    const Case cases[] = {
        { 10, 1, 0, "levels up to 5" },
        { 10, 5, 0, "levels up to 5" },
        { 10, 6, 1, "6 to 10" },
        { 10, 50, 9, "46 to 50" },
        { 10, 51, 0, "51 and more go back to the first table" },
        { 3, 20, 2, "past the file's tables the last one serves" },
        { 3, 11, 2, "11 to 15 is table 2" },
        { 0, 20, -1, "no table at all" },
    };
    for (const Case& c : cases)
    {
        items->ClearDefinitions();
        // Only the number of tables matters for this choice, so no weights are added.
        items->SetGradeCount(c.tables);
        EXPECT_EQ(c.table, items->DropTableForLevel(c.level)) << c.level << ": " << c.why;
    }
    items->ClearDefinitions();
    EXPECT_EQ(0, items->PickDropItem(20, D3DXVECTOR3(0, 0, 50))) << "without tables: definition 0";
    DropTables({ 5, 6, 7 });
    // Each table gives a single definition, so the drawn item tells which table was used: level 20
    // the last, level 7 the second, level 51 the first.
    EXPECT_EQ(7, items->PickDropItem(20, D3DXVECTOR3(0, 0, 50)));
    EXPECT_EQ(6, items->PickDropItem(7, D3DXVECTOR3(0, 0, 50)));
    EXPECT_EQ(5, items->PickDropItem(51, D3DXVECTOR3(0, 0, 50)));
}

TEST_F(FieldItemRuntime, HandsOutTheRevivalOnlyInDoublesForADownedHalfOutsideModeTwo)
{
    struct Case
    {
        int guardianMode;
        int players;
        bool downed;
        float itemZ;
        int expected;
        const char* why;
    };
    // The table draws definition 4 each time and the chance is set to 100, so only the conditions
    // decide: 4 is handed out where all of them hold, and 3 in its place where one fails.
    const Case cases[] = {
        { 1, 4, true, 50.0f, 4, "doubles, the far half's player is down" },
        { 1, 4, true, -50.0f, 3, "the downed player is not on the item's looked-at half" },
        { 1, 4, false, 50.0f, 3, "nobody is down" },
        { 1, 2, true, 50.0f, 3, "singles never revive" },
        { 2, 4, true, 50.0f, 3, "guardian mode 2 never revives" },
    };
    for (const Case& c : cases)
    {
        MakeRoom(c.guardianMode, c.players, true);
        Make(0, 0, 0, -100.0f);
        // Court side 0 is the far half (z > 0), which an item with z >= 0 looks at.
        CTennisPlayer* farPlayer = Make(1, 1, 1, 100.0f);
        farPlayer->SetDead(c.downed);
        DropTables({ 4 });
        // This has to follow DropTables, whose clearing sets the chance to 0.
        items->SetDropRebirth(100);
        EXPECT_EQ(c.expected, items->PickDropItem(1, D3DXVECTOR3(0, 0, c.itemZ))) << c.why;
    }
}

TEST_F(FieldItemRuntime, GrantsPartnersAtThePlayerCountsIntervalUnlessBothSlotsAreFull)
{
    MakeRoom(2, 2, true);
    // The match's scripts loaded the sample's lists; this test draws from the fixture's list 12.
    GuardianInfoMgr* guardians = GuardianInfoMgr::GetInstance();
    guardians->ResetForTests();
    {
        TennisFixtureTree tree;
        // The fixture tree is needed only while the list is read, so it lives in this inner block.
        ASSERT_TRUE(guardians->LoadBattleItems(12));
    }
    Make(0, 0, 0, -100.0f);
    CTennisPlayer* partner = Make(3, 10, 1, 100.0f);
    partner->SetGuardianPartner(true);
    // The 9 passed here does not set the pace: the first grant below comes after 8 s.
    partner->SetBattleItem(12, 9.0f);
    CTennisPlayer* full = Make(3, 11, 1, 100.0f);
    full->SetGuardianPartner(true);
    full->SetBattleItem(12, 9.0f);
    full->AddItem(1);
    full->AddItem(2);
    // Only the local player counts as a match player here. The room's count of 2 and the two
    // partners do not change the interval.
    items->ResetForRound();
    mgr->SetPhase(TennisGameMgr::kPhasePlay);
    EXPECT_FLOAT_EQ(8.0f, CFieldItemMgr::PartnerGrantInterval(1));
    EXPECT_FLOAT_EQ(7.0f, CFieldItemMgr::PartnerGrantInterval(2));
    EXPECT_FLOAT_EQ(5.0f, CFieldItemMgr::PartnerGrantInterval(4));
    // A count of 5 falls back to the interval for one player.
    EXPECT_FLOAT_EQ(8.0f, CFieldItemMgr::PartnerGrantInterval(5));
    // One match player: every 8 s.
    Run(7.75f);
    int32_t first = 0;
    partner->GetItemSlotIds(&first, nullptr);
    EXPECT_EQ(-1, first);
    Run(0.25f);
    partner->GetItemSlotIds(&first, nullptr);
    EXPECT_EQ(5, first) << "list 12 gives Homing (5) for every draw";
    // The full partner has gained no time: a slot freed now waits the whole interval.
    full->ConsumeCastItem();
    Run(7.75f);
    int32_t second = 0;
    full->GetItemSlotIds(&first, &second);
    EXPECT_EQ(-1, second);
    Run(0.25f);
    full->GetItemSlotIds(&first, &second);
    EXPECT_EQ(5, second);
}

TEST_F(FieldItemRuntime, WritesThePeerPacketsBodies)
{
    struct Case
    {
        int16_t command;
        std::vector<uint8_t> body;
    };
    CSendPacket spawn(GameProtocol::kFieldItemSpawn);
    CFieldItemMgr::WriteSpawnPacket(&spawn, 250, 0, -50.0f, 129.0f);
    CSendPacket request(GameProtocol::kFieldItemPickup);
    CFieldItemMgr::WritePickupRequest(&request, 7, 0x01020304);
    CSendPacket give(GameProtocol::kFieldItemGive);
    CFieldItemMgr::WriteGivePacket(&give, 0xFF, 10, 7);
    // Numbers wider than a byte are written lowest byte first. The float -50 is 0xC2480000 and
    // goes out as 00 00 48 C2; the player number 0x01020304 goes out as 04 03 02 01.
    const std::pair<CSendPacket*, Case> cases[] = {
        { &spawn, { 3100, { 250, 0, 0x00, 0x00, 0x48, 0xC2, 0x00, 0x00, 0x01, 0x43 } } },
        { &request, { 3102, { 7, 0x04, 0x03, 0x02, 0x01 } } },
        { &give, { 3104, { 0xFF, 10, 7 } } },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.second.command, c.first->GetCommand());
        // The body lies between the fixed-size header and the packet's length, so bytes left over
        // in the buffer are not compared.
        const uint8_t* body = c.first->GetBuffer() + kPacketHeaderSize;
        const uint8_t* end = c.first->GetBuffer() + c.first->GetPacketLength();
        EXPECT_EQ(c.second.body, std::vector<uint8_t>(body, end)) << c.second.command;
    }
    EXPECT_EQ(3101, GameProtocol::kFieldItemExpire);
}

TEST_F(FieldItemRuntime, APeerAsksForEachItemItStandsOnOnceASecondUntilTheHostAnswers)
{
    MakeRoom(1, 2, false);
    RecordingPeerSends peers(false);
    CTennisPlayer* local = Make(0, 0, 0, -100.0f);
    items->ResetForRound();
    items->Enable();
    items->OnSpawnPacket(7, 0, 10.0f, -40.0f);
    items->OnSpawnPacket(8, 0, 14.0f, -40.0f);
    // The items lie at x 10 and x 14, so at x 12 the player is 2 away from each and stands on both
    // at once.
    local->SetPosition(D3DXVECTOR3(12.0f, 0.0f, -40.0f));
    // Frames of 1/64 s (exact in binary): the first second's 64 frames ask once per item.
    const float frame = 1.0f / 64.0f;
    for (int index = 0; index < 64; ++index)
        items->Update(frame);
    // Each request carries the item's id followed by the player's id in four bytes, so item 7
    // asked for by player 0 reads 07 00000000.
    EXPECT_EQ("3102:0700000000 3102:0800000000", Describe(peers)) << "one request per item in the first second";
    for (const RecordingPeerSends::Sent& sent : peers.All())
        EXPECT_TRUE(sent.reliable);
    // A second gone unanswered: each is asked again, once.
    peers.Clear();
    for (int index = 0; index < 64; ++index)
        items->Update(frame);
    EXPECT_EQ("3102:0700000000 3102:0800000000", Describe(peers)) << "asked again after a second";
    // The host answers item 7: it leaves and is never asked for again; 8 keeps its rhythm.
    peers.Clear();
    items->OnGivePacket(7, 0, 5);
    ASSERT_EQ(1u, items->GetActiveItems().size());
    for (int index = 0; index < 128; ++index)
        items->Update(frame);
    // 128 frames are two seconds, hence two requests for item 8.
    EXPECT_EQ("3102:0800000000 3102:0800000000", Describe(peers)) << "only the unanswered item";
    items->OnGivePacket(8, 0, 6);
    peers.Clear();
    for (int index = 0; index < 128; ++index)
        items->Update(frame);
    EXPECT_EQ("", Describe(peers)) << "both answered";
    int32_t first = -1;
    int32_t second = -1;
    local->GetItemSlotIds(&first, &second);
    EXPECT_EQ(5, first);
    EXPECT_EQ(6, second);
}

// A local match tests every player but the guardian against every item: whoever stands on one
// takes it, a computer player, a partner and a spectator as much as the local player.
TEST_F(FieldItemRuntime, ALocalMatchLetsEveryPlayerButTheGuardianTakeAnItem)
{
    // Game type 6 is a local match. The host flag is false here, and the items are still handed
    // out on this client.
    MakeRoom(1, 2, false, 6);
    RecordingPeerSends peers(false);
    struct Taker
    {
        const char* who;
        int controlType;
        int id;
        int model;
        int team;
        bool takes;
    };
    const Taker takers[] = {
        { "the local player", 0, 0, 0, 0, true }, { "a computer player", 2, 1, 0, 1, true },
        { "a partner", 3, 10, 0, 0, true },       { "a spectator", 2, 5, 0, 2, true },
        { "the guardian", 2, 4, 5, 1, false },
    };
    uint8_t itemId = 20;
    for (const Taker& taker : takers)
    {
        // Make always passes 0 as the third argument, so players that need another model are
        // created directly.
        CTennisPlayer* player = mgr->CreatePlayer(taker.controlType, taker.id, taker.model);
        ASSERT_NE(nullptr, player) << taker.who;
        player->SetTeam(taker.team);
        // Each on an item of its own, 30 apart.
        const float x = -60.0f + 30.0f * (itemId - 20);
        // Item ids start at 20 and give x = -60, -30, 0, 30 and 60, so no two takers compete for
        // one item.
        player->SetPosition(D3DXVECTOR3(x, 0.0f, -40.0f));
        PlaceItem(itemId++, x, -40.0f);
    }
    items->Update(0.25f);
    for (const Taker& taker : takers)
    {
        int32_t first = -1;
        mgr->FindPlayerById(taker.id)->GetItemSlotIds(&first, nullptr);
        EXPECT_EQ(taker.takes, first != -1) << taker.who;
    }
    ASSERT_EQ(1u, items->GetActiveItems().size());
    // The guardian is the fifth in the list, so its item has id 20 + 4.
    EXPECT_EQ(24, items->GetActiveItems()[0]->m_id) << "the guardian's item stays";
    EXPECT_EQ("", Describe(peers)) << "a local match tells nobody";
}

// What a computer player's crystal hunt is told: the items on its own half, z <= 0 for court
// side 1 and z >= 0 for any other side; an item on the net counts for both.
TEST_F(FieldItemRuntime, TellsAComputerPlayerTheItemsOnItsOwnHalf)
{
    CTennisPlayer* player = Make(2, 1, 1, 100.0f);
    PlaceItem(1, 10.0f, -40.0f);
    PlaceItem(2, 20.0f, 0.0f);
    PlaceItem(3, 30.0f, 40.0f);
    struct Case
    {
        int courtSide;
        std::vector<float> xs;
    };
    const Case cases[] = { { 1, { 10.0f, 20.0f } }, { 0, { 20.0f, 30.0f } }, { 2, { 20.0f, 30.0f } } };
    for (const Case& c : cases)
    {
        player->SetCourtSide(c.courtSide);
        // The vector starts with five unrelated entries. The report has to replace them: anything
        // left over would show as an extra x of 0.
        std::vector<D3DXVECTOR3> seen(5, D3DXVECTOR3(0, 0, 0));
        player->ReportCrystalPickup(&seen);
        std::vector<float> xs;
        for (const D3DXVECTOR3& position : seen)
            xs.push_back(position.x);
        EXPECT_EQ(c.xs, xs) << "court side " << c.courtSide;
    }
}

TEST_F(FieldItemRuntime, OnlyTheOnlineHostSendsTheItemsSpawnsExpiriesAndGrants)
{
    struct Case
    {
        const char* what;
        int guardianMode;
        // The actions capture the fixture and not the items pointer, because MakeRoom replaces the
        // manager before each of them runs.
        std::function<void()> act;
        const char* hostSends;
        const char* peerSends;
    };
    const Case cases[] = {
        { "three seconds of spawning", 1,
          [this]
          {
              items->Enable();
              Run(3.0f);
          },
          "3100:0000 3100:0100", "" },
        { "an item's whole life", 1,
          [this]
          {
              // Spawning is never enabled here, so no spawn is recorded, yet the placed item still
              // ages and expires. Fifteen seconds cover both the host's ten and the peer's
              // fifteen.
              PlaceItem(7, 0.0f, -40.0f);
              Run(15.0f);
              EXPECT_TRUE(items->GetActiveItems().empty());
          },
          "3101:07", "" },
        { "the local player stepping on an item", 1,
          [this]
          {
              // The host gives the item directly: 07 00 02 is item 7, player 0, definition 2. A
              // peer can only ask.
              PlaceItem(7, 0.0f, -40.0f);
              mgr->GetLocalPlayer()->SetPosition(D3DXVECTOR3(0.0f, 0.0f, -40.0f));
              Run(0.25f);
          },
          "3104:070002", "3102:0700000000" },
        { "the other player's pickup request", 1,
          [this]
          {
              PlaceItem(7, 0.0f, 40.0f);
              items->OnPickupRequest(7, 1);
          },
          "3104:070102", "" },
        { "the host's answer reaching the player", 1,
          [this]
          {
              // Receiving a gift must not cause a send of its own, whether or not it names an item
              // on the court.
              PlaceItem(7, 0.0f, 40.0f);
              items->OnGivePacket(7, 0, 5);
              items->OnGivePacket(-1, 0, 6);
          },
          "", "" },
        { "a partner's grant without a field item", 2,
          [this]
          {
              GuardianInfoMgr* guardians = GuardianInfoMgr::GetInstance();
              guardians->ResetForTests();
              {
                  TennisFixtureTree tree;
                  ASSERT_TRUE(guardians->LoadBattleItems(12));
              }
              CTennisPlayer* partner = Make(3, 10, 0, -100.0f);
              partner->SetGuardianPartner(true);
              partner->SetBattleItem(12, 9.0f);
              // Reset once more, since the partner joined after the reset that all the cases
              // share.
              items->ResetForRound();
              mgr->SetPhase(TennisGameMgr::kPhasePlay);
              // Two match players: a grant every 7 s.
              Run(8.0f);
          },
          "3104:ff0a05", "" },
    };
    struct Setup
    {
        const char* who;
        int gameType;
        bool host;
        bool peer;
    };
    // Local game types send nothing even with the session calling this client the host.
    const Setup setups[] = {
        { "online host", 0, true, false },
        { "online peer", 0, false, true },
        { "online host, game type 2", 2, true, false },
        { "local game type 4", 4, true, false },
        { "local game type 6", 6, true, false },
    };
    for (const Setup& setup : setups)
    {
        for (const Case& c : cases)
        {
            const std::string label = std::string(setup.who) + ": " + c.what;
            MakeRoom(c.guardianMode, 2, setup.host, setup.gameType);
            RecordingPeerSends peers(setup.host);
            Make(0, 0, 0, -100.0f);
            Make(1, 1, 1, 100.0f);
            // The single table makes each draw give definition 2, the last byte of the expected
            // pickup gifts. A partner's gift ends in 05 instead, because it is drawn from list 12.
            DropTables({ 2 });
            items->ResetForRound();
            c.act();
            // Game types 0 to 2 are online. For the others the expected record is empty whatever
            // the host flag says.
            const bool online = setup.gameType <= 2;
            const char* expected = !online ? "" : setup.peer ? c.peerSends : c.hostSends;
            EXPECT_EQ(expected, Describe(peers)) << label;
            for (const RecordingPeerSends::Sent& sent : peers.All())
                EXPECT_TRUE(sent.reliable) << label;
        }
    }
}
