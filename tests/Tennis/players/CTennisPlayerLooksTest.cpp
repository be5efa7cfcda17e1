/*
 * Checks how a match player is dressed and drawn: which part variants and attached models a
 * costume gives, which stats it sums up, and what each render pass draws. SetUp gives the sample
 * models their bones and starts a manager, Make creates players through it, and AssembleCostume
 * takes a full list of item ids built by Parts. Most results are read from the call log of the
 * recording engine, which is shared by the whole test, so a test clears the log right before the
 * step it wants to observe. The later tests cover the transformation model, the bone matrices, the
 * projected head position and the placing of the ball.
 */
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/actors/CAttachedItemModel.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Serves both as the key for the model's bones and as the name under which the model's calls
// appear in the engine's log.
const char* const kCharacterFile = "Res/Char/Char00/Char00.Dat";

// Costumes of the sample parts on match players made by the match manager, their sample model
// carrying the bones the costume hangs items on.
class PlayerLooks : public testing::Test
{
protected:
    SampleFixtureTree tree;
    MatchTestBed bed{ 31 };
    ScopedSampleItemTables items;
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    std::unique_ptr<ScopedMatchRoom> room{ new ScopedMatchRoom(6, 0) };
    // Created in SetUp after the bones are registered, and destroyed before the room, which is
    // declared above it.
    std::unique_ptr<TennisGameMgr> mgr;

    void SetUp() override
    {
        // Bone names with the indices the model answers for them. The tests rely on these numbers:
        // 2 is the head and 5 the racket bone.
        for (const char* file : { kCharacterFile, "Res/Char/Pet00/Pet00.Dat" })
            bed.engine.objectBones[file] = {
                { "Bip01", 0 }, { "Bip01_Spine2", 1 }, { "Bip01_Head", 2 }, { "Bone_Racket", 5 }, { "Bone31", 6 },
            };
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    CTennisPlayer* Make(int controlType, int id, int model = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, model);
        EXPECT_NE(nullptr, player);
        if (player != nullptr)
        {
            // ModelOf casts and dereferences the model without a check, so a missing one is
            // reported here first.
            EXPECT_NE(nullptr, player->GetModelObject());
        }
        return player;
    }

    // The cast holds because the manager was given the bed's recording engine, whose objects are
    // of this type.
    RecordingKepObject* ModelOf(CTennisPlayer* player)
    {
        return static_cast<RecordingKepObject*>(player->GetModelObject());
    }

    // The part-variant calls on the player's model since the log was cleared, "part variant skin".
    std::vector<std::string> Variants(CTennisPlayer* player, int part)
    {
        const std::string prefix = ModelOf(player)->name + ".SetPartVariant " + std::to_string(part) + " ";
        std::vector<std::string> found;
        for (const std::string& call : bed.engine.Calls(prefix))
            found.push_back(call.substr(prefix.size() - 2));
        return found;
    }

    // Builds a whole outfit of 12 item ids, with 0 for an empty slot; positions must be 0 to 11.
    // Callers pass data() of the returned temporary, which lives until the end of that statement,
    // so the pointer is good for the one AssembleCostume call.
    static std::vector<int32_t> Parts(std::initializer_list<std::pair<int, int>> items)
    {
        std::vector<int32_t> parts(12, 0);
        for (const auto& item : items)
            parts[static_cast<size_t>(item.first)] = item.second;
        return parts;
    }
};

