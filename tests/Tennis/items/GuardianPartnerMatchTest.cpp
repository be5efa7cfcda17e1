// A headless online match of guardian mode 2 on the host: the local player and one guardian
// partner made from a sample guardian slot, the sessions recorded (the server's and the peers'),
// the match's own frames on a fixed step. Who sees the crystals, who is handed items, and the
// partner's casts of what it is handed.

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/items/CFieldItemMgr.h"
#include "client/Tennis/items/GuardianInfoMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/referee/CCourtZones.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/AnimatedKepObject.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingPeerSends.h"
#include "tests/support/net/GameNetHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The sample's Titanor: model 3, battle-item list 7 (FireBall 7, Meteor 2, Shield 9, else 0).
const int kGuardian = 1;
const int kPartnerId = 10;
// Quarter-second frames add up exactly, so the intervals fall on known frames.
const float kStepMs = 250.0f;

float FloatAt(const std::vector<uint8_t>& body, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, &body[offset], sizeof value);
    return value;
}

class GuardianPartnerMatch : public testing::Test
{
protected:
    SampleFixtureTree m_tree;
    // Before the bed: the engine's objects read it until they go.
    const std::vector<RecordedAnimation> m_animations = SampleMatchAnimations();
    MatchTestBed bed{ 66 };
    ScopedPlayerModels m_models;
    ScopedReset m_guardians{ [] { GuardianInfoMgr::GetInstance()->ResetForTests(); } };
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    ScopedMatchRoom m_room{ 0, 2 };
    ScopedPlayerCount m_count{ 2 };
    std::unique_ptr<GameNetHarness> m_sessions;
    std::unique_ptr<ScopedHandDown<IMainSession, SetMainSession>> m_bedSession;
    std::unique_ptr<RecordingPeerSends> peers;
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisPlayer* local = nullptr;
    CTennisPlayer* partner = nullptr;
    float m_seconds = 0.0f;

    void SetUp() override
    {
        RunAnimationsOnTheirOwn(&bed.engine, &m_animations);
        // The harness hands its main session down; the bed's recording one goes back on top, so
        // the requests to the server are the bed's.
        IMainSession* bedSession = SetMainSession(nullptr);
        SetMainSession(bedSession);
        m_sessions.reset(new GameNetHarness(bed.clock));
        m_bedSession.reset(new ScopedHandDown<IMainSession, SetMainSession>(bedSession));
        peers.reset(new RecordingPeerSends(true));
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        // The room's 7503 and 7504: one guardian in slot 0.
        GuardianInfoMgr* guardians = GuardianInfoMgr::GetInstance();
        guardians->SetSlotGuardians(kGuardian, 0, 0);
        guardians->SetSlotInfo(0, 900, 40, 50, 30, 30);
        local = mgr->CreatePlayer(0, 0, 0);
        ASSERT_NE(nullptr, local);
        local->SetCourtSide(1);
        ASSERT_TRUE(mgr->BeginMatch());
        partner = mgr->FindPlayerById(kPartnerId);
        ASSERT_NE(nullptr, partner);
        ASSERT_NE(nullptr, partner->GetAI());
        // The screen's 6202 (teams, then the items) and the entrance's end.
        mgr->EnableFieldItems();
        mgr->SetPhase(TennisGameMgr::kPhasePlay);
        peers->Clear();
        bed.session.sent.clear();
    }

    void TearDown() override
    {
        mgr.reset();
        peers.reset();
        m_bedSession.reset();
        m_sessions.reset();
    }

