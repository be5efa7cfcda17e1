#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/net/CNetObject.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/net/DevServerProcess.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

const uint8_t kPeerPlayer = 1;
const int kReports = 40;
const float kReportMs = 64.0f;
const float kFrameMs = 16.0f;

// What the main session hands a net object of the peer's id: each body after the net id and the
// time it came (ms since the first).
class RecordingNetObject : public CNetObject
{
public:
    struct Arrival
    {
        std::vector<uint8_t> body;
        DWORD atMs;
    };

    bool ReceivePacket(CReceivePacket* packet) override
    {
        const int remaining = packet->GetRemaining();
        std::vector<uint8_t> body(static_cast<size_t>(remaining > 0 ? remaining : 0));
        if (!body.empty())
            packet->GetData(body.data(), static_cast<int16_t>(body.size()));
        const DWORD now = ::GetTickCount();
        if (arrivals.empty())
            first = now;
        arrivals.push_back({ body, now - first });
        return true;
    }

    std::vector<Arrival> arrivals;
    DWORD first = 0;
};

// The peer's run: from x -20 along +x at 25 units a second for 30 reports, then standing.
CPlayerStateEvent PeerState(int report)
{
    const int moving = report < 30 ? report : 30;
    const float x = -20.0f + 25.0f * moving * kReportMs / 1000.0f;
    CPlayerStateEvent state;
    state.m_x = PackHundredths(x);
    state.m_z = PackHundredths(-60.0f);
    state.m_velocityX = PackHundredths(report < 30 ? 25.0f : 0.0f);
    state.m_motionId = report < 30 ? 1 : 0;
    return state;
}

// The client's relay session joined to the development server's relay beside a scripted peer
// (a session of the test's own), the match on the recording engine.
class PlayerRelay : public testing::Test
{
protected:
    SampleFixtureTree tree;
    MatchTestBed bed{ 61 };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 0, 0 };
    WinsockSession winsock;
    TempDirectory folder;
    DevServerProcess server;
    GameNetHarness sessions{ bed.clock, ScriptedSessionSettings::NoTexts };
    CGameNet peer;
    std::unique_ptr<TennisGameMgr> mgr;

    void SetUp() override
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        const std::string program = DevServerProcess::ProgramPath();
        const std::string scripts = program.substr(0, program.find_last_of('/')) + "/DevServerScripts/";
        ASSERT_TRUE(server.Start(folder.Path(), scripts + "Relay.script", "--idle 20000")) << server.GetOutput();
        const uint16_t port = server.GetPort("relay");
        ASSERT_TRUE(peer.Initialize(CClientNet::kModeBoth, true));
        ASSERT_TRUE(peer.ConnectServer(L"127.0.0.1", port, 15000, true));
        CSendPacket join(GameProtocol::kRelayJoin);
        join.AddInt(77);
        join.AddByte(0);
        for (int i = 0; i < 4; ++i)
            join.AddInt(i);
        ASSERT_TRUE(peer.SendTCP(&join));
        ASSERT_TRUE(server.WaitForTranscript("relay#1 <- kRelayJoin", 5000));
        CGameNet* relay = sessions.Relay();
        relay->SetRelaySession(true);
        ASSERT_TRUE(relay->Initialize(CClientNet::kModeBoth, true));
        ASSERT_TRUE(relay->ConnectServer(L"127.0.0.1", port, 15000, false));
        CSendPacket hostJoin(GameProtocol::kRelayHostJoin);
        hostJoin.AddByte(1);
        ASSERT_TRUE(relay->SendTCP(&hostJoin));
        ASSERT_TRUE(server.WaitForTranscript("relay#2 <- kRelayHostJoin", 5000));
    }

    // Pumps the client's relay session until the recorder holds count arrivals (at most 10 s).
    bool PumpUntil(const RecordingNetObject& recorder, size_t count)
    {
        const DWORD start = ::GetTickCount();
        while (recorder.arrivals.size() < count && ::GetTickCount() - start < 10000)
        {
            sessions.Relay()->PumpConnectors();
            ::Sleep(2);
        }
        return recorder.arrivals.size() >= count;
    }
};

