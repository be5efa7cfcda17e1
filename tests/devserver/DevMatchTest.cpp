#include "client/net/GameProtocol.h"
#include "tests/support/net/DevServerProcess.h"
#include "tests/support/net/RawDevClient.h"
#include "tools/devserver/DevServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{
// Long enough for the loopback to deliver a packet that must not come.
const DWORD kQuietWait = 300;

class ManualServerClock : public IDevServerClock
{
public:
    uint32_t Now() override { return m_now; }
    void Advance(uint32_t milliseconds) { m_now += milliseconds; }

private:
    // Away from 0, so a time the match forgot to take shows.
    uint32_t m_now = 100000;
};

// A body as the wire carries it, written field by field.
class Wire
{
public:
    Wire& I16(int value) { return Add(int16_t(value)); }
    Wire& U8(int value) { return Add(uint8_t(value)); }
    Wire& I32(int value) { return Add(int32_t(value)); }
    Wire& F32(float value) { return Add(value); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    template <typename T>
    Wire& Add(T value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};

struct Received
{
    int16_t command;
    std::vector<uint8_t> body;
};

// The room's start gives the match line of each member: the host (player 0) starts the match by
// 6011, a second member (player 1) joins it by 6105; by 6005 a member (1) starts a match whose
// host (0) no client plays. By 6007 and 6001 the host and the guest start a battle of the same two
// players; by 6027 the host alone starts a battle of doubles. By 6021 the host (player 0) starts a
// guardian battle against partners of 60 and 45 hit points; by 6024 a member (2) starts one whose
// host (0) no client plays, against one partner of 20. By 6014 the host alone starts doubles of
// three games.
const char* const kRoomScript =
    "server game a free\n"
    "on a kRoomStart\n  send kRoomMatchStart\n  end\n  match players 0 1 games 1 level 27\nend\n"
    "on a kRoomProbesSent\n  send kRoomMatchStart\n  end\n  match players 1 0 games 1 level 9\nend\n"
    "on a kRoomReady\n  send kRoomMatchStart\n  end\n  match players 1 0 games 1 host 0\nend\n"
    "on a kRoomChat\n  send kRoomMatchStart\n  end\n  match players 0 1 games 1 type 1\nend\n"
    "on a kRoomLeave\n  send kRoomMatchStart\n  end\n  match players 1 0 games 1 type 1\nend\n"
    "on a kRoomKick\n  send kRoomMatchStart\n  end\n  match players 0 1 2 3 games 1 type 1\nend\n"
    "on a kRoomMoveRequest\n  send kRoomMatchStart\n  end\n"
    "  match players 0 games 1 type 2 partner 60 partner 45\nend\n"
    "on a kRoomCourtRequest\n  send kRoomMatchStart\n  end\n"
    "  match players 2 0 games 1 host 0 type 2 partner 20\nend\n"
    "on a kRoomHostPeer\n  send kRoomMatchStart\n  end\n  match players 0 1 2 3 games 3\nend\n";

class DevMatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DevScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(kRoomScript, &error)) << error;
        DevServerOptions options;
        options.clock = &m_clock;
        ASSERT_TRUE(m_server.Start(script, options, &error)) << error;
    }

    // Connects and reads the key message.
    void Connect(RawClient* client)
    {
        ASSERT_TRUE(client->Connect(m_server.GetPort("a")));
        ASSERT_EQ(1u, client->Read(&m_server, 1).size());
    }

    void Send(RawClient* client, int16_t command, const std::vector<uint8_t>& body = {})
    {
        client->Write(PlainPacket(command, false, body));
    }

    std::vector<Received> Read(RawClient* client, size_t count, DWORD wait = kWait)
    {
        std::vector<Received> packets;
        for (const CReceivePacket& packet : client->Read(&m_server, count, wait))
            packets.push_back({ packet.GetCommand(), Body(packet) });
        return packets;
    }

    // The commands a client reads, in order, as one line.
    std::string Commands(RawClient* client, size_t count, DWORD wait = kWait)
    {
        return CommandLine(Read(client, count, wait));
    }

    static std::string CommandLine(const std::vector<Received>& packets)
    {
        std::string line;
        for (const Received& packet : packets)
            line += (line.empty() ? "" : " ") + std::to_string(packet.command);
        return line;
    }

    bool TranscriptHas(const std::string& text) const
    {
        for (const std::string& line : m_server.GetTranscript())
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // Serves the server for a moment and tells whether the client got anything.
    bool Quiet(RawClient* client) { return client->Read(&m_server, 1, kQuietWait).empty(); }

    // Started by the host alone, its ready and intro over: the first placement read.
    void PlayToFirstPoint(RawClient* host)
    {
        Connect(host);
        Send(host, kRoomStart);
        ASSERT_EQ("6110", Commands(host, 1));
        Send(host, kMatchReady);
        ASSERT_EQ("6202 6112", Commands(host, 2));
        Send(host, kMatchIntroDone);
        ASSERT_EQ("6206", Commands(host, 1));
    }

    static std::vector<uint8_t> Point(int team) { return Wire().I16(team).U8(1).U8(4).Bytes(); }
    static std::vector<uint8_t> Hit(int playerId, int change)
    {
        return Wire().I16(playerId).I16(change).I16(4).U8(0).F32(0).F32(0).Bytes();
    }

    // The host's guardian battle (6021) started, its ready and intro over: the first round read.
    void PlayToFirstGuardianRound(RawClient* host)
    {
        Connect(host);
        Send(host, kRoomMoveRequest);
        ASSERT_EQ("6110", Commands(host, 1));
        Send(host, kMatchReady);
        ASSERT_EQ("6202 6112", Commands(host, 2));
        Send(host, kMatchIntroDone);
        ASSERT_EQ("6218 6220", Commands(host, 2));
    }

    ManualServerClock m_clock;
    DevServer m_server;
};