TEST_F(PlayerLooks, DropsThePantsUnderAOnePieceBodyAndShowsTheCharactersOnePiece)
{
    CTennisPlayer* tavi = Make(0, 0);
    // Makes the model know the one-piece part by name: D_TAVI_Z on part 3 is variant 4. It has to
    // be in place before the costume looks it up.
    ModelOf(tavi)->variantNames["3 D_TAVI_Z"] = 4;
    // Drops the calls made while the player was created, so that the exact lists below hold the
    // costume's calls alone.
    bed.engine.log.clear();
    tavi->AssembleCostume(Parts({ { 2, 1103 }, { 3, 1202 } }).data());
    EXPECT_EQ(0, tavi->GetCharInfo().m_partItems[3]) << "the pants item is dropped";
    EXPECT_EQ(1103, tavi->GetCharInfo().m_partItems[2]);
    // Item 1202 would have dressed part 3; instead its single call selects variant 4, the
    // one-piece entry registered above, with skin 0.
    EXPECT_EQ(std::vector<std::string>{ "3 4 0" }, Variants(tavi, 3)) << "only D_TAVI_Z on part 3";
    EXPECT_EQ(std::vector<std::string>{ "2 3 0" }, Variants(tavi, 2));
    // Dropping the pants is normal dressing and must not raise a message box.
    EXPECT_TRUE(bed.stage.boxes.empty());
}

TEST_F(PlayerLooks, HangsTheDefaultRacketAtTheRacketBoneWithoutARacketItem)
{
    CTennisPlayer* player = Make(0, 0);
    player->AssembleCostume(Parts({}).data());
    const CAttachedItemModel* racket = player->GetPartModel(0);
    ASSERT_NE(nullptr, racket);
    EXPECT_EQ(0, racket->GetMesh());
    EXPECT_EQ(0, racket->GetPartsItem());
    // 5 is the index SetUp gives Bone_Racket.
    EXPECT_EQ(5, racket->GetBone());
    EXPECT_NE(nullptr, bed.engine.FindObject("Res/Mesh/Item/Racket_Default.dat"));
    // With an empty outfit the racket in slot 0 is the one attachment; the other four slots stay
    // empty.
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_EQ(nullptr, player->GetPartModel(slot)) << slot;
}

TEST_F(PlayerLooks, RestoresTheHairWithTheDyeSkinWhenTheCapComesOff)
{
    CTennisPlayer* tavi = Make(0, 0);
    // Hair in slot 0, the cap in slot 10 and the dye in slot 11.
    tavi->AssembleCostume(Parts({ { 0, 1101 }, { 10, 1102 }, { 11, 1401 } }).data());
    ASSERT_NE(nullptr, tavi->GetPartModel(3)) << "the cap on the head";
    EXPECT_EQ(2, tavi->GetPartModel(3)->GetBone()) << "Bip01_Head";
    bed.engine.log.clear();
    // An outfit replaces the one before it as a whole, so leaving slot 10 out is what takes the
    // cap off.
    tavi->AssembleCostume(Parts({ { 0, 1101 }, { 11, 1401 } }).data());
    EXPECT_EQ(nullptr, tavi->GetPartModel(3));
    // Part 0, variant 1, skin 3. The same look is set twice, and both times with the dyed skin, so
    // the cap's removal does not undo the dye.
    EXPECT_EQ((std::vector<std::string>{ "0 1 3", "0 1 3" }), Variants(tavi, 0))
        << "the hair slot, then the cap's removal";
}

TEST_F(PlayerLooks, GivesAPartnerNoAttachment)
{
    CTennisPlayer* partner = Make(3, 10, 0);
    // Even slot 0 stays empty, although a racket item is given here and a player without one would
    // get the default racket.
    partner->AssembleCostume(Parts({ { 7, 1301 }, { 10, 1102 } }).data());
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(nullptr, partner->GetPartModel(slot)) << slot;
}

