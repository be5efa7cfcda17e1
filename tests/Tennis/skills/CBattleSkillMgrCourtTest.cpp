/*
 * Checks the battle skills' objects that lie on the court: drops and the blasts they turn into,
 * area skills with their circles, and zones. The tests place objects directly or through a cast,
 * step Update by a fixed time and compare a one-line census of the court, the hits that reached
 * the recording screen and the packets recorded for the peers. Game type 4 is played locally, with
 * hits going to the screen; game type 0 is online, where the result depends on whether this client
 * is the host. MakeCourt must come before items and players, since it replaces the manager that
 * holds them.
 */
#include "client/Tennis/skills/CBattleSkillMgr.h"

#include "client/Tennis/tables/MatchEvents.h"
#include "client/net/GameProtocol.h"
#include "tests/Tennis/skills/BattleSkillsFixture.h"
#include "tests/support/match/RecordingLocalMatchScreen.h"
#include "tests/support/match/RecordingPeerSends.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

typedef std::vector<uint8_t> Bytes;

// Time steps of 1/32 s add up exactly, so the windows' edges fall between known frames.
const float kStep = 1.0f / 32.0f;

const int kAreaItem = 13;
const int kBlastItem = 11;

// What was sent to the peers: "3201:0105" (command and body in hex) per packet; the random place
// of 3206 as its size only.
std::string Describe(const RecordingPeerSends& peers)
{
    std::ostringstream text;
    for (const RecordingPeerSends::Sent& sent : peers.All())
    {
        if (text.tellp() > 0)
            text << " ";
        text << sent.command << ":";
        // The circle's place is random, so its bytes differ from run to run; the length still
        // shows that the right packet went out, as in "3206:10b".
        if (sent.command == GameProtocol::kAreaObjectSpawned)
        {
            text << sent.body.size() << "b";
            continue;
        }
        // Two hex digits and the terminating zero that snprintf writes.
        char hex[3];
        for (uint8_t byte : sent.body)
        {
            std::snprintf(hex, sizeof hex, "%02x", byte);
            text << hex;
        }
    }
    return text.str();
}

int16_t ShortAt(const Bytes& body, size_t offset)
{
    // The low byte comes first, and the cast to 16 bits brings back the sign: 1D F0 gives 0xF01D,
    // which is 61469 as an int and -4067 as a short.
    return static_cast<int16_t>(body[offset] | (body[offset + 1] << 8));
}

// The battle skills' fixture with the guardian effects loaded, as a guardian match's start does.
class BattleSkillCourt : public BattleSkills
{
protected:
    void SetUp() override { MakeCourt(0); }

    void MakeCourt(int gameType, int playerCount = 2)
    {
        MakeRoom(gameType, 1, playerCount);
        ASSERT_TRUE(mgr->LoadGuardianEffects());
    }

    // The area skill of the tests: three circles, each living 2 s, damage -30.
    void DefineAreaSkill(float objectLife = 2.0f)
    {
        FieldItemDefinition blast = Item(3, 1, 0, 1.0f);
        blast.m_damage = -20;
        Define(kBlastItem, blast);
        FieldItemDefinition area = Item(4, 3, 0, objectLife);
        area.m_damage = -30;
        Define(kAreaItem, area);
    }

    // How the court stands: "drops 1 blasts 0 areas 1 objects 1 removed 0".
    std::string Court() const
    {
        int objects = 0;
        int removed = 0;
        for (int index = 0; index < skills->GetAreaSkillCount(); ++index)
        {
            for (const AreaSkillObject& object : skills->GetAreaSkill(index)->objects)
            {
                // A removed circle stays in its skill's list and is counted in both numbers, so
                // "objects 1 removed 1" means one circle that has been touched.
                ++objects;
                removed += object.removed ? 1 : 0;
            }
        }
        std::ostringstream text;
        text << "drops " << skills->GetDropObjectCount() << " blasts " << skills->GetBlastCount() << " areas "
             << skills->GetAreaSkillCount() << " objects " << objects << " removed " << removed;
        return text.str();
    }

    size_t EffectsPlayed(const char* name) const
    {
        size_t count = 0;
        // Matches the name anywhere in the call, so a longer effect name containing it counts too.
        for (const std::string& call : bed.engine.Calls("PlayEffect "))
            count += call.find(name) != std::string::npos ? 1 : 0;
        return count;
    }
};

}

