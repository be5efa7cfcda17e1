/*
 * Checks how a cast becomes projectiles, how these fly and hurt, and how a change of hit points
 * travels and is applied. A cast enters through OnCastSkill, Update moves its projectiles and
 * finds the hits, SendPlayerDamage reports a hit to the server or to the local match screen, and
 * ApplyPlayerDamage carries out the resulting hit points with the reaction for their cause. The
 * static rules for count, turn and damage are tested by tables with no match around them. A second
 * manager on the same match plays the other client, and the last test passes the packets through a
 * running development server.
 */
#include "client/Tennis/skills/CBattleSkillMgr.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/players/MotionNames.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/skills/SkillCast.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/data/UserInfo.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/Tennis/skills/BattleSkillsFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingLocalMatchScreen.h"
#include "tests/support/match/RecordingMatchMaps.h"
#include "tests/support/net/DevServerProcess.h"
#include "tests/support/net/RawDevClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

typedef std::vector<uint8_t> Bytes;

const float kPi = 3.14159265f;

// Takes both vectors to be of length 1. The dot product can still be rounded a little past 1 or
// -1, where acos gives NaN, so it is held to that range first.
float Degrees(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return std::acos(dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot)) * 180.0f / kPi;
}

bool Finite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// What two clients must agree on of a cast: each projectile's position and start delay.
struct ProjectileShape
{
    float x, y, z, delay;
    // Compares the floats exactly: two clients that run the same steps from the same seed must
    // agree to the last bit, and a tolerance would hide a drift that grows with each frame.
    bool operator==(const ProjectileShape& other) const
    {
        return x == other.x && y == other.y && z == other.z && delay == other.delay;
    }
};

std::vector<ProjectileShape> Shapes(const SkillCast* cast)
{
    std::vector<ProjectileShape> shapes;
    // A cast that is gone gives an empty list, so two casts that both ended compare as equal;
    // callers must check separately that a cast is there.
    if (cast == nullptr)
        return shapes;
    for (const auto& projectile : cast->projectiles)
        shapes.push_back(
            { projectile->position.x, projectile->position.y, projectile->position.z, projectile->startDelay });
    return shapes;
}

// The local-match screen as the quest room will be: each hit's new hit points (never below 0)
// go straight back to the battle skills as the server's result would.
class ApplyingLocalMatchScreen : public RecordingLocalMatchScreen
{
public:
    explicit ApplyingLocalMatchScreen(TennisGameMgr* match) : m_match(match) {}

    void ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z) override
    {
        // The base class records the call first, so a test can still read the hit even when the
        // player is not found below.
        RecordingLocalMatchScreen::ApplyLocalHit(playerId, change, sourceId, cause, x, z);
        CTennisPlayer* player = m_match->FindPlayerById(playerId);
        if (player == nullptr)
            return;
        // The screen is told a change, but the battle skills take the resulting total. At 200
        // points a hit of -500 gives -300 and is passed on as 0.
        const int hitPoints = player->GetHitPoints() + change;
        m_match->GetBattleSkills()->ApplyPlayerDamage(player, cause, x, z, hitPoints < 0 ? 0 : hitPoints, sourceId);
    }

private:
    // Not owned; a room made anew replaces the manager, so the screen is to be created after
    // MakeRoom.
    TennisGameMgr* m_match;
};

// A cast's projectiles as the cast's seed gives them, drawn here in the order the casting rule
// draws them: per projectile x then z for the scattered (2) and area (4) types, then its delay;
// one-per-opponent (5) projectiles stand on the opponents and draw only their delays.
std::vector<ProjectileShape> SeededShapes(int shotType, int seed, int spread, int count, bool casterOnPositiveSide,
                                          const std::vector<D3DXVECTOR3>& opponents)
{
    std::srand(static_cast<unsigned>(seed));
    std::vector<ProjectileShape> shapes;
    for (int index = 0; index < count; ++index)
    {
        ProjectileShape shape = { 0, 0, 0, 0 };
        if (shotType == 2 || shotType == 4)
        {
            // One of ten steps of 12, from -60 to 48. Each draw takes one number from the
            // generator, so the order x, z, delay is part of the rule: swapping two of them would
            // change every later projectile.
            shape.x = (std::rand() % 10) / 10.0f * 120.0f - 60.0f;
            const float r = (std::rand() % 10) / 10.0f;
            // Scatter on the opponents' half, an area skill on the caster's own.
            const bool ownHalf = shotType == 4;
            // The two flags are equal for an area skill cast from the positive half and for a
            // scatter cast from the negative half; both land at z 10 to 118. Otherwise z runs from
            // -130 to -22. Both ranges keep at least 10 from the middle line.
            shape.z = r * 120.0f + (ownHalf == casterOnPositiveSide ? 10.0f : -130.0f);
        }
        else if (shotType == 5)
        {
            // Needs at least count opponents, in the order in which the cast picks them.
            shape.x = opponents[static_cast<size_t>(index)].x;
            shape.y = opponents[static_cast<size_t>(index)].y;
            shape.z = opponents[static_cast<size_t>(index)].z;
        }
        // A spread of 3 gives tenths from 0.0 to 2.9. With a spread of 0 no number is drawn at
        // all, so the next projectile's place follows directly in the sequence.
        shape.delay = spread != 0 ? (std::rand() % (spread * 10)) / 10.0f : 0.0f;
        shapes.push_back(shape);
    }
    return shapes;
}

