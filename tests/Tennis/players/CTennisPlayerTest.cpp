/*
 * Exercises CTennisPlayer in a local match: how it derives its abilities, hit points and collision
 * body, how it moves and serves, and how it voices motions and uses items. The fixture holds a
 * test bed, a room that carries the game type, and a match manager that makes the players; the
 * movement and serve tests place a player by hand and then step it with input records. Results are
 * read from the player's getters or from what the recording engine, model, sound list and AI log
 * took down. Tests that need a fresh match call SetUp again, which replaces the manager but keeps
 * the bed with its records. Table lookups that need no player run as plain tests on static
 * methods.
 */
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/input/CAutoMatchInput.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/AIManager.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/CHitSettings.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/input/CPlayerControlInput.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingPlayerAI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

const float kFrameMs = 16.0f;

MatchInputRecord Axes(float x, float z)
{
    // The empty braces zero every button, so a record from here steers and presses nothing.
    MatchInputRecord input = {};
    input.m_axisX = x;
    input.m_axisZ = z;
    return input;
}

MatchInputRecord Button(int button)
{
    MatchInputRecord input = {};
    input.m_shotPressed[button] = 1;
    return input;
}

// Speed over the ground: y is left out, so a vertical part of the velocity would not show in the
// limits checked with it.
float Speed(const D3DXVECTOR3& velocity)
{
    return std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
}

// Players of a local match (game type 6 unless a case says) on the sample tree, made by the match
// manager with their sample models and collision bodies, on a manual clock; frames go by hand.
class MatchPlayer : public testing::Test
{
protected:
    // The order of these members matters, because they are destroyed in reverse: the manager goes
    // first, while the room, the clock and the bed's engine it was built on still exist. Moving
    // mgr above bed would leave it with a pointer to a dead engine during its own teardown.
    SampleFixtureTree tree;
    MatchTestBed bed{ 59 };
    ScopedClock clockHanded{ &bed.clock };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    std::unique_ptr<ScopedMatchRoom> room{ new ScopedMatchRoom(6, 0) };
    std::unique_ptr<TennisGameMgr> mgr;

    // Also called in the middle of a test to start over with a new manager. Pointers to players,
    // balls or hit data taken from the earlier manager must be fetched again afterwards. The bed
    // is not rebuilt, so its engine log and body list keep growing across such calls.
    void SetUp() override
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    void UseRoom(int gameType, int court = 0)
    {
        // The old room has to end before the new one begins. With a single reset the new room
        // would be built first, and the old one's destructor would then run on top of the state
        // just set up.
        room.reset();
        room.reset(new ScopedMatchRoom(gameType, 0, court));
    }

    CTennisPlayer* Make(int controlType, int id, int model = 0)
    {
        // Uses EXPECT because gtest's ASSERT macros work only in functions returning void. A
        // failed creation is therefore recorded and null is returned, so a caller that
        // dereferences the result without a check relies on creation having worked.
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, model);
        EXPECT_NE(nullptr, player);
        if (player != nullptr)
        {
            EXPECT_NE(nullptr, player->GetModelObject()) << "the sample model";
        }
        return player;
    }

    RecordingKepObject* ModelOf(CTennisPlayer* player)
    {
        // An unchecked cast: it holds as long as the bed's engine hands out recording objects as
        // models.
        return static_cast<RecordingKepObject*>(player->GetModelObject());
    }

    // A local rally player facing +z on its own half.
    CTennisPlayer* RallyPlayer()
    {
        CTennisPlayer* player = Make(0, 0);
        player->SetCourtSide(1);
        player->SetPosition(D3DXVECTOR3(0, 0, -80));
        // Play state 1 is the rally and 0 the serve, as the serve test shows when the state turns
        // from 0 to 1 after the motion ends. Under state 0 the player would be held to the
        // server's sideways movement.
        player->SetPlayState(1);
        return player;
    }

    // Repeats one record for count frames, so 60 frames are 960 ms of play. The loop does not
    // advance bed.clock; rules measured on the clock need their own AdvanceMs.
    void Frames(CTennisPlayer* player, const MatchInputRecord& input, int count)
    {
        for (int frame = 0; frame < count; ++frame)
            player->Update(input, kFrameMs);
    }
};

TEST_F(MatchPlayer, GivesEachControlTypeAndModelItsCollisionBody)
{
    struct Case
    {
        int controlType;
        int model;
        D3DXVECTOR3 size;
        float boxTop;
        float boxHalfWidth;
    };
    // Model and control type decide the body together: model 2 gets a box top of 21.019 under
    // control type 1 but 19.07 under type 3. For type 3 the models differ as well, 4 in its size
    // and 5 in its box.
    const Case cases[] = {
        { 0, 0, { 5, 10, 5 }, 19.07f, 5.151f },   { 1, 2, { 5, 10, 5 }, 21.019f, 5.406f },
        { 2, 1, { 5, 10, 5 }, 19.07f, 5.151f },   { 3, 2, { 5, 10, 5 }, 19.07f, 5.151f },
        { 3, 4, { 10, 10, 10 }, 19.07f, 5.151f }, { 3, 5, { 5, 10, 5 }, 20.0f, 10.0f },
    };
    // The players of earlier cases stay in the manager, so each case takes an id of its own.
    int id = 0;
    for (const Case& c : cases)
    {
        CTennisPlayer* player = mgr->CreatePlayer(c.controlType, id++, c.model);
        ASSERT_NE(nullptr, player);
        EXPECT_EQ(c.size, player->GetCollisionSize()) << c.controlType << " " << c.model;
        // The newest entry is the body just made, so this must be read before another player is
        // created.
        const RecordingKepCollide* body = bed.engine.bodies.back().get();
        EXPECT_EQ(body, player->GetCollisionBody());
        EXPECT_FLOAT_EQ(c.boxTop, body->boxMax.y) << c.controlType << " " << c.model;
        EXPECT_FLOAT_EQ(c.boxHalfWidth, body->boxMax.x) << c.controlType << " " << c.model;
        EXPECT_FLOAT_EQ(-c.boxHalfWidth, body->boxMin.x);
        EXPECT_TRUE(body->fixedOrientation);
    }
    // Comparing the count as well shows that no body was made for this player, not merely that
    // none was attached.
    const size_t bodies = bed.engine.bodies.size();
    EXPECT_EQ(nullptr, mgr->CreatePlayer(2, 20, 5)->GetCollisionBody()) << "the guardian boss has none";
    EXPECT_EQ(bodies, bed.engine.bodies.size());
}