TEST_F(BattleSkillCourt, CountersGiveIdsUpTo253ThenZeroAndStartAgainOnClear)
{
    MakeCourt(4);
    DefineAreaSkill();
    Make(0, 0, 0, 100.0f);
    Make(1, 1, 1, -100.0f);
    std::vector<int> areaIds;
    // Ids run from 0 to 253, which makes 254 of them. The 255th spawn therefore starts over at 0,
    // and the counter stands at 1 afterwards. The area ids are noted as they are given, because
    // the skill just cast is the last one in the list.
    for (int spawn = 0; spawn < 255; ++spawn)
    {
        skills->SpawnDropObject(0, D3DXVECTOR3(0, 15, -50));
        skills->OnCastSkill(0, 1, kAreaItem, 3, 0, 0, 0);
        areaIds.push_back(skills->GetAreaSkill(skills->GetAreaSkillCount() - 1)->id);
    }
    // A drop that reuses an id takes the old one's place in number but is appended at the end, so
    // id 253 is now last but one and the new id 0 is last.
    EXPECT_EQ(253, skills->GetDropObject(skills->GetDropObjectCount() - 2)->id);
    EXPECT_EQ(0, skills->GetDropObject(skills->GetDropObjectCount() - 1)->id) << "the 255th drop takes id 0";
    EXPECT_EQ(254, skills->GetDropObjectCount()) << "and replaces the first drop of that id";
    EXPECT_EQ(253, areaIds[253]);
    EXPECT_EQ(0, areaIds[254]);
    EXPECT_EQ(1, skills->GetAreaCounter());

    skills->Clear();
    EXPECT_EQ(0, skills->GetObjectCounter());
    EXPECT_EQ(0, skills->GetAreaCounter());
    EXPECT_EQ("drops 0 blasts 0 areas 0 objects 0 removed 0", Court());
    // The first id after a clear is 0 again, which shows that the counter itself was reset and not
    // just the list emptied.
    skills->SpawnDropObject(0, D3DXVECTOR3(0, 15, -50));
    EXPECT_EQ(0, skills->GetDropObject(0)->id);
}

// Online the host sends the place in hundredths and keeps what its peers read; in the local game
// types the exact place is kept.
TEST_F(BattleSkillCourt, ADropPlacedAt12_345IsHeldAt12_34OnEveryClient)
{
    RecordingPeerSends peers(true);
    Make(0, 0, 0, 100.0f);
    Make(1, 1, 1, -100.0f);
    skills->SpawnDropObject(0, D3DXVECTOR3(12.345f, 15.0f, -40.678f));
    ASSERT_EQ(1u, peers.Count(GameProtocol::kDropObjectPlaced));
    // Copied, because the recorder is used again below for the second manager.
    const Bytes body = peers.All()[0].body;
    ASSERT_EQ(8u, body.size());
    EXPECT_EQ(0, body[0]) << "kind";
    EXPECT_EQ(0, body[1]) << "drop id";
    // Hundredths are cut off toward zero, not rounded: 12.345 gives 1234 and -40.678 gives -4067.
    // Rounding would give -4068 for the latter.
    EXPECT_EQ(1234, ShortAt(body, 2));
    EXPECT_EQ(1500, ShortAt(body, 4));
    EXPECT_EQ(-4067, ShortAt(body, 6));
    ASSERT_EQ(1, skills->GetDropObjectCount());
    const D3DXVECTOR3 onHost = skills->GetDropObject(0)->position;
    // Compared with the unpacked number and not with 12.34f, so that host and peers are held to
    // the very same float and contacts are tested at the same place on each.
    EXPECT_EQ(UnpackHundredths(1234), onHost.x);
    EXPECT_EQ(UnpackHundredths(-4067), onHost.z);

    {
        // A peer's manager, given the packet as the in-game screen decodes it.
        peers.SetHost(false);
        // It is built on the match's manager and ends with this block, before MakeCourt below
        // replaces that manager.
        CBattleSkillMgr peer(mgr.get());
        peer.AddDropObject(body[0], body[1],
                           D3DXVECTOR3(UnpackHundredths(ShortAt(body, 2)), UnpackHundredths(ShortAt(body, 4)),
                                       UnpackHundredths(ShortAt(body, 6))),
                           true);
        ASSERT_EQ(1, peer.GetDropObjectCount());
        EXPECT_EQ(onHost, peer.GetDropObject(0)->position);
    }

    MakeCourt(4);
    // The recorder still says this client is not the host, and yet the drop appears: in game type
    // 4 the client places its own drops without asking for that role.
    skills->SpawnDropObject(0, D3DXVECTOR3(12.345f, 15.0f, -40.678f));
    ASSERT_EQ(1, skills->GetDropObjectCount());
    EXPECT_EQ(12.345f, skills->GetDropObject(0)->position.x) << "alone, nothing is rounded";
}