    // The screen's 6220 for a guardian round: the guardian joins the team and stands at its
    // line-up place, then the round begins.
    void PlaceGuardianWithTeam(int team)
    {
        CTennisPlayer* guardian = mgr->FindPlayerById(4);
        ASSERT_NE(nullptr, guardian);
        D3DXVECTOR3 place;
        CCourtZones::GetLineUpPosition(team == 0 ? 1 : 0, 3, &place, false);
        mgr->BeginRoundPlay();
        guardian->SetTeam(team);
        guardian->SetPosition(place);
        guardian->SetGuardianServeValue(60.0f);
        guardian->SetCourtSide(place.z >= 0.0f ? 0 : 1);
        guardian->SetDirection(D3DXVECTOR3(0, 0, place.z >= 0.0f ? -1.0f : 1.0f));
        mgr->NotifyAIEndOfRound();
    }

    void Step()
    {
        bed.clock.AdvanceMs(static_cast<uint32_t>(kStepMs));
        mgr->Update(kStepMs);
        m_seconds += kStepMs / 1000.0f;
        bed.engine.log.clear();
    }

    std::string Where() const
    {
        std::ostringstream text;
        text << "at " << m_seconds << " s: partner at (" << partner->GetPosition().x << ", " << partner->GetPosition().z
             << ") AI state " << partner->GetAI()->GetState() << ", " << mgr->GetFieldItems()->GetActiveItems().size()
             << " items";
        return text.str();
    }
};

}

TEST_F(GuardianPartnerMatch, TheSlotsGuardianJoinsAsAnActivePartnerOnTheFarSide)
{
    EXPECT_TRUE(partner->IsGuardianPartner());
    EXPECT_EQ(3, partner->GetControlType());
    EXPECT_EQ(1, partner->GetTeam());
    EXPECT_EQ(0, local->GetTeam());
    // Court side 0 is the far half: the partner faces the players across the net.
    EXPECT_EQ(0, partner->GetCourtSide());
    EXPECT_GT(partner->GetPosition().z, 0.0f);
    EXPECT_EQ(1, local->GetCourtSide());
    EXPECT_LT(local->GetPosition().z, 0.0f);
    EXPECT_TRUE(partner->GetAI()->IsEnabled()) << "the host drives a guardian partner";
    EXPECT_TRUE(partner->GetAI()->GetLevelParams().m_pickupCrystal) << "the sample guardian's level picks up crystals";
}

// In guardian mode 2 the crystals are the players' (the near half, side 0) and the partner across
// the net is handed its items instead: it never tracks nor takes one, while the local player's
// side lists every one of them.
TEST_F(GuardianPartnerMatch, ItemsAppearOnTheNearSideOnlyWhereThePartnerNeverSeesThem)
{
    PlaceGuardianWithTeam(0);
    std::vector<float> spawnTimes;
    size_t spawnsSeen = 0;
    size_t framesWithItems = 0;
    for (int frame = 0; frame < 4 * 30; ++frame)
    {
        Step();
        const std::vector<RecordingPeerSends::Sent> spawns = peers->Of(GameProtocol::kFieldItemSpawn);
        for (; spawnsSeen < spawns.size(); ++spawnsSeen)
        {
            const std::vector<uint8_t>& body = spawns[spawnsSeen].body;
            ASSERT_EQ(10u, body.size());
            const float z = FloatAt(body, 6);
            EXPECT_TRUE(z >= -129.0f && z <= -10.0f) << "z " << z << " " << Where();
            spawnTimes.push_back(m_seconds);
        }
        const size_t active = mgr->GetFieldItems()->GetActiveItems().size();
        for (const auto& item : mgr->GetFieldItems()->GetActiveItems())
            ASSERT_EQ(0, item->GetSide()) << Where();
        std::vector<D3DXVECTOR3> seen;
        local->ReportCrystalPickup(&seen);
        EXPECT_EQ(active, seen.size()) << "the players' side lists them " << Where();
        partner->ReportCrystalPickup(&seen);
        EXPECT_TRUE(seen.empty()) << Where();
        EXPECT_EQ(0, partner->GetAI()->GetTrackedCrystalCount()) << Where();
        EXPECT_NE(TennisAIBase::STATE_Crystal_Hunt, partner->GetAI()->GetState()) << Where();
        framesWithItems += active > 0 ? 1 : 0;
    }
    EXPECT_GT(framesWithItems, 0u);
    // One match player: one item every 5 s while the side is below its maximum of one.
    ASSERT_GE(spawnTimes.size(), 2u);
    EXPECT_FLOAT_EQ(5.0f, spawnTimes[0]);
    // Whatever is given, no field item goes to the partner (it takes none: only the local
    // player's team is checked for pickups).
    for (const RecordingPeerSends::Sent& give : peers->Of(GameProtocol::kFieldItemGive))
    {
        ASSERT_EQ(3u, give.body.size());
        if (give.body[0] != 0xFF)
        {
            EXPECT_NE(kPartnerId, give.body[1]);
        }
    }
}

