/*
 * Drives CTennisPlayer through battle items, casts and timed conditions, and checks what it holds,
 * what it does to the input record and what it sends. Start builds a room and a manager for one
 * game type, Make adds players, and the tests then step time by hand through UpdateCastGauge and
 * UpdateConditions. Results come from the player's getters, from the bed's session, whose packets
 * SentBodies filters by command, and from recorders for peer sends and screen calls. Start must
 * run before Make, which uses the manager. The bed outlives a second Start, so packets recorded
 * earlier are still there unless a test clears them.
 */
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/config/CClientContext.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingLocalMatchScreen.h"
#include "tests/support/match/RecordingPeerSends.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// A guardian battle (guardian mode 1) of the game type the test picks, on the sample tree with its
// battle items loaded and the recording engine; the local player is id 0.
class PlayerBattleItems : public testing::Test
{
protected:
    SampleFixtureTree tree;
    MatchTestBed bed{ 65 };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    std::unique_ptr<ScopedMatchRoom> room;
    // Declared after the room, so it is also destroyed before it when a test ends early.
    std::unique_ptr<TennisGameMgr> mgr;

    // Can be called again within a test to begin a fresh match. It returns void because the ASSERT
    // macros need that; Make returns a pointer and so has to use EXPECT.
    void Start(int gameType)
    {
        // The old manager goes first, while its room still exists.
        mgr.reset();
        // Emptied in a step of its own: reset(new ...) alone would construct the new room before
        // destroying the old one, and the two would overlap.
        room.reset();
        room.reset(new ScopedMatchRoom(gameType, 1));
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        // The match's scripts hold the sample's battle items.
        ASSERT_EQ(21, mgr->GetFieldItems()->GetDefinitionCount());
    }

    // Keeps Start's order, manager before room, and runs before the fixture's members are
    // destroyed.
    void TearDown() override
    {
        mgr.reset();
        room.reset();
    }

    CTennisPlayer* Make(int controlType, int id, int team, int model = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, model);
        EXPECT_NE(nullptr, player);
        // The team is set before Init, so Init already runs with it.
        player->SetTeam(team);
        player->Init();
        return player;
    }

    // Copies the bodies in the order they were sent. Counts cover the whole test, not just the
    // last action, unless the session's list is cleared in between.
    std::vector<Bytes> SentBodies(int16_t command) const
    {
        std::vector<Bytes> bodies;
        for (const auto& packet : bed.session.sent)
        {
            if (packet.command == command)
                bodies.push_back(packet.body);
        }
        return bodies;
    }
};

// Builds the expected body with the packet class itself, so the test needs no byte layout of its
// own: four single bytes, three raw floats, then the skill item, -1 for a cast from a slot.
Bytes CastBody(uint8_t caster, uint8_t target, uint8_t item, uint8_t seed, float x, float y, float z, int32_t skillItem)
{
    CSendPacket packet(GameProtocol::kSkillCast);
    for (uint8_t byte : { caster, target, item, seed })
        packet.AddByte(byte);
    for (float coordinate : { x, y, z })
        packet.AddData(&coordinate, sizeof coordinate);
    packet.AddInt(skillItem);
    // The buffer starts with the header, which the recorded bodies lack. The bytes are copied out
    // because the packet dies with this function.
    const uint8_t* body = packet.GetBuffer() + kPacketHeaderSize;
    return Bytes(body, body + packet.GetBodySize());
}

}

TEST_F(PlayerBattleItems, AThirdCrystalDropsTheOldestAndTheCastPacketSpendsTheFirst)
{
    Start(4);
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
    // There are two slots: 3 and 5 fill them, then 7 pushes out 3 and leaves 5, 7.
    for (int item : { 3, 5, 7 })
        local->AddItem(item);
    int32_t first = -1;
    int32_t second = -1;
    local->GetItemSlotIds(&first, &second);
    EXPECT_EQ(5, first);
    EXPECT_EQ(7, second);
    local->ConsumeCastItem();
    local->GetItemSlotIds(&first, &second);
    EXPECT_EQ(7, first);
    // The variable still held 7 from the read before, so this -1 was written by the call and is
    // not the initial value.
    EXPECT_EQ(-1, second);
}