// The spider (the sample's mesh, made on the real engine by the field items' screen test) faces
// the middle of the court and is drawn in both passes; one that cannot be made is still a drop
// that can be triggered.
TEST_F(BattleSkillCourt, ADropShowsTheSpiderFacingTheMiddleAndWorksWithoutItsModel)
{
    MakeCourt(4);
    const char* spider = "Res/Object/DropItemA/Spider.dat";
    skills->AddDropObject(0, 3, D3DXVECTOR3(5, 15, 40), false);
    skills->AddDropObject(0, 4, D3DXVECTOR3(-5, 15, -40), false);
    ASSERT_EQ(2, skills->GetDropObjectCount());
    // The test engine's models are recording objects, so the cast gives access to the name and the
    // world matrix last set. In that matrix _33 is the z part of the forward axis and _43 the z of
    // the place.
    const auto* nearSide = static_cast<const RecordingKepObject*>(skills->GetDropObject(0)->model.get());
    const auto* farSide = static_cast<const RecordingKepObject*>(skills->GetDropObject(1)->model.get());
    ASSERT_NE(nullptr, nearSide);
    ASSERT_NE(nullptr, farSide);
    EXPECT_EQ(spider, nearSide->name);
    EXPECT_EQ(-1.0f, nearSide->world._33) << "on the positive half it faces -z";
    EXPECT_EQ(1.0f, farSide->world._33);
    EXPECT_EQ(40.0f, nearSide->world._43);
    EXPECT_EQ(2u, bed.engine.Calls(std::string(spider) + ".Update 0.1").size()) << "each starts 0.1 s into its fall";

    // Cleared so that the calls made while the drops were created cannot be counted as drawing.
    bed.engine.log.clear();
    skills->RenderDropModels(false);
    const size_t opaque = bed.engine.Calls(std::string(spider) + ".Render").size();
    skills->RenderDropModels(true);
    EXPECT_EQ(2u, opaque);
    EXPECT_EQ(2u, bed.engine.Calls(std::string(spider) + ".RenderTranslucent").size());

    // From here on the engine refuses this file, so the next drop gets no model.
    bed.engine.failingFiles.insert(spider);
    skills->AddDropObject(0, 3, D3DXVECTOR3(5, 15, 40), false);
    ASSERT_EQ(2, skills->GetDropObjectCount()) << "the same id replaces the old drop";
    // The new drop 3 was appended after drop 4, so it is now at index 1, while index 0 still has
    // its spider.
    EXPECT_EQ(nullptr, skills->GetDropObject(1)->model.get());
    skills->RenderDropModels(false);
    // The second argument is the drop's id: drop 3, the one without a model, must still turn into
    // a blast. Drawing just before it shows that a null model is skipped.
    skills->OnDropTriggered(4, 3, false);
    EXPECT_EQ(1, skills->GetBlastCount());
}

