// Shows a match on the sample installation through the real engine and saves its last frame as a
// binary PPM:
//   ViewMatch.exe [--court N] [--match-type N] [--frames N] [--demo-shots]
//                 [--opponent script [--opponent-input auto|FILE] | --opponent ai [--level N]]
//                 [--seed N] [--step-ms MS] [--view baseline|follow|broadcast] [--to-end]
//                 [--special] [--overlay N] [--lesson N] [output.ppm]
// Without --opponent: a local match (game type 6) with two costumed players standing idle
// (tests/support/match/CostumedPair.h), seen from a fixed view; each frame 1/30 s of the match's
// own time. --demo-shots flies a serve, a stroke, a lob, a smash and a
// cobra (and, without --frames, stops while the cobra flies).
// With --opponent script: the local match. The local player (near side) plays on the keyboard, or
// on the input hook KORVEL_MATCH_INPUT ("auto" or a key script) when it is set; the opponent (far
// side) on its own hook, --opponent-input (default auto); with --opponent ai the far side is a
// computer player driven by the singles AI at --level N (1 to 13, default 1). The match camera
// flies the stage's intro, then follows play; Tab (or --view) picks the play view. The viewer is
// the challenge screen that keeps the score (four points and two ahead a game, two games the
// match). Frames are --step-ms of
// the match's time (default 1000/30), std::rand starts from --seed (default 1), and --frames
// (default 450, or 9000 with --to-end) bounds the run. --to-end stops at the match's result (phase
// 5) and fails when the frames run out first. --special gives the local player a racket with an
// attack special and one special mark (its first return on the hook is the special shot, its
// cut-scene playing); --overlay N plays screen effect N as play begins. Run from the installation
// folder (bin/), as tools/view-match does.
// With --lesson N: tutorial lesson N (0 to 10) on court 0 as the tutorial screen runs it (game type
// 5, the stage manager reporting the tutorial screen), the local player and the scripted feeding
// player at their places, the lesson's zone markers on the court, seen from the fixed view; without
// --frames the picture is taken with the feeding player's ball in flight.
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/match/IMatchStageHost.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tutorial/CInGameTutorial.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/input/KepInput.h"
#include "tests/support/match/CostumedPair.h"
#include "tests/support/match/DemoShots.h"
#include "tests/support/match/LocalMatch.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const float kFrameMs = 1000.0f / 30.0f;

const int kLocalMatchFrames = 450;
const int kWholeMatchFrames = 9000;
// A lesson's feeding player waits at most 7 s before its ball; its ball is shown this many frames
// into its flight.
const int kLessonFrameLimit = 300;
const int kFlightFrames = 8;

struct Options
{
    int court = 0;
    int matchType = 0;
    int frames = 30;
    bool framesGiven = false;
    bool demoShots = false;
    bool localMatch = false;
    bool toEnd = false;
    LocalMatchSetup setup;
    int view = -1;
    int lesson = -1;
    std::string output = "match.ppm";
};

// The stage manager as the tutorial screen's match sees it: the current stage is the tutorial
// screen; notices, boxes and changes of stage are printed.
class TutorialStageHost : public IMatchStageHost
{
public:
    TutorialStageHost() : m_previous(SetMatchStageHost(this)) {}
    ~TutorialStageHost() override { SetMatchStageHost(m_previous); }
    TutorialStageHost(const TutorialStageHost&) = delete;
    TutorialStageHost& operator=(const TutorialStageHost&) = delete;

    void OnNotify(int, void*, int) override {}
    SceneKind GetCurrentScene() const override { return SceneKind::Tutorial; }
    void ShowMessageBox(const wchar_t* text, int, int) override { std::fprintf(stderr, "view-match: box %ls\n", text); }
    void ChangeScene(SceneKind scene) override
    {
        std::fprintf(stderr, "view-match: scene %d asked\n", static_cast<int>(scene));
    }

private:
    IMatchStageHost* m_previous;
};

int Fail(const std::string& why)
{
    std::fprintf(stderr, "view-match: %s\n", why.c_str());
    return 1;
}