TEST_F(MatchPlayer, SetsHitPointsByLevelOutsideTheOnlineGameTypes)
{
    struct Case
    {
        int level;
        bool tableA;
        int expected;
    };
    // m_quickSlotFlag picks one of two tables. The points of the second fit 9 a level, 200 + 49 *
    // 9 = 641 at level 50. The first fits 7 a level up to 49, 200 + 48 * 7 = 536, but gains only 6
    // for level 50, so one straight line does not describe it. Levels 0 and 51 lie outside and
    // fall back to 200.
    const Case cases[] = {
        { 1, true, 200 },  { 49, true, 536 },  { 50, true, 542 },  { 0, true, 200 },  { 51, true, 200 },
        { 1, false, 200 }, { 49, false, 632 }, { 50, false, 641 }, { 0, false, 200 }, { 51, false, 200 },
    };
    UseRoom(4);
    CTennisPlayer* player = Make(0, 0);
    for (const Case& c : cases)
    {
        CCharInfo info;
        info.m_charType = 0;
        info.m_level = static_cast<uint8_t>(c.level);
        info.m_quickSlotFlag = c.tableA ? 1 : 0;
        info.m_own = 0;
        info.m_hp = 333;
        // Sets the current hit points from the level while the maximum comes from m_hp, which is
        // why the two differ until Init copies the maximum over. As Init leaves 333 behind, the
        // next case shows that the level value is really written again.
        player->SetCharInfo(info);
        EXPECT_EQ(333, player->GetMaxHitPoints()) << "the record's own value is answered";
        EXPECT_EQ(c.expected, player->GetHitPoints()) << c.level << (c.tableA ? " A" : " B");
        player->Init();
        EXPECT_EQ(333, player->GetHitPoints()) << "Init keeps the answered value";
    }
    // The player made under game type 4 is kept, so these values depend on the room at the time of
    // the call and not on the one it was created in.
    UseRoom(0);
    player->SetHitPoints(150);
    EXPECT_EQ(333, player->GetMaxHitPoints());
    EXPECT_EQ(150, player->GetHitPoints()) << "online game types leave them";
}

TEST_F(MatchPlayer, RollsItsEvasionAgainstADrawOf1To100)
{
    struct Case
    {
        float hitEvasion;
        float evasion;
        bool succeeds;
    };
    // Evasion 0 never beats a draw of 1 to 100; 100, and more held to it, always does.
    const Case cases[] = { { 0.0f, 0.0f, false }, { 100.0f, 100.0f, true }, { 250.0f, 100.0f, true } };
    for (const Case& c : cases)
    {
        // A new manager lets each case make a player with id 0 again. The hit data comes from the
        // manager, so it is looked up anew and changed before the player reads it.
        SetUp();
        CHitSettings* hits = mgr->GetHitData(0, 0);
        ASSERT_NE(nullptr, hits);
        hits->m_evasion = c.hitEvasion;
        // MAX_EVASION and MIN_EVASION add nothing, CONST_EVASION keeps the sum.
        hits->m_abilities[12] = hits->m_abilities[13] = 0.0f;
        hits->m_abilities[22] = 1.0f;
        CTennisPlayer* player = Make(0, 0);
        // With the coefficients above the sum is the hit data's own evasion: (250 + 0 + 0) * 1 =
        // 250, which is then held to 100.
        player->RecalcStats();
        EXPECT_FLOAT_EQ(c.evasion, player->GetEvasion()) << c.hitEvasion;
        // These limits leave nothing to chance, so no random seed is needed. The many draws are
        // there to catch a wrong range: a draw starting at 0 would let evasion 0 succeed about
        // once in a hundred, and 200 draws miss that only about 13 times in 100.
        for (int draw = 0; draw < 200; ++draw)
            ASSERT_EQ(c.succeeds, player->RollChance()) << c.hitEvasion << " draw " << draw;
    }
}

// A player's first id is no change of id: nothing is reported. A later one is reported under the
// old id; the guardian never reports one.
TEST_F(MatchPlayer, TakesItsFirstIdWithoutAReport)
{
    // The sink is a singleton whose counts outlive a test, hence the scoped reset and the
    // comparison with a count taken beforehand further down.
    AIManager* sink = AIManager::GetInstance();
    ScopedReset counts{ [sink] { sink->ResetCounts(); } };
    // Made without the manager, so it still has the id -1 that marks a player without one.
    CTennisPlayer fresh;
    ASSERT_EQ(-1, fresh.GetId());
    fresh.SetId(7);
    EXPECT_EQ(7, fresh.GetId());
    EXPECT_EQ(0, sink->GetReportCount(10)) << "a first id";
    CTennisPlayer* player = Make(0, 3);
    // Read after the player was made, so whatever its creation reported is left out of the
    // comparison.
    const int before = sink->GetReportCount(10);
    player->SetId(5);
    EXPECT_EQ(player, mgr->FindPlayerById(5));
    EXPECT_EQ(before + 1, sink->GetReportCount(10)) << "a new id";
    EXPECT_EQ(3, sink->GetLastReportedPlayer()) << "under the old one";
    CTennisPlayer* guardian = Make(2, 4, 5);
    ASSERT_TRUE(guardian->IsGuardian());
    guardian->SetId(6);
    EXPECT_EQ(before + 1, sink->GetReportCount(10)) << "the guardian's";
    // Reports are counted although the sink is not enabled, so the counts above do not depend on
    // that switch.
    EXPECT_FALSE(sink->IsEnabled());
}

