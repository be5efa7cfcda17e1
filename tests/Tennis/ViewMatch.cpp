// Shows a local match (game type 6) on the sample installation through the real engine and
// saves its last frame as a binary PPM:
//   ViewMatch.exe [--court N] [--match-type N] [--frames N] [--demo-shots] [output.ppm]
// Each frame is 1/30 s of the match's own time, seen from a fixed view until the match camera
// is built. --demo-shots flies a serve, a stroke, a lob, a smash and a cobra (and, without
// --frames, stops while the cobra flies). Run from the installation folder (bin/), as
// tools/view-match does.
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "tests/support/match/DemoShots.h"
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

struct Options
{
    int court = 0;
    int matchType = 0;
    int frames = 30;
    bool framesGiven = false;
    bool demoShots = false;
    std::string output = "match.ppm";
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

bool ParseOptions(int argc, char** argv, Options* options, std::string* error)
{
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];
        bool read = true;
        if (argument == "--court")
            read = ReadNumber(argc, argv, &index, &options->court);
        else if (argument == "--match-type")
            read = ReadNumber(argc, argv, &index, &options->matchType);
        else if (argument == "--frames")
            read = options->framesGiven = ReadNumber(argc, argv, &index, &options->frames);
        else if (argument == "--demo-shots")
            options->demoShots = true;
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
    options->frames = std::max(1, options->frames);
    return true;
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
    for (int frame = 0; frame < options.frames; ++frame)
    {
        if (options.demoShots)
            QueueDemoShot(&match, frame);
        if (!DrawMatchFrame(engine, &match, kFrameMs))
            return Fail("a frame could not begin");
        if (frame + 1 < options.frames)
            engine->Present(nullptr, nullptr);
    }
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer(engine->GetDevice(), &width);
    if (!WritePpm(options.output.c_str(), pixels, width))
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
    const int result = Run(engine.Get(), options);
    SetDisplayEngine(nullptr);
    return result;
}