// The peer's 3001 stream reaches the remote player byte for byte; replayed at its arrival times on
// the manual clock, the remote player ends within 1 unit of the peer's last position.
TEST_F(PlayerRelay, ARemotePlayerFollowsAPeersStateStreamThroughTheRelay)
{
    CTennisPlayer* remote = mgr->CreatePlayer(1, kPeerPlayer, 0);
    ASSERT_NE(nullptr, remote);
    RecordingNetObject recorder;
    recorder.SetNetId(kPeerPlayer);
    sessions.Main()->AddNetObject(remote);
    sessions.Main()->AddNetObject(&recorder);

    std::vector<std::vector<uint8_t>> sent;
    for (int report = 0; report < kReports; ++report)
    {
        CSendPacket state;
        PeerState(report).Write(&state, kPeerPlayer, static_cast<uint8_t>(report % 3));
        sent.emplace_back(state.GetBuffer() + kPacketHeaderSize + 1,
                          state.GetBuffer() + kPacketHeaderSize + state.GetBodySize());
        CSendPacket wrapped(GameProtocol::kRelayWrapped);
        wrapped.AddData(state.GetBuffer(), static_cast<int16_t>(state.GetPacketLength()));
        ASSERT_TRUE(peer.SendTCP(&wrapped)) << report;
        ::Sleep(static_cast<DWORD>(kReportMs / 4));
    }
    ASSERT_TRUE(PumpUntil(recorder, sent.size())) << recorder.arrivals.size() << " of " << sent.size();
    sessions.Main()->RemoveNetObject(&recorder);
    sessions.Main()->RemoveNetObject(remote);
    for (size_t index = 0; index < sent.size(); ++index)
        EXPECT_EQ(sent[index], recorder.arrivals[index].body) << index;
    EXPECT_EQ(sent.size(), remote->GetIncomingEventCount()) << "every report queued on the remote player";

    CTennisPlayer* replayed = mgr->CreatePlayer(1, 2, 0);
    ASSERT_NE(nullptr, replayed);
    replayed->SetCourtSide(1);
    replayed->SetPosition(D3DXVECTOR3(-20.0f, 0, -60.0f));
    size_t next = 0;
    float now = 0.0f;
    const float lastArrival = static_cast<float>(recorder.arrivals.back().atMs);
    for (; now < lastArrival + 1000.0f; now += kFrameMs)
    {
        for (; next < recorder.arrivals.size() && static_cast<float>(recorder.arrivals[next].atMs) <= now; ++next)
        {
            std::vector<uint8_t> body = recorder.arrivals[next].body;
            CSendPacket again(GameProtocol::kRemoteObject);
            again.AddByte(2);
            again.AddData(body.data(), static_cast<int16_t>(body.size()));
            CReceivePacket packet;
            std::memcpy(packet.GetBuffer(), again.GetBuffer(), static_cast<size_t>(again.GetPacketLength()));
            packet.Rewind();
            packet.GetByte();
            ASSERT_TRUE(replayed->ReceivePacket(&packet));
        }
        replayed->ReplayRemoteState(kFrameMs);
        ASSERT_TRUE(std::isfinite(replayed->GetPosition().x));
    }
    const CPlayerStateEvent last = PeerState(kReports - 1);
    const D3DXVECTOR3 target(UnpackHundredths(last.m_x), 0.0f, UnpackHundredths(last.m_z));
    const D3DXVECTOR3 gap = replayed->GetPosition() - target;
    EXPECT_LT(std::sqrt(gap.x * gap.x + gap.z * gap.z), 1.0f)
        << replayed->GetPosition().x << "," << replayed->GetPosition().z << " for " << target.x << "," << target.z;
}

// The local player's struggle direction (6320: its net id, the direction as a signed byte) reaches
// the peer through the relay, sent reliably to the peers of the match.
TEST_F(PlayerRelay, SendsTheStruggleDirectionToThePeersAs6320)
{
    struct Case
    {
        int32_t netId;
        uint8_t value;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        { 0, 0xFD, { 0, 0, 0, 0, 0xFD } },
        { 3, 0, { 3, 0, 0, 0, 0 } },
        { 258, 5, { 2, 1, 0, 0, 5 } },
    };
    sessions.KeepPacketsOf(&peer);
    for (const Case& c : cases)
    {
        CTennisPlayer* local = mgr->CreatePlayer(0, c.netId, 0);
        ASSERT_NE(nullptr, local);
        sessions.ClearStagePackets();
        local->SendConditionRequest(c.value);
        ASSERT_TRUE(peer.WaitForPacket(GameProtocol::kStruggleDirection, 10000)) << c.netId;
        const CReceivePacket* arrived = sessions.FindStagePacket(GameProtocol::kStruggleDirection);
        ASSERT_NE(nullptr, arrived);
        const uint8_t* body = arrived->GetBuffer() + kPacketHeaderSize;
        EXPECT_EQ(c.body, std::vector<uint8_t>(body, body + arrived->GetBodySize())) << c.netId;
        mgr->RemovePlayer(c.netId);
    }
}

// What an online match reports to the server goes on the main session and reaches the
// development server's transcript: the local player's shot (6224), a skill cast (6315) and its
// stats (6318).
TEST_F(PlayerRelay, TheLocalPlayersReportsReachTheServersTranscript)
{
    CGameNet* main = sessions.Main();
    ASSERT_TRUE(main->Initialize(CClientNet::kModeBoth, true));
    ASSERT_TRUE(main->ConnectServer(L"127.0.0.1", server.GetPort("game"), 15000, false));
    CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
    ASSERT_NE(nullptr, local);
    local->SendShotReport();
    EXPECT_TRUE(local->SendSkillCast(1, 2, 250, 7, 1.0f, 0.0f, -2.0f, -1));
    local->SendStatsReport();
    EXPECT_TRUE(server.WaitForTranscript("<- kShotReport 6224, 0 bytes", 5000)) << server.ReadTranscript();
    EXPECT_TRUE(
        server.WaitForTranscript("<- kSkillCast 6315, 20 bytes: 0102fa070000803f00000000000000c0ffffffff", 5000))
        << server.ReadTranscript();
    EXPECT_TRUE(server.WaitForTranscript("<- kStatsReport 6318, 6 bytes", 5000)) << server.ReadTranscript();
}

// Over the relay a player standing still sends its state four times (the first and three
// repeats), then nothing until it moves.
TEST_F(PlayerRelay, ALocalPlayerStandingStillQueuesFourStates)
{
    ASSERT_TRUE(sessions.Relay()->IsConnected());
    ON_CALL(bed.engine, GetFrameTime()).WillByDefault(testing::Return(80.0f));
    CTennisPlayer* local = mgr->CreatePlayer(0, 0, 0);
    ASSERT_NE(nullptr, local);
    local->SetPosition(D3DXVECTOR3(0, 0, -60));
    for (int frame = 0; frame < 10; ++frame)
        local->QueueStateEvent();
    EXPECT_EQ(4u, local->GetOutgoingEventCount());
    local->SetPosition(D3DXVECTOR3(1, 0, -60));
    local->QueueStateEvent();
    EXPECT_EQ(5u, local->GetOutgoingEventCount()) << "a move sends again";
}

}