// The abilities from the hit data, the costume and the stats, each by its formula with hit data
// whose every coefficient differs, so a coefficient read in the wrong place shows; then held to
// their limits. The base abilities keep all eleven.
TEST_F(MatchPlayer, DerivesItsElevenAbilitiesFromTheHitDataTheCostumeAndTheStats)
{
    ScopedSampleItemTables items;
    enum
    {
        // Places in m_abilities that the formulas read. They are named here so that the values
        // written below can be matched with the expected results.
        kMaxChant = 10,
        kMinChant = 11,
        kMaxEvasion = 12,
        kMinEvasion = 13,
        kConstPower = 16,
        kConstSpeed = 17,
        kConstSpin = 18,
        kConstEvasion = 22,
        kConstChargeSpeed = 23,
    };
    struct Case
    {
        float constPower;
        float maxChant;
        float accTime;
        PlayerAbilities expected;
        const char* why;
    };
    // STR 40, STA 30, DEX 50 + 1 of the shoes, WIL 20; the shoes' move speed 2 at ADD_ITEM_RATE 0.5.
    PlayerAbilities formula;
    // Worked out: run speed 50 + 1 + 5.1 = 56.1, hit power 10 + 8 = 18, spin 6, chant 5 + 10.2 + 1
    // = 16.2, evasion (4 + 3 + 2) * 0.5 = 4.5 and charge speed 1.5. Run speed and chant use 51,
    // the DEX with the shoes' point added.
    formula.m_runSpeed = 50.0f + 2 * 0.5f + 51 * 0.1f;
    formula.m_accelerationTime = 0.4f;
    formula.m_chargeStepTime = 0.7f;
    formula.m_hitPower = 10.0f + 40 * 0.2f;
    formula.m_spin = 20 * 0.3f;
    formula.m_chantValue = 5.0f + 20.0f * 51 / 100 + 1.0f;
    formula.m_evasion = (4.0f + 10.0f * 30 / 100 + 2.0f) * 0.5f;
    formula.m_guardCount = 3;
    formula.m_chargeSpeed = 30 * 0.05f;
    // The second case drives three values past their limits: hit power 10 - 40 = -30 becomes 0,
    // chant 5 + 204 + 1 = 210 becomes 100, and an acceleration time of 0 becomes 0.05. The other
    // values stay as the formulas give them.
    PlayerAbilities held = formula;
    held.m_hitPower = 0.0f;
    held.m_chantValue = 100.0f;
    held.m_accelerationTime = 0.05f;
    const Case cases[] = {
        { 0.2f, 20.0f, 0.4f, formula, "the formulas" },
        { -1.0f, 400.0f, 0.0f, held, "no hit power below 0, chant at most 100, acceleration at least 0.05 s" },
    };
    for (const Case& c : cases)
    {
        CHitSettings* hits = mgr->GetHitData(0, 0);
        ASSERT_NE(nullptr, hits);
        // Fills the whole table first, then overwrites the places in use. A formula that reads a
        // wrong place picks up a number above 1000 and misses its expected value by far.
        for (int index = 0; index < kHitAbilityCount; ++index)
            hits->m_abilities[index] = 1000.0f + index;
        hits->m_abilities[kMaxChant] = c.maxChant;
        hits->m_abilities[kMinChant] = 1.0f;
        hits->m_abilities[kMaxEvasion] = 10.0f;
        hits->m_abilities[kMinEvasion] = 2.0f;
        hits->m_abilities[kConstEvasion] = 0.5f;
        hits->m_abilities[kConstPower] = c.constPower;
        hits->m_abilities[kConstSpeed] = 0.1f;
        hits->m_abilities[kConstSpin] = 0.3f;
        hits->m_abilities[kConstChargeSpeed] = 0.05f;
        hits->m_maxRunSpeed = 50.0f;
        hits->m_accTime = c.accTime;
        hits->m_chargeStepTime = 0.7f;
        hits->m_hitPower = 10.0f;
        hits->m_guardCount = 3;
        hits->m_chantTime = 5.0f;
        hits->m_evasion = 4.0f;
        hits->m_addItemRate = 0.5f;
        CTennisPlayer* player = Make(0, 0);
        CCharInfo info;
        info.m_charType = 0;
        const uint8_t stats[4] = { 40, 30, 50, 20 };
        std::copy(stats, stats + 4, info.m_stats);
        // Item 1203 is the pair of shoes in the sample item tables. It brings the extra DEX point
        // and the move speed of 2, so without ScopedSampleItemTables the expected values would not
        // come out.
        info.m_partItems[5] = 1203;
        player->SetCharInfo(info);
        // Has to follow both the hit data and the character record, since it combines the two.
        player->RecalcStats();
        const PlayerAbilities& base = player->GetBaseAbilities();
        const PlayerAbilities& e = c.expected;
        EXPECT_NEAR(e.m_runSpeed, player->GetRunSpeed(), 1e-4f) << c.why;
        EXPECT_FLOAT_EQ(e.m_accelerationTime, player->GetAccelerationTime()) << c.why;
        EXPECT_FLOAT_EQ(e.m_chargeStepTime, player->GetChargeStepTime()) << c.why;
        EXPECT_FLOAT_EQ(e.m_hitPower, player->GetHitPower()) << c.why;
        EXPECT_FLOAT_EQ(e.m_spin, player->GetSpin()) << c.why;
        EXPECT_NEAR(e.m_chantValue, player->GetChantValue(), 1e-4f) << c.why;
        EXPECT_FLOAT_EQ(e.m_evasion, player->GetEvasion()) << c.why;
        EXPECT_EQ(e.m_guardCount, player->GetGuardCount()) << c.why;
        EXPECT_FLOAT_EQ(e.m_chargeSpeed, player->GetChargeSpeed()) << c.why;
        float modifiers[6];
        player->GetShotModifiers(modifiers);
        EXPECT_FLOAT_EQ(1.0f, modifiers[4]) << "the shoes' move speed at half rate";
        // Both lists must keep the same order, because the loop compares them by index. The brake
        // speeds are written out as 25 and 35. The comparison is exact: the base abilities hold
        // the values after the limits were applied, not the raw sums.
        const float current[] = { player->GetRunSpeed(),
                                  player->GetAccelerationTime(),
                                  player->GetChargeStepTime(),
                                  player->GetHitPower(),
                                  player->GetSpin(),
                                  25.0f,
                                  35.0f,
                                  player->GetChantValue(),
                                  player->GetEvasion(),
                                  static_cast<float>(player->GetGuardCount()),
                                  player->GetChargeSpeed() };
        const float kept[] = { base.m_runSpeed,       base.m_accelerationTime,
                               base.m_chargeStepTime, base.m_hitPower,
                               base.m_spin,           base.m_brakeLow,
                               base.m_brakeHigh,      base.m_chantValue,
                               base.m_evasion,        static_cast<float>(base.m_guardCount),
                               base.m_chargeSpeed };
        for (int ability = 0; ability < 11; ++ability)
            EXPECT_EQ(current[ability], kept[ability]) << c.why << ": base ability " << ability;
        // Frees id 0 for the next case, which runs in the same manager.
        mgr->RemovePlayer(0);
    }
}