// Every client builds a cast's projectiles from the cast's seed alone: the places and delays the
// seed gives by the casting rule, here and on a second client whose generator was used otherwise
// before the cast arrived.
TEST_F(BattleSkills, TwoManagersGivenOneCastBuildTheSameProjectilesAndDelays)
{
    // Four players, two a side, so that the one-per-opponent type has more than one target.
    MakeRoom(0, 1, 4);
    Make(0, 0, 0, 100.0f);
    Make(1, 1, 0, 60.0f);
    CTennisPlayer* far1 = Make(1, 2, 1, -80.0f);
    CTennisPlayer* far2 = Make(1, 3, 1, -40.0f);
    far2->SetPosition(D3DXVECTOR3(30, 0, -40));
    // Items whose counts come from ShotCnt (2, 3, 5 and 13 have their own).
    Define(1, Item(2, 6, 3, 2.0f));
    // All three items ask for 6 projectiles, but the last is of type 5 and gets just 2, one for
    // each opponent.
    Define(4, Item(4, 6, 3, 2.0f));
    Define(6, Item(5, 6, 3, 2.0f));
    // The second client, on the same match and players, so any difference can come only from the
    // managers themselves.
    CBattleSkillMgr other(mgr.get());
    const std::vector<D3DXVECTOR3> opponents = { far1->GetPosition(), far2->GetPosition() };
    struct Case
    {
        int item;
        int shotType;
        int count;
        const char* why;
    };
    const Case cases[] = {
        { 1, 2, 6, "scatter on the opponents' half" },
        { 4, 4, 6, "an area skill's objects on the caster's half" },
        { 6, 5, 2, "one projectile on each opponent" },
    };
    for (const Case& c : cases)
    {
        for (int seed : { 77, 0, 253 })
        {
            // Both lists are emptied so that index 0 is the cast made in this round.
            skills->Clear();
            other.Clear();
            skills->OnCastSkill(0, 2, c.item, seed, 0, 0, 0);
            // The other client's generator has been used differently before the cast arrives.
            std::srand(4242);
            // Thirteen draws move the generator to some other place. If the cast did not seed it
            // afresh, the second manager's projectiles would come out different.
            for (int draw = 0; draw < 13; ++draw)
                std::rand();
            other.OnCastSkill(0, 2, c.item, seed, 0, 0, 0);
            const std::vector<ProjectileShape> expected = SeededShapes(c.shotType, seed, 3, c.count, true, opponents);
            const std::vector<ProjectileShape> here = Shapes(skills->GetCast(0));
            ASSERT_EQ(expected.size(), here.size()) << c.why;
            for (size_t index = 0; index < here.size(); ++index)
            {
                // The expected places are worked out here by separate arithmetic, so a small
                // tolerance is allowed; the comparison between the two managers below allows none.
                EXPECT_NEAR(expected[index].x, here[index].x, 1e-4f) << c.why << " seed " << seed << " #" << index;
                EXPECT_NEAR(expected[index].z, here[index].z, 1e-4f) << c.why << " seed " << seed << " #" << index;
                EXPECT_NEAR(expected[index].delay, here[index].delay, 1e-4f)
                    << c.why << " seed " << seed << " #" << index;
            }
            EXPECT_EQ(here, Shapes(other.GetCast(0))) << c.why << " seed " << seed;
        }
    }
}