bool WritePpm(const char* path, const std::vector<D3DCOLOR>& pixels, UINT width)
{
    if (width == 0 || pixels.empty())
        return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const size_t height = pixels.size() / width;
    std::fprintf(file, "P6\n%u %u\n255\n", width, static_cast<unsigned>(height));
    for (D3DCOLOR pixel : pixels)
    {
        const unsigned char rgb[3] = { static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                       static_cast<unsigned char>(pixel) };
        std::fwrite(rgb, 1, sizeof(rgb), file);
    }
    return std::fclose(file) == 0;
}

// Reads "--name N" at index, moving index past the value; false when the value is missing.
bool ReadNumber(int argc, char** argv, int* index, int* value)
{
    if (*index + 1 >= argc)
        return false;
    *value = std::atoi(argv[++*index]);
    return true;
}

// Reads "--name TEXT" at index, moving index past the value; false when the value is missing.
bool ReadText(int argc, char** argv, int* index, std::string* value)
{
    if (*index + 1 >= argc)
        return false;
    *value = argv[++*index];
    return true;
}

int ViewByName(const std::string& name)
{
    if (name == "baseline")
        return CMatchCamera::kViewBaseline;
    if (name == "follow")
        return CMatchCamera::kViewFollow;
    return name == "broadcast" ? CMatchCamera::kViewBroadcast : -1;
}

// The local match's options; false when the argument is none of them.
bool ParseLocalMatchOption(int argc, char** argv, int* index, Options* options, std::string* error)
{
    const std::string argument = argv[*index];
    std::string text;
    if (argument != "--opponent" && argument != "--opponent-input" && argument != "--seed" && argument != "--step-ms" &&
        argument != "--view" && argument != "--level")
        return false;
    if (!ReadText(argc, argv, index, &text))
        return *error = argument + " needs a value", true;
    if (argument == "--opponent")
        options->localMatch = ParseLocalOpponentKind(text, &options->setup.opponent, error);
    else if (argument == "--opponent-input")
        options->setup.opponent.input = text;
    else if (argument == "--level")
    {
        options->setup.opponent.level = std::atoi(text.c_str());
        if (options->setup.opponent.level < LocalOpponent::kLowestLevel ||
            options->setup.opponent.level > LocalOpponent::kHighestLevel)
            *error = "--level takes 1 to 13";
    }
    else if (argument == "--seed")
        options->setup.seed = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
    else if (argument == "--step-ms")
        options->setup.stepMs = static_cast<float>(std::atof(text.c_str()));
    else if ((options->view = ViewByName(text)) < 0)
        *error = "--view takes baseline, follow or broadcast";
    if (options->setup.stepMs <= 0.0f || options->setup.stepMs > 1000.0f)
        *error = "--step-ms takes more than 0 and at most 1000";
    return true;
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error)
{
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];
        bool read = true;
        if (ParseLocalMatchOption(argc, argv, &index, options, error))
        {
            if (!error->empty())
                return false;
        }
        else if (argument == "--court")
            read = ReadNumber(argc, argv, &index, &options->court);
        else if (argument == "--match-type")
            read = ReadNumber(argc, argv, &index, &options->matchType);
        else if (argument == "--frames")
            read = options->framesGiven = ReadNumber(argc, argv, &index, &options->frames);
        else if (argument == "--demo-shots")
            options->demoShots = true;
        else if (argument == "--to-end")
            options->toEnd = true;
        else if (argument == "--special")
            options->setup.special = true;
        else if (argument == "--overlay")
        {
            read = ReadNumber(argc, argv, &index, &options->setup.overlay);
            if (read && options->setup.overlay < 0)
                return *error = "--overlay takes a screen effect's number from 0", false;
        }
        else if (argument == "--lesson")
        {
            read = ReadNumber(argc, argv, &index, &options->lesson);
            if (read && (options->lesson < 0 || options->lesson >= CInGameTutorial::kLessonCount))
                return *error = "--lesson takes 0 to 10", false;
        }
        else if (argument.compare(0, 2, "--") == 0)
            return *error = "unknown option " + argument, false;
        else
            options->output = argument;
        if (!read)
            return *error = argument + " needs a number", false;
    }
    // The cobra is the last shot; a picture 20 frames into its flight shows its trail.
    if (options->demoShots && !options->framesGiven)
        options->frames = kDemoFirstFrame + (kDemoShotCount - 1) * kDemoShotFrames + 20;
    if ((options->toEnd || options->setup.special || options->setup.overlay >= 0) && !options->localMatch)
        return *error = "--to-end, --special and --overlay play the local match: give --opponent", false;
    if (options->localMatch && !options->framesGiven)
        options->frames = options->toEnd ? kWholeMatchFrames : kLocalMatchFrames;
    options->frames = std::max(1, options->frames);
    options->setup.frameLimit = options->frames;
    if (const char* hook = std::getenv("KORVEL_MATCH_INPUT"))
        options->setup.localInput = hook;
    return true;
}

