// The client's start-up, the login screen's frame times, the lobby's with a full page of rooms and
// the game room's with its two players and the made room's match on the sample court (the local
// player on the input hook, at most two returns a point), on the sample installation (SkipTitle 1)
// against the development server's default script, beside the clear + present floor of the same
// machine, and the client's start-up steps beside a bare Direct3D program's process start and device.
//   tools/wine-run build/x86_64/tests/RoadBench.exe [seconds on each screen, default 10]
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/screens/ClientRoad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