TEST_F(MatchPlayer, CapsStatsAt100AndReadsAPartnersFromItsPetType)
{
    CTennisPlayer* character = Make(0, 0);
    CCharInfo info;
    info.m_charType = 0;
    info.m_stats[0] = 120;
    info.m_stats[2] = 40;
    character->SetCharInfo(info);
    EXPECT_EQ(100, character->GetBaseStatCapped(0));
    EXPECT_EQ(100, character->GetStat(0));
    EXPECT_EQ(40, character->GetStat(2));
    CTennisPlayer* partner = Make(3, 2, 1);
    CPetInfo pet;
    pet.m_type = 1;
    pet.m_stats[2] = 99;
    partner->SetPetInfo(pet);
    // The cap applies to the sum: 99 plus a base of at least 1 reaches 100, and any larger base
    // still gives 100.
    EXPECT_EQ(100, partner->GetStat(2)) << "base DEX plus 99";
    pet.m_stats[2] = 0;
    partner->SetPetInfo(pet);
    // The expected value is taken from the pet record's own base, so the check holds for whatever
    // base the sample data gives this type.
    EXPECT_EQ(pet.GetBaseStat(2) >= 100 ? 100 : pet.GetBaseStat(2), partner->GetStat(2));
}

TEST_F(MatchPlayer, KeepsTwelveCharactersOfAName)
{
    CTennisPlayer* player = Make(2, 3);
    // The 255 letters fill indexes 0 to 254, the terminator is at 255 and the next text begins at
    // 256. SetName must step over the whole source name, not just the 12 characters it keeps, or a
    // caller reading on from the returned pointer would land inside the name.
    const std::wstring guardian(255, L'G');
    const std::wstring text = guardian + L'\0' + L"next";
    EXPECT_EQ(text.c_str() + 256, player->SetName(text.c_str())) << "the text after the name";
    EXPECT_EQ(std::wstring(12, L'G'), player->GetName());
    CTennisPlayer* partner = Make(3, 4);
    partner->SetName(L"Fluffy");
    EXPECT_EQ(std::wstring(L"Fluffy"), partner->GetPetName());
}

TEST_F(MatchPlayer, SetsItsCourtSideByRoundPosition)
{
    CTennisPlayer* player = Make(0, 0);
    // Positions 0, 2 and 3 give side 1, while 4 and -1 give side 0. One player runs through the
    // list, so the step from 3 to 4 shows that the side is rewritten and not left as it was.
    const int kinds[][2] = { { 0, 1 }, { 2, 1 }, { 3, 1 }, { 4, 0 }, { -1, 0 } };
    for (const auto& kind : kinds)
    {
        player->SetCourtPosition(kind[0]);
        EXPECT_EQ(kind[1], player->GetCourtSide()) << kind[0];
    }
}

TEST_F(MatchPlayer, SetsTheSpecialShotFlagForPlayersWithoutAnActiveAI)
{
    struct Case
    {
        int controlType;
        bool hasAI;
        bool aiActive;
        bool flag;
    };
    // A local singles match: the local player's AI exists but rests; a remote player has none.
    const Case cases[] = {
        { 0, true, false, false }, { 1, false, false, true }, { 2, true, true, true }, { 3, true, true, false }
    };
    UseRoom(6);
    for (const Case& c : cases)
    {
        SetUp();
        CTennisPlayer* player = Make(c.controlType, c.controlType, 1);
        player->Init();
        EXPECT_EQ(c.flag, player->GetSpecialShotFlag()) << c.controlType;
        // An assertion, so that the AI is not dereferenced below when it is unexpectedly missing.
        ASSERT_EQ(c.hasAI, player->GetAI() != nullptr) << c.controlType;
        if (c.hasAI)
        {
            EXPECT_EQ(c.aiActive, player->GetAI()->IsEnabled()) << c.controlType;
        }
    }
}

TEST_F(MatchPlayer, MovesAServerOnlySidewaysAndKeepsItOnItsServeSide)
{
    CTennisPlayer* server = Make(0, 0);
    server->SetCourtSide(1);
    server->SetPosition(D3DXVECTOR3(20, 0, -110));
    server->SetPlayState(0);
    ASSERT_TRUE(server->IsServeSideRight());
    for (int frame = 0; frame < 60; ++frame)
    {
        // Velocity first, then displacement, as the second step applies what the first worked out.
        // Calling the two directly keeps the toss and the serve gauge out of this movement check.
        server->UpdateVelocity(Axes(0, 1), kFrameMs);
        server->ApplyDisplacement();
    }
    EXPECT_FLOAT_EQ(20.0f, server->GetPosition().x);
    EXPECT_FLOAT_EQ(-110.0f, server->GetPosition().z) << "the z axis does not move a server";
    // Long enough to reach the limit with room to spare: 400 frames are 6.4 s, up to 96 units at
    // the top speed of 15, and only the 25 from x 20 to 45 are needed. The way back to 5 is 40
    // units and gets 9.6 s.
    for (int frame = 0; frame < 400; ++frame)
    {
        server->UpdateVelocity(Axes(1, 0), kFrameMs);
        server->ApplyDisplacement();
        ASSERT_LE(Speed(server->GetVelocity()), 15.0f + 1e-4f);
    }
    EXPECT_FLOAT_EQ(45.0f, server->GetPosition().x);
    for (int frame = 0; frame < 600; ++frame)
    {
        server->UpdateVelocity(Axes(-1, 0), kFrameMs);
        server->ApplyDisplacement();
    }
    EXPECT_FLOAT_EQ(5.0f, server->GetPosition().x);
}