bool SaveFrame(IKepEngine* engine, const std::string& output)
{
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer(engine->GetDevice(), &width);
    return WritePpm(output.c_str(), pixels, width);
}

// The local match until its frame limit, or with --to-end its result; the keyboard is read once a
// frame when there is one.
int RunLocalMatch(IKepEngine* engine, Options options)
{
    g_clientContext.SetGameMode(6);
    g_clientContext.SetMatchType(options.matchType);
    g_clientContext.SetCourt(options.court);
    g_clientContext.SetMatchRule(0);
    g_clientContext.GetOptions().m_graphicObject = 2;
    KepInput* keyboard = KepInput::GetInstance();
    if (keyboard->Create(engine->GetWindowHandle(), 1024, 768, false, true, true))
        options.setup.keyboard = keyboard;
    else
        std::fprintf(stderr, "view-match: no keyboard, the hooks play\n");
    int result = 0;
    {
        LocalMatch local(engine, options.setup);
        std::string error;
        if (!local.Begin(&error))
            result = Fail(error);
        if (options.view >= 0)
            local.RequestView(options.view);
        const auto running = [&] { return !local.IsOverFrameLimit() && !(options.toEnd && local.IsMatchOver()); };
        while (result == 0 && running())
        {
            if (options.setup.keyboard != nullptr)
                options.setup.keyboard->Update();
            if (!local.Draw())
                result = Fail("a frame could not begin");
            else if (running())
                engine->Present(nullptr, nullptr);
        }
        const LocalMatchScore& score = local.GetScore();
        const std::string standing = "points " + std::to_string(score.GetPoints(0)) + ":" +
                                     std::to_string(score.GetPoints(1)) + ", games " +
                                     std::to_string(score.GetGames(0)) + ":" + std::to_string(score.GetGames(1));
        if (result == 0 && options.toEnd && !local.IsMatchOver())
            result =
                Fail("the match did not end within " + std::to_string(options.frames) + " frames (" + standing + ")");
        if (result == 0 && !SaveFrame(engine, options.output))
            result = Fail("cannot write " + options.output);
        if (result == 0)
        {
            engine->Present(nullptr, nullptr);
            std::printf(
                "view-match: %d frames of the local match on court %d (%d points, %s, phase %d, view %d) saved to %s\n",
                local.GetFrame(), options.court, local.GetPointsStarted(), standing.c_str(),
                local.GetMatch()->GetPhase(), local.GetMatch()->GetCamera()->GetView(), options.output.c_str());
        }
    }
    keyboard->Release();
    return result;
}

