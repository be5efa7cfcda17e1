#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/input/IMatchInputSource.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sockets/CUDPConnector.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedDatagramPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const float kFrameMs = 16.0f;
const int kFrameLimit = 600;
const float kServeMotionMs = 1000.0f;
const float kPressAtMs = 1000.0f;

// The local player's keys: the first shot key goes down once, a second into play.
class PressOnce : public IMatchInputSource
{
public:
    void Fill(IMatch*, CTennisPlayer*, float elapsedMs, MatchInputRecord* record) override
    {
        *record = MatchInputRecord{};
        const bool due = m_playedMs < kPressAtMs && m_playedMs + elapsedMs >= kPressAtMs;
        m_playedMs += elapsedMs;
        record->m_shotPressed[0] = due ? 1 : 0;
    }

private:
    float m_playedMs = 0.0f;
};

// A whole serve through the match manager's frames, headless: the local player (id 0) serves from
// behind its baseline on the right, a remote receiver waits on the far half. The HUD countdown has
// run out, so the toss starts at once; the key releases the gauge, the serve motion plays (its model's
// position moved on by the test, a one-second motion), and at Serve_Time ball 0 takes the shot. The
// frames go on until the ball has crossed the net and the serve motion has ended.
struct HeadlessServe
{
    explicit HeadlessServe(int gameType) : room(gameType, 0) {}

    SampleFixtureTree tree;
    MatchTestBed bed{ 59 };
    ScopedClock clockHanded{ &bed.clock };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room;
    // The session's datagrams, kept: outlives the session.
    ScriptedDatagramPort peers;
    std::unique_ptr<GameNetHarness> net;
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisBall* ball = nullptr;
    CTennisPlayer* server = nullptr;
    int tossFrame = -1;
    int shotFrame = -1;
    int hitFrame = -1;
    float positionAtHit = 0.0f;
    D3DXVECTOR3 ballAtHit{ 0, 0, 0 };
    bool crossedNet = false;
    int servePhaseAtCrossing = -1;
    bool serveEnded = false;

    void Play(bool pumpSession)
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
        server = mgr->CreatePlayer(0, 0, 0);
        CTennisPlayer* receiver = mgr->CreatePlayer(1, 1, 0);
        ASSERT_NE(nullptr, server);
        ASSERT_NE(nullptr, receiver);
        server->SetLocal(true);
        // The match's own phases are left idle: their entrance and play motions would replace the
        // serve's.
        server->Init();
        receiver->Init();
        server->SetCourtSide(1);
        server->SetDirection(D3DXVECTOR3(0, 0, 1));
        server->SetPosition(D3DXVECTOR3(20, 0, -110));
        receiver->SetCourtSide(0);
        receiver->SetDirection(D3DXVECTOR3(0, 0, -1));
        receiver->SetPosition(D3DXVECTOR3(-20, 0, 100));
        mgr->SetInputSource(server->GetId(), std::unique_ptr<IMatchInputSource>(new PressOnce()));
        server->SetPlayState(0);
        mgr->StartHudCountdown(true);
        mgr->GetHud()->Update(12000.0f);
        RecordingKepObject* model = static_cast<RecordingKepObject*>(server->GetModelObject());
        ASSERT_NE(nullptr, model);

        for (int frame = 0; frame < kFrameLimit && !(crossedNet && serveEnded); ++frame)
        {
            // The serve motion does not loop and runs for a second; the others loop.
            const bool serving = server->GetCurrentMotion() == 20;
            model->looped = !serving;
            if (serving)
                model->animationPosition += kFrameMs / kServeMotionMs;
            const int shotsBefore = ball->GetShotCount();
            mgr->Update(kFrameMs);
            if (pumpSession)
                net->Main()->PumpNetObjects();
            if (tossFrame < 0 && server->GetServePhase() == 1)
                tossFrame = frame;
            if (shotFrame < 0 && server->GetServePhase() == 2)
                shotFrame = frame;
            if (hitFrame < 0 && server->IsServeReleased())
            {
                hitFrame = frame;
                positionAtHit = model->animationPosition;
                ballAtHit = ball->GetPosition();
            }
            if (shotsBefore == 0 && ball->GetShotCount() == 1)
            {
                ASSERT_GE(hitFrame, 0) << "the ball takes the shot only once it left the hand";
            }
            if (!crossedNet && ball->GetShotCount() == 1 && ball->GetPosition().z > 0.0f)
            {
                crossedNet = true;
                servePhaseAtCrossing = server->GetServePhase();
            }
            serveEnded = hitFrame >= 0 && server->GetPlayState() == 1;
        }
    }
};