TEST_F(MatchPlayer, BrakesWhenReversingAtSpeedAndDeceleratesToRest)
{
    CTennisPlayer* player = RallyPlayer();
    Frames(player, Axes(1, 0), 60);
    ASSERT_EQ(4, player->GetCurrentMotion()) << "MT_RunRight";
    const float speed = Speed(player->GetVelocity());
    ASSERT_GE(speed, 25.0f) << "fast enough to brake";
    // One reversed frame is enough to brake: the speed is halved at once and that frame's
    // acceleration already works against the rest. A speed of 50 would drop to 25, then lose at
    // most one step more.
    player->Update(Axes(-1, 0), kFrameMs);
    EXPECT_EQ(12, player->GetRequestedMotion()) << "MT_R_delay";
    // Half the speed, less one frame's acceleration against it.
    const float step = player->GetRunSpeed() * kFrameMs / 1000.0f / player->GetAccelerationTime();
    EXPECT_NEAR(speed * 0.5f, Speed(player->GetVelocity()) + 0.0f, step + 0.01f);

    CTennisPlayer* runner = Make(0, 1);
    runner->SetPosition(D3DXVECTOR3(0, 0, -80));
    Frames(runner, Axes(0, -1), 60);
    float previous = Speed(runner->GetVelocity());
    // A player slows down at the same rate it speeds up: run speed divided by acceleration time,
    // for one 16 ms frame.
    const float perFrame = runner->GetRunSpeed() / runner->GetAccelerationTime() * kFrameMs / 1000.0f;
    int frames = 0;
    while (Speed(runner->GetVelocity()) > 0.0f && frames < 100)
    {
        runner->Update(Axes(0, 0), kFrameMs);
        const float now = Speed(runner->GetVelocity());
        // The last frame takes off only what is left: with 1.3 remaining and 2 per frame the drop
        // is 1.3. It is therefore compared with itself, and the full step is demanded only while
        // the player still moves.
        EXPECT_NEAR(previous - now, now == 0.0f ? previous - now : perFrame, 1e-3f);
        previous = now;
        ++frames;
    }
    EXPECT_EQ(0.0f, Speed(runner->GetVelocity()));
    EXPECT_LT(frames, 100);
}

TEST_F(MatchPlayer, StaysOnItsOwnHalf)
{
    struct Case
    {
        D3DXVECTOR3 direction;
        float z;
        float expected;
    };
    // The facing direction tells which half is the player's own. Half a unit from the net it is
    // set back to 5 units, while at 1.5 it stays, so this is a push away from the net and not a
    // clamp to the nearest allowed spot.
    const Case cases[] = {
        { { 0, 0, 1 }, -0.5f, -5.0f },
        { { 0, 0, 1 }, -1.5f, -1.5f },
        { { 0, 0, -1 }, 0.5f, 5.0f },
        { { 0, 0, -1 }, 1.5f, 1.5f },
    };
    CTennisPlayer* player = Make(0, 0);
    for (const Case& c : cases)
    {
        player->SetDirection(c.direction);
        player->SetPosition(D3DXVECTOR3(0, 0, c.z));
        player->ClampToOwnHalf();
        EXPECT_FLOAT_EQ(c.expected, player->GetPosition().z) << c.direction.z << " " << c.z;
    }
}

TEST_F(MatchPlayer, ReadsTheShotButtons)
{
    struct Case
    {
        std::vector<int> pressed;
        bool mark;
        int expected;
    };
    // Button 3 beats the rest and yields 0. Button 2 counts as 3 only with a mark in the gauge;
    // without one it is ignored and button 0 still gives 1. Between buttons 0 and 1, button 1
    // wins.
    const Case cases[] = {
        { {}, false, 0 },    { { 0 }, false, 1 },    { { 1 }, false, 2 }, { { 0, 1 }, false, 2 }, { { 3, 0 }, true, 0 },
        { { 2 }, false, 0 }, { { 0, 2 }, false, 1 }, { { 2 }, true, 3 },  { { 1, 2 }, true, 3 },  { { 3, 2 }, true, 0 },
    };
    CTennisPlayer* player = RallyPlayer();
    for (const Case& c : cases)
    {
        // Starts the gauge over for each case. The row with button 2 alone and no mark follows one
        // with a mark, and a leftover mark would turn its answer from 0 into 3.
        player->GetSpecialGauge()->Init();
        player->GetSpecialGauge()->Setup(3, 30);
        if (c.mark)
            player->GetSpecialGauge()->AddMark(1);
        MatchInputRecord input = {};
        for (int button : c.pressed)
            input.m_shotPressed[button] = 1;
        EXPECT_EQ(c.expected, player->UpdateShotButtons(&input)) << c.pressed.size() << " mark " << c.mark;
    }
}

TEST_F(MatchPlayer, ChoosesTheRunMotionOfItsDirection)
{
    struct Case
    {
        float x;
        float z;
        int motion;
    };
    // Facing +z; a diagonal ties forward (or back) with the side, and the first direction wins.
    const Case cases[] = {
        { 0, 1, 1 }, { 0, -1, 2 }, { -1, 0, 3 }, { 1, 0, 4 }, { 1, 1, 1 }, { -1, 1, 1 }, { 1, -1, 2 }, { -1, -1, 2 },
    };
    int id = 0;
    for (const Case& c : cases)
    {
        // A new player starts from rest. One reused from the case before could still be running,
        // and reversing at speed requests a brake motion instead of a run.
        CTennisPlayer* player = Make(0, id++);
        // Ids from 4 on are made spectators.
        player->SetTeam(0);
        player->SetPosition(D3DXVECTOR3(0, 0, -80));
        player->Update(Axes(c.x, c.z), kFrameMs);
        EXPECT_EQ(c.motion, player->GetRequestedMotion()) << c.x << "," << c.z;
        EXPECT_EQ(c.motion, player->GetCurrentMotion()) << "started on the model";
    }
}

TEST_F(MatchPlayer, SlowsItsRunAnimationWithItsSpeedFrom04To1)
{
    CTennisPlayer* player = RallyPlayer();
    player->Update(Axes(1, 0), kFrameMs);
    EXPECT_FLOAT_EQ(0.4f, player->GetAnimationSpeed()) << "just started";
    float previous = 0.4f;
    // With the frame before, this is 41 frames or 656 ms, in which the speed must climb from 0.4
    // to 1 without ever falling back.
    for (int frame = 0; frame < 40; ++frame)
    {
        player->Update(Axes(1, 0), kFrameMs);
        EXPECT_GE(player->GetAnimationSpeed(), previous);
        previous = player->GetAnimationSpeed();
    }
    EXPECT_FLOAT_EQ(1.0f, player->GetAnimationSpeed());
    // The getter shows only the player's own value; the last logged call shows that it reached the
    // model.
    EXPECT_EQ("Res/Char/Char00/Char00.Dat.SetAnimationSpeed 1",
              bed.engine.Calls("Res/Char/Char00/Char00.Dat.SetAnimationSpeed").back());
}