// A tutorial lesson as the tutorial screen opens and starts it, its guide judging every frame.
int RunLesson(IKepEngine* engine, const Options& options)
{
    g_clientContext.SetGameMode(5);
    g_clientContext.SetMatchType(0);
    g_clientContext.SetCourt(0);
    g_clientContext.GetOptions().m_graphicObject = 2;
    TutorialStageHost stage;
    TennisGameMgr match(engine);
    match.Init();
    if (!match.BeginMatch())
        return Fail("the tutorial's court cannot begin");
    // The match may already stand its players up; the tutorial screen's are the local player (id 0)
    // and its scripted feeding player (id 1), a computer player without an AI.
    CTennisPlayer* local = match.FindPlayerById(0) != nullptr ? match.FindPlayerById(0) : match.CreatePlayer(0, 0, 0);
    if (match.FindPlayerById(1) != nullptr)
        match.RemovePlayer(1);
    CTennisPlayer* feeder = match.CreatePlayer(2, 1, 0);
    CTennisBall* ball = match.GetBall(0) != nullptr ? match.GetBall(0) : match.CreateBall();
    if (local == nullptr || feeder == nullptr || ball == nullptr)
        return Fail("the tutorial's players or ball cannot be made");
    local->SetLocal(true);
    feeder->SetAI(nullptr);
    feeder->SetCourtSide(0);
    feeder->SetDirection(D3DXVECTOR3(0, 0, -1));
    CInGameTutorial& guide = match.GetTutorial();
    guide.LoadTalk();
    guide.SetActive(true);
    guide.SetLesson(options.lesson);
    guide.StartLesson();
    local->SetPosition(D3DXVECTOR3(0, 0, -110));
    feeder->SetPosition(D3DXVECTOR3(0, 0, 110));
    // Without --frames the picture is taken a few frames after the feeding player's ball left, in
    // a lesson whose feeding player has a drill.
    int drill = -1;
    guide.GetTargetPosition(nullptr, &drill, nullptr, nullptr, nullptr);
    const bool waitForBall = !options.framesGiven && drill >= 0;
    int frames = waitForBall ? kLessonFrameLimit : options.frames;
    int releasedAt = -1;
    for (int frame = 0; frame < frames; ++frame)
    {
        guide.Update(kFrameMs * 0.001f);
        if (!DrawMatchFrame(engine, &match, kFrameMs))
            return Fail("a frame could not begin");
        if (releasedAt < 0 && feeder->IsServeReleased())
        {
            releasedAt = frame;
            if (waitForBall)
                frames = frame + 1 + kFlightFrames;
        }
        if (frame + 1 < frames)
            engine->Present(nullptr, nullptr);
    }
    if (waitForBall && releasedAt < 0)
        return Fail("the feeding player let no ball go within " + std::to_string(kLessonFrameLimit) + " frames");
    if (!SaveFrame(engine, options.output))
        return Fail("cannot write " + options.output);
    engine->Present(nullptr, nullptr);
    int count = 0;
    int target = 0;
    guide.GetProgress(&count, &target);
    std::printf("view-match: %d frames of lesson %d (%d of %d, the feeding player's ball %s) saved to %s\n", frames,
                options.lesson, count, target, releasedAt < 0 ? "in its hand" : "in flight", options.output.c_str());
    return 0;
}

int Run(IKepEngine* engine, const Options& options)
{
    g_clientContext.SetGameMode(6);
    g_clientContext.SetMatchType(options.matchType);
    g_clientContext.SetCourt(options.court);
    g_clientContext.GetOptions().m_graphicObject = 2;
    TennisGameMgr match(engine);
    match.Init();
    if (!match.BeginMatch())
        return Fail("the match on court " + std::to_string(options.court) + " cannot begin");
    CostumedPair players;
    if (!StandCostumedPair(&match, &players))
        return Fail("the costumed players cannot be made");
    for (int frame = 0; frame < options.frames; ++frame)
    {
        if (options.demoShots)
            QueueDemoShot(&match, frame);
        if (!DrawMatchFrame(engine, &match, kFrameMs))
            return Fail("a frame could not begin");
        if (frame + 1 < options.frames)
            engine->Present(nullptr, nullptr);
    }
    if (!SaveFrame(engine, options.output))
        return Fail("cannot write " + options.output);
    engine->Present(nullptr, nullptr);
    std::printf("view-match: %d frames of court %d saved to %s\n", options.frames, options.court,
                options.output.c_str());
    return 0;
}

}

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error))
        return Fail(error);
    SampleMatchEngine engine(1024, 768, L"Korvel match");
    if (engine.Get() == nullptr)
        return Fail(engine.Error());
    SetDisplayEngine(engine.Get());
    int result = 0;
    if (options.lesson >= 0)
        result = RunLesson(engine.Get(), options);
    else
        result = options.localMatch ? RunLocalMatch(engine.Get(), options) : Run(engine.Get(), options);
    SetDisplayEngine(nullptr);
    return result;
}