// The racket's socket and gauge step: Gauge in the basic mode, GaugeBattle in the battle ones.
TEST_F(PlayerLooks, SumsTheStatsWithTheRacketsSocketAndGaugeOfTheMode)
{
    struct Case
    {
        int guardianMode;
        // Expected gauge for the mode: 35 in mode 0, and 32 in both battle modes.
        int gauge;
    };
    const Case cases[] = { { 0, 35 }, { 1, 32 }, { 2, 32 } };
    for (const Case& c : cases)
    {
        // Emptied before the new room is built, because reset(new ...) would construct the new one
        // while the old one still exists.
        room.reset();
        room.reset(new ScopedMatchRoom(6, c.guardianMode));
        // The mode doubles as the player id, which keeps the three players of the one manager
        // apart.
        CTennisPlayer* player = Make(0, c.guardianMode, 2);
        player->AssembleCostume(Parts({ { 7, 1301 }, { 0, 1101 } }).data());
        const CPartsStatSum& sum = player->GetPartsStatSum();
        EXPECT_EQ(2, sum.m_socket) << c.guardianMode;
        EXPECT_EQ(c.gauge, sum.m_gauge) << c.guardianMode;
        EXPECT_EQ(4, sum.m_stats[0]) << "STR 3 of the racket and 1 of the hair";
        EXPECT_EQ(5, sum.m_smashSpeed);
        ASSERT_NE(nullptr, player->GetPartModel(0));
        EXPECT_EQ(1301, player->GetPartModel(0)->GetPartsItem());
        EXPECT_EQ(1, player->GetRacketStatA()) << "the racket item's ATSS";
    }
}

// The racket's specials are its item's ATSS and DFSS; on the tutorial court (game type 5 on the
// tutorial screen) a 0 reads as 1 and 2 whatever the racket, a plain racket item's too, so its
// player gets the skill lesson and feeds its special gauge.
TEST_F(PlayerLooks, LendsEveryRacketWithoutASpecialTheFirstOnesOnTheTutorialCourt)
{
    const ItemParts* heavyRacket = ItemPartsList::GetInstance()->FindItem(1301);
    ASSERT_NE(nullptr, heavyRacket);
    // The table below depends on these two values: the racket brings a first special of 1 and no
    // second one.
    ASSERT_EQ(1, heavyRacket->m_stat.m_further[0]);
    ASSERT_EQ(0, heavyRacket->m_stat.m_further[1]);
    // The sample's only racket made plain for the cases that ask for one.
    int32_t* attack = &const_cast<ItemParts*>(heavyRacket)->m_stat.m_further[0];
    struct Case
    {
        int gameType;
        SceneKind scene;
        // 0 leaves the racket slot empty, which gives the default racket.
        int racket;
        bool plain;
        int specialA;
        int specialB;
        const char* why;
    };
    // On the tutorial court the two specials are filled in separately. The unchanged racket keeps
    // its own 1 and borrows just the 2, while a plain one gets both. With either the scene or the
    // game type different, nothing is lent and zeros stay zeros.
    const Case cases[] = {
        { 5, SceneKind::Tutorial, 0, false, 1, 2, "the default racket in the tutorial" },
        { 5, SceneKind::Tutorial, 1301, true, 1, 2, "a plain racket item in the tutorial" },
        { 5, SceneKind::Tutorial, 1301, false, 1, 2, "its own ATSS and the lent DFSS" },
        { 5, SceneKind::QuestRoom, 1301, true, 0, 0, "a plain racket in the quest room" },
        { 6, SceneKind::Tutorial, 1301, true, 0, 0, "a plain racket outside game type 5" },
        { 6, SceneKind::Match, 1301, false, 1, 0, "the item's own specials in a match" },
    };
    int id = 0;
    for (const Case& c : cases)
    {
        // Set before the costume is assembled and alive for one case; 1 is the racket's own value,
        // asserted above.
        ScopedValue<int32_t> plain(*attack, c.plain ? 0 : 1);
        room.reset();
        room.reset(new ScopedMatchRoom(c.gameType, 0));
        // The scene is in place before the player is made and dressed, as the lent specials depend
        // on it.
        bed.stage.currentScene = c.scene;
        // Gorvash, whom the sample's racket is made for.
        CTennisPlayer* player = Make(0, id++, 2);
        player->AssembleCostume(Parts({ { 7, c.racket } }).data());
        ASSERT_NE(nullptr, player->GetPartModel(0)) << c.why;
        EXPECT_EQ(c.specialA, player->GetRacketStatA()) << c.why;
        EXPECT_EQ(c.specialB, player->GetRacketStatB()) << c.why;
    }
}