TEST_F(MatchPlayer, SteersEachControlTypeByGameTypeAndItsAI)
{
    struct Case
    {
        int gameType;
        int controlType;
        bool aiEnabled;
        bool aiUpdated;
        bool moves;
    };
    // An AI that is switched on is not enough. Type 0 is steered in game type 6 but not in 1 or 3,
    // type 3 in 6 but not in 0, and type 1 is not steered even in game type 6.
    const Case cases[] = {
        { 6, 0, true, true, true },    { 6, 0, false, false, false }, { 1, 0, true, false, false },
        { 3, 0, true, false, false },  { 6, 2, true, true, true },    { 6, 2, false, false, false },
        { 6, 3, true, true, true },    { 0, 3, true, false, false },  { 6, 1, true, false, false },
        { 6, 3, false, false, false },
    };
    for (const Case& c : cases)
    {
        // The room comes before SetUp so that the new manager is built under the case's game type.
        UseRoom(c.gameType);
        SetUp();
        CTennisPlayer* player = Make(c.controlType, 1);
        player->SetPosition(D3DXVECTOR3(0, 0, -80));
        player->SetTeam(1);
        std::vector<std::string> log;
        RecordingPlayerAI* ai = new RecordingPlayerAI(&log, c.aiEnabled);
        // The AI pushes toward +x while the record passed to Update stays empty, so a change in x
        // can come only from the AI's record.
        ai->record.m_axisX = 1.0f;
        player->SetAI(std::unique_ptr<TennisAIBase>(ai));
        Frames(player, MatchInputRecord{}, 10);
        const std::string label = "game type " + std::to_string(c.gameType) + " control " +
                                  std::to_string(c.controlType) + (c.aiEnabled ? " AI on" : " AI off");
        EXPECT_EQ(c.aiUpdated ? 10u : 0u, log.size()) << label;
        if (c.aiUpdated)
        {
            // The AI is given seconds where the player is given milliseconds: 16 ms arrives as
            // 0.016.
            EXPECT_EQ("Update 0.016", log.front()) << label;
        }
        EXPECT_EQ(c.moves, player->GetPosition().x > 0.0f) << label;
    }
}

TEST_F(MatchPlayer, TossesAtTheCountdownsEndAndHitsTheServeAtServeTime)
{
    struct Case
    {
        float charge;
        int shotType;
    };
    // The sample's 5-s charge grades its last second: 4.5 s is a smash-type serve.
    const Case cases[] = { { 1000.0f, HitAct_Serve }, { 4500.0f, HitAct_Smash } };
    for (const Case& c : cases)
    {
        SetUp();
        CTennisBall* ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
        CTennisPlayer* server = Make(0, 0);
        server->SetCourtSide(1);
        server->SetPosition(D3DXVECTOR3(20, 0, -110));
        server->SetPlayState(0);
        ASSERT_TRUE(server->IsBallHeld());
        RecordingKepObject* model = ModelOf(server);
        server->Update(MatchInputRecord{}, kFrameMs);
        EXPECT_EQ(0, server->GetServePhase()) << "the server holds the ball while the countdown runs";
        mgr->StartHudCountdown(true);
        // One long step runs the whole countdown out. The toss begins only at the player's next
        // update, not inside the countdown itself.
        mgr->GetHud()->Update(12000.0f);
        server->Update(MatchInputRecord{}, kFrameMs);
        EXPECT_EQ(1, server->GetServePhase()) << "the countdown is done: the toss starts";
        EXPECT_TRUE(mgr->GetServeGauge()->IsCharging());
        // Charges the gauge directly instead of through hundreds of frames. The button press after
        // it ends the charge, so the amount given here decides the shot type.
        mgr->GetServeGauge()->Update(c.charge);
        server->Update(Button(0), kFrameMs);
        EXPECT_EQ(2, server->GetServePhase());
        EXPECT_EQ(20, server->GetRequestedMotion()) << "MT_ServeShot";
        // The serve motion does not loop.
        model->looped = false;
        const float serveTime = server->GetServeTime();
        ASSERT_GT(serveTime, 0.0f);
        // Just short of the serve time nothing may leave the hand, and exactly at it the ball
        // goes, so the comparison includes the serve time. The model's position is set by hand
        // because no animation runs on this recording object.
        model->animationPosition = serveTime - 0.01f;
        server->Update(MatchInputRecord{}, kFrameMs);
        EXPECT_FALSE(server->IsServeReleased());
        EXPECT_FALSE(ball->HasPendingShot() || ball->GetShotCount() > 0);
        model->animationPosition = serveTime;
        server->Update(MatchInputRecord{}, kFrameMs);
        EXPECT_TRUE(server->IsServeReleased());
        EXPECT_FALSE(server->IsBallHeld());
        // The player only leaves a shot pending on the ball; the manager's update makes it the
        // ball's current shot and raises the count.
        mgr->Update(kFrameMs);
        ASSERT_EQ(1, ball->GetShotCount()) << c.charge;
        EXPECT_EQ(c.shotType, ball->GetCurrentShotType()) << c.charge;
        EXPECT_EQ(server->GetId(), ball->GetLastHitterId());
        // Position 1 is the end of the motion. Releasing the ball does not start the rally; the
        // player stays in the serve until its motion is over.
        model->animationPosition = 1.0f;
        server->Update(MatchInputRecord{}, kFrameMs);
        EXPECT_EQ(1, server->GetPlayState()) << "the rally follows the serve";
        EXPECT_EQ(0, server->GetServePhase());
    }
}

// A point can end between the serve's hit and its motion's end (a volley at the net, the point's
// result arriving): the player never leaves the serve, and the next round starts its serve over.
// The automated runs' input must play that serve too; the countdown is not running here, so only
// its presses can.
TEST_F(MatchPlayer, AutoInputServesTheNextRoundWhenThePointEndedDuringItsServeMotion)
{
    CTennisBall* ball = mgr->CreateBall();
    ASSERT_NE(nullptr, ball);
    CTennisPlayer* server = Make(0, 0);
    server->SetCourtSide(1);
    server->SetPosition(D3DXVECTOR3(20, 0, -110));
    server->SetRoundRole(1);
    server->SetPlayState(0);
    RecordingKepObject* model = ModelOf(server);
    // One input source plays both rounds, so what it remembers of the first serve is carried into
    // the second. A new source for the second round would make the check pointless.
    CAutoMatchInput source;
    // Frames until the serve motion runs, bounded by both delays and a second more.
    const auto playUntilServeMotion = [&]
    {
        const float limitMs = CAutoMatchInput::kTossDelayMs + CAutoMatchInput::kReleaseDelayMs + 1000.0f;
        for (float playedMs = 0.0f; playedMs < limitMs && server->GetServePhase() != 2; playedMs += kFrameMs)
        {
            // A new record each frame keeps a press from lasting longer than the frame it was made
            // in.
            MatchInputRecord record{};
            source.Fill(mgr.get(), server, kFrameMs, &record);
            server->Update(record, kFrameMs);
        }
        return server->GetServePhase() == 2;
    };
    ASSERT_TRUE(playUntilServeMotion()) << "the first serve";
    // The serve motion does not loop; the hit comes at its serve time.
    model->looped = false;
    model->animationPosition = server->GetServeTime();
    MatchInputRecord none{};
    source.Fill(mgr.get(), server, kFrameMs, &none);
    server->Update(none, kFrameMs);
    ASSERT_FALSE(server->IsBallHeld()) << "served";
    ASSERT_EQ(0, server->GetPlayState()) << "the motion still runs";

    // The next round, with the motion cut short: the same player serves again.
    server->SetPlayState(0);
    model->looped = true;
    model->animationPosition = 0.0f;
    ASSERT_EQ(0, server->GetServePhase());
    ASSERT_TRUE(server->IsBallHeld());
    EXPECT_TRUE(playUntilServeMotion()) << "the auto input tossed and released the second serve";
}