TEST_F(BattleSkills, TwoManagersSteerHomingProjectilesAlike)
{
    Make(0, 0, 0, 100.0f);
    Make(1, 1, 1, -100.0f);
    FieldItemDefinition homing = Item(3, 3, 0, 5.0f);
    // The speed is in units per second and the turn rate in degrees per second; homing steers by
    // both in every update.
    homing.m_shotSpeed = 40.0f;
    homing.m_shotRot = 90.0f;
    Define(4, homing);
    CBattleSkillMgr other(mgr.get());
    skills->OnCastSkill(0, 1, 4, 31, 0, 0, 0);
    other.OnCastSkill(0, 1, 4, 31, 0, 0, 0);
    for (int frame = 0; frame < 30; ++frame)
    {
        skills->Update(0.05f);
        // Draws a number between the two updates, so a flight that used the random generator would
        // part from the other's at once.
        std::rand();
        other.Update(0.05f);
        ASSERT_EQ(Shapes(skills->GetCast(0)), Shapes(other.GetCast(0))) << "frame " << frame;
    }
    // Needed because two ended casts would have matched as empty lists. The 30 frames make 1.5 s
    // of the 5 s play time, so the cast must still be running.
    const SkillCast* cast = skills->GetCast(0);
    ASSERT_NE(nullptr, cast);
    // Index 2 flies at 40 + 2 x 35 = 110.
    EXPECT_EQ(40.0f + 2 * 35.0f, cast->projectiles[2]->speed) << "each index flies 35 faster";
}

TEST_F(BattleSkills, CountsProjectilesByItemAndTheCastersDexterityBand)
{
    // One value from each of the five bands; 29 and 30, and 59 and 60, sit directly on either side
    // of an edge.
    const int bands[] = { 29, 30, 45, 59, 60 };
    struct Case
    {
        int item;
        int shotCount;
        int counts[5];
    };
    // Items 5, 2 and 3 start at 1, 5 and 3 and add one for each band, and item 13 stays at 1; the
    // shot count of 9 is ignored by all four. Item 7 stands for the rest, which take their shot
    // count, with 0 raised to 1.
    const Case cases[] = {
        { 5, 9, { 1, 2, 3, 4, 5 } },  { 2, 9, { 5, 6, 7, 8, 9 } }, { 3, 9, { 3, 4, 5, 6, 7 } },
        { 13, 9, { 1, 1, 1, 1, 1 } }, { 7, 4, { 4, 4, 4, 4, 4 } }, { 7, 0, { 1, 1, 1, 1, 1 } },
    };
    for (const Case& c : cases)
    {
        for (int band = 0; band < 5; ++band)
            EXPECT_EQ(c.counts[band], CBattleSkillMgr::ProjectileCount(c.item, c.shotCount, bands[band]))
                << "item " << c.item << " DEX " << bands[band];
    }

    // Item 2 through a whole cast, the caster's DEX read from its record.
    Define(2, Item(2, 3, 0, 1.0f));
    const int dexterities[] = { 29, 45, 60 };
    // The first, third and fifth band of item 2. The item's own shot count of 3 would show at once
    // if it were used.
    const size_t expected[] = { 5, 7, 9 };
    for (int index = 0; index < 3; ++index)
    {
        // Each dexterity gets a new room, so the caster is made afresh with it and the cast is
        // again at index 0.
        MakeRoom(0, 1, 2);
        Define(2, Item(2, 3, 0, 1.0f));
        Make(0, 0, 0, 100.0f, dexterities[index]);
        Make(1, 1, 1, -100.0f);
        skills->OnCastSkill(0, 1, 2, 5, 0, 0, 0);
        ASSERT_NE(nullptr, skills->GetCast(0));
        EXPECT_EQ(expected[index], skills->GetCast(0)->projectiles.size()) << "DEX " << dexterities[index];
    }
}

TEST_F(BattleSkills, HomingStaysAtFlightHeightAndTurnsNoFasterThanItsRate)
{
    struct Case
    {
        float turnRate;
        const char* why;
    };
    const Case cases[] = { { 45.0f, "a target behind the launch" }, { 0.0f, "no turn rate flies straight" } };
    for (const Case& c : cases)
    {
        MakeRoom(0, 1, 2);
        Make(0, 0, 0, 100.0f);
        CTennisPlayer* target = Make(1, 1, 1, -100.0f);
        // The caster at z 100 faces -z, so a target at z 120 lies behind the launch and calls for
        // a long turn.
        target->SetPosition(D3DXVECTOR3(-90, 0, 120));
        FieldItemDefinition homing = Item(3, 2, 0, 6.0f);
        homing.m_shotSpeed = 30.0f;
        homing.m_shotRot = c.turnRate;
        Define(4, homing);
        skills->OnCastSkill(0, 1, 4, 9, 0, 0, 0);
        const float dt = 0.1f;
        std::vector<D3DXVECTOR3> previous;
        // The loop covers 4 s of the 6 s play time and stops early if the cast is gone, since the
        // checks need its projectiles.
        for (int frame = 0; frame < 40 && skills->GetCast(0) != nullptr; ++frame)
        {
            skills->Update(dt);
            const SkillCast* cast = skills->GetCast(0);
            if (cast == nullptr)
                break;
            for (size_t index = 0; index < cast->projectiles.size(); ++index)
            {
                const SkillProjectile& projectile = *cast->projectiles[index];
                ASSERT_TRUE(Finite(projectile.position) && Finite(projectile.direction)) << c.why;
                EXPECT_LE(projectile.position.y, CBattleSkillMgr::kFlightHeight) << c.why;
                // The first frame levels the launch off at flight height; after it only the turn acts.
                if (frame >= 2 && projectile.moving)
                {
                    EXPECT_LE(Degrees(previous[index], projectile.direction), c.turnRate * dt + 0.01f)
                        << c.why << " frame " << frame;
                }
            }
            // Taken after the checks, so that the next frame measures the turn made in exactly one
            // update.
            previous.clear();
            for (const auto& projectile : cast->projectiles)
                previous.push_back(projectile->direction);
        }
    }
}

