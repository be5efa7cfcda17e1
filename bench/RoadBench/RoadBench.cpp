// The client's start-up, the login screen's frame times, the lobby's with a full page of rooms and
// the game room's with its two players and the made room's match on the sample court (the local
// player on the input hook, at most two returns a point), on the sample installation (SkipTitle 1)
// against the development server's default script, beside the clear + present floor of the same
// machine, and the client's start-up steps beside a bare Direct3D program's process start and device.
// Each screen's figures are followed by its frame's profile: the client's profile sections (the
// engine's exact section sums, KORVEL_PROFILE) with the most time of their own first.
//   tools/wine-run build/x86_64/tests/RoadBench.exe [seconds on each screen, default 10] [noprofile]
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/screens/ClientRoad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const double kStartupGoalSeconds = 2.0;
const double kFrameGoalMilliseconds = 1000.0 / 60.0;

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// The "frame-ms" lines the client wrote after the first `skip` characters of its standard error.
std::vector<double> FrameTimes(const std::string& errorText, size_t skip)
{
    std::vector<double> times;
    std::istringstream lines(errorText.substr(std::min(skip, errorText.size())));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, 9, "frame-ms ") == 0)
            times.push_back(std::atof(line.c_str() + 9));
    }
    return times;
}

const size_t kProfileLines = 10;

struct SectionSums
{
    double total = 0.0;
    double own = 0.0;
    long long calls = 0;
    double longest = 0.0;
};

// The client's "profile-frames N" and "profile-section TOTAL OWN CALLS DEPTH LONGEST NAME" lines after the
// first `skip` characters: the sections' sums in milliseconds and the frames they cover.
int ProfileSums(const std::string& errorText, size_t skip, std::map<std::string, SectionSums>* sums)
{
    int frames = 0;
    std::istringstream lines(errorText.substr(std::min(skip, errorText.size())));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, 15, "profile-frames ") == 0)
        {
            frames += std::atoi(line.c_str() + 15);
            continue;
        }
        if (line.compare(0, 16, "profile-section ") != 0)
            continue;
        std::istringstream fields(line.substr(16));
        double total = 0.0;
        double own = 0.0;
        long long calls = 0;
        int depth = 0;
        double longest = 0.0;
        std::string name;
        if (!(fields >> total >> own >> calls >> depth >> longest) || !std::getline(fields >> std::ws, name))
            continue;
        SectionSums& entry = (*sums)[name];
        entry.total += total;
        entry.own += own;
        entry.calls += calls;
        entry.longest = std::max(entry.longest, longest);
    }
    return frames;
}

// The sections with the most time of their own, per frame and as a share of the mean frame.
void ReportProfile(const std::string& errorText, size_t skip, double meanFrameMs)
{
    std::map<std::string, SectionSums> sums;
    const int frames = ProfileSums(errorText, skip, &sums);
    if (frames == 0 || sums.empty())
        return;
    std::vector<std::pair<std::string, SectionSums>> sorted(sums.begin(), sums.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.own > b.second.own; });
    std::printf("  profile over %d frames (ms a frame: own, with inner sections; share of the %.3f ms frame; "
                "longest call):\n",
                frames, meanFrameMs);
    double covered = 0.0;
    for (size_t index = 0; index < sorted.size(); ++index)
    {
        const SectionSums& entry = sorted[index].second;
        covered += entry.own;
        if (index >= kProfileLines)
            continue;
        const double own = entry.own / frames;
        std::printf("    %-26s %7.3f %7.3f  %5.1f %%  %7.3f  %.1f calls\n", sorted[index].first.c_str(), own,
                    entry.total / frames, meanFrameMs > 0.0 ? own / meanFrameMs * 100.0 : 0.0, entry.longest,
                    double(entry.calls) / frames);
    }
    const double outside = meanFrameMs - covered / frames;
    std::printf("    %-26s %7.3f          %5.1f %%\n", "(outside the sections)", outside,
                meanFrameMs > 0.0 ? outside / meanFrameMs * 100.0 : 0.0);
}

// Mean and worst of the frame times written over the next seconds on the screen shown now.
void ReportFrames(ClientRoad& road, const char* screen, int seconds)
{
    const size_t before = road.Client().ErrorText().size();
    Sleep(DWORD(seconds) * 1000);
    const std::vector<double> times = FrameTimes(road.Client().ErrorText(), before);
    if (times.empty())
    {
        std::printf("%s: no frame times were written\n", screen);
        return;
    }
    double sum = 0.0;
    for (double time : times)
        sum += time;
    const double mean = sum / double(times.size());
    const double worst = *std::max_element(times.begin(), times.end());
    std::printf("%s over %d s: %zu frames, mean %.3f ms (%.1f fps), worst %.3f ms (goal 60 fps, %.2f ms: "
                "mean %s, worst %s)\n",
                screen, seconds, times.size(), mean, 1000.0 / mean, worst, kFrameGoalMilliseconds,
                mean <= kFrameGoalMilliseconds ? "met" : "missed", worst <= kFrameGoalMilliseconds ? "met" : "missed");
    ReportProfile(road.Client().ErrorText(), before, mean);
    // Each screen's lines as they come: a sampling profiler's run is cut into the screens by them.
    std::fflush(stdout);
}

