// One client process playing match after match of the made game room (one game each, the local
// player on the input hook, at most two returns a point) against the development server's default
// script, on the sample installation, then walking the town (the chat room "Town square", the
// house room "Ria's house") and the shop with its pocket. After match 1, match 10 and the last,
// and after the walk: the process's private bytes, working set, handles and GDI and USER objects
// read through its handle, and the resource counts it traced at its switch back to the room (the
// engine's files, textures, meshes, ..., the GUI's fonts, the sound manager's sounds); then each
// figure's growth from match 10 (or 1, in a shorter run) to the last.
//   tools/wine-run build/x86_64/tests/LongPlayBench.exe [matches, default 30]
#include "tests/support/files/TempDirectory.h"
#include "tests/support/screens/ClientFigures.h"
#include "tests/support/screens/ClientRoad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{

// Far beyond thirty matches of a minute or so each: the server must not end on its own first.
const DWORD kServerLifetime = 4 * 60 * 60 * 1000;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

int Fail(ClientRoad& road, const std::string& what)
{
    std::fprintf(stderr, "long play: %s: %s\n", what.c_str(), road.Failure().c_str());
    road.Client().Close();
    return 1;
}

}

int main(int argc, char** argv)
{
    const int matches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int middle = std::min(10, matches);
    TempDirectory folder;
    ClientRoad road;
    road.UseMatchInput("auto:2");
    road.UseServerLifetime(kServerLifetime);
    road.UseResourceCounts(true);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    if (!road.Prepare(folder.Path(), "", true) || !road.StartClient() || !road.ReachLogin(60000) ||
        !road.LogIn("player", "password") || !road.Connect() || !road.EnterLobby() || !road.MakeGameRoom("Long play"))
        return Fail(road, "the road to the game room");

    std::map<int, ClientFigures> taken;
    std::string error;
    for (int match = 1; match <= matches; ++match)
    {
        LARGE_INTEGER begun, ended;
        QueryPerformanceCounter(&begun);
        if (!PlayRoomMatch(road))
            return Fail(road, "match " + std::to_string(match));
        QueryPerformanceCounter(&ended);
        ClientFigures figures;
        if (!ReadClientFigures(road.Client(), &figures, &error))
        {
            std::fprintf(stderr, "long play: after match %d: %s\n", match, error.c_str());
            road.Client().Close();
            return 1;
        }
        // Every match in short, to see a trend; the marked ones whole.
        std::printf("match %d: %.1f s, private %.1f MiB, handles %lu, textures %ld, loaded files %ld\n", match,
                    Seconds(begun, ended), double(figures.privateBytes) / (1024.0 * 1024.0),
                    static_cast<unsigned long>(figures.handles), figures.Resource("textures"),
                    figures.Resource("loaded"));
        if (match == 1 || match == middle || match == matches)
        {
            taken[match] = figures;
            std::printf("after match %d: %s\n", match, figures.Describe().c_str());
        }
        std::fflush(stdout);
    }
    if (!road.LeaveGameRoom())
        return Fail(road, "leaving the game room");
    if (!WalkTown(road, &error) || !WalkShop(road, &error))
    {
        std::fprintf(stderr, "long play: the walk: %s\n", error.c_str());
        road.Client().Close();
        return 1;
    }
    ClientFigures walked;
    if (ReadClientFigures(road.Client(), &walked, &error))
        std::printf("after the town and the shop: %s\n", walked.Describe().c_str());
    else
        std::fprintf(stderr, "long play: after the walk: %s\n", error.c_str());
    LARGE_INTEGER finished;
    QueryPerformanceCounter(&finished);

    const int from = middle < matches ? middle : 1;
    std::printf("growth from match %d to match %d:\n%s", from, matches,
                DescribeGrowth(taken[from], taken[matches], matches - from).c_str());
    std::printf("%d matches and the walk in %.0f s\n", matches, Seconds(start, finished));
    const DWORD exitCode = road.Client().Close();
    std::printf("the client closed with %lu\n", static_cast<unsigned long>(exitCode));
    return exitCode == 0 ? 0 : 1;
}