// A blast hurts each player once while its age is in 0.1 to 0.6 s (tested at the next frame's
// contacts) and is gone from 0.7 s; a player who steps in after the window is spared.
TEST_F(BattleSkillCourt, ABlastHurtsOnceInsideItsWindowAndIsGoneAt0_7)
{
    MakeCourt(4);
    DefineAreaSkill();
    RecordingLocalMatchScreen screen;
    CTennisPlayer* standing = Make(0, 0, 0, -60.0f);
    CTennisPlayer* early = Make(1, 1, 1, 100.0f);
    CTennisPlayer* late = Make(1, 2, 1, 100.0f);
    late->SetPosition(D3DXVECTOR3(0, 0, 120));
    skills->AddDropObject(0, 7, D3DXVECTOR3(0, 15, -60), false);
    bed.sound.entries.clear();
    // This one update does the whole change: contact with the drop, the blast in its place, the
    // effect and the sound.
    skills->Update(kStep);
    ASSERT_EQ(1, skills->GetBlastCount()) << "the standing player touched the drop";
    EXPECT_EQ(0, skills->GetDropObjectCount()) << "a blasted drop goes in the same frame";
    EXPECT_EQ(1u, EffectsPlayed("EF_Spider_Boom"));
    EXPECT_EQ(std::vector<std::string>{ "254" }, bed.sound.entries);

    std::vector<std::string> hits;
    std::vector<float> hitAges;
    float lastAge = 0.0f;
    for (int frame = 1; frame < 40 && skills->GetBlastCount() > 0; ++frame)
    {
        // The age is read before the update, and contacts in that update are judged by an age one
        // step lower. With steps of 0.03125 s the standing player is hit at a noted age of
        // 0.15625, because 0.125 is the first multiple of the step not below 0.1.
        const float age = skills->GetBlast(0)->age;
        lastAge = age;
        if (age >= 0.5f)
            early->SetPosition(D3DXVECTOR3(0, 0, -60));
        // The first age that passes is 0.65625, and the update then tests 0.625, already beyond
        // 0.6. One step sooner it would test 0.59375 and the late player would still be hurt.
        if (age >= 0.65f)
            late->SetPosition(D3DXVECTOR3(0, 0, -60));
        const size_t before = screen.calls.size();
        skills->Update(kStep);
        // Hits that came in during this update are those behind the old size; each is stored with
        // the age it happened at for the window check below.
        for (size_t index = before; index < screen.calls.size(); ++index)
        {
            hits.push_back(screen.calls[index]);
            hitAges.push_back(age);
        }
    }
    // Each entry reads player, change, source, cause, x and z. Cause 12 is the blast's item 11
    // plus 1, and -20 is that item's damage.
    const std::vector<std::string> expected = { "hit 0 -20 4 12 0 1", "hit 1 -20 4 12 0 1" };
    EXPECT_EQ(expected, hits) << "the standing player once, the one stepping in at 0.5 s once, the late one never";
    for (float age : hitAges)
        EXPECT_TRUE(age - kStep >= 0.1f && age - kStep <= 0.6f) << age;
    EXPECT_EQ(0, skills->GetBlastCount());
    // Of the multiples of 0.03125, 0.71875 is the first that reaches 0.7, so the blast must still
    // be there at 0.6875 and be gone one update after 0.71875.
    EXPECT_TRUE(lastAge >= 0.7f && lastAge < 0.7f + kStep)
        << "removed by the update that found it " << lastAge << " s old";
}

// The host spawns a circle every 0.5 s on the owner's half; the owner touching each as it appears
// makes the skill burst on the opponents once the last has spawned; a circle left untouched, or
// one outliving its life before the last appears, ends it without damage.
TEST_F(BattleSkillCourt, AnAreaSkillBurstsOnlyWhenEveryCircleSpawnedAndWasTouchedInTime)
{
    struct Case
    {
        float objectLife;
        int touches;
        std::vector<std::string> hits;
        const char* why;
    };
    // The third circle comes 1.0 s after the first. A life of 2 s leaves time for all three, while
    // with 0.9 s the first has run out 0.1 s before the third appears, however quickly it was
    // touched.
    const Case cases[] = {
        { 2.0f, 3, { "hit 1 -30 0 14 0 0" }, "each circle touched as it appears" },
        { 2.0f, 2, {}, "one circle never touched: the first outlives its 2 s" },
        { 0.9f, 3, {}, "each touched, but the first outlives its 0.9 s before the last appears" },
    };
    for (const Case& c : cases)
    {
        MakeCourt(4);
        DefineAreaSkill(c.objectLife);
        RecordingLocalMatchScreen screen;
        CTennisPlayer* owner = Make(0, 0, 0, 100.0f);
        Make(1, 1, 1, -100.0f);
        skills->OnCastSkill(0, 1, kAreaItem, 9, 0, 0, 0);
        ASSERT_EQ(1, skills->GetAreaSkillCount()) << c.why;
        bed.engine.log.clear();
        int touched = 0;
        // The limit of 200 frames, 6.25 s, only keeps a skill that does not end from hanging the
        // test; the count is checked after the loop.
        for (int frame = 0; frame < 200 && skills->GetAreaSkillCount() > 0; ++frame)
        {
            const AreaSkill* area = skills->GetAreaSkill(0);
            // Each frame begins with the owner parked far to the side, so a circle is touched just
            // when the loop below puts the owner on it.
            owner->SetPosition(D3DXVECTOR3(200, 0, 100));
            for (const AreaSkillObject& object : area->objects)
            {
                // A circle whose removal was requested stays in the list, so without this test the
                // same one would use up all the touches. One circle is taken per frame, since the
                // owner can stand at one place at a time.
                if (touched < c.touches && !object.removalRequested)
                {
                    owner->SetPosition(object.position);
                    ++touched;
                    break;
                }
            }
            skills->Update(kStep);
        }
        EXPECT_EQ(0, skills->GetAreaSkillCount()) << c.why << ": it ends either way";
        EXPECT_EQ(c.hits, screen.calls) << c.why;
        // The burst effect must play once with the damage and not at all when the skill just
        // expires.
        EXPECT_EQ(c.hits.empty() ? 0u : 1u, EffectsPlayed("EF_MagicCircle_Main")) << c.why;
        EXPECT_GE(bed.engine.Calls("StopEffect").size(), 3u) << c.why << ": every circle's loop stopped";
    }
}