TEST(PlayerVoices, ReadsTheVoiceTableWithinItsRows)
{
    struct Case
    {
        int category;
        int model;
        bool partner;
        int sound;
    };
    // -1 means no sound. It comes back for a category or model outside the table, such as category
    // 22 or model 6, and also for a pair without an entry: category 21 has a sound for model 4 and
    // model 5 has one in category 7, but 21 with 5 has none. Partners are looked up separately,
    // 233 against 12 in the first place.
    const Case cases[] = {
        { 0, 0, false, 12 }, { 0, 4, false, 272 }, { 13, 3, false, 99 }, { 21, 4, false, 274 }, { 0, 0, true, 233 },
        { 1, 4, true, 312 }, { 14, 0, true, -1 },  { 7, 5, false, 240 }, { 0, -1, false, -1 },  { 0, 6, false, -1 },
        { 3, 5, true, -1 },  { 21, 5, false, -1 }, { 22, 0, false, -1 }, { -1, 0, false, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sound, CTennisPlayer::VoiceSound(c.category, c.model, c.partner))
            << c.category << " " << c.model << (c.partner ? " partner" : "");
    // Several motions may share a category, as 23 and 102 do. Category 0 is a real one, reached by
    // motion 99, so a caller has to test for -1 and not for zero.
    const int motions[][2] = { { 20, 7 },  { 23, 5 }, { 102, 5 }, { 29, 9 }, { 31, 10 }, { 57, 12 }, { 60, 11 },
                               { 70, 13 }, { 80, 4 }, { 96, -1 }, { 99, 0 }, { 112, 8 }, { 118, 6 }, { 0, -1 } };
    for (const auto& motion : motions)
        EXPECT_EQ(motion[1], CTennisPlayer::VoiceCategory(motion[0])) << motion[0];
    const int courts[][2] = { { 0, 116 }, { 1, 113 }, { 2, 114 }, { 3, 115 },
                              { 4, 115 }, { 7, 116 }, { 8, -1 },  { -1, -1 } };
    for (const auto& court : courts)
        EXPECT_EQ(court[1], CTennisPlayer::CourtSound(court[0])) << court[0];
}

TEST_F(MatchPlayer, StaysSilentForThirtyUpdatesAndVoicesARepeatedSwingOnlyAfter500Ms)
{
    CTennisPlayer* player = Make(0, 0);
    bed.sound.entries.clear();
    for (int update = 0; update < 30; ++update)
    {
        // The model update comes first in each round, so the thirtieth voice is still refused and
        // the one after the thirty-first update is heard.
        player->UpdateModel(kFrameMs);
        player->PlayMotionVoice(20, false);
    }
    EXPECT_TRUE(bed.sound.entries.empty()) << "a new player's first 30 updates";
    player->UpdateModel(kFrameMs);
    player->PlayMotionVoice(20, false);
    EXPECT_EQ(std::vector<std::string>{ "32" }, bed.sound.entries) << "Tavi's serve shot";
    // The refused attempt at 499 ms must not restart the wait: the next comes just 1 ms later, at
    // 500 ms after the last sound, and is heard. The different motion right after it needs no wait
    // at all.
    bed.clock.AdvanceMs(499);
    player->PlayMotionVoice(20, false);
    EXPECT_EQ(1u, bed.sound.entries.size()) << "the same swing within 500 ms";
    bed.clock.AdvanceMs(1);
    player->PlayMotionVoice(20, false);
    EXPECT_EQ(2u, bed.sound.entries.size());
    player->PlayMotionVoice(21, false);
    EXPECT_EQ("13", bed.sound.entries.back()) << "a fail swing's sound";
    CTennisPlayer* remote = Make(1, 1);
    for (int update = 0; update < 31; ++update)
        remote->UpdateModel(kFrameMs);
    // All 31 updates were made, so the opening silence is over and it is the only-local argument
    // that keeps this player quiet.
    remote->PlayMotionVoice(117, true);
    EXPECT_EQ(3u, bed.sound.entries.size()) << "only-local voices skip other players";
}

TEST_F(MatchPlayer, PlaysTheCourtsSoundForABrake)
{
    const int courts[][2] = { { 1, 113 }, { 4, 115 }, { 6, 116 } };
    int id = 0;
    for (const auto& court : courts)
    {
        UseRoom(6, court[0]);
        CTennisPlayer* player = Make(0, id++);
        for (int update = 0; update < 31; ++update)
            player->UpdateModel(kFrameMs);
        // Cleared after the updates, so that only the brake's own sound is compared.
        bed.sound.entries.clear();
        player->PlayMotionVoice(12, false);
        EXPECT_EQ(std::vector<std::string>{ std::to_string(court[1]) }, bed.sound.entries) << court[0];
    }
}

// The racket shows its effects through the swing motions only: 20 to 23, 26 to 61 and 65 to 88.
TEST(PlayerMotions, TakesOnlyTheSwingMotionsForTheRacketsEffects)
{
    // Both lists hold the edges of the three ranges: 20, 23, 26, 61, 65 and 88 belong to them,
    // while their neighbours 19, 24, 25, 62, 64 and 89 do not.
    const int swings[] = { 20, 21, 23, 26, 40, 61, 65, 76, 88 };
    const int others[] = { -1, 0, 8, 16, 19, 24, 25, 62, 63, 64, 89, 102, 118, 126, 127 };
    for (int motion : swings)
        EXPECT_TRUE(CTennisPlayer::IsSwingMotion(motion)) << motion;
    for (int motion : others)
        EXPECT_FALSE(CTennisPlayer::IsSwingMotion(motion)) << motion;
}

TEST_F(MatchPlayer, KeepsTwoItemSlotsOldestFirstUntilTheNextMatch)
{
    CTennisPlayer* player = Make(2, 1);
    int32_t first = 0;
    int32_t second = 0;
    player->GetItemSlotIds(&first, &second);
    EXPECT_EQ(-1, first);
    EXPECT_EQ(-1, second);
    // -1 marks an empty slot. The third pickup drops the oldest item: 4 goes, 9 moves to the front
    // and 2 takes the second place.
    const int32_t expected[][2] = { { 4, -1 }, { 4, 9 }, { 9, 2 } };
    const int32_t items[] = { 4, 9, 2 };
    for (int pickup = 0; pickup < 3; ++pickup)
    {
        player->AddItem(items[pickup]);
        player->GetItemSlotIds(&first, &second);
        EXPECT_EQ(expected[pickup][0], first) << "pickup " << pickup;
        EXPECT_EQ(expected[pickup][1], second) << "pickup " << pickup;
    }
    player->Init();
    player->GetItemSlotIds(&first, &second);
    EXPECT_EQ(-1, first) << "a new match empties the slots";
    EXPECT_FALSE(player->IsCasting());
}

// Button 3 casts the first item slot and clears the shot buttons; a computer player under the
// match-wide item block has its button 3 taken away first, so its shot button counts.
TEST_F(MatchPlayer, LetsTheItemBlockTakeAComputerPlayersItemButton)
{
    struct Case
    {
        bool blocked;
        int shotState;
        int castsTried;
    };
    const Case cases[] = { { false, 0, 1 }, { true, 1, 0 } };
    for (const Case& c : cases)
    {
        room.reset();
        room.reset(new ScopedMatchRoom(6, 1));
        SetUp();
        CTennisPlayer* player = Make(2, 1);
        player->SetPosition(D3DXVECTOR3(0, 0, -80));
        // Init empties the item slots and lifts the block, so the item and the block must both be
        // set after it.
        player->Init();
        player->AddItem(3);
        mgr->SetItemBlocked(c.blocked);
        MatchInputRecord input = Button(0);
        input.m_shotPressed[3] = 1;
        // Runs the computer player's action step directly with a record that holds buttons 0 and
        // 3. Unblocked, button 3 starts the cast and the shot state is 0; blocked, button 0 is
        // left and gives 1.
        player->UpdateActionsComputer(&input, kFrameMs);
        EXPECT_EQ(c.shotState, player->GetShotButtonState()) << c.blocked;
        EXPECT_EQ(c.castsTried != 0, player->IsCasting()) << c.blocked;
        player->Init();
        EXPECT_FALSE(mgr->IsItemBlocked()) << "a player's match start lifts the block";
    }
}

TEST(PlayerItems, ShortensACastByTheChantValueToNoLessThanOneHundredthOfASecond)
{
    struct Case
    {
        float chantTime;
        float chantValue;
        float castTime;
    };
    // The chant value is a percentage taken off: 2 * (1 - 25 / 100) = 1.5. At 99.9 the result
    // would be 0.002, so the lower limit of 0.01 takes over, as it does for a chant time of 0.
    const Case cases[] = {
        { 2.0f, 0.0f, 2.0f },    { 2.0f, 25.0f, 1.5f }, { 2.0f, 99.9f, 0.01f },
        { 2.0f, 100.0f, 0.01f }, { 0.0f, 0.0f, 0.01f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.castTime, CTennisPlayer::ShortenCastTime(c.chantTime, c.chantValue))
            << c.chantTime << " " << c.chantValue;
}

TEST_F(MatchPlayer, EndsAConditionByStoppingItsEffectAndRestoringWhatItChanged)
{
    struct Case
    {
        int kind;
        bool scaleRestored;
    };
    // Kind 5 is the exception: ending it leaves the scale alone. The kind also serves as the
    // player's id, which keeps the four players apart in one manager.
    const Case cases[] = { { 1, true }, { 2, true }, { 5, false }, { 8, true } };
    for (const Case& c : cases)
    {
        CTennisPlayer* player = Make(0, c.kind);
        const float baseScale = player->GetModelScale();
        const float baseRunSpeed = player->GetRunSpeed();
        player->SetModelScale(baseScale * 2.5f);
        CTennisPlayer::PlayerCondition condition;
        condition.m_kind = c.kind;
        condition.m_effectId = 40 + c.kind;
        // Remembers where the log stood, so the check below finds the first call that EndCondition
        // made.
        const size_t logged = bed.engine.log.size();
        player->EndCondition(condition);
        // The caller's condition is changed: its effect id becomes 0 once the effect has been
        // stopped, so the record no longer names a stopped effect.
        EXPECT_EQ(0, condition.m_effectId) << c.kind;
        ASSERT_LT(logged, bed.engine.log.size()) << c.kind;
        EXPECT_EQ("StopEffect " + std::to_string(40 + c.kind), bed.engine.log[logged]) << c.kind;
        EXPECT_FLOAT_EQ(c.scaleRestored ? baseScale : baseScale * 2.5f, player->GetModelScale()) << c.kind;
        EXPECT_FLOAT_EQ(baseRunSpeed, player->GetRunSpeed()) << c.kind;
    }
}

// The skill keys wait for the skill records of the equipped skill items; without any a pressed Q
// tries no skill.
TEST_F(MatchPlayer, TriesNoSkillKeyWithoutSkillRecords)
{
    // The key state lives in a singleton that outlasts this test, so the press made below has to
    // be cleared for the tests that follow.
    ScopedReset keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };
    CTennisPlayer* player = Make(0, 0);
    player->Init();
    ASSERT_TRUE(player->GetSkillRecords().empty());
    CPlayerControlInput::GetInstance()->m_hotkeyPressed[0] = 1;
    // Called directly, so no frame update can use up or alter the pressed key first.
    player->UpdateItemKeys();
    EXPECT_FALSE(player->IsCasting());
    EXPECT_TRUE(bed.sound.entries.empty()) << "not even the refusal's sound";
}

}