TEST_F(PlayerBattleItems, ASkillFillsItsGaugeInAHundredthOfASecondAndKeepsTheSlots)
{
    Start(4);
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
    local->AddItem(2);
    local->AddItem(5);
    // Item 0 aims at its caster, so the release finds a target at once.
    ASSERT_TRUE(local->StartCasting(0, 77));
    EXPECT_TRUE(local->IsCasting());
    EXPECT_FALSE(local->StartCasting(0, 77)) << "one cast at a time";
    // The fill time is 0.01 s: 0.005 leaves the cast running, and 0.006 more makes 0.011, which
    // passes it and releases the cast.
    local->UpdateCastGauge(0.005f);
    EXPECT_TRUE(local->IsCasting()) << "half the fill time";
    local->UpdateCastGauge(0.006f);
    EXPECT_FALSE(local->IsCasting());
    EXPECT_EQ(-1, local->GetCastItem()) << "the local cast packet came back at once";
    EXPECT_EQ(-1, local->GetCastSkillItem());
    int32_t first = -1;
    int32_t second = -1;
    local->GetItemSlotIds(&first, &second);
    EXPECT_EQ(2, first);
    EXPECT_EQ(5, second);

    // A slot item chants for its own time and spends the oldest slot.
    ASSERT_TRUE(local->StartCasting(0, -1));
    // The limit of 200 frames, 2 s in all, turns a cast that never ends into a failed check
    // instead of an endless loop.
    for (int frame = 0; frame < 200 && local->IsCasting(); ++frame)
        local->UpdateCastGauge(0.01f);
    EXPECT_FALSE(local->IsCasting());
    local->GetItemSlotIds(&first, &second);
    EXPECT_EQ(5, first);
    EXPECT_EQ(-1, second);
}

TEST_F(PlayerBattleItems, CancellingASlotCastSendsItem250AndASkillCastCannotBeCancelled)
{
    Start(0);
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 1, 0);
    local->AddItem(2);
    ASSERT_TRUE(local->StartCasting(2, -1));
    local->CancelCasting();
    EXPECT_FALSE(local->IsCasting());
    EXPECT_FALSE(local->GetGaugeSprite()->IsVisible());
    const std::vector<Bytes> casts = SentBodies(GameProtocol::kSkillCast);
    ASSERT_EQ(1u, casts.size());
    // A cancel uses the same command as a cast, told apart by item 250; target, seed and
    // coordinates are zero and the skill item is -1.
    EXPECT_EQ(CastBody(1, 0, 250, 0, 0.0f, 0.0f, 0.0f, -1), casts[0]);
    EXPECT_FALSE(local->StartCasting(2, -1)) << "the cancelled cast waits for the server's answer";
    // The refused start is not silent: it sends a second cancel, which brings the count from 1 to
    // 2.
    EXPECT_EQ(2u, SentBodies(GameProtocol::kSkillCast).size()) << "and a new start cancels it again";

    // Consuming the item ends the wait for the answer, so the next start is accepted. That one
    // carries skill item 91, and the cancel after it neither stops it nor adds a third packet.
    local->ConsumeCastItem();
    ASSERT_TRUE(local->StartCasting(2, 91));
    local->CancelCasting();
    EXPECT_TRUE(local->IsCasting());
    EXPECT_EQ(2u, SentBodies(GameProtocol::kSkillCast).size());
}

TEST_F(PlayerBattleItems, TheLocalPlayerReportsItsPickupsOnlineOnly)
{
    for (int gameType : { 0, 4 })
    {
        // The bed is shared by both rounds, so the pickup of the first would otherwise be counted
        // in the second.
        bed.session.sent.clear();
        Start(gameType);
        CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
        CTennisPlayer* remote = Make(CTennisPlayer::kRemote, 1, 1);
        local->AddItem(1);
        remote->AddItem(1);
        // Both players pick up an item, yet game type 0 gives one packet and not two: the remote
        // player's pickup is not reported from here.
        EXPECT_EQ(gameType == 0 ? 1u : 0u, SentBodies(GameProtocol::kItemPickup).size()) << gameType;
    }
}

