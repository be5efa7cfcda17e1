/*
 * Runs a table of match rooms through player creation and checks which computer control, if any,
 * the player under test ends up with. Each row sets the room, scene and match setup, builds a
 * fresh game manager with a local player and, where the control type is not 0, a second player,
 * then calls Init on the one being probed. The AI is then read back for its type, its enabled flag
 * and its level. The order matters: team, court side, guardian flag and pet level are all in place
 * before Init.
 */
#include "client/Tennis/ai/CreatePlayerAI.h"
#include "client/Tennis/ai/TennisAIPetDouble.h"

#include "client/data/CMatchSetup.h"
#include "tests/Tennis/ai/AIMatchFixture.h"

#include <string>

namespace
{

const int kNone = -1;

// A match player's computer control after Init, by the room it plays in.
class PlayerAIByGameType : public testing::Test
{
protected:
    // Members are built from top to bottom and destroyed in reverse, so scene, which is bound to
    // bed.stage, has to stay below bed.
    SampleFixtureTree tree;
    MatchTestBed bed{ 3 };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedValue<CMatchSetup> setup{ *CMatchSetup::GetInstance() };
    ScopedValue<SceneKind> scene{ bed.stage.currentScene };
};

TEST_F(PlayerAIByGameType, MakesTheSinglesOrDoublesAIByGameTypeScreenAndControlType)
{
    struct Case
    {
        const char* why;
        int gameType;
        int guardianMode;
        int roomPlayers;
        SceneKind scene;
        int controlType;
        int courtSide;
        bool guardianPartner;
        // The fields above are the row's inputs; from here on they are the expected results. With
        // kNone, active and doubles are not checked.
        int level;
        bool active;
        bool doubles;
    };
    // level kNone: no AI at all. The pet's level 12 makes grade 3; match setup side 0 plays level 7.
    const Case cases[] = {
        { "online: the team-mate pet drives", 0, 0, 2, SceneKind::Other, 3, 1, false, 3, true, true },
        { "online: an opponent's pet rests", 0, 0, 2, SceneKind::Other, 3, 0, false, 3, false, true },
        { "guardian mode 2 with one guardian partner", 0, 2, 2, SceneKind::Other, 3, 1, true, 3, true, false },
        { "guardian mode 2, the local player", 0, 2, 2, SceneKind::Other, 0, 1, false, 3, false, true },
        { "online ranked", 1, 0, 2, SceneKind::Other, 2, 0, false, kNone, false, false },
        { "online doubles game", 2, 0, 4, SceneKind::Other, 3, 1, false, 3, true, true },
        { "online doubles game: the local player rests", 2, 0, 4, SceneKind::Other, 0, 1, false, 3, false, true },
        { "game type 3", 3, 0, 2, SceneKind::Other, 2, 0, false, kNone, false, false },
        { "4 singles: the opponent", 4, 0, 2, SceneKind::Other, 2, 0, false, 1, true, false },
        { "4 singles: the local player rests", 4, 0, 2, SceneKind::Other, 0, 1, false, 1, false, false },
        { "4 singles: a remote player", 4, 0, 2, SceneKind::Other, 1, 0, false, kNone, false, false },
        { "4 doubles room", 4, 0, 4, SceneKind::Other, 2, 0, false, 1, true, true },
        { "4 doubles room: the local player rests", 4, 0, 4, SceneKind::Other, 0, 1, false, 1, false, true },
        { "5 quest room: the opponent", 5, 0, 2, SceneKind::QuestRoom, 2, 0, false, 13, true, false },
        { "5 quest room: the local player", 5, 0, 2, SceneKind::QuestRoom, 0, 1, false, 1, false, false },
        { "5 quest room: doubles", 5, 0, 4, SceneKind::QuestRoom, 2, 0, false, 13, true, true },
        { "5 elsewhere: the opponent", 5, 0, 2, SceneKind::Other, 2, 0, false, 11, true, false },
        { "5 elsewhere: the local player", 5, 0, 2, SceneKind::Other, 0, 1, false, 11, false, false },
        { "5 elsewhere: a pet is doubles", 5, 0, 2, SceneKind::Other, 3, 1, false, 1, true, true },
        { "6: the opponent plays setup side 0", 6, 0, 2, SceneKind::Other, 2, 0, false, 7, true, false },
        { "6: the pet partner plays its grade", 6, 0, 2, SceneKind::Other, 3, 1, false, 3, true, false },
        { "6: the local player rests at level 1", 6, 0, 2, SceneKind::Other, 0, 1, false, 1, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ScopedMatchRoom room(c.gameType, c.guardianMode);
        g_clientContext.SetPlayerCount(c.roomPlayers);
        bed.stage.currentScene = c.scene;
        // Set for every row, yet only the game type 6 opponent expects 7, so a row that wrongly
        // took its level from the setup would show up.
        CMatchSetup::GetInstance()->GetSide(0).m_aiLevel = 7;
        // Declared after room, so each row's manager is destroyed before its room.
        std::unique_ptr<TennisGameMgr> mgr(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
        ASSERT_NE(nullptr, local);
        local->SetTeam(1);
        CTennisPlayer* player = local;
        // With control type 0 the local player itself is probed and no second player is made.
        if (c.controlType != 0)
        {
            player = mgr->CreatePlayer(c.controlType, 1, c.controlType == 3 ? 1 : 0);
            ASSERT_NE(nullptr, player);
            // A pet's team follows its court side: side 1 puts it on the local player's team 1,
            // side 0 on the opposing team 0. The first two rows differ only in this, and expect an
            // enabled and a disabled AI.
            player->SetTeam(c.controlType == 3 ? c.courtSide : 0);
        }
        player->SetCourtSide(c.courtSide);
        player->SetGuardianPartner(c.guardianPartner);
        CPetInfo pet = player->GetPetInfo();
        pet.m_level = 12;
        player->SetPetInfo(pet);
        player->Init();
        const TennisAIBase* ai = player->GetAI();
        // A mismatch here ends the whole test, so later rows do not run; the EXPECT checks below
        // let the loop go on.
        ASSERT_EQ(c.level != kNone, ai != nullptr);
        if (ai == nullptr)
            continue;
        EXPECT_EQ(c.doubles, dynamic_cast<const TennisAIPetDouble*>(ai) != nullptr) << "the doubles AI";
        EXPECT_NE(nullptr, dynamic_cast<const TennisAIPetBasic*>(ai)) << "the singles play both share";
        EXPECT_EQ(c.active, ai->IsEnabled());
        EXPECT_EQ(c.level, ai->GetLevelParams().m_level);
    }
}

}