TEST_F(DevMatchTest, ScoresTheHostsPointsThroughDeuceToTheResultsAndBackToTheRoom)
{
    RawClient host;
    RawClient guest;
    Connect(&host);
    Connect(&guest);
    Send(&host, kRoomStart);
    ASSERT_EQ("6110", Commands(&host, 1));
    Send(&guest, kRoomProbesSent);
    ASSERT_EQ("6110", Commands(&guest, 1));

    // Teams and intro once every member is ready; the placement once every intro is over.
    Send(&host, kMatchReady);
    EXPECT_TRUE(Quiet(&host)) << "the guest is not ready yet";
    Send(&guest, kMatchReady);
    const std::vector<uint8_t> teams = Wire().I16(2).I16(0).I16(1).Bytes();
    for (RawClient* member : { &host, &guest })
    {
        const std::vector<Received> packets = Read(member, 2);
        ASSERT_EQ(2u, packets.size());
        EXPECT_EQ(kMatchTeams, packets[0].command);
        EXPECT_EQ(teams, packets[0].body);
        EXPECT_EQ(kMatchIntro, packets[1].command);
        EXPECT_TRUE(packets[1].body.empty());
    }
    Send(&host, kMatchIntroDone);
    EXPECT_TRUE(Quiet(&host));
    Send(&guest, kMatchIntroDone);

    // The host's team serves from the right half, then the left, and so on; team A (player 0)
    // keeps the near end.
    const std::vector<uint8_t> fromRight =
        Wire().I16(2).I16(0).F32(20).F32(-125).U8(1).I16(1).F32(-20).F32(125).U8(3).Bytes();
    const std::vector<uint8_t> fromLeft =
        Wire().I16(2).I16(0).F32(-20).F32(-125).U8(1).I16(1).F32(20).F32(125).U8(3).Bytes();
    for (RawClient* member : { &host, &guest })
    {
        const std::vector<Received> placement = Read(member, 1);
        ASSERT_EQ(1u, placement.size());
        EXPECT_EQ(kMatchRoundStart, placement[0].command);
        EXPECT_EQ(fromRight, placement[0].body);
    }

    struct Case
    {
        int team;
        int pointsA;
        int pointsB;
    };
    // To deuce, advantage and back, then two points in a row: 6 to 4.
    const Case points[] = { { 0, 1, 0 }, { 1, 1, 1 }, { 0, 2, 1 }, { 1, 2, 2 }, { 0, 3, 2 },
                            { 1, 3, 3 }, { 0, 4, 3 }, { 1, 4, 4 }, { 0, 5, 4 } };
    for (size_t index = 0; index < sizeof points / sizeof points[0]; ++index)
    {
        const Case& c = points[index];
        SCOPED_TRACE("point " + std::to_string(index + 1));
        Send(&guest, kMatchPoint, Point(c.team));
        EXPECT_TRUE(Quiet(&guest)) << "only the host's referee scores";
        Send(&host, kMatchPoint, Point(c.team));
        for (RawClient* member : { &host, &guest })
        {
            const std::vector<Received> scored = Read(member, 1);
            ASSERT_EQ(1u, scored.size());
            EXPECT_EQ(kMatchPointResult, scored[0].command);
            EXPECT_EQ(Wire().I16(c.team).U8(0).U8(c.pointsA).U8(c.pointsB).Bytes(), scored[0].body);
        }
        m_clock.Advance(DevMatch::kNextPointMs - 1);
        EXPECT_TRUE(Quiet(&host)) << "the next point waits 2 s";
        m_clock.Advance(1);
        const std::vector<Received> placement = Read(&host, 1);
        ASSERT_EQ(1u, placement.size());
        EXPECT_EQ(kMatchRoundStart, placement[0].command);
        EXPECT_EQ(index % 2 == 0 ? fromLeft : fromRight, placement[0].body);
        ASSERT_EQ(1u, Read(&guest, 1).size());
    }

    // The game, and with it the match: the board cleared, the games, the end, each member's own
    // result, the ranking; back to the room later.
    m_clock.Advance(46000);
    Send(&host, kMatchPoint, Point(0));
    const std::vector<Received> hostEnd = Read(&host, 5);
    const std::vector<Received> guestEnd = Read(&guest, 5);
    ASSERT_EQ("6208 6210 6212 6214 6216", CommandLine(hostEnd));
    ASSERT_EQ("6208 6210 6212 6214 6216", CommandLine(guestEnd));
    EXPECT_EQ(Wire().I16(0).U8(1).U8(0).U8(0).Bytes(), hostEnd[0].body);
    EXPECT_EQ(Wire().U8(1).U8(0).Bytes(), hostEnd[1].body);
    EXPECT_TRUE(hostEnd[2].body.empty());
    // Result, level, base, bonus and total EXP and gold, the games won and lost, the play time (64
    // s from the first placement) and four more values, no pet.
    const auto ownResult = [](int result, int level, int exp, int gold, int bonusExp, int bonusGold, int totalExp,
                              int totalGold, int won, int lost)
    {
        return Wire()
            .U8(result)
            .U8(level)
            .I32(exp)
            .I32(gold)
            .I32(bonusExp)
            .I32(bonusGold)
            .I32(totalExp)
            .I32(totalGold)
            .U8(won)
            .U8(lost)
            .I32(64)
            .I32(0)
            .I32(0)
            .I32(0)
            .I32(0)
            .U8(0)
            .I32(0)
            .I32(0)
            .I32(0)
            .Bytes();
    };
    EXPECT_EQ(ownResult(1, 27, 100, 50, 20, 10, 130, 65, 1, 0), hostEnd[3].body);
    EXPECT_EQ(ownResult(0, 9, 40, 20, 0, 0, 40, 20, 0, 1), guestEnd[3].body);
    const std::vector<uint8_t> ranking =
        Wire().U8(2).I16(0).I16(0).I32(130).I32(65).I32(0).I16(1).I16(0).I32(40).I32(20).I32(0).Bytes();
    EXPECT_EQ(ranking, hostEnd[4].body);
    EXPECT_EQ(ranking, guestEnd[4].body);
    m_clock.Advance(DevMatch::kBackToRoomMs);
    EXPECT_EQ("6016", Commands(&host, 1));
    EXPECT_EQ("6016", Commands(&guest, 1));
}