// The partner is handed an item every 8 s (one match player) until both its slots are full. It
// uses what it holds when a round begins with the guardian on its side (or when a ball of a rally
// is on its last stretch): its cast goes to the server.
TEST_F(GuardianPartnerMatch, GrantsComeAtThePlayerCountsIntervalAndThePartnerCastsThemNextRound)
{
    std::vector<float> grantTimes;
    std::vector<std::vector<uint8_t>> grants;
    std::vector<std::vector<uint8_t>> casts;
    bool castStarted = false;
    size_t givesSeen = 0;
    auto run = [&](float untilSeconds)
    {
        while (m_seconds < untilSeconds)
        {
            Step();
            const std::vector<RecordingPeerSends::Sent> gives = peers->Of(GameProtocol::kFieldItemGive);
            for (; givesSeen < gives.size(); ++givesSeen)
            {
                const std::vector<uint8_t>& body = gives[givesSeen].body;
                // A field item taken by the local player is no grant.
                if (body.empty() || body[0] != 0xFF)
                {
                    EXPECT_NE(kPartnerId, body.size() > 1 ? body[1] : -1) << Where();
                    continue;
                }
                grants.push_back(body);
                grantTimes.push_back(m_seconds);
            }
            castStarted = castStarted || partner->IsCasting();
            casts.clear();
            for (const RecordingMainSession::Sent& sent : bed.session.sent)
            {
                if (sent.command == GameProtocol::kSkillCast)
                    casts.push_back(sent.body);
            }
        }
    };
    PlaceGuardianWithTeam(1);
    run(8.25f);
    ASSERT_EQ(1u, grants.size()) << Where();
    EXPECT_FLOAT_EQ(8.0f, grantTimes[0]);
    int32_t held = -1;
    partner->GetItemSlotIds(&held, nullptr);
    EXPECT_EQ(grants[0][2], held);
    EXPECT_FALSE(castStarted) << "the round began with empty hands " << Where();
    // The server's next round, the guardian again on the partner's side.
    PlaceGuardianWithTeam(1);
    run(12.0f);
    EXPECT_TRUE(castStarted) << Where();
    ASSERT_EQ(1u, casts.size()) << Where();
    ASSERT_EQ(20u, casts[0].size());
    EXPECT_EQ(kPartnerId, casts[0][0]);
    EXPECT_EQ(0, casts[0][1]) << "aimed at the local player across the net";
    EXPECT_EQ(grants[0][2], casts[0][2]) << "the item it was handed";
    // Until the server's answer the item stays in its slot: the second grant fills both, and
    // nothing more comes.
    run(30.0f);
    ASSERT_EQ(2u, grants.size()) << Where();
    EXPECT_FLOAT_EQ(16.0f, grantTimes[1]);
    for (const std::vector<uint8_t>& body : grants)
    {
        ASSERT_EQ(3u, body.size());
        EXPECT_EQ(0xFF, body[0]);
        EXPECT_EQ(kPartnerId, body[1]);
        // List 7: FireBall 7, Meteor 2, Shield 9, else definition 0.
        EXPECT_TRUE(body[2] == 7 || body[2] == 2 || body[2] == 9 || body[2] == 0) << int(body[2]);
    }
}