// The circles of a skill whose owner left are all touched: it ends without damage, and the skill
// after it still bursts.
TEST_F(BattleSkillCourt, AnAreaSkillReadyToBurstWithoutItsOwnerExpiresAndTheNextOneBursts)
{
    MakeCourt(4, 4);
    DefineAreaSkill();
    RecordingLocalMatchScreen screen;
    Make(0, 0, 0, 100.0f);
    Make(1, 2, 0, 100.0f);
    Make(1, 1, 1, -100.0f);
    // Area 0 belongs to player 2, who is about to leave, and area 1 to player 0, who stays.
    skills->AddAreaSkill(0, 2, kAreaItem, false);
    skills->AddAreaSkill(1, 0, kAreaItem, false);
    // object / 3 puts circles 0 to 2 into area 0 and 3 to 5 into area 1, in a row at x -50 to 0.
    // All six are then marked removed, so both skills are ready to burst at the next update.
    for (int object = 0; object < 6; ++object)
        skills->SpawnAreaObject(object / 3, object, -50.0f + 10.0f * object, 50.0f, false);
    for (int object = 0; object < 6; ++object)
        skills->RemoveAreaObjectAsHost(object);
    // The owner goes after the circles were touched but before any update, so the skill becomes
    // due while its owner can no longer be found.
    mgr->RemovePlayer(2);
    for (int frame = 0; frame < 3; ++frame)
        skills->Update(kStep);
    // One hit, from source 0 with cause 14, item 13 plus 1: the burst of area 1. A hit with source
    // 2 would mean that the ownerless skill had burst as well.
    EXPECT_EQ(std::vector<std::string>{ "hit 1 -30 0 14 0 0" }, screen.calls);
    EXPECT_EQ(0, skills->GetAreaSkillCount());
}