TEST_F(DevMatchTest, ServesDoublesByEachTeamsFirstPlayerWithTheReceiversTakingTurnsPointByPoint)
{
    RawClient host;
    Connect(&host);
    Send(&host, kRoomHostPeer);
    ASSERT_EQ("6110", Commands(&host, 1));
    Send(&host, kMatchReady);
    ASSERT_EQ("6202 6112", Commands(&host, 2));
    Send(&host, kMatchIntroDone);

    // Team A (0 and 2) serves the first game, team B (1 and 3) the second, team A the third; each
    // game goes to the serving team 4:0. The court's point table by the serving team and the court
    // half (right at each game's start), for the server, its partner, the receiver and its partner.
    struct Spot
    {
        float x;
        float z;
    };
    const Spot spots[2][2][4] = {
        { { { 20, -125 }, { -20, -65 }, { -20, 125 }, { 20, 65 } },
          { { -20, -125 }, { 20, -65 }, { 20, 125 }, { -20, 65 } } },
        { { { -20, 125 }, { 20, 65 }, { 20, -125 }, { -20, -65 } },
          { { 20, 125 }, { -20, 65 }, { -20, -125 }, { 20, -65 } } },
    };
    struct Game
    {
        int servingTeam;
        int server;
        int partner;
        // The receivers of the game's four points, in turn.
        int receivers[4];
    };
    const Game games[] = { { 0, 0, 2, { 1, 3, 1, 3 } }, { 1, 1, 3, { 0, 2, 0, 2 } }, { 0, 0, 2, { 1, 3, 1, 3 } } };
    for (int game = 0; game < 3; ++game)
    {
        const Game& g = games[game];
        for (int point = 0; point < 4; ++point)
        {
            SCOPED_TRACE("game " + std::to_string(game + 1) + ", point " + std::to_string(point + 1));
            const std::vector<Received> placement = Read(&host, 1);
            ASSERT_EQ("6206", CommandLine(placement));
            const int receiver = g.receivers[point];
            const int receiverPartner = (receiver + 2) % 4;
            const int byRole[4] = { g.server, g.partner, receiver, receiverPartner };
            const Spot(&at)[4] = spots[g.servingTeam][point % 2];
            Wire expected;
            expected.I16(4);
            for (int id = 0; id < 4; ++id)
            {
                const int role = int(std::find(byRole, byRole + 4, id) - byRole);
                ASSERT_GT(4, role) << "player " << id << " has no role";
                expected.I16(id).F32(at[role].x).F32(at[role].z).U8(role + 1);
            }
            EXPECT_EQ(expected.Bytes(), placement[0].body);
            Send(&host, kMatchPoint, Point(g.servingTeam));
            // A game's last point brings the games; two games of three to team A end the match.
            const char* const answer = point < 3 ? "6208" : game < 2 ? "6208 6210" : "6208 6210 6212 6214 6216";
            EXPECT_EQ(answer, Commands(&host, point < 3 ? 1 : game < 2 ? 2 : 5));
            m_clock.Advance(DevMatch::kNextPointMs);
        }
    }
}

