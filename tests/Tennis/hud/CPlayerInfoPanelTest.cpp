/*
 * Checks which player cards the info panel draws, in which rows, and how its hit point bars move.
 * Each test makes a room first, because game type, guardian mode and player count select the
 * layout, then adds players to the manager and reads the panel through its drawn quads or its
 * getters. The client context, the delayed call queue and the user info are global, so the
 * fixture's guards put them back after each test. Cards are recognised by the size of their
 * sprites, not by their textures.
 */
#include "client/Tennis/hud/CPlayerInfoPanel.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/data/UserInfo.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/shots/GaugeDraws.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// The player cards of a match on the sample tree, their draws recorded, in a room of the test's
// game type, guardian mode and player count.
class PlayerInfoPanel : public testing::Test
{
protected:
    // The folder and key are in place before anything loads tables. Members are destroyed in
    // reverse, so the manager goes first, then the room, and the guards for the global state run
    // after both.
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleTreeKey().c_str() };
    GaugeBed draws;
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    struct PlayerCountGuard
    {
        // Read when the fixture is built, before MakeRoom changes the count.
        int saved = g_clientContext.GetPlayerCount();
        ~PlayerCountGuard() { g_clientContext.SetPlayerCount(saved); }
    } m_playerCount;
    std::unique_ptr<ScopedMatchRoom> m_room;
    std::unique_ptr<TennisGameMgr> mgr;

    void MakeRoom(int gameType, int guardianMode, int playerCount)
    {
        // The manager goes before its room, the reverse of the order in which they are built.
        mgr.reset();
        // The room before is put back first, so it cannot undo the new one.
        m_room.reset();
        m_room.reset(new ScopedMatchRoom(gameType, guardianMode));
        g_clientContext.SetPlayerCount(playerCount);
        mgr.reset(new TennisGameMgr(&draws.bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    CTennisPlayer* Make(int controlType, int id, int model = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, model);
        // An ASSERT cannot be used here, since it returns without a value. The caller still gets
        // the pointer, null or not.
        EXPECT_NE(nullptr, player);
        return player;
    }

    // The y of every portrait (64 x 68) drawn, in order.
    std::vector<float> CardRows()
    {
        // Emptied first, so the rows come from this Render alone.
        draws.bed.engine.drawnVertices.clear();
        mgr->GetInfoPanel()->Render();
        std::vector<float> rows;
        for (const DrawnQuad& quad : draws.Quads())
        {
            if (quad.width == 64 && quad.height == 68)
                rows.push_back(quad.y);
        }
        return rows;
    }

    int CountQuads(float width, float height)
    {
        draws.bed.engine.drawnVertices.clear();
        mgr->GetInfoPanel()->Render();
        int count = 0;
        for (const DrawnQuad& quad : draws.Quads())
            count += quad.width == width && quad.height == height ? 1 : 0;
        return count;
    }
};

TEST_F(PlayerInfoPanel, ShowsTwoCardsInSinglesWhateverThePlayerListHolds)
{
    MakeRoom(0, 0, 2);
    Make(0, 0);
    Make(1, 1, 1);
    Make(1, 2, 2);
    Make(1, 3, 3);
    // Four players exist, but only two rows are filled. The second is one portrait height lower: 5
    // + 68 = 73.
    EXPECT_EQ((std::vector<float>{ 5, 73 }), CardRows());
}

TEST_F(PlayerInfoPanel, PlacesTheTeamMateSecondAndTheOpponentsBelowInDoubles)
{
    MakeRoom(2, 0, 4);
    Make(0, 0);
    Make(1, 1, 1);
    Make(1, 2, 2);
    Make(1, 3, 3);
    // Listed as drawn, not from top to bottom: the second card drawn goes to the third row, 141,
    // and the third card to the second row, 73.
    EXPECT_EQ((std::vector<float>{ 5, 141, 73, 209 }), CardRows());
}

TEST_F(PlayerInfoPanel, GivesASpectatingLocalPlayerNoCard)
{
    MakeRoom(0, 0, 2);
    CTennisPlayer* local = Make(0, 0);
    Make(1, 1, 1);
    CCharInfo info;
    // Copies the whole record, changes one field and writes it back, so the player's other values
    // stay as they were.
    local->CopyCharInfo(&info);
    info.m_observer = 1;
    local->SetCharInfo(info);
    // The other player keeps the second row; the card does not move up into the free one.
    EXPECT_EQ((std::vector<float>{ 73 }), CardRows());
}

TEST_F(PlayerInfoPanel, ListsTheComputerPartnersFirstInTheGuardianLayout)
{
    MakeRoom(2, 2, 4);
    Make(0, 0);
    Make(1, 1, 1)->SetTeam(0);
    Make(1, 2, 2)->SetTeam(1);
    for (int id : { 10, 11 })
    {
        CTennisPlayer* partner = Make(3, id, id - 10);
        partner->SetGuardianPartner(true);
    }
    // Called once the partners exist and are flagged, so the count and bars read below include
    // them.
    mgr->GetInfoPanel()->ResetBars();
    EXPECT_EQ(2, mgr->GetInfoPanel()->GetPartnerCount());
    // Five rows from 85 on, 68 apart, the last at 85 + 4 x 68 = 357.
    EXPECT_EQ((std::vector<float>{ 85, 153, 221, 289, 357 }), CardRows());
    EXPECT_EQ(3, CountQuads(20, 12)) << "the partners' slots 4 and 5 have no badge";
}

TEST_F(PlayerInfoPanel, DrawsTheBarsOfAPlayerWithoutMaximumHitPointsAgainstOne)
{
    MakeRoom(2, 1, 4);
    CTennisPlayer* local = Make(0, 0);
    CCharInfo info;
    local->CopyCharInfo(&info);
    info.m_hp = 0;
    local->SetCharInfo(info);
    // Confirms the divisor really is zero, without which the width below would prove nothing.
    ASSERT_EQ(0, local->GetMaxHitPoints());
    mgr->GetInfoPanel()->ResetBars();
    draws.bed.engine.drawnVertices.clear();
    mgr->GetInfoPanel()->Render();
    bool trailing = false;
    // The width comes to 26000, so it can only be a bar divided by 1; no other quad of height 12
    // is expected to match it.
    for (const DrawnQuad& quad : draws.Quads())
        trailing = trailing || (quad.height == 12 && quad.width == 200.0f * 130.0f);
    EXPECT_TRUE(trailing) << "the trailing bar: 200 x 130 / 1";
}

TEST_F(PlayerInfoPanel, SlidesTheTrailingBarTwentyPointsASecond)
{
    MakeRoom(2, 1, 4);
    CPlayerInfoPanel* panel = mgr->GetInfoPanel();
    panel->ResetBars();
    CTennisPlayer* local = Make(0, 0);
    CCharInfo info;
    local->CopyCharInfo(&info);
    info.m_hp = 200;
    local->SetCharInfo(info);
    local->SetHitPoints(150);
    // Rendered before the target is read and before time runs, so the bar already has 150 to move
    // towards.
    panel->Render();
    EXPECT_EQ(150.0f, panel->GetTargetHitPoints(0));
    // 24 frames of 0.1 s at 20 points a second take off 48: 200 - 48 = 152. The next frame takes
    // the last 2 and stops at the target.
    for (int frame = 0; frame < 24; ++frame)
        panel->Update(100.0f);
    EXPECT_NEAR(152.0f, panel->GetShownHitPoints(0), 0.01f);
    panel->Update(100.0f);
    EXPECT_EQ(150.0f, panel->GetShownHitPoints(0)) << "50 points in 2.5 s, never past";
}

TEST_F(PlayerInfoPanel, GivesPartnerSlotsOnlyToIds10To12)
{
    MakeRoom(2, 2, 4);
    CTennisPlayer* spectator = Make(1, 7);
    spectator->SetGuardianPartner(true);
    CTennisPlayer* partner = Make(3, 12, 1);
    partner->SetGuardianPartner(true);
    mgr->GetInfoPanel()->ResetBars();
    // Both players carry the partner flag, but only id 12 is counted, so the flag alone is not
    // enough.
    EXPECT_EQ(1, mgr->GetInfoPanel()->GetPartnerCount());
    EXPECT_EQ(200.0f, mgr->GetInfoPanel()->GetShownHitPoints(1)) << "id 7 is a spectator";
    // Partner slots start at 4 for id 10, which puts id 12 in slot 6.
    EXPECT_EQ(static_cast<float>(partner->GetHitPoints()), mgr->GetInfoPanel()->GetShownHitPoints(6));
}

TEST(PlayerInfoPortraits, ShowsTheFirstPortraitForAModelPastTheTable)
{
    struct Case
    {
        int controlType;
        int model;
        int portrait;
    };
    // Control type 3 starts 5 portraits further on: model 2 gives 7 and model 4 gives 9. Models 12
    // and -2, and model 7 of type 3, lie outside their range and fall back to 0.
    for (const Case& c :
         { Case{ 0, 3, 3 }, Case{ 3, 2, 7 }, Case{ 3, 4, 9 }, Case{ 0, 12, 0 }, Case{ 3, 7, 0 }, Case{ 1, -2, 0 } })
        EXPECT_EQ(c.portrait, CPlayerInfoPanel::PortraitIndex(c.controlType, c.model))
            << c.controlType << " " << c.model;
}

}