// A zone touches each player in it once, whenever the player steps in, for 1.5 s; properties 0
// and 1 give the player's maximum hit points x rate, 4 gives 1, others nothing.
TEST_F(BattleSkillCourt, AZoneTouchesEachPlayerOnceFor1_5Seconds)
{
    struct Case
    {
        int property;
        bool gives;
        int fixed;
    };
    // With fixed at 0 the amount is worked out from the maximum hit points and the rate of 0.5;
    // property 4 ignores the rate and gives 1.
    const Case cases[] = { { 0, true, 0 }, { 1, true, 0 }, { 4, true, 1 }, { 3, false, 0 } };
    for (const Case& c : cases)
    {
        MakeCourt(4);
        RecordingLocalMatchScreen screen;
        CTennisPlayer* inside = Make(0, 0, 0, 100.0f);
        CTennisPlayer* steps = Make(1, 1, 1, -100.0f);
        CTennisPlayer* tooLate = Make(1, 2, 1, -100.0f);
        skills->AddZone(D3DXVECTOR3(0, 0, 100), 0, 15, 10.0f, c.property, 0.5f);
        float time = 0.0f;
        int frames = 0;
        for (; frames < 100 && skills->GetZoneCount() > 0; ++frames, time += kStep)
        {
            if (time >= 1.0f)
                steps->SetPosition(D3DXVECTOR3(3, 0, 100));
            // True from the 48th update on. That update brings the age to 47/32 + 1/32 = 1.5 s, so
            // the player is standing in the zone when it ends and must get nothing.
            if (time >= 1.5f - kStep)
                tooLate->SetPosition(D3DXVECTOR3(-3, 0, 100));
            skills->Update(kStep);
        }
        EXPECT_EQ(48, frames) << "gone in the update its age reaches 1.5 s, touching nobody then";
        std::vector<std::string> expected;
        if (c.gives)
        {
            // Both players are made alike, so the amount computed for the one inside holds for the
            // one who steps in later.
            const int amount = c.fixed != 0 ? c.fixed : static_cast<int>(inside->GetHitPointLimit() * 0.5f);
            // Cause 16 is item 15 plus 1, the item number given to the zone.
            expected.push_back("hit 0 " + std::to_string(amount) + " 4 16 0 0");
            expected.push_back("hit 1 " + std::to_string(amount) + " 4 16 0 0");
        }
        EXPECT_EQ(expected, screen.calls) << "property " << c.property;
    }

    // A cast aimed at its caster's place opens one.
    MakeCourt(4);
    Make(0, 0, 0, 100.0f);
    FieldItemDefinition heal = Item(0, 1, 0, 1.0f);
    heal.m_targeting = 14;
    heal.m_radius = 25.0f;
    heal.m_damageRate = 0.3f;
    Define(15, heal);
    // The point in the cast is 0, 0, 0, while the zone opens at z 100: the place comes from the
    // caster and not from the point sent.
    skills->OnCastSkill(0, 0, 15, 1, 0, 0, 0);
    ASSERT_EQ(1, skills->GetZoneCount());
    EXPECT_EQ(25.0f, skills->GetZone(0)->radius);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 100), skills->GetZone(0)->position);
}