TEST_F(DevMatchTest, SendsTheWayBackToTheRoomTenSecondsAfterTheResults)
{
    RawClient host;
    PlayToFirstPoint(&host);
    for (int point = 0; point < 3; ++point)
    {
        Send(&host, kMatchPoint, Point(1));
        ASSERT_EQ("6208", Commands(&host, 1));
        m_clock.Advance(DevMatch::kNextPointMs);
        ASSERT_EQ("6206", Commands(&host, 1));
    }
    Send(&host, kMatchPoint, Point(1));
    const std::vector<Received> end = Read(&host, 5);
    ASSERT_EQ("6208 6210 6212 6214 6216", CommandLine(end));
    EXPECT_EQ(0, end[3].body[0]) << "the host's team lost";
    m_clock.Advance(DevMatch::kBackToRoomMs - 1);
    EXPECT_TRUE(Quiet(&host));
    m_clock.Advance(1);
    EXPECT_EQ("6016", Commands(&host, 1));
    Send(&host, kMatchPoint, Point(1));
    EXPECT_TRUE(Quiet(&host)) << "the match is over";
}

TEST_F(DevMatchTest, PlacesTheFirstPointFifteenSecondsAfterTheIntroWhenAMembersIntroNeverEnds)
{
    RawClient host;
    Connect(&host);
    Send(&host, kRoomStart);
    ASSERT_EQ("6110", Commands(&host, 1));
    m_clock.Advance(DevMatch::kIntroLimitMs * 2);
    EXPECT_TRUE(Quiet(&host)) << "no time limit before the members are ready";
    Send(&host, kMatchReady);
    ASSERT_EQ("6202 6112", Commands(&host, 2));
    m_clock.Advance(DevMatch::kIntroLimitMs - 1);
    EXPECT_TRUE(Quiet(&host));
    m_clock.Advance(1);
    EXPECT_EQ("6206", Commands(&host, 1));
}

TEST_F(DevMatchTest, IgnoresPointReportsThatAreShortBadOrLate)
{
    RawClient host;
    PlayToFirstPoint(&host);
    struct Case
    {
        const char* why;
        std::vector<uint8_t> body;
    };
    const Case cases[] = {
        { "empty", {} },
        { "three bytes", { 0, 0, 1 } },
        { "team 3", Wire().I16(3).U8(1).U8(4).Bytes() },
        { "team -1", Wire().I16(-1).U8(1).U8(4).Bytes() },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Send(&host, kMatchPoint, c.body);
        EXPECT_TRUE(Quiet(&host));
    }
    Send(&host, kMatchPoint, Wire().I16(1).U8(1).U8(4).U8(9).Bytes());
    const std::vector<Received> scored = Read(&host, 1);
    ASSERT_EQ(1u, scored.size());
    EXPECT_EQ(Wire().I16(1).U8(0).U8(0).U8(1).Bytes(), scored[0].body) << "bytes past the report are ignored";
    Send(&host, kMatchPoint, Point(1));
    EXPECT_TRUE(Quiet(&host)) << "a second report before the next placement";
    m_clock.Advance(DevMatch::kNextPointMs);
    EXPECT_EQ("6206", Commands(&host, 1));
    EXPECT_TRUE(TranscriptHas("match: a short point report, ignored"));
    EXPECT_TRUE(TranscriptHas("match: a point report for team 65535, ignored"));
}

