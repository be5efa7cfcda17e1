#include "tests/support/files/TempDirectory.h"
#include "tests/support/screens/ClientDriver.h"
#include "tests/support/screens/ClientRoad.h"
#include "tools/devserver/DevHostile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

// The real client against a development server that turns hostile at each place of a live session
// (tools/devserver/DevHostile.h): for a bounded burst it sends every command the client handles
// with its body mutated, commands out of place and commands nobody knows. After each burst the
// client still runs, has traced what it dropped, and its screens still walk on: back to the lobby
// and on to the next place. Each burst's seed is fixed and printed; KORVEL_HOSTILE_SEED=<n> runs
// every burst from that seed instead, and the server's transcript notes each packet's number and
// what was done to it (see docs/testing.md, "A hostile server").
namespace
{

// Long enough for a few hundred packets at every screen's packet handling, short enough for the
// whole walk to stay within a few minutes on a loaded machine. KORVEL_HOSTILE_PACKETS=<n> sends n
// a burst instead, at the same rate.
const unsigned kBurstPackets = 250;
const unsigned kPacketsPerSecond = 50;
// The burst's end as the server notes it, on a machine whose frames take seconds.
const DWORD kBurstEndSlackMs = 30000;
// The client's reading of the burst, which a screen's loading may hold up for a while.
const DWORD kEndMarkMs = 60000;
// A match played on the input hook to its end, and the way back to the room.
const DWORD kMatchEndMs = 240000;

const int kLobbyStage = 5;
const int kGameRoomStage = 6;
const int kChatRoomStage = 7;
const int kHouseRoomStage = 8;
const int kMatchStage = 10;

struct Burst
{
    const char* place;
    const char* trigger;
    uint32_t seed;
};

// The places of the walk in the road's order, each burst started by a request the road makes
// there once the place shows: the lobby's pet pick-up opened, a line said in the game room, a walk
// in the house room.
const Burst kWalkBursts[] = {
    { "lobby", "kPetListRequest", 1021 },
    { "game room", "kRoomChat", 1022 },
    { "house room", "kHouseWalkRequest", 1024 },
};
// A match in play: its host's first point reported.
const Burst kMatchBursts[] = {
    { "match", "kMatchPoint", 1023 },
};

uint32_t SeedOf(const Burst& burst)
{
    const char* chosen = getenv("KORVEL_HOSTILE_SEED");
    if (chosen == nullptr || *chosen == 0)
        return burst.seed;
    return uint32_t(strtoul(chosen, nullptr, 10));
}

unsigned BurstPackets()
{
    const char* chosen = getenv("KORVEL_HOSTILE_PACKETS");
    const unsigned long packets = chosen != nullptr ? strtoul(chosen, nullptr, 10) : 0;
    return packets > 0 && packets <= 100000 ? unsigned(packets) : kBurstPackets;
}

DWORD BurstMs()
{
    return DWORD(BurstPackets()) * 1000 / kPacketsPerSecond;
}

template <size_t count>
std::string ServerArguments(const Burst (&bursts)[count])
{
    std::string arguments;
    for (const Burst& burst : bursts)
    {
        arguments += std::string(arguments.empty() ? "" : " ") + "--hostile " + burst.trigger + ":" +
                     std::to_string(SeedOf(burst)) + ":" + std::to_string(BurstMs()) + ":" +
                     std::to_string(BurstPackets());
    }
    return arguments;
}

size_t CountFrom(const std::string& text, size_t from, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle, from); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// What one burst left: the client's lines since it started.
struct Outcome
{
    bool running = false;
    size_t cutShort = 0;
    size_t unknown = 0;
    int stage = -1;
    double seconds = 0;
};

class HostileServer : public testing::Test
{
protected:
    // Starts the burst (the server's index-th) by the road's step, waits for its end and reads
    // what the client traced.
    Outcome RunBurst(const Burst& burst, size_t index, const std::function<bool()>& trigger)
    {
        const DWORD started = GetTickCount();
        const size_t from = m_road.Client().ErrorText().size();
        const uint32_t seed = SeedOf(burst);
        printf("hostile burst at the %s: seed %u (KORVEL_HOSTILE_SEED=%u sends it again)\n", burst.place,
               unsigned(seed), unsigned(seed));
        fflush(stdout);
        Outcome outcome;
        // The step's own sign may never come: the burst may take the client elsewhere first.
        if (!trigger())
            printf("the step that started it did not end as the road expects: %s\n", m_road.Failure().c_str());
        EXPECT_TRUE(m_road.Server().WaitForTranscript("hostile burst " + std::to_string(seed) + " starts", 30000))
            << burst.place;
        EXPECT_TRUE(m_road.Server().WaitForTranscript("hostile burst " + std::to_string(seed) + " ended",
                                                      BurstMs() + kBurstEndSlackMs))
            << burst.place;
        // The client may still be reading what the server sent: its end mark traced tells it is done.
        const std::string endMark = "Command " + std::to_string(DevHostile::EndMark(index)) + " has no owner";
        EXPECT_TRUE(m_road.Client().WaitForLine(endMark, kEndMarkMs)) << burst.place;
        const std::string trace = m_road.Client().ErrorText();
        outcome.running = !m_road.Client().HasExited();
        outcome.cutShort = CountFrom(trace, from, "cut short; what did not fit was dropped");
        // The client traces each unknown command once (a second burst may find them all traced),
        // a negative one each time.
        outcome.unknown = CountFrom(trace, from, "has no owner in the command table") +
                          CountFrom(trace, from, "is no command; dropped");
        outcome.stage = m_road.CurrentStage();
        outcome.seconds = double(GetTickCount() - started) / 1000.0;
        printf("hostile burst at the %s, seed %u: %s, %u packets traced cut short, %u unknown commands, stage %d, "
               "%.1f s\n",
               burst.place, unsigned(seed), outcome.running ? "running" : "ENDED", unsigned(outcome.cutShort),
               unsigned(outcome.unknown), outcome.stage, outcome.seconds);
        fflush(stdout);
        EXPECT_TRUE(outcome.running) << burst.place << "\n"
                                     << trace.substr(from) << "\nthe last packets the server sent:\n"
                                     << TranscriptTail(60);
        EXPECT_GT(outcome.cutShort, 0u) << burst.place << "\n" << trace.substr(from);
        return outcome;
    }