TEST_F(PlayerBattleItems, ConditionsLastTheirTimeAndChangeThePlayerMeanwhile)
{
    struct Case
    {
        int kind;
        // Kinds 1, 2 and 8 last 2 s longer with four players than with two, as the pairs of rows
        // show.
        int playerCount;
        int motion;
        // The kind the player ends up holding. It differs from the applied one in a single row:
        // kind 6 applied while motion 7 is requested becomes kind 7, which lasts 0.5 s instead of
        // 1 s.
        int heldKind;
        float lasts;
        float scale; // of the player's own
        // Factor on the run speed from before the effect; 0 means the player cannot run at all.
        float runFactor;
    };
    const Case cases[] = {
        { 1, 2, 0, 1, 3.0f, 2.5f, 1.0f }, { 1, 4, 0, 1, 5.0f, 2.5f, 1.0f }, { 2, 2, 0, 2, 4.0f, 0.6f, 0.5f },
        { 2, 4, 0, 2, 6.0f, 0.6f, 0.5f }, { 5, 2, 0, 5, 3.0f, 1.0f, 1.0f }, { 6, 2, 0, 6, 1.0f, 1.0f, 1.0f },
        { 6, 2, 7, 7, 0.5f, 1.0f, 1.0f }, { 8, 2, 0, 8, 6.0f, 1.3f, 0.0f }, { 8, 4, 0, 8, 8.0f, 1.3f, 0.0f },
    };
    for (const Case& c : cases)
    {
        Start(0);
        ScopedPlayerCount count(c.playerCount);
        CTennisPlayer* player = Make(CTennisPlayer::kRemote, 1, 1);
        // Speed and scale are read before the effect, as the table's factors are relative to them
        // and both must return to these values at the end.
        const float runSpeed = player->GetRunSpeed();
        const float scale = player->GetModelScale();
        // Must come before ApplySkillEffect, which picks between kinds 6 and 7 by the requested
        // motion.
        player->SetRequestedMotion(c.motion);
        player->ApplySkillEffect(c.kind, 0, 0);
        const std::string label = "kind " + std::to_string(c.kind) + " of " + std::to_string(c.playerCount);
        ASSERT_EQ(std::vector<int32_t>{ c.heldKind }, player->GetConditionKinds()) << label;
        EXPECT_FLOAT_EQ(scale * c.scale, player->GetModelScale()) << label;
        EXPECT_FLOAT_EQ(runSpeed * c.runFactor, player->GetRunSpeed()) << label;
        MatchInputRecord input{};
        // Quarter seconds add up exactly.
        const int frames = static_cast<int>(c.lasts * 4.0f + 0.5f);
        // Stops one frame short. For 3 s that is 11 updates or 2.75 s, with the condition still
        // held; the twelfth reaches exactly 3 s and has to end it.
        for (int frame = 0; frame + 1 < frames; ++frame)
            player->UpdateConditions(0.25f, &input);
        EXPECT_TRUE(player->HasCondition(c.heldKind)) << label << ": one frame before its end";
        player->UpdateConditions(0.25f, &input);
        EXPECT_FALSE(player->HasCondition(c.heldKind)) << label;
        EXPECT_FLOAT_EQ(scale, player->GetModelScale()) << label;
        EXPECT_FLOAT_EQ(runSpeed, player->GetRunSpeed()) << label;
    }
}

TEST_F(PlayerBattleItems, AStunForcesTheDefenceMotionAndBlocksAllInputUntilItsAnimationEnds)
{
    Start(4);
    // The recording model's animations last 1 s.
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
    local->ApplySkillEffect(3, 0, 1);
    EXPECT_EQ(100, local->GetForcedMotion());
    // Starts with non-zero values in it, so that matching a zeroed record afterwards proves
    // UpdateConditions wiped it.
    MatchInputRecord input{ 1.0f, 0.0f, -1.0f, { 1, 1, 1, 1 }, { 1, 0, 0, 0 } };
    local->UpdateConditions(0.5f, &input);
    MatchInputRecord none{};
    EXPECT_EQ(0, std::memcmp(&none, &input, sizeof(input)));
    EXPECT_TRUE(local->HasCondition(3));
    // The two halves add up to the animation's 1 s, at which the stun ends and the forced motion
    // goes back to -1.
    local->UpdateConditions(0.5f, &input);
    EXPECT_FALSE(local->HasCondition(3));
    EXPECT_EQ(-1, local->GetForcedMotion()) << "the player's own motions come back";
}