TEST_F(DevMatchTest, PlaysABattlesPointsAsGuardianRoundsForTheServingTeamWithThePlayersAtTheirEnds)
{
    RawClient host;
    RawClient guest;
    Connect(&host);
    Connect(&guest);
    Send(&host, kRoomChat);
    ASSERT_EQ("6110", Commands(&host, 1));
    Send(&guest, kRoomLeave);
    ASSERT_EQ("6110", Commands(&guest, 1));
    for (RawClient* member : { &host, &guest })
        Send(member, kMatchReady);
    for (RawClient* member : { &host, &guest })
        ASSERT_EQ("6202 6112", Commands(member, 2));
    for (RawClient* member : { &host, &guest })
        Send(member, kMatchIntroDone);

    // No basic placement (its round start would have the guardian serve for no team): the line-up,
    // then the guardian's round for the host's team, which serves the first game.
    const std::vector<uint8_t> lineUp = Wire().I16(2).I16(0).F32(-20).F32(-125).I16(1).F32(-20).F32(125).Bytes();
    std::vector<std::vector<uint8_t>> rounds;
    for (int point = 0; point < 3; ++point)
    {
        SCOPED_TRACE("point " + std::to_string(point + 1));
        for (RawClient* member : { &host, &guest })
        {
            const std::vector<Received> round = Read(member, 2);
            ASSERT_EQ("6218 6220", CommandLine(round));
            EXPECT_EQ(lineUp, round[0].body);
            ASSERT_EQ(3u, round[1].body.size());
            EXPECT_EQ(0, round[1].body[0]) << "the serving team";
            EXPECT_GT(DevMatch::kGuardianSlots, round[1].body[1]);
            EXPECT_GT(DevMatch::kServeValues, round[1].body[2]);
            if (member == &host)
                rounds.push_back(round[1].body);
        }
        Send(&host, kMatchPoint, Point(0));
        for (RawClient* member : { &host, &guest })
        {
            const std::vector<Received> scored = Read(member, 1);
            ASSERT_EQ(1u, scored.size());
            EXPECT_EQ(Wire().I16(0).U8(0).U8(point + 1).U8(0).Bytes(), scored[0].body);
        }
        m_clock.Advance(DevMatch::kNextPointMs);
    }
    EXPECT_TRUE(rounds[0] != rounds[1] || rounds[1] != rounds[2]) << "the guardian's place and aim vary";

    // The host reports the point's damage; both members take the match's hit points.
    Send(&host, kHitPointChange, Wire().I16(1).I16(-40).I16(4).U8(0).F32(0).F32(0).Bytes());
    Send(&guest, kHitPointChange, Wire().I16(0).I16(-25).I16(1).U8(3).F32(0.5f).F32(-1).Bytes());
    for (RawClient* member : { &host, &guest })
    {
        const std::vector<Received> applied = Read(member, 4);
        ASSERT_EQ("6218 6220 6222 6222", CommandLine(applied));
        EXPECT_EQ(Wire().I16(1).I16(160).I16(4).U8(0).F32(0).F32(0).Bytes(), applied[2].body);
        EXPECT_EQ(Wire().I16(0).I16(175).I16(1).U8(3).F32(0.5f).F32(-1).Bytes(), applied[3].body);
    }
    EXPECT_TRUE(Quiet(&host)) << "one answer each";
}