// An unknown item and one made for another slot: the own character out of a match shows the first
// text once; another user's record, a computer player (the tutorial's scripted team wears items the
// tables may not hold) and a match show none; the slot keeps its look either way.
TEST_F(PlayerLooks, ReportsAFaultyCostumeItemByPlace)
{
    struct Case
    {
        const char* place;
        int controlType;
        SceneKind scene;
        std::vector<std::wstring> boxes;
    };
    // The same outfit has two faulty items in each case, yet the list expects one box at most:
    // just the first fault is reported, and just for control type 0 on the main menu.
    const Case cases[] = {
        { "own record", 0, SceneKind::MainMenu, { L"1:Could not find parts item." } },
        { "other user", 1, SceneKind::MainMenu, {} },
        { "computer player", 2, SceneKind::MainMenu, {} },
        { "in a match", 0, SceneKind::Match, {} },
        { "in the tutorial", 0, SceneKind::Tutorial, {} },
    };
    int id = 0;
    for (const Case& c : cases)
    {
        bed.stage.currentScene = c.scene;
        // The bed is shared by the cases, so the first case's box would otherwise show up in the
        // others.
        bed.stage.boxes.clear();
        CTennisPlayer* player = Make(c.controlType, id++);
        bed.engine.log.clear();
        // 9999 is in no table, 1102 is the cap that belongs in slot 10 but is put in slot 1, and
        // 1103 fits slot 2. The last one shows that dressing goes on after the faults.
        player->AssembleCostume(Parts({ { 0, 9999 }, { 1, 1102 }, { 2, 1103 } }).data());
        EXPECT_EQ(c.boxes, bed.stage.boxes) << c.place;
        EXPECT_TRUE(Variants(player, 0).empty()) << c.place << ": the unknown hair keeps its look";
        EXPECT_TRUE(Variants(player, 1).empty()) << c.place << ": the cap in the face slot too";
        EXPECT_EQ(std::vector<std::string>{ "2 3 0" }, Variants(player, 2)) << c.place << ": the rest is dressed";
    }
}

// The tutorial's three computer players (one model, so one log name) wear items 42, 37 and 40 in
// the body, pants and racket slots; the sample tables must hold them or the players go undressed.
TEST_F(PlayerLooks, DressesTheTutorialsComputerPlayersFromTheSampleParts)
{
    // Set before SetupTeamNames, which makes the three computer players for this screen; the test
    // creates none itself.
    bed.stage.currentScene = SceneKind::Tutorial;
    bed.engine.log.clear();
    mgr->SetupTeamNames();
    for (int id : { 3, 2, 1 })
    {
        CTennisPlayer* player = mgr->FindPlayerById(id);
        ASSERT_NE(nullptr, player) << id;
        const CAttachedItemModel* racket = player->GetPartModel(0);
        ASSERT_NE(nullptr, racket) << id;
        EXPECT_EQ(40, racket->GetPartsItem()) << id;
        EXPECT_EQ(1, racket->GetMesh()) << id;
    }
    CTennisPlayer* any = mgr->FindPlayerById(1);
    const std::vector<std::string> bodies = Variants(any, 2);
    const std::vector<std::string> pants = Variants(any, 3);
    // The three share one model name, so the calls read through player 1 contain those of all
    // three, and a count of 3 means one matching call for each.
    EXPECT_EQ(3, std::count(bodies.begin(), bodies.end(), "2 1 1")) << "the shirt's second body, second skin";
    EXPECT_EQ(3, std::count(pants.begin(), pants.end(), "3 1 1")) << "the shorts' second pants, second skin";
}

// Slots 1 to 4 keep the racket's specials at 0 and have no trails; the racket's trails start once.
TEST_F(PlayerLooks, ShowsTheRacketTrailsOnlyOnceAndDrawsThemWithTheMatchTexture)
{
    ASSERT_TRUE(mgr->LoadResources());
    CTennisPlayer* player = Make(0, 0);
    player->AssembleCostume(Parts({}).data());
    player->ShowRacketEffects(true);
    // The repeated call is the point: trails that are already running must not be started again.
    player->ShowRacketEffects(true);
    EXPECT_EQ(1u, bed.engine.Calls("trail0.SetActive 1").size());
    // Removes the SetActive calls, which would match the "trail" prefix as well.
    bed.engine.log.clear();
    player->RenderPartTrails();
    EXPECT_EQ((std::vector<std::string>{ "trail0.Render", "trail1.Render" }), bed.engine.Calls("trail"));
}