TEST(BattleSkillTurn, TurnsByAtMostItsLimitAndNeverAnswersNaN)
{
    const D3DXVECTOR3 ahead(0, 0, 1);
    struct Case
    {
        D3DXVECTOR3 desired;
        float limit;
        float expectedDegrees;
        const char* why;
    };
    // The directions 1.0000001 long stand for what rounding leaves after normalising. Without a
    // limit on the dot product acos would give NaN, and the flight would be lost from then on.
    const Case cases[] = {
        { D3DXVECTOR3(1, 0, 0), 30.0f, 30.0f, "a right angle, limited" },
        { D3DXVECTOR3(1, 0, 0), 120.0f, 90.0f, "within the limit: the desired direction" },
        { D3DXVECTOR3(0, 0, -1), 10.0f, 10.0f, "straight behind: the cross product vanishes" },
        { D3DXVECTOR3(0, 0, 1.0000001f), 0.0f, 0.0f, "a dot product rounded past 1" },
        { D3DXVECTOR3(0, 0, -1.0000001f), 5.0f, 5.0f, "a dot product rounded past -1" },
        { D3DXVECTOR3(0.6f, 0, 0.8f), 0.0f, 0.0f, "no turn rate keeps the direction" },
    };
    for (const Case& c : cases)
    {
        const D3DXVECTOR3 turned = CBattleSkillMgr::TurnToward(ahead, c.desired, c.limit);
        ASSERT_TRUE(Finite(turned)) << c.why;
        // A turned direction must keep its length of 1, otherwise the speed would change with
        // every turn.
        EXPECT_NEAR(1.0f, Length(turned), 1e-4f) << c.why;
        EXPECT_NEAR(c.expectedDegrees, Degrees(ahead, turned), 0.05f) << c.why;
    }
    // Opposite directions have no cross product to turn around, so another axis must be found. The
    // case along z does not cover this one, since an axis taken from straight up would vanish here
    // too.
    const D3DXVECTOR3 up(0, 1, 0);
    const D3DXVECTOR3 flipped = CBattleSkillMgr::TurnToward(up, D3DXVECTOR3(0, -1, 0), 20.0f);
    ASSERT_TRUE(Finite(flipped)) << "straight up to straight down";
    EXPECT_NEAR(20.0f, Degrees(up, flipped), 0.05f);
}