TEST_F(DevMatchTest, EndsABattleWhenEveryPlayerOfATeamIsKnockedOut)
{
    RawClient host;
    Connect(&host);
    Send(&host, kRoomKick);
    ASSERT_EQ("6110", Commands(&host, 1));
    Send(&host, kMatchReady);
    ASSERT_EQ("6202 6112", Commands(&host, 2));
    Send(&host, kMatchIntroDone);
    ASSERT_EQ("6218 6220", Commands(&host, 2));
    Send(&host, kMatchPoint, Point(0));
    ASSERT_EQ("6208", Commands(&host, 1));

    struct Case
    {
        int playerId;
        int change;
        int hitPoints;
        const char* why;
    };
    const Case hits[] = {
        { 1, -150, 50, "player 1 hit" },
        { 1, -150, 0, "player 1 down, never below 0; player 3 still stands" },
        { 3, 30, 200, "a gain stops at the hit points every player starts with" },
        { 3, -250, 0, "team B down" },
    };
    std::vector<Received> applied;
    for (const Case& c : hits)
    {
        SCOPED_TRACE(c.why);
        Send(&host, kHitPointChange, Wire().I16(c.playerId).I16(c.change).I16(4).U8(0).F32(0).F32(0).Bytes());
        // The last change brings the match's end behind its answer.
        applied = Read(&host, &c == &hits[3] ? 4 : 1);
        ASSERT_FALSE(applied.empty());
        EXPECT_EQ(kHitPointResult, applied[0].command);
        EXPECT_EQ(Wire().I16(c.playerId).I16(c.hitPoints).I16(4).U8(0).F32(0).F32(0).Bytes(), applied[0].body);
    }
    ASSERT_EQ("6222 6212 6214 6216", CommandLine(applied));
    EXPECT_EQ(1, applied[2].body[0]) << "the host's team won";
    EXPECT_TRUE(TranscriptHas("match: team 1 knocked out"));
    EXPECT_TRUE(TranscriptHas("match: won by team 0, 0:0 in games"));
}

TEST_F(DevMatchTest, PlaysAGuardianBattleInRoundsForEachSideInTurnWithThePlayersAgainstThePartners)
{
    RawClient host;
    Connect(&host);
    Send(&host, kRoomMoveRequest);
    ASSERT_EQ("6110", Commands(&host, 1));
    Send(&host, kMatchReady);
    const std::vector<Received> start = Read(&host, 2);
    ASSERT_EQ("6202 6112", CommandLine(start));
    EXPECT_EQ(Wire().I16(1).I16(0).Bytes(), start[0].body) << "the room's players only: the partners are the client's";
    Send(&host, kMatchIntroDone);

    // The player at the near end, the partners of slots 0 and 1 at the far end; the guardian
    // serves for the players' side first, then for the partners', and so on.
    const std::vector<uint8_t> lineUp =
        Wire().I16(3).I16(0).F32(-20).F32(-125).I16(10).F32(0).F32(125).I16(11).F32(-30).F32(125).Bytes();
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        const std::vector<Received> placed = Read(&host, 2);
        ASSERT_EQ("6218 6220", CommandLine(placed));
        EXPECT_EQ(lineUp, placed[0].body);
        ASSERT_EQ(3u, placed[1].body.size());
        EXPECT_EQ(round % 2, placed[1].body[0]) << "the side the guardian serves for";
        EXPECT_GT(DevMatch::kGuardianSlots, placed[1].body[1]);
        EXPECT_GT(DevMatch::kServeValues, placed[1].body[2]);
        // A round's end scores nothing: the board stays cleared, whoever wins it.
        Send(&host, kMatchPoint, Point(1 - round % 2));
        const std::vector<Received> ended = Read(&host, 1);
        ASSERT_EQ("6208", CommandLine(ended));
        EXPECT_EQ(Wire().I16(1 - round % 2).U8(0).U8(0).U8(0).Bytes(), ended[0].body);
        m_clock.Advance(DevMatch::kNextGuardianRoundMs - 1);
        EXPECT_TRUE(Quiet(&host)) << "the next round waits 1.5 s";
        m_clock.Advance(1);
    }
    ASSERT_EQ("6218 6220", Commands(&host, 2));
    EXPECT_TRUE(TranscriptHas("match: round 4 to team 0"));
}