// The opaque pass inside UpdateAttachments, the translucent one and the shadow pass against the
// call log: hidden draws nothing, the racket stays off while hidden and in the chat room.
// Conditions 1 and 8 show only their transformation model (drawn opaque and as a shadow); without
// one the player draws as ever.
TEST_F(PlayerLooks, DrawsTheModelAndItsPartsInEachPass)
{
    // One row per situation. The pass lists hold the expected draw calls in order, model first,
    // then the racket, then the cap.
    struct Case
    {
        const char* name;
        bool shown;
        bool racketShown;
        SceneKind scene;
        // 0 stands for no condition, and a null transformation below for no model being set.
        int condition;
        const char* transformation;
        std::vector<std::string> opaque;
        std::vector<std::string> translucent;
        std::vector<std::string> shadow;
    };
    const std::string model = kCharacterFile;
    const std::string racket = "Res/Mesh/Item/Racket_Default.dat";
    const std::string cap = "Res/Mesh/Item/Tavi_Cap_01.dat";
    // The rows keep c_str() pointers into this string and the next, so both must outlive the table
    // unchanged.
    const std::string chick = "Res/StageObj/Object02/Chick00.dat";
    const std::string stone = "Res/StageObj/Extra/Moai.dat";
    // In the translucent pass the body uses RenderTranslucent while the attachments use the plain
    // Render again. Conditions 1 and 8 leave that pass empty in each row, even where no
    // transformation model is set and the body is drawn in the other two passes. Condition 2
    // ignores a transformation model that is present.
    const Case cases[] = {
        { "shown",
          true,
          true,
          SceneKind::MainMenu,
          0,
          nullptr,
          { model + ".Render", racket + ".Render", cap + ".Render" },
          { model + ".RenderTranslucent", racket + ".Render", cap + ".Render" },
          { model + ".RenderUntextured", racket + ".RenderUntextured", cap + ".RenderUntextured" } },
        { "hidden", false, true, SceneKind::MainMenu, 0, nullptr, {}, {}, {} },
        { "racket put away",
          true,
          false,
          SceneKind::MainMenu,
          0,
          nullptr,
          { model + ".Render", cap + ".Render" },
          { model + ".RenderTranslucent", cap + ".Render" },
          { model + ".RenderUntextured", cap + ".RenderUntextured" } },
        { "chat room",
          true,
          true,
          SceneKind::ChatRoom,
          0,
          nullptr,
          { model + ".Render", cap + ".Render" },
          { model + ".RenderTranslucent", cap + ".Render" },
          { model + ".RenderUntextured", cap + ".RenderUntextured" } },
        { "condition 1 (transformation only)",
          true,
          true,
          SceneKind::MainMenu,
          1,
          chick.c_str(),
          { chick + ".Render" },
          {},
          { chick + ".RenderUntextured" } },
        { "condition 8 (transformation only)",
          true,
          true,
          SceneKind::MainMenu,
          8,
          stone.c_str(),
          { stone + ".Render" },
          {},
          { stone + ".RenderUntextured" } },
        { "condition 8 hidden", false, true, SceneKind::MainMenu, 8, stone.c_str(), {}, {}, {} },
        { "condition 1 without a transformation model",
          true,
          true,
          SceneKind::MainMenu,
          1,
          nullptr,
          { model + ".Render", racket + ".Render", cap + ".Render" },
          {},
          { model + ".RenderUntextured", racket + ".RenderUntextured", cap + ".RenderUntextured" } },
        { "condition 2 with a transformation model",
          true,
          true,
          SceneKind::MainMenu,
          2,
          chick.c_str(),
          { model + ".Render", racket + ".Render", cap + ".Render" },
          { model + ".RenderTranslucent", racket + ".Render", cap + ".Render" },
          { model + ".RenderUntextured", racket + ".RenderUntextured", cap + ".RenderUntextured" } },
    };
    int id = 0;
    for (const Case& c : cases)
    {
        CTennisPlayer* player = Make(0, id++);
        ASSERT_NE(nullptr, player);
        // The cap is the one item worn, so the racket in the lists is the default one.
        player->AssembleCostume(Parts({ { 10, 1102 } }).data());
        if (c.condition != 0)
        {
            CTennisPlayer::PlayerCondition condition;
            condition.m_kind = c.condition;
            // Appended directly instead of through ApplySkillEffect, so that the table can pair a
            // condition with a model, or with none, as it likes.
            player->AppendCondition(condition);
        }
        if (c.transformation != nullptr)
        {
            IKepObject* transformation = nullptr;
            ASSERT_TRUE(bed.engine.CreateKepObject(c.transformation, &transformation));
            player->SetTransformationModel(transformation);
        }
        bed.stage.currentScene = c.scene;
        player->SetShown(c.shown);
        player->SetRacketShown(c.racketShown);
        auto draws = [&](const std::vector<std::string>& log)
        {
            std::vector<std::string> found;
            for (const std::string& call : log)
            {
                // The text also matches RenderTranslucent and RenderUntextured, so each pass is
                // caught, while other calls on the objects are left out.
                if (call.find(".Render") != std::string::npos)
                    found.push_back(call);
            }
            return found;
        };
        bed.engine.log.clear();
        // Each pass gets a cleared log, so a draw that moves from one pass to another fails in
        // both.
        player->UpdateAttachments(16.0f);
        EXPECT_EQ(c.opaque, draws(bed.engine.log)) << c.name;
        bed.engine.log.clear();
        player->Render();
        EXPECT_EQ(c.translucent, draws(bed.engine.log)) << c.name;
        bed.engine.log.clear();
        player->RenderShadow();
        EXPECT_EQ(c.shadow, draws(bed.engine.log)) << c.name;
    }
}

