// Shows the sample scene through the real engine and saves its last frame as a binary PPM:
//   ViewScene.exe [--no-collision] [--no-effects] [motion] [output.ppm] [frames]
// --no-collision leaves out the court's collision mesh; --no-effects leaves out the particles,
// the hit effect, the trail and the lens flare. Frames are 1/30 s of the scene's own clock, so a picture
// is the same on every run. Run from the installation folder (bin/), as tools/view-scene does.
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/engine/SampleScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace
{
const float kFrameSeconds = 1.0f / 30.0f;

bool WritePpm(const char* path, const std::vector<D3DCOLOR>& pixels, UINT width)
{
    if (width == 0 || pixels.empty())
        return false;
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    const size_t height = pixels.size() / width;
    fprintf(file, "P6\n%u %u\n255\n", width, static_cast<unsigned>(height));
    for (D3DCOLOR pixel : pixels)
    {
        const unsigned char rgb[3] = { static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                       static_cast<unsigned char>(pixel) };
        fwrite(rgb, 1, sizeof(rgb), file);
    }
    return fclose(file) == 0;
}

int Fail(const std::string& why)
{
    fprintf(stderr, "view-scene: %s\n", why.c_str());
    return 1;
}

int Run(IKepEngine* engine, const SampleScene::Options& options, const char* output, int frames)
{
    SampleScene scene;
    if (!scene.Open(engine, options))
        return Fail(scene.Error());
    for (int frame = 0; frame < frames; ++frame)
    {
        if (!scene.DrawFrame(kFrameSeconds))
            return Fail("a frame could not be drawn");
        if (frame + 1 < frames)
            engine->Present(nullptr, nullptr);
    }
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = scene.ReadPixels(&width);
    if (!WritePpm(output, pixels, width))
        return Fail(std::string("cannot write ") + output);
    engine->Present(nullptr, nullptr);
    printf("view-scene: %d frames of %s saved to %s\n", frames, options.motion.c_str(), output);
    return 0;
}
}

int main(int argc, char** argv)
{
    SampleScene::Options options;
    // A wireframe hides nothing, so the picture shows it unless asked not to.
    options.collision = true;
    std::vector<const char*> positional;
    for (int index = 1; index < argc; ++index)
    {
        const std::string argument = argv[index];
        if (argument == "--no-collision")
            options.collision = false;
        else if (argument == "--no-effects")
            options.particles = options.hitEffect = options.trail = options.flare = false;
        else if (argument.compare(0, 2, "--") == 0)
            return Fail("unknown option " + argument);
        else
            positional.push_back(argv[index]);
    }
    if (positional.size() > 0)
        options.motion = positional[0];
    const char* output = positional.size() > 1 ? positional[1] : "scene.ppm";
    const int frames = positional.size() > 2 ? std::max(1, atoi(positional[2])) : 20;

    // The engine's frame timer is made on the clock current when it is created.
    ManualClock clock;
    ScopedClock scopedClock(&clock);
    options.clock = &clock;
    if (options.particles && !SampleScene::TakeDataKey())
        return Fail("Save/Config.ini gives no DataKey for the encrypted particle definitions");

    IKepEngine* engine = CreateKepEngine();
    if (engine == nullptr)
        return Fail("no engine");
    KepEngineInitParams params = {};
    params.m_width = 800;
    params.m_height = 600;
    wcsncpy(params.m_title, L"Korvel scene", sizeof(params.m_title) / sizeof(params.m_title[0]) - 1);
    IKepState status(IKepState::KepStatusFailure);
    int result = 1;
    if (engine->InitResources() != 0 || !engine->SetResourcePaths("Res"))
        result = Fail("the sample installation's Res folder cannot be read");
    else if (engine->Create(&status, &params, false) != 0)
        result = Fail("the engine cannot be created");
    else
        result = Run(engine, options, output, frames);
    engine->Release();
    return result;
}