TEST_F(DevMatchTest, EndsAGuardianBattleWonByThePlayersWithFourRewardCardsEachPickedOnce)
{
    RawClient host;
    PlayToFirstGuardianRound(&host);

    struct Case
    {
        int playerId;
        int change;
        int hitPoints;
        const char* why;
    };
    const Case hits[] = {
        { 10, -50, 10, "partner 10 hit" },
        { 10, 80, 60, "a gain stops at the partner's own hit points" },
        { 11, -45, 0, "partner 11 down; partner 10 still stands" },
        { 0, -150, 50, "the player hit" },
        { 10, -70, 0, "the partners down" },
    };
    std::vector<Received> applied;
    for (const Case& c : hits)
    {
        SCOPED_TRACE(c.why);
        Send(&host, kHitPointChange, Hit(c.playerId, c.change));
        applied = Read(&host, &c == &hits[4] ? 5 : 1);
        ASSERT_FALSE(applied.empty());
        EXPECT_EQ(Wire().I16(c.playerId).I16(c.hitPoints).I16(4).U8(0).F32(0).F32(0).Bytes(), applied[0].body);
    }
    ASSERT_EQ("6222 6212 6214 6216 7505", CommandLine(applied));
    EXPECT_EQ(1, applied[2].body[0]) << "the players won";
    EXPECT_EQ(Wire().U8(1).I16(0).I16(0).I32(130).I32(65).I32(0).Bytes(), applied[3].body)
        << "the room's player alone in the finishing order";
    const std::vector<uint8_t> cards = Wire()
                                           .U8(0)
                                           .U8(1)
                                           .I32(9001)
                                           .I32(3)
                                           .U8(1)
                                           .I32(9002)
                                           .I32(5)
                                           .U8(1)
                                           .I32(9003)
                                           .I32(2)
                                           .U8(1)
                                           .I32(9004)
                                           .I32(1)
                                           .Bytes();
    EXPECT_EQ(cards, applied[4].body);
    EXPECT_TRUE(TranscriptHas("match: team 1 knocked out"));

    // A card outside the four is no pick; the third card is the player's, revealed and handed
    // over; a second pick takes nothing.
    Send(&host, kGuardianPick, { 4 });
    Send(&host, kGuardianPick, {});
    EXPECT_TRUE(Quiet(&host));
    Send(&host, kGuardianPick, { 2 });
    const std::vector<Received> picked = Read(&host, 2);
    ASSERT_EQ("7507 7508", CommandLine(picked));
    EXPECT_EQ(Wire().U8(0).U8(2).U8(1).I32(9003).I32(2).Bytes(), picked[0].body);
    EXPECT_EQ(Wire().I16(0).I16(1).I32(750802).U8(8).I32(9003).U8(2).I32(2).I32(0).I32(0).Bytes(), picked[1].body);
    Send(&host, kGuardianPick, { 1 });
    EXPECT_TRUE(Quiet(&host)) << "one card a player";
    EXPECT_TRUE(TranscriptHas("match: a pick of a card not on offer, ignored"));
    EXPECT_TRUE(TranscriptHas("match: a reward pick with no card to take, ignored"));
    m_clock.Advance(DevMatch::kBackToRoomMs);
    EXPECT_EQ("6016", Commands(&host, 1));
}

TEST_F(DevMatchTest, EndsAGuardianBattleLostWhenThePlayersAreKnockedOutWithoutRewardCards)
{
    RawClient host;
    PlayToFirstGuardianRound(&host);
    Send(&host, kGuardianPick, { 0 });
    EXPECT_TRUE(Quiet(&host)) << "no cards during the battle";
    Send(&host, kHitPointChange, Hit(0, -250));
    const std::vector<Received> end = Read(&host, 5);
    ASSERT_EQ("6222 6212 6214 6216 7505", CommandLine(end));
    EXPECT_EQ(0, end[2].body[0]) << "the players lost";
    EXPECT_EQ(Wire().U8(1).Bytes(), end[4].body) << "no cards for the losers";
    Send(&host, kGuardianPick, { 0 });
    EXPECT_TRUE(Quiet(&host));
}

TEST_F(DevMatchTest, StandsInForAGuardianBattlesHostSoThePartnersFallRoundByRound)
{
    RawClient member;
    Connect(&member);
    Send(&member, kRoomCourtRequest);
    ASSERT_EQ("6110", Commands(&member, 1));
    Send(&member, kMatchReady);
    ASSERT_EQ("6202 6112", Commands(&member, 2));
    Send(&member, kMatchIntroDone);
    ASSERT_EQ("6218 6220", Commands(&member, 2));
    // Round 1, the players': nobody reports it, the server gives it to them and the partner takes
    // the referee's least damage, all its 20 hit points.
    m_clock.Advance(DevMatch::kStandInPointMs - 1);
    EXPECT_TRUE(Quiet(&member));
    m_clock.Advance(1);
    const std::vector<Received> end = Read(&member, 6);
    ASSERT_EQ("6208 6222 6212 6214 6216 7505", CommandLine(end));
    EXPECT_EQ(Wire().I16(0).U8(0).U8(0).U8(0).Bytes(), end[0].body);
    EXPECT_EQ(Wire().I16(10).I16(0).I16(4).U8(0).F32(0).F32(0).Bytes(), end[1].body);
    EXPECT_EQ(1, end[3].body[0]) << "the member's side won";
}