// The transformation model stands where the player does, scaled by its model scale, rolled about
// its own z axis by 50 radians one way or the other with the tilt, and plays and advances the
// player's motions.
TEST_F(PlayerLooks, PlacesTheTransformationModelRolledByTheTiltAndPlaysThePlayersMotions)
{
    struct Case
    {
        int tilt;
        float cosine;
        float sine;
    };
    // cos 50 and sin 50, 50 in radians.
    const Case cases[] = { { 1, 0.9649660f, -0.2623749f }, { 0, 1.0f, 0.0f }, { -1, 0.9649660f, 0.2623749f } };
    CTennisPlayer* player = Make(0, 0);
    ASSERT_NE(nullptr, player);
    CTennisPlayer::PlayerCondition condition;
    condition.m_kind = 8;
    player->AppendCondition(condition);
    IKepObject* object = nullptr;
    ASSERT_TRUE(bed.engine.CreateKepObject("Res/StageObj/Extra/Moai.dat", &object));
    player->SetTransformationModel(object);
    const RecordingKepObject* stone = static_cast<RecordingKepObject*>(object);
    player->SetPosition(D3DXVECTOR3(10, 0, 20));
    // With this facing the player's own direction adds no rotation, so the matrix shows the roll
    // and the scale alone: at tilt 0 the first row is 1.3 and 0.
    player->SetDirection(D3DXVECTOR3(0, 0, 1));
    player->SetModelScale(1.3f);
    for (const Case& c : cases)
    {
        player->SetTransformationTilt(c.tilt);
        player->UpdateAttachments(16.0f);
        ASSERT_FALSE(stone->worldsSet.empty());
        // The newest matrix is the one set by this round's update; earlier ones stay in the list.
        const D3DXMATRIX& world = stone->worldsSet.back();
        EXPECT_NEAR(1.3f * c.cosine, world._11, 1e-4f) << c.tilt;
        EXPECT_NEAR(1.3f * c.sine, world._12, 1e-4f) << c.tilt;
        // A roll about z leaves this element alone, so it holds the bare scale of 1.3 for each
        // tilt.
        EXPECT_NEAR(1.3f, world._33, 1e-4f) << c.tilt;
        EXPECT_EQ(D3DXVECTOR3(10, 0, 20), D3DXVECTOR3(world._41, world._42, world._43)) << c.tilt;
    }
    bed.engine.log.clear();
    player->PlayMotionDirect(3, 0.25f, 80, 0);
    // The step is given in milliseconds and reaches the model in seconds: 100 becomes 0.1.
    player->UpdateModel(100.0f);
    const std::string name = "Res/StageObj/Extra/Moai.dat.";
    EXPECT_EQ(1u, bed.engine.Calls(name + "PlayAnimation 3 0.25 80").size());
    EXPECT_EQ(1u, bed.engine.Calls(name + "Update 0.1").size());
}

