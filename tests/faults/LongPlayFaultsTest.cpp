// One client process playing match after match of a made game room against the development
// server (one game each, on the input hook), then the shop: what it holds must not grow from match
// to match. The figures after the first match are the baseline (the first match loads the court,
// the players and the match's sounds and textures once; a run of twenty or more is measured from
// match 10); from then on every match loads and lets go of the same things. Three matches here;
// KORVEL_LONGPLAY_MATCHES=30 plays thirty and walks the town (the chat room and the house room)
// before the shop.
#include "tests/support/files/TempDirectory.h"
#include "tests/support/screens/ClientFigures.h"
#include "tests/support/screens/ClientRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const int kCiMatches = 3;
// A run of at least this many matches is measured from match 10 on, as the bench reports it: by
// then the heap has settled.
const int kSettledRun = 20;
const int kSettledMatch = 10;
// Growth a match beyond the baseline. Handles: none may pile up (the count stood still over thirty
// matches; a thread or an event the system keeps a while is the one spare).
const double kHandlesAMatch = 1.0;
// Private bytes (under Wine the anonymous resident memory). Over the first matches the heap
// settles by up to some 9 MiB (seen: 314 MiB after the first match and 323 MiB after the tenth in
// one run, 8.7 MiB more after the second than after the first in another), and two readings a
// match apart move by a few MiB either way: from match 1 only a gross leak shows, and the resource
// counts are what catch a leaked texture, mesh or sound in three matches. From match 10 to match
// 30 two runs grew by 0.12 and 0.06 MiB a match (the second flat from match 14 on: caches that
// fill); a quarter of a MiB a match catches a texture or a sound buffer leaked every match (64 KiB
// to several MiB each).
const double kPrivateMiBAMatchFromFirst = 12.0;
const double kPrivateMiBAMatchSettled = 0.25;
// The resource counts at the switch back to the room hold only what is kept: they stand still.
// The effects playing and the sounds waiting to play are of the moment, not kept: they are only
// bounded.
const long kCountAMatch = 0;
const long kMomentaryAtMost = 16;

bool IsMomentary(const std::string& name)
{
    return name == "playing" || name == "delayed";
}

}

TEST(LongPlayFaults, PlaysMatchAfterMatchAndGoesShoppingWithoutGrowing)
{
    const char* asked = std::getenv("KORVEL_LONGPLAY_MATCHES");
    const int matches = std::max(2, asked != nullptr ? std::atoi(asked) : kCiMatches);
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    road.UseResourceCounts(true);
    // Thirty matches outlive the script's own half hour.
    road.UseServerLifetime(DWORD(matches) * 5 * 60 * 1000);
    ASSERT_TRUE(road.Prepare(folder.Path(), "", true) && road.StartClient() && road.ReachLogin(60000) &&
                road.LogIn("player", "password") && road.Connect() && road.EnterLobby() &&
                road.MakeGameRoom("Long play"))
        << road.Failure();

    const int baseline = matches >= kSettledRun ? kSettledMatch : 1;
    ClientFigures first;
    ClientFigures last;
    std::string error;
    for (int match = 1; match <= matches; ++match)
    {
        ASSERT_TRUE(PlayRoomMatch(road)) << "match " << match << ": " << road.Failure();
        if (match == baseline)
        {
            ASSERT_TRUE(ReadClientFigures(road.Client(), &first, &error)) << error;
        }
    }
    ASSERT_TRUE(ReadClientFigures(road.Client(), &last, &error)) << error;
    const int beyond = matches - baseline;
    const std::string growth = DescribeGrowth(first, last, beyond);
    std::printf("after match %d: %s\nafter match %d: %s\ngrowth:\n%s", baseline, first.Describe().c_str(), matches,
                last.Describe().c_str(), growth.c_str());

    EXPECT_LE(double(last.handles) - double(first.handles), kHandlesAMatch * beyond) << growth;
    const double privateBound = baseline == 1 ? kPrivateMiBAMatchFromFirst : kPrivateMiBAMatchSettled;
    EXPECT_LE((double(last.privateBytes) - double(first.privateBytes)) / (1024.0 * 1024.0), privateBound * beyond)
        << growth;
    ASSERT_FALSE(last.resources.empty());
    for (const auto& count : last.resources)
    {
        if (IsMomentary(count.first))
            EXPECT_LE(count.second, kMomentaryAtMost) << count.first << "\n" << growth;
        else
            EXPECT_LE(count.second - first.Resource(count.first), kCountAMatch * beyond) << count.first << "\n"
                                                                                         << growth;
    }

    // After the matches every screen still answers: the lobby, the town in a long run, the shop.
    ASSERT_TRUE(road.LeaveGameRoom()) << road.Failure();
    if (asked != nullptr)
    {
        ASSERT_TRUE(WalkTown(road, &error)) << error;
    }
    ASSERT_TRUE(WalkShop(road, &error)) << error;
    ClientFigures walked;
    ASSERT_TRUE(ReadClientFigures(road.Client(), &walked, &error)) << error;
    std::printf("after the walk: %s\n", walked.Describe().c_str());
    const std::string trace = road.Client().ErrorText();
    EXPECT_EQ(std::string::npos, trace.find("refused")) << trace;
    EXPECT_EQ(0u, road.Client().Close());
}