// Who sends what to the peers and who ignores what, as host and as peer: the host names and
// removes every shared object, the others report touches; a packet only the host sends is
// ignored by the host, one only the host acts on by a peer, and one naming what is not there by
// both.
TEST_F(BattleSkillCourt, TheHostSendsAndActsAndThePeersReportTouches)
{
    // One action with its outcome in both roles: the packets sent and the census of the court,
    // first as host, then as peer. Where a packet is being received, the last argument of the call
    // is true.
    struct Case
    {
        const char* what;
        std::function<void(CBattleSkillMgr*, TennisGameMgr*)> act;
        const char* hostSends;
        const char* hostCourt;
        const char* peerSends;
        const char* peerCourt;
    };
    // What stands before each action: drop 5, area skill 2 and its circle 9. Ids such as 77 or 8
    // in the cases name nothing, and the court must come out as it was.
    const char* kPrepared = "drops 1 blasts 0 areas 1 objects 1 removed 0";
    // The bodies can be read by byte. "3201:0105" is player 1 and drop 5. "3205:00000d" is area 0,
    // owner 0 and item 13. In "3200:00000000dc050000" come kind 0, drop id 0, x 0, then dc 05, low
    // byte first, which is 0x05dc = 1500 or a height of 15.00, and z 0. A drop triggered without
    // an update is still counted beside its blast, while the case that runs Update shows "drops 0
    // blasts 1".
    const Case cases[] = {
        { "3200 from a peer",
          [](CBattleSkillMgr* skills, TennisGameMgr* match)
          { skills->AddDropObject(0, 6, D3DXVECTOR3(0, 15, 0), true); },
          "", kPrepared, "", "drops 2 blasts 0 areas 1 objects 1 removed 0" },
        { "3201 from a peer",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->OnDropTriggered(1, 5, true); }, "", kPrepared, "",
          "drops 1 blasts 1 areas 1 objects 1 removed 0" },
        { "3201 naming a player not there",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->OnDropTriggered(9, 5, true); }, "", kPrepared, "",
          kPrepared },
        { "3202", [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->ConfirmDropTrigger(1, 5); }, "3201:0105",
          "drops 1 blasts 1 areas 1 objects 1 removed 0", "", kPrepared },
        { "3202 naming a drop not there",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->ConfirmDropTrigger(1, 77); }, "", kPrepared, "",
          kPrepared },
        { "3203", [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->RemoveAreaObjectAsHost(9); }, "3204:09",
          "drops 1 blasts 0 areas 1 objects 1 removed 1", "", kPrepared },
        { "3204 from a peer", [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->RemoveAreaObject(9, true); },
          "", kPrepared, "", "drops 1 blasts 0 areas 1 objects 1 removed 1" },
        { "3205 from a peer",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->AddAreaSkill(3, 1, kAreaItem, true); }, "",
          kPrepared, "", "drops 1 blasts 0 areas 2 objects 1 removed 0" },
        { "3205 of an item without a definition",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->AddAreaSkill(3, 1, 40, true); }, "", kPrepared,
          "", kPrepared },
        { "3206 from a peer",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->SpawnAreaObject(2, 10, 5, -50, true); }, "",
          kPrepared, "", "drops 1 blasts 0 areas 1 objects 2 removed 0" },
        { "3206 naming an area not there",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->SpawnAreaObject(8, 10, 5, -50, true); }, "",
          kPrepared, "", kPrepared },
        { "a homing hit leaving a drop",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->SpawnDropObject(0, D3DXVECTOR3(0, 15, 0)); },
          "3200:00000000dc050000", "drops 2 blasts 0 areas 1 objects 1 removed 0", "", kPrepared },
        { "the local player touching the drop",
          [](CBattleSkillMgr* skills, TennisGameMgr* match)
          {
              // Player 0 is put on drop 5. As host it starts the blast and announces it with 3201;
              // as peer it sends 3202 and leaves its own court alone until the host answers.
              match->GetLocalPlayer()->SetPosition(D3DXVECTOR3(30, 0, -60));
              // A step of 0.01 s is enough to test contacts and far too short for the next circle,
              // due after 0.5 s, to appear and blur the result.
              skills->Update(0.01f);
          },
          "3201:0005", "drops 0 blasts 1 areas 1 objects 1 removed 0", "3202:0005", kPrepared },
        { "the local player touching the circle",
          [](CBattleSkillMgr* skills, TennisGameMgr* match)
          {
              // Now on circle 9 and away from the drop at x 30, so one contact is tested at a
              // time. The host removes it with 3204, the peer asks with 3203.
              match->GetLocalPlayer()->SetPosition(D3DXVECTOR3(-30, 0, -60));
              skills->Update(0.01f);
          },
          "3204:09", "drops 1 blasts 0 areas 1 objects 1 removed 1", "3203:09", kPrepared },
        { "an area skill cast",
          [](CBattleSkillMgr* skills, TennisGameMgr* match) { skills->OnCastSkill(0, 1, kAreaItem, 4, 0, 0, 0); },
          "3205:00000d", "drops 1 blasts 0 areas 2 objects 1 removed 0", "", kPrepared },
        { "half a second of the circles' spawning",
          [](CBattleSkillMgr* skills, TennisGameMgr* match)
          {
              // The new circle appears at a random place on the owner's half. With the owner far
              // to the side it cannot be touched in the same update, which would send a 3204 as
              // well.
              match->GetLocalPlayer()->SetPosition(D3DXVECTOR3(200, 0, 100));
              skills->Update(0.5f);
          },
          "3206:10b", "drops 1 blasts 0 areas 1 objects 2 removed 0", "", kPrepared },
    };
    RecordingPeerSends peers(true);
    for (bool host : { true, false })
    {
        peers.SetHost(host);
        for (const Case& c : cases)
        {
            const std::string label = std::string(host ? "host: " : "peer: ") + c.what;
            // Every case starts from a new court, so ids, counters and objects of the case before
            // cannot leak into the expected text.
            MakeCourt(0);
            DefineAreaSkill();
            Make(0, 0, 0, 100.0f);
            Make(1, 1, 1, -100.0f);
            // These three calls pass false for "from a peer", which places the objects in either
            // role; the host would ignore them as received packets.
            skills->AddDropObject(0, 5, D3DXVECTOR3(30, 15, -60), false);
            skills->AddAreaSkill(2, 0, kAreaItem, false);
            skills->SpawnAreaObject(2, 9, -30.0f, -60.0f, false);
            ASSERT_EQ(kPrepared, Court()) << label;
            // Done after the preparation, so the text below holds the packets of the action alone.
            peers.Clear();
            c.act(skills, mgr.get());
            EXPECT_EQ(host ? c.hostSends : c.peerSends, Describe(peers)) << label;
            EXPECT_EQ(host ? c.hostCourt : c.peerCourt, Court()) << label;
            for (const RecordingPeerSends::Sent& sent : peers.All())
                EXPECT_TRUE(sent.reliable) << label;
        }
    }
}