TEST(HeadlessServe, TheLocalPlayerTossesHitsAtServeTimeAndBallZeroFliesTheServe)
{
    HeadlessServe serve(6);
    serve.Play(false);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(0, serve.tossFrame) << "the countdown is done: the toss at once";
    ASSERT_GE(serve.shotFrame, 0) << "the key releases the gauge";
    // The first frame counts 300 ms.
    EXPECT_NEAR((kPressAtMs - 300.0f) / kFrameMs, static_cast<float>(serve.shotFrame), 1.5f);
    ASSERT_GE(serve.hitFrame, 0);
    EXPECT_GE(serve.positionAtHit, serve.server->GetServeTime());
    EXPECT_LT(serve.positionAtHit, serve.server->GetServeTime() + 2.0f * kFrameMs / kServeMotionMs)
        << "at Serve_Time, not later";
    EXPECT_TRUE(serve.crossedNet) << "ball 0 flies the serve over the net";
    EXPECT_EQ(serve.server->GetId(), serve.ball->GetLastHitterId());
    EXPECT_EQ(2, serve.servePhaseAtCrossing) << "still in its serve motion as the ball crosses the net";
    ASSERT_TRUE(serve.serveEnded) << "the rally follows the serve motion";
    EXPECT_EQ(1, serve.ball->GetShotCount()) << "one serve, though the shot re-arms every player's release";
    EXPECT_EQ(HitAct_Serve, serve.ball->GetCurrentShotType());
}

// The host's serve in game type 0 goes to each recorded peer over the session's UDP link as one
// 3003 of ball 30 (25 body bytes), and the host's own ball takes it back from the session.
TEST(HeadlessServe, AnOnlineServeGoesOutAs3003ToEveryPeerAndTheHostsBallTakesItBack)
{
    HeadlessServe serve(0);
    serve.net.reset(new GameNetHarness(serve.bed.clock));
    CGameNet* session = serve.net->Main();
    session->SetHost(true);
    session->SetMode(CClientNet::kModeUDP);
    CUDPConnector* udp = session->GetUDPConnector();
    udp->SetDatagramPort(&serve.peers);
    const uint16_t peerPorts[] = { 40002, 40003 };
    for (int peer = 0; peer < 2; ++peer)
    {
        udp->AddPeer(ScriptedDatagramPort::Address("127.0.0.1", peerPorts[peer]), peer + 1);
        udp->SetPeerConnected(peer + 1, nullptr);
    }
    serve.Play(true);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    ASSERT_GE(serve.hitFrame, 0);
    EXPECT_TRUE(serve.crossedNet) << "the shot came back through the session's dispatch";
    EXPECT_EQ(serve.server->GetId(), serve.ball->GetLastHitterId());

    std::vector<uint16_t> reached;
    for (const ScriptedDatagramPort::Sent& sent : serve.peers.TakeSent())
    {
        if (sent.datagram.command != 3003)
            continue;
        reached.push_back(ntohs(sent.destination.sin_port));
        const std::vector<uint8_t>& body = sent.datagram.body;
        ASSERT_EQ(25u, body.size());
        EXPECT_EQ(30, body[0]) << "ball 0's net id";
        EXPECT_EQ(HitAct_Serve, body[20]);
        EXPECT_EQ(serve.server->GetId(), body[24]);
    }
    EXPECT_EQ(std::vector<uint16_t>(peerPorts, peerPorts + 2), reached) << "one serve to each peer";
    serve.mgr.reset();
}

}