TEST_F(PlayerBattleItems, ConflictingConditionsReplaceEachOtherAndGuardianPartnersRefuseTransformations)
{
    struct Case
    {
        std::vector<int> added;
        int controlType;
        int model;
        // Compared in order. Kinds 1, 2, 5 and 8 displace one another in the pairs listed, the
        // later one winning, while 5 and 6 live side by side. Applying 5, 6, 5 gives 6, 5: the
        // repeated kind moves to the end instead of appearing twice. Partners of model 3 and 4
        // refuse 1, 2 and 8 but model 3 still takes 5, and model 2 does take 8.
        std::vector<int32_t> held;
    };
    const Case cases[] = {
        { { 1, 2 }, CTennisPlayer::kRemote, 0, { 2 } },  { { 2, 1 }, CTennisPlayer::kRemote, 0, { 1 } },
        { { 1, 8 }, CTennisPlayer::kRemote, 0, { 8 } },  { { 2, 5 }, CTennisPlayer::kRemote, 0, { 5 } },
        { { 1, 5 }, CTennisPlayer::kRemote, 0, { 5 } },  { { 5, 6, 5 }, CTennisPlayer::kRemote, 0, { 6, 5 } },
        { { 1, 2, 8 }, CTennisPlayer::kPartner, 4, {} }, { { 1, 2, 8, 5 }, CTennisPlayer::kPartner, 3, { 5 } },
        { { 8 }, CTennisPlayer::kPartner, 2, { 8 } },
    };
    for (const Case& c : cases)
    {
        Start(4);
        CTennisPlayer* player = Make(c.controlType, 10, 0, c.model);
        for (int kind : c.added)
            player->ApplySkillEffect(kind, 0, 4);
        EXPECT_EQ(c.held, player->GetConditionKinds()) << c.controlType << "/" << c.model << " first " << c.added[0];
    }
}

TEST_F(PlayerBattleItems, TwentyStrugglesFreeTheLocalPlayerFromTheStone)
{
    Start(4);
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
    local->ApplySkillEffect(8, 0, 4);
    ASSERT_NE(nullptr, local->GetTransformationModel());
    int frames = 0;
    for (; frames < 100 && local->HasCondition(8); ++frames)
    {
        MatchInputRecord input{};
        // Alternating sides makes each frame a new press. Twenty frames are just 0.2 s, far below
        // the stone's own duration, so it is the struggling that ends the condition.
        input.m_axisX = frames % 2 == 0 ? -1.0f : 1.0f;
        local->UpdateConditions(0.01f, &input);
        // The tilt is checked only while the stone is there; the twentieth press removes it within
        // the same update.
        if (local->HasCondition(8))
        {
            EXPECT_EQ(frames % 2 == 0 ? -1 : 1, local->GetTransformationTilt());
        }
    }
    // The press at index 19 frees the player and the loop still increments once, which gives 20.
    EXPECT_EQ(20, frames);
    int struggles = 0;
    // Sound 304 plays for each press, the freeing one included.
    for (const std::string& sound : bed.sound.entries)
        struggles += sound == "304" ? 1 : 0;
    EXPECT_EQ(20, struggles);

    // A peer's 6321 frees a stone it shows; without one it changes nothing.
    CTennisPlayer* remote = Make(CTennisPlayer::kRemote, 1, 1);
    remote->OnConditionEffect();
    EXPECT_TRUE(remote->GetConditionKinds().empty());
    remote->ApplySkillEffect(8, 0, 4);
    remote->OnConditionEffect();
    EXPECT_FALSE(remote->HasCondition(8));
}