TEST(BattleSkillDamage, FollowsTheDamageTable)
{
    struct Case
    {
        CBattleSkillMgr::DamageInputs inputs;
        int expected;
        const char* why;
    };
    // In order the values are dodge, D, rate, attacker present, STR, the attacker's maximum hit
    // points, STA, condition 5 and condition 8. STR adds STR x 0.7 / 100 x 50 and STA takes off
    // 0.3 a point: with D -10, STR 50 and STA 40 that is 10 + 17 - 12 = 15. With D -2, STR 0 and
    // STA 100 it would fall below zero, so 1 is taken. From D 1 upward the result is a heal: 250 x
    // 0.3 = 75.
    const Case cases[] = {
        { { true, -40, 1.0f, true, 100, 250, 0, false, false }, 0, "a dodge" },
        { { false, -10, 1.0f, true, 50, 250, 40, false, false }, -15, "10 + trunc(17.5) - 12" },
        { { false, -10, 1.0f, true, 150, 250, 150, false, false }, -15, "STR and STA capped at 100: 10 + 35 - 30" },
        { { false, -2, 1.0f, true, 0, 250, 100, false, false }, -1, "at least 1 hurts" },
        { { false, -10, 1.0f, false, 100, 0, 0, false, false }, -10, "no STR part without an attacker" },
        { { false, 0, 0.5f, true, 20, 250, 0, false, false }, -3, "D 0 is below 1: trunc(20 x 0.7 / 100 x 50 x 0.5)" },
        { { false, 1, 0.3f, true, 0, 250, 0, false, false }, 75, "D from 1 heals by the attacker's maximum" },
        { { false, 5, 0.5f, false, 0, 0, 0, false, false }, 0, "without an attacker 1.0 x the rate, truncated" },
        { { false, -40, 1.0f, true, 100, 250, 0, true, false }, -1, "condition 5 takes all but 1" },
        { { false, 1, 0.3f, true, 0, 250, 0, true, false }, -1, "condition 5 whatever came out" },
        { { false, -40, 1.0f, true, 100, 250, 0, false, true }, 0, "condition 8 takes all" },
        { { false, -40, 1.0f, true, 100, 250, 0, true, true }, 0, "condition 8 wins over 5" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CBattleSkillMgr::DamageValue(c.inputs)) << c.why;
}

TEST_F(BattleSkills, SendsAHitPointChangeAs6221OnlineAndAppliesItOnTheLocalScreenAlone)
{
    Make(0, 0, 0, 100.0f);
    Make(1, 2, 1, -100.0f);
    bed.session.sent.clear();
    // The fourth argument is the item, 6, and the packet carries 7: one is added on the way, which
    // leaves cause 0 free for a loss that comes from no item.
    skills->SendPlayerDamage(2, -30, 1, 6, 0.5f, -1.0f);
    ASSERT_EQ(1u, bed.session.sent.size());
    EXPECT_EQ(GameProtocol::kHitPointChange, bed.session.sent[0].command);
    // Three shorts, a byte and two floats, 15 bytes, each with its low byte first: E2 FF is 0xFFE2
    // or -30, 00 00 00 3F is 0.5 and 00 00 80 BF is -1.
    const Bytes expected = { 2, 0, 0xE2, 0xFF, 1, 0, 7, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF };
    EXPECT_EQ(expected, bed.session.sent[0].body) << "id, -30, source, cause = item + 1, x 0.5, z -1";

    // In session mode 1 nothing may be sent, even though the room is still of the online type.
    bed.session.mode = 1;
    bed.session.sent.clear();
    skills->SendPlayerDamage(2, -30, 1, 6, 0.5f, -1.0f);
    EXPECT_TRUE(bed.session.sent.empty()) << "a session that does not talk to the server";

    MakeRoom(4, 1, 2);
    bed.session.mode = 0;
    RecordingLocalMatchScreen screen;
    // Player 2 does not exist in the new room: the report passes on the id without looking the
    // player up.
    skills->SendPlayerDamage(2, -30, 1, 99, 0.0f, 1.0f);
    EXPECT_EQ(std::vector<std::string>{ "hit 2 -30 1 100 0 1" }, screen.calls) << "condition ticks go as cause 100";
    EXPECT_TRUE(bed.session.sent.empty());
}

TEST_F(BattleSkills, AppliesAHitPointResultWithTheReactionOfItsCause)
{
    struct Case
    {
        int cause;
        int before;
        int result;
        int after;
        bool dead;
        std::vector<std::string> sounds;
        const char* motion;
        int effect;
        const char* why;
    };
    // Result is the new total, not a change, and after is what the player must hold. The rows with
    // equal totals show that the same result means a guarded hit at 150 and an ordinary potion at
    // 200, the maximum. An effect of -1 is not checked, and an empty motion means that the hurt
    // motion must not have been asked for.
    const Case cases[] = {
        { 0, 150, 150, 150, false, { "229" }, "", 41, "unchanged below the maximum: the hit was guarded" },
        { 1, 200, 200, 200, false, { "190" }, "", -1, "unchanged at the maximum: not guarded, the potion's reaction" },
        { 0, 150, 120, 120, false, { "151" }, "MT_DamageAni", 24, "the referee's point loss" },
        { 1, 150, 180, 180, false, { "190" }, "", -1, "a potion" },
        { 4, 150, 100, 100, false, {}, "MT_DamageAni", -1, "a plain skill hit" },
        { 100, 150, 145, 145, false, { "221" }, "", -1, "a condition's tick" },
        { 4, 20, 0, 0, true, {}, "MT_DamageAni", -1, "falling to 0 dies" },
        { 4, 20, -50, 0, true, {}, "MT_DamageAni", -1, "held to 0" },
        { 5, 150, 190, 150, false, { "218" }, "", 28, "cause 5 on the living: only the revival effects" },
        { -1, 150, 10, 150, false, {}, "", -1, "a negative cause does nothing" },
    };
    Make(0, 0, 0, 100.0f);
    for (const Case& c : cases)
    {
        // A new player for each case, so that death or a condition from the row before does not
        // carry over.
        mgr->RemovePlayer(1);
        CTennisPlayer* player = Make(1, 1, 1, -100.0f);
        player->SetHitPoints(c.before);
        // Cleared so that a motion found afterwards was asked for by the call under test; sounds
        // and engine calls are cleared for the same reason.
        player->SetRequestedMotion(0);
        bed.sound.entries.clear();
        bed.engine.log.clear();
        skills->ApplyPlayerDamage(player, c.cause, 0.0f, 1.0f, c.result, 0);
        EXPECT_EQ(c.after, player->GetHitPoints()) << c.why;
        EXPECT_EQ(c.dead, player->IsDead()) << c.why;
        EXPECT_EQ(c.sounds, Sounds()) << c.why;
        const char* motion = GetMotionName(player->GetRequestedMotion());
        if (*c.motion != 0)
            EXPECT_STREQ(c.motion, motion) << c.why;
        else
            EXPECT_FALSE(motion != nullptr && std::strcmp(motion, "MT_DamageAni") == 0) << c.why;
        if (c.effect >= 0)
        {
            EXPECT_TRUE(Played(c.effect)) << c.why;
        }
    }
}

TEST_F(BattleSkills, ShowsAHitPointChangeAsANumberOverThePlayersHead)
{
    struct Case
    {
        int before;
        int result;
        const char* number;
        const char* why;
    };
    // The number shows what really changed: from 20 with a result of -50 the player loses 20, not
    // 70.
    const Case cases[] = {
        { 150, 120, "-30", "a hurt" },
        { 150, 180, "30", "a heal" },
        { 150, 150, nullptr, "guarded: nothing changed, no number" },
        { 20, -50, "-20", "held to 0: the change that happened" },
    };
    Make(0, 0, 0, 100.0f);
    for (const Case& c : cases)
    {
        // Made anew for each case, so its list of numbers starts empty.
        RecordingMatchMaps maps;
        mgr->RemovePlayer(1);
        CTennisPlayer* player = Make(1, 1, 1, -100.0f);
        player->SetHitPoints(c.before);
        skills->ApplyPlayerDamage(player, 4, 0.0f, 1.0f, c.result, 0);
        // Read after the change, from the same player the number is shown over, so the test needs
        // no fixed screen place.
        const D3DXVECTOR3 head = player->GetHeadScreenPosition();
        std::vector<std::string> expected;
        if (c.number != nullptr)
            expected.push_back(std::string(c.number) + " at " + MatchLogNumber(head.x) + "," + MatchLogNumber(head.y) +
                               " follow -1");
        EXPECT_EQ(expected, maps.numbers) << c.why << ": the match's players follow no map character";
    }
}

TEST_F(BattleSkills, ADeadPlayerTakesNothingButARevival)
{
    Make(0, 0, 0, 100.0f);
    CTennisPlayer* player = Make(1, 1, 1, -100.0f);
    // A result of 0 is what kills; the change itself is not passed.
    skills->ApplyPlayerDamage(player, 4, 0, 0, 0, 0);
    ASSERT_TRUE(player->IsDead());
    // The result of 80 is above 0 and would heal a living player; on a dead one it must leave both
    // the state and the 0 points as they are.
    skills->ApplyPlayerDamage(player, 1, 0, 0, 80, 0);
    EXPECT_TRUE(player->IsDead()) << "a potion does not raise the dead";
    EXPECT_EQ(0, player->GetHitPoints());
    bed.sound.entries.clear();
    // Cause 5 is the one that revives, and it takes the result as the new hit points.
    skills->ApplyPlayerDamage(player, 5, 0, 0, 60, 0);
    EXPECT_FALSE(player->IsDead());
    EXPECT_EQ(60, player->GetHitPoints());
    EXPECT_EQ(std::vector<std::string>{ "218" }, Sounds()) << "revived, then the cause 5 reaction";
}

TEST_F(BattleSkills, AShieldBreaksAPetrifiedPlayersStone)
{
    Make(0, 0, 0, 100.0f);
    for (int cause : { 10, 20 })
    {
        mgr->RemovePlayer(1);
        CTennisPlayer* player = Make(1, 1, 1, -100.0f);
        player->ApplySkillEffect(8, 0, 0);
        ASSERT_TRUE(player->HasCondition(8)) << cause;
        // The hit points stay the same, so what changes comes from the cause alone: condition 8
        // goes and condition 5 is the one left.
        skills->ApplyPlayerDamage(player, cause, 0.0f, 1.0f, player->GetHitPoints(), 0);
        EXPECT_EQ(std::vector<int32_t>{ 5 }, player->GetConditionKinds()) << cause;
    }
}

TEST_F(BattleSkills, AMovieFreezesEveryTimerAndHidesEffectGroupZero)
{
    Make(0, 0, 0, 100.0f);
    Make(1, 1, 1, -100.0f);
    Define(1, Item(2, 2, 0, 5.0f));
    skills->OnCastSkill(0, 1, 1, 3, 0, 0, 0);
    ASSERT_NE(nullptr, skills->GetCast(0));
    CTennisBall* ball = mgr->CreateBall();
    ASSERT_NE(nullptr, ball);
    std::string movie = "[Default]\nMainActor = 0\nTotalTime = 5\n";
    std::unique_ptr<IKepStream> text = TextStream(movie);
    mgr->GetMovies()->Add(ParseRtMovie(text.get()));
    // The movie just added is the last in the list.
    mgr->GetMovies()->Start(mgr->GetMovies()->GetMovieCount() - 1);
    ASSERT_FALSE(mgr->GetMovies()->IsIdle());
    {
        // Ties the two calls to this order: the group is stopped by the update under the movie and
        // started again by the one after it. The expectations must be set before Update runs and
        // remain in force after this block.
        testing::InSequence order;
        EXPECT_CALL(bed.engine, SetEffectGroupRunning(0, false));
        EXPECT_CALL(bed.engine, SetEffectGroupRunning(0, true));
    }
    // The half second passed here is lost to the cast: neither its own time nor a projectile's age
    // moves.
    skills->Update(0.5f);
    EXPECT_EQ(0.0f, skills->GetTimeScale());
    EXPECT_EQ(0.0f, skills->GetCast(0)->elapsed);
    EXPECT_EQ(0.0f, skills->GetCast(0)->projectiles[0]->age);
    mgr->GetMovies()->Stop();
    skills->Update(0.5f);
    EXPECT_EQ(1.0f, skills->GetTimeScale());
    // 0.5 and not 1.0, so the time of the movie is not made up for afterwards.
    EXPECT_EQ(0.5f, skills->GetCast(0)->elapsed);
}

TEST_F(BattleSkills, ACastKillsAPlayerOfALocalGuardianMatchAndACauseFiveResultRevivesIt)
{
    MakeRoom(4, 1, 2);
    // Made after the room, since it keeps the pointer to the manager of that room.
    ApplyingLocalMatchScreen screen(mgr.get());
    CTennisPlayer* caster = Make(0, 0, 0, 100.0f);
    CTennisPlayer* victim = Make(1, 1, 1, -100.0f);
    // Type 5 puts the projectile on the opponent itself, so the strike needs no flight or aim to
    // hit.
    FieldItemDefinition strike = Item(5, 1, 0, 1.0f);
    strike.m_damage = -500;
    // Hit window from 0.1 s for 0.5 s, strike radius 5.
    strike.m_damageInfo[0] = 0.1f;
    strike.m_damageInfo[1] = 0.5f;
    strike.m_damageInfo[2] = 5.0f;
    Define(6, strike);
    // The released cast of a local game type goes straight to the battle skills.
    ASSERT_TRUE(caster->SendSkillCast(0, 1, 6, 12, 0, 0, 0, -1));
    ASSERT_EQ(1, skills->GetCastCount());
    // Twenty steps of 0.1 s are twice the play time of 1 s, enough for the cast to hit and end.
    for (int frame = 0; frame < 20 && skills->GetCastCount() > 0; ++frame)
        skills->Update(0.1f);
    EXPECT_EQ(0, skills->GetCastCount()) << "the cast ends with its play time";
    // One call although the window stays open for several frames: a projectile hurts the same
    // player once.
    ASSERT_EQ(1u, screen.calls.size());
    // Compares the beginning of the text only, up to cause 7, which is item 6 plus 1; the
    // direction after it is left open.
    EXPECT_EQ(0u, screen.calls[0].find("hit 1 -500 0 7 ")) << screen.calls[0];
    EXPECT_TRUE(victim->IsDead());
    EXPECT_EQ(0, victim->GetHitPoints());

    // The revival item's result (cause 5).
    skills->SendPlayerDamage(1, 100, 0, 4, 0.0f, 0.0f);
    EXPECT_FALSE(victim->IsDead());
    EXPECT_EQ(100, victim->GetHitPoints());
}

TEST_F(BattleSkills, TheDevelopmentServerAnswersACastAndAHitPointChange)
{
    // The default script beside the server's program, on free ports and plain.
    const std::string program = DevServerProcess::ProgramPath();
    // The script lies beside the program under the same name, so the last four characters, the
    // length of ".exe", are exchanged for ".script".
    DevScript script;
    std::string error;
    ASSERT_TRUE(script.Load(program.substr(0, program.size() - 4) + ".script", &error)) << error;
    // Free ports let the test run while another server holds the usual ones; the real port is
    // asked for by name when connecting.
    for (ScriptServer& scriptServer : script.m_servers)
        scriptServer.portKind = ScriptServer::FreePort;
    script.m_coding = DevScript::CodingPlain;
    DevServer server;
    ASSERT_TRUE(server.Start(script, DevServerOptions(), &error)) << error;
    RawClient client;
    ASSERT_TRUE(client.Connect(server.GetPort("channel1")));
    // Reads off what the server may send on connecting, so the reads below begin with the answer
    // to the cast.
    client.Read(&server, 1, 300);

    CTennisPlayer* caster = Make(0, 0, 0, 100.0f);
    Make(1, 1, 1, -100.0f);
    Define(1, Item(2, 4, 2, 1.0f));
    bed.session.sent.clear();
    // The seed of 200 does not fit a signed byte, so a sign error on the way there or back would
    // show as a negative seed.
    ASSERT_TRUE(caster->SendSkillCast(0, 1, 1, 200, 0.0f, 0.0f, 0.0f, -1));
    ASSERT_EQ(1u, bed.session.sent.size());
    ASSERT_EQ(GameProtocol::kSkillCast, bed.session.sent[0].command);
    // The recorded session has no line to the server; the body it kept is sent by hand through the
    // raw client.
    client.Write(PlainPacket(GameProtocol::kSkillCast, false, bed.session.sent[0].body));
    std::vector<CReceivePacket> answer = client.Read(&server, 1);
    ASSERT_EQ(1u, answer.size());
    ASSERT_EQ(GameProtocol::kSkillCastStart, answer[0].GetCommand());
    // Read as the match screen will: caster, target, item, seed, the point.
    uint8_t castBytes[4] = {};
    float point[3] = {};
    for (uint8_t& value : castBytes)
        value = answer[0].GetByte();
    for (float& value : point)
        answer[0].GetData(&value, sizeof(value));
    ASSERT_FALSE(answer[0].HasReadError());
    EXPECT_EQ(answer[0].GetPacketLength(), answer[0].GetCursor()) << "seven fields, nothing behind them";
    skills->OnCastSkill(castBytes[0], castBytes[1], castBytes[2], castBytes[3], point[0], point[1], point[2]);
    ASSERT_NE(nullptr, skills->GetCast(0));
    EXPECT_EQ(200, skills->GetCast(0)->seed);
    // The count of 4 is the item's own shot count, so the server's answer named the item
    // unchanged.
    EXPECT_EQ(4u, skills->GetCast(0)->projectiles.size());

    bed.session.sent.clear();
    skills->SendPlayerDamage(1, -30, 0, 1, 0.0f, 1.0f);
    ASSERT_EQ(1u, bed.session.sent.size());
    client.Write(PlainPacket(GameProtocol::kHitPointChange, false, bed.session.sent[0].body));
    answer = client.Read(&server, 1);
    ASSERT_EQ(1u, answer.size());
    ASSERT_EQ(GameProtocol::kHitPointResult, answer[0].GetCommand());
    // The fields are read in the order they were sent: three shorts, the cause as a byte, then two
    // floats.
    const int16_t playerId = answer[0].GetShort();
    const int16_t hitPoints = answer[0].GetShort();
    const int16_t extra = answer[0].GetShort();
    const uint8_t cause = answer[0].GetByte();
    // Both start with a value other than the expected one, so a read that left them untouched
    // would fail the checks.
    float x = 1.0f;
    float z = 0.0f;
    answer[0].GetData(&x, sizeof(x));
    answer[0].GetData(&z, sizeof(z));
    ASSERT_FALSE(answer[0].HasReadError());
    EXPECT_EQ(1, playerId);
    EXPECT_EQ(170, hitPoints) << "200 and the change";
    EXPECT_EQ(2, cause);
    EXPECT_EQ(0.0f, x);
    EXPECT_EQ(1.0f, z);
    CTennisPlayer* victim = mgr->FindPlayerById(playerId);
    ASSERT_NE(nullptr, victim);
    // The server answers with the new total of 170, not the change of -30, and that total is what
    // is applied here.
    skills->ApplyPlayerDamage(victim, cause, x, z, hitPoints, extra);
    EXPECT_EQ(170, victim->GetHitPoints());
}

} // namespace