// The client's start-up steps (its "startup-ms" lines, stamped with the machine's performance
// counter), each with its end since `start` and its own length; the first mark's length is the
// process start up to the client's own code.
void ReportStartupSteps(const char* title, const std::string& errorText, const LARGE_INTEGER& start)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double startMs = double(start.QuadPart) * 1000.0 / double(frequency.QuadPart);
    std::istringstream lines(errorText);
    std::string line;
    double previous = startMs;
    std::printf("%s (end since CreateProcess, own length):\n", title);
    while (std::getline(lines, line))
    {
        if (line.compare(0, 11, "startup-ms ") != 0)
            continue;
        char* rest = nullptr;
        const double at = std::strtod(line.c_str() + 11, &rest);
        while (rest != nullptr && *rest == ' ')
            ++rest;
        std::printf("  %8.1f ms %7.1f ms  %s\n", at - startMs, at - previous, rest != nullptr ? rest : "");
        previous = at;
    }
}

// The output of one of the bench programs beside this one, run with the arguments; `started` gets
// the counter just before its process was made.
std::string RunBenchProgram(const std::string& name, const std::string& arguments, int seconds, LARGE_INTEGER* started)
{
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, nullptr, TRUE };
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return "clear+present: no pipe";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string command = "\"" + TestProgramPath("../bin/" + name) + "\" " + arguments;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA startup = { sizeof startup };
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    QueryPerformanceCounter(started);
    const BOOL made =
        CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string output;
    if (made)
    {
        char buffer[512];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
            output.append(buffer, read);
        WaitForSingleObject(process.hProcess, DWORD(seconds + 30) * 1000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    return made ? output : name + " did not start\n";
}

// RenderClearPresentBench's one line of output, run for the given seconds.
std::string RunFloorBench(int seconds)
{
    LARGE_INTEGER started;
    return RunBenchProgram("RenderClearPresentBench.exe", std::to_string(seconds), seconds, &started);
}

}

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const bool profile = !(argc > 2 && std::strcmp(argv[2], "noprofile") == 0);
    TempDirectory folder;
    ClientRoad road;
    if (!road.Prepare(folder.Path(), "", true))
    {
        std::fprintf(stderr, "road: %s\n", road.Failure().c_str());
        return 1;
    }
    // The floor first, alone on the machine: a bare program's process start, window and device.
    LARGE_INTEGER floorStart;
    const std::string floorMarks = RunBenchProgram("StartupFloorBench.exe", "", 30, &floorStart);
    ReportStartupSteps("bare Direct3D program", floorMarks, floorStart);
    SetEnvironmentVariableA("KORVEL_FRAME_TIMES", "1");
    if (profile)
        SetEnvironmentVariableA("KORVEL_PROFILE", "1");
    SetEnvironmentVariableA("KORVEL_STARTUP_TIMES", "1");
    road.UseMatchInput("auto:2");
    LARGE_INTEGER start;
    LARGE_INTEGER shown;
    QueryPerformanceCounter(&start);
    if (!road.StartClient() || !road.ReachLogin(60000))
    {
        std::fprintf(stderr, "road: %s\n", road.Failure().c_str());
        return 1;
    }
    QueryPerformanceCounter(&shown);
    const double startup = Seconds(start, shown);

    std::printf("start-up until the login layout shows: %.2f s (goal under %.1f s: %s)\n", startup, kStartupGoalSeconds,
                startup < kStartupGoalSeconds ? "met" : "missed");
    ReportStartupSteps("client start-up steps", road.Client().ErrorText(), start);
    ReportFrames(road, "login screen", seconds);

    // On to the lobby: the default account's selected character, the main menu, btMultiplayer.
    int filled = 0;
    if (road.LogIn("player", "password") && road.Connect() && road.EnterLobby())
    {
        for (int attempt = 0; attempt < 100 && filled < 6; ++attempt)
        {
            filled = road.FilledLobbyRows();
            if (filled < 6)
                Sleep(100);
        }
        std::printf("lobby: %d of 6 rows filled\n", filled);
        ReportFrames(road, "lobby with a full page", seconds);
        // The made room: the client and, half a second on, Cara on their cards (positions 0 and
        // 1, the second and third columns).
        if (road.MakeGameRoom("Bench court"))
        {
            bool bothShown = false;
            for (int attempt = 0; attempt < 100 && !bothShown; ++attempt)
            {
                bothShown = road.ShowsRoomCard(1) && road.ShowsRoomCard(2);
                if (!bothShown)
                    Sleep(100);
            }
            std::printf("game room: %s\n", bothShown ? "both players on their cards" : "the cards did not show");
            ReportFrames(road, "game room with two players", seconds);
            // btStart: the match on the sample court, timed from its first point in play.
            if (road.StartMatch())
                ReportFrames(road, "match on the sample court", seconds);
            else
                std::fprintf(stderr, "road to the match: %s\n", road.Failure().c_str());
        }
        else
        {
            std::fprintf(stderr, "road to the game room: %s\n", road.Failure().c_str());
        }
    }
    else
    {
        std::fprintf(stderr, "road to the lobby: %s\n", road.Failure().c_str());
    }
    road.Client().Close();
    std::printf("%s", RunFloorBench(5).c_str());
    return 0;
}