TEST_F(DevMatchTest, SendsTheMembersBackToTheRoomWhenTheHostLeaves)
{
    RawClient host;
    RawClient guest;
    Connect(&host);
    Connect(&guest);
    Send(&host, kRoomStart);
    ASSERT_EQ("6110", Commands(&host, 1));
    Send(&guest, kRoomProbesSent);
    ASSERT_EQ("6110", Commands(&guest, 1));
    host.Close();
    EXPECT_EQ("6016", Commands(&guest, 1));
}

TEST_F(DevMatchTest, StandsInForAHostNoClientPlaysByGivingEachPointToTheServingTeam)
{
    RawClient member;
    Connect(&member);
    Send(&member, kRoomReady);
    ASSERT_EQ("6110", Commands(&member, 1));
    Send(&member, kMatchReady);
    ASSERT_EQ("6202 6112", Commands(&member, 2));
    Send(&member, kMatchIntroDone);
    const std::vector<Received> first = Read(&member, 1);
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(Wire().I16(2).I16(1).F32(-20).F32(125).U8(3).I16(0).F32(20).F32(-125).U8(1).Bytes(), first[0].body)
        << "the host's team serves";
    Send(&member, kMatchPoint, Point(1));
    EXPECT_TRUE(Quiet(&member)) << "the member does not host";
    for (int point = 1; point <= 3; ++point)
    {
        SCOPED_TRACE("point " + std::to_string(point));
        m_clock.Advance(DevMatch::kStandInPointMs - 1);
        EXPECT_TRUE(Quiet(&member));
        m_clock.Advance(1);
        const std::vector<Received> scored = Read(&member, 1);
        ASSERT_EQ(1u, scored.size());
        EXPECT_EQ(Wire().I16(0).U8(0).U8(point).U8(0).Bytes(), scored[0].body);
        m_clock.Advance(DevMatch::kNextPointMs);
        ASSERT_EQ("6206", Commands(&member, 1));
    }
    m_clock.Advance(DevMatch::kStandInPointMs);
    const std::vector<Received> end = Read(&member, 5);
    ASSERT_EQ("6208 6210 6212 6214 6216", CommandLine(end));
    EXPECT_EQ(0, end[3].body[0]) << "the member's team lost";
}

TEST(DevMatchDefaultScript, TheMadeTheJoinedAndTheGuardianRoomsStartBeginAMatchOfOneGame)
{
    const std::string program = DevServerProcess::ProgramPath();
    DevScript script;
    std::string error;
    ASSERT_TRUE(script.Load(program.substr(0, program.size() - 4) + ".script", &error)) << error;
    struct Case
    {
        int16_t start;
        // The mark that chooses the start's handler; empty: the one chosen by none.
        std::string mark;
        std::vector<int16_t> players;
        int16_t host;
        int matchType;
        std::vector<int> partners;
        int hitPoints;
    };
    // The client masters the made room as 0 and hosts its match; it joins Cara's room as 1; it
    // masters the quick-joined guardian room alone and hosts its battle against Titanor, whose slot
    // the room gave 100 hit points, with the 400 of its own room record.
    const Case cases[] = {
        { kPeersConnected, "", { 0, 1 }, 0, ScriptMatch::kBasic, {}, ScriptMatch::kStartHitPoints },
        { kRoomProbesSent, "", { 1, 0 }, 0, ScriptMatch::kBasic, {}, ScriptMatch::kStartHitPoints },
        { kPeersConnected, "guardian", { 0 }, 0, ScriptMatch::kGuardian, { 100 }, 400 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetCommandName(c.start) + " " + c.mark);
        const ScriptAction* match = nullptr;
        for (const ScriptHandler& handler : script.m_handlers)
        {
            for (const ScriptAction& action : handler.actions)
            {
                if (handler.command == c.start && handler.when.mark == c.mark && action.kind == ScriptAction::Match)
                    match = &action;
            }
        }
        ASSERT_NE(nullptr, match);
        EXPECT_EQ(c.players, match->match.players);
        EXPECT_EQ(c.host, match->match.host);
        EXPECT_EQ(1, match->match.games);
        EXPECT_EQ(c.matchType, match->match.matchType);
        EXPECT_EQ(c.partners, match->match.partnerHitPoints);
        EXPECT_EQ(c.hitPoints, match->match.hitPoints);
    }
}
}