TEST_F(PlayerLooks, HandsEachAttachmentItsBonesMatrixEveryFrame)
{
    CTennisPlayer* player = Make(0, 0);
    // Bone 5 is the one the default racket hangs at.
    ModelOf(player)->bonePositions[5] = D3DXVECTOR3(1, 2, 3);
    player->AssembleCostume(Parts({}).data());
    player->UpdateAttachments(16.0f);
    const RecordingKepObject* racket = bed.engine.FindObject("Res/Mesh/Item/Racket_Default.dat");
    ASSERT_NE(nullptr, racket);
    ASSERT_FALSE(racket->worldsSet.empty());
    // The offset is the same translation (the double answers both alike), applied first.
    EXPECT_FLOAT_EQ(2.0f, racket->worldsSet.back()._41);
    // The translation counts twice, once as the offset and once as the bone: 2 + 2 gives 4 here,
    // and the neighbours are 1 + 1 and 3 + 3.
    EXPECT_FLOAT_EQ(4.0f, racket->worldsSet.back()._42);
    EXPECT_FLOAT_EQ(6.0f, racket->worldsSet.back()._43);
}

TEST_F(PlayerLooks, ProjectsTheHeadSevenAboveItsBoneWithDepthOneHalf)
{
    CTennisPlayer* player = Make(0, 0);
    // Identity view and projection: normalised (x, y) are the world's.
    ModelOf(player)->bonePositions[2] = D3DXVECTOR3(0.5f, -0.5f - 7.0f, 0.25f);
    // Seven is added to the bone's height of -7.5, which leaves (0.5, -0.5). On a screen of 1024
    // by 768 that is (0.5 + 1) / 2 * 1024 = 768 across and (1 + 0.5) / 2 * 768 = 576 down, since y
    // is flipped. The depth is 0.5 and does not follow the bone's 0.25.
    const D3DXVECTOR3 head = player->GetHeadScreenPosition();
    EXPECT_FLOAT_EQ(768.0f, head.x);
    EXPECT_FLOAT_EQ(576.0f, head.y);
    EXPECT_FLOAT_EQ(0.5f, head.z);
}

TEST_F(PlayerLooks, PlacesTheBallAtTheNamedBone)
{
    // Added before the player is made, so its model is created with this bone among the others.
    bed.engine.objectBones[kCharacterFile]["bone_ball"] = 7;
    CTennisPlayer* player = Make(0, 0);
    ModelOf(player)->bonePositions[7] = D3DXVECTOR3(3, 9, -2);
    ASSERT_NE(nullptr, mgr->CreateBall());
    ASSERT_NE(nullptr, mgr->GetBall(0));
    player->PlaceBallAtBone("bone_ball");
    EXPECT_EQ(D3DXVECTOR3(3, 9, -2), mgr->GetBall(0)->GetPosition());
    // An unknown bone name leaves the ball where it was instead of moving it to some default
    // position.
    player->PlaceBallAtBone("no_such_bone");
    EXPECT_EQ(D3DXVECTOR3(3, 9, -2), mgr->GetBall(0)->GetPosition());
}

}