    // The transcript's last lines: the packets a client that ended took last, each after its note.
    std::string TranscriptTail(size_t lines)
    {
        const std::string transcript = m_road.Server().ReadTranscript();
        size_t at = transcript.size();
        for (size_t count = 0; count <= lines && at != std::string::npos && at > 0; ++count)
            at = transcript.rfind('\n', at - 1);
        return transcript.substr(at == std::string::npos ? 0 : at);
    }

    // From whatever room the burst left the client in, its boxes closed, back to the lobby shown;
    // the stages passed are noted in path.
    bool BackToLobby(std::string* path)
    {
        for (int round = 0; round < 4; ++round)
        {
            if (!m_road.CloseBoxes())
                continue;
            if (m_road.ShowsPetPickup())
                m_road.ClosePetPickup();
            const int stage = m_road.CurrentStage();
            *path += std::to_string(stage) + " ";
            switch (stage)
            {
            case kGameRoomStage:
                m_road.LeaveGameRoom();
                break;
            case kChatRoomStage:
                m_road.LeaveChatRoom();
                break;
            case kHouseRoomStage:
                m_road.LeaveHouseRoom();
                break;
            case kMatchStage:
                // The server's match goes on to its end and sends the client back to the room.
                m_road.ReturnFromMatch(kMatchEndMs);
                break;
            case kLobbyStage:
                if (m_road.WaitForStageShown(kLobbyStage, 30000) && m_road.CloseBoxes() && m_road.ShowsLobby())
                    return true;
                break;
            default:
                return false;
            }
        }
        return false;
    }

    void ExpectBackInTheLobby(const Burst& burst)
    {
        const DWORD started = GetTickCount();
        std::string path;
        const bool back = BackToLobby(&path);
        printf("back from the %s to the lobby: %s (stages %s), %.1f s\n", burst.place, back ? "shown" : "NOT REACHED",
               path.c_str(), double(GetTickCount() - started) / 1000.0);
        fflush(stdout);
        ASSERT_TRUE(back) << "after the " << burst.place << "'s burst: stage " << m_road.CurrentStage() << ": "
                          << m_road.Failure() << "\n"
                          << m_road.Client().ErrorText() << "\nthe last packets the server sent:\n"
                          << TranscriptTail(60);
    }

    TempDirectory m_folder;
    ClientRoad m_road;
};

TEST_F(HostileServer, EachPlaceSurvivesItsBurstAndWalksOn)
{
    m_road.UseServerArguments(ServerArguments(kWalkBursts));
    ASSERT_TRUE(m_road.Prepare(m_folder.Path(), "", false) && m_road.StartClient() && m_road.ReachLogin(60000) &&
                m_road.LogIn("player", "password") && m_road.Connect())
        << m_road.Failure();

    // The lobby: its pet pick-up opened starts the burst.
    ASSERT_TRUE(m_road.EnterLobby()) << m_road.Failure();
    RunBurst(kWalkBursts[0], 0, [&] { return m_road.OpenPetPickup(); });
    ExpectBackInTheLobby(kWalkBursts[0]);
    if (HasFatalFailure())
        return;

    // A game room made from the lobby; a line said there starts the burst; then back to the lobby.
    ASSERT_TRUE(m_road.MakeGameRoom("Rally")) << m_road.Failure();
    RunBurst(kWalkBursts[1], 1, [&] { return m_road.SayInRoom("hello"); });
    ExpectBackInTheLobby(kWalkBursts[1]);
    if (HasFatalFailure())
        return;

    // The default script's house room (row 3); a walk there starts the burst; then back.
    ASSERT_TRUE(m_road.JoinHouseRoom(3)) << m_road.Failure();
    RunBurst(kWalkBursts[2], 2, [&] { return m_road.ClickHouseRoomFloor(); });
    ExpectBackInTheLobby(kWalkBursts[2]);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(0u, m_road.Client().Close());
}

// The default script's game room's match, hosted by the client and played on the input hook: the
// first point reported starts the burst; the server's match goes on to its end, back to the room
// and from there to the lobby.
TEST_F(HostileServer, AMatchSurvivesItsBurstAndWalksBackToTheLobby)
{
    m_road.UseServerArguments(ServerArguments(kMatchBursts));
    m_road.UseMatchInput("auto:2");
    ASSERT_TRUE(m_road.Prepare(m_folder.Path(), "", false) && m_road.StartClient() && m_road.ReachLogin(60000) &&
                m_road.LogIn("player", "password") && m_road.Connect() && m_road.EnterLobby() &&
                m_road.MakeGameRoom("Rally") && m_road.StartMatch())
        << m_road.Failure();
    RunBurst(kMatchBursts[0], 0, [&] { return m_road.WaitForPointPlayed(120000); });
    ExpectBackInTheLobby(kMatchBursts[0]);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(0u, m_road.Client().Close());
}

}