// The stone's struggles reach the other players on host and peer alike: 6320 (net id, the direction
// as a signed byte) each time the direction changes, 0 when it is let go, and 6321 (net id) with
// the twentieth press; a stone shown for a remote player sends nothing.
TEST_F(PlayerBattleItems, TheLocalStoneSendsEachDirectionChangeAndItsBreakingFreeToThePeers)
{
    struct Step
    {
        float axis;
        // The expected direction byte, where 0xFF is -1 as a signed byte; -1 in this field means
        // that nothing may be sent.
        int sent;
    };
    // -1, -1 (held), 0 (let go), 0, 1, -1, 1: the held and the idle frames send nothing.
    const Step steps[] = { { -1.0f, 0xFF }, { -1.0f, -1 },   { 0.0f, 0x00 }, { 0.0f, -1 },
                           { 1.0f, 0x01 },  { -1.0f, 0xFF }, { 1.0f, 0x01 } };
    for (bool host : { true, false })
    {
        const char* side = host ? "host" : "peer";
        Start(0);
        RecordingPeerSends peers(host);
        // 258 is 0x0102, so the id appears as 2, 1, 0, 0 and shows both its width of four bytes
        // and its order, low byte first.
        CTennisPlayer* local = Make(CTennisPlayer::kLocal, 258, 0);
        CTennisPlayer* remote = Make(CTennisPlayer::kRemote, 3, 1);
        local->ApplySkillEffect(8, 0, 4);
        remote->ApplySkillEffect(8, 0, 4);
        for (const Step& step : steps)
        {
            peers.Clear();
            MatchInputRecord input{};
            input.m_axisX = step.axis;
            local->UpdateConditions(0.01f, &input);
            MatchInputRecord remoteInput{};
            remoteInput.m_axisX = step.axis;
            // The remote stone gets the same input, so a single recorded packet means that the
            // local one alone sent it.
            remote->UpdateConditions(0.01f, &remoteInput);
            if (step.sent < 0)
            {
                EXPECT_TRUE(peers.All().empty()) << side << " axis " << step.axis;
                continue;
            }
            ASSERT_EQ(1u, peers.All().size()) << side << " axis " << step.axis;
            EXPECT_EQ(GameProtocol::kStruggleDirection, peers.All()[0].command) << side;
            EXPECT_EQ(Bytes({ 2, 1, 0, 0, uint8_t(step.sent) }), peers.All()[0].body) << side << " axis " << step.axis;
            EXPECT_TRUE(peers.All()[0].reliable) << side;
        }

        // Four presses so far; sixteen more free the stone in the frame of the last.
        peers.Clear();
        int frames = 0;
        for (; frames < 40 && local->HasCondition(8); ++frames)
        {
            MatchInputRecord input{};
            // The steps above ended on 1, so starting with -1 makes the first frame count as a
            // change too.
            input.m_axisX = frames % 2 == 0 ? -1.0f : 1.0f;
            local->UpdateConditions(0.01f, &input);
        }
        EXPECT_EQ(16, frames) << side;
        // Sixteen direction changes plus the one message for breaking free, which comes last.
        ASSERT_EQ(17u, peers.All().size()) << side;
        EXPECT_EQ(16u, peers.Count(GameProtocol::kStruggleDirection)) << side;
        const RecordingPeerSends::Sent& free = peers.All().back();
        EXPECT_EQ(GameProtocol::kStruggleFree, free.command) << side;
        EXPECT_EQ(Bytes({ 2, 1, 0, 0 }), free.body) << side;
        EXPECT_TRUE(free.reliable) << side;
        EXPECT_TRUE(remote->HasCondition(8)) << side << ": the remote stone waits for its owner's 6321";
    }
}

