// The match's load on court 0 of the sample installation through the real engine, run from its
// folder (bin/): TennisGameMgr::Init (textures, setting scripts, effect table) and the first
// BeginMatch (the court from its stage file), in milliseconds each, with the keep-alives (4003)
// each sent to the main session.
//   cd build/x86_64/bin && ../../../tools/wine-run MatchLoadBench.exe
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/net/GameProtocol.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/net/RecordingMainSession.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace
{

double NowMs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int KeepAlives(const RecordingMainSession& session)
{
    const std::vector<int16_t> commands = session.SentCommands();
    return static_cast<int>(std::count(commands.begin(), commands.end(), GameProtocol::kKeepAlive));
}

}

int main()
{
    SampleMatchEngine engine(1024, 768, L"Korvel match load");
    if (engine.Get() == nullptr)
    {
        std::fprintf(stderr, "MatchLoadBench: %s\n", engine.Error().c_str());
        return 1;
    }
    SetDisplayEngine(engine.Get());
    RecordingMainSession session;
    session.mode = 0;
    SetMainSession(&session);
    g_clientContext.SetGameMode(6);
    g_clientContext.SetCourt(0);
    g_clientContext.GetOptions().m_graphicObject = 2;
    int result = 0;
    {
        TennisGameMgr match(engine.Get());
        const double initStart = NowMs();
        match.Init();
        const double initMs = NowMs() - initStart;
        const int initKeepAlives = KeepAlives(session);
        const double beginStart = NowMs();
        const bool begun = match.BeginMatch();
        const double beginMs = NowMs() - beginStart;
        std::printf("Init         %8.1f ms  %3d keep-alives\n", initMs, initKeepAlives);
        std::printf("BeginMatch   %8.1f ms  %3d keep-alives%s\n", beginMs, KeepAlives(session) - initKeepAlives,
                    begun ? "" : "  (the match did not begin)");
        result = begun ? 0 : 1;
    }
    SetMainSession(nullptr);
    SetDisplayEngine(nullptr);
    return result;
}