TEST_F(PlayerBattleItems, AConditionTicksItsAmountEachSecondOnlyWhereThePlayerIsSimulated)
{
    Start(4);
    RecordingLocalMatchScreen screen;
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
    local->ApplySkillEffect(2, -5, 2);
    MatchInputRecord input{};
    // Ten quarter seconds are 2.5 s, so the amount falls due twice, at 1 s and at 2 s.
    for (int frame = 0; frame < 10; ++frame)
        local->UpdateConditions(0.25f, &input);
    EXPECT_EQ((std::vector<std::string>{ "hit 0 -5 2 100 0 1", "hit 0 -5 2 100 0 1" }), screen.calls);

    Start(0);
    CTennisPlayer* online = Make(CTennisPlayer::kLocal, 0, 0);
    CTennisPlayer* remote = Make(CTennisPlayer::kRemote, 1, 1);
    online->ApplySkillEffect(2, -5, 2);
    remote->ApplySkillEffect(2, -5, 2);
    for (int frame = 0; frame < 4; ++frame)
    {
        online->UpdateConditions(0.25f, &input);
        remote->UpdateConditions(0.25f, &input);
    }
    const std::vector<Bytes> changes = SentBodies(GameProtocol::kHitPointChange);
    ASSERT_EQ(1u, changes.size()) << "only the local player is simulated here";
    // Guards the range below, which takes the first seven bytes.
    ASSERT_GE(changes[0].size(), 7u);
    // The amount -5 travels as 0xFFFB in 16 bits, low byte first: FB, FF.
    EXPECT_EQ((Bytes{ 0, 0, 0xFB, 0xFF, 2, 0, 100 }), Bytes(changes[0].begin(), changes[0].begin() + 7));
}

TEST_F(PlayerBattleItems, DeathEndsConditionsAndTheCastAndRevivalUnlocksTheInput)
{
    Start(0);
    CTennisPlayer* local = Make(CTennisPlayer::kLocal, 0, 0);
    local->AddItem(2);
    local->ApplySkillEffect(5, 0, 4);
    ASSERT_TRUE(local->StartCasting(2, -1));
    // One call has to do it all: lock the input, drop the conditions and cancel the running cast,
    // which sends the cancel packet counted below.
    local->SetDead(true);
    EXPECT_TRUE(local->IsInputLocked());
    EXPECT_FALSE(local->IsCasting());
    EXPECT_TRUE(local->GetConditionKinds().empty());
    EXPECT_EQ(1u, SentBodies(GameProtocol::kSkillCast).size()) << "the cast was cancelled";
    EXPECT_FALSE(local->StartCasting(2, -1)) << "the dead do not cast";
    local->SetDead(false);
    EXPECT_FALSE(local->IsInputLocked());
}

// The rows fit this rule for targeting 13: x is the player's plus 5, z is the player's plus 40
// along the facing, then limited. From 100 the sum 140 is cut to 120, from 50 it stays 90, and
// from -60 facing 1 the sum -20 is raised to 12. Targeting 12 returns the point as it is, and
// targeting 3 gives zero.
TEST(PlayerSkillAim, Targeting13AimsAheadWithinTheOwnHalfsReach)
{
    struct Case
    {
        uint32_t targeting;
        D3DXVECTOR3 position;
        float facingZ;
        D3DXVECTOR3 aim;
    };
    const float point[3] = { 5.0f, 0.0f, 40.0f };
    const Case cases[] = {
        { 13, { 0, 0, 100 }, 1.0f, { 5, 0, 120 } },    { 13, { 10, 0, 50 }, 1.0f, { 15, 0, 90 } },
        { 13, { 0, 0, -100 }, -1.0f, { 5, 0, -120 } }, { 13, { 0, 0, 20 }, -1.0f, { 5, 0, -20 } },
        { 13, { 0, 0, -60 }, 1.0f, { 5, 0, 12 } },     { 12, { 30, 0, 30 }, 1.0f, { 5, 0, 40 } },
        { 3, { 30, 0, 30 }, 1.0f, { 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        const D3DXVECTOR3 aim = CTennisPlayer::SkillAimPoint(c.targeting, point, c.position, c.facingZ);
        EXPECT_FLOAT_EQ(c.aim.x, aim.x) << c.targeting << " from " << c.position.z;
        EXPECT_FLOAT_EQ(c.aim.z, aim.z) << c.targeting << " from " << c.position.z;
    }
}
