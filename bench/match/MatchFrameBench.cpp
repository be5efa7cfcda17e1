// The frame of the sample local match (tools/view-match --opponent script: both players on the
// automatic hook, court 0, seeded, a fixed step of 1/30 s), run from the installation folder (bin/):
//   1. simulation: milliseconds a frame of TennisGameMgr::Update on the recording engine, nothing
//      drawn (every motion of the recording engine lasts one second of the match's time);
//   2. rendered: frames a second of the same match drawn and presented at 1024x768;
//   3. the floor, in the same run on the same device: frames a second of clear and present only;
//   4. the HUD pass at its fullest (a doubles room: every banner, the score call and game count
//      panels with the corner score, and four player cards), ms a frame of its sprites alone
//      cleared and presented, beside as many plain CSprite2D draws of one HUD sprite in the same
//      kind of frame (the number of quads counted on the recording engine);
//   5. what bounds the HUD pass: the HUD's own quads (recorded on the recording engine) replayed
//      as bare draws of one HUD texture, and the cost of filling the screen once with a HUD sprite,
//      with the screens' worth of pixels the HUD's quads cover.
//   cd build/x86_64/bin && ../../../tools/wine-run MatchFrameBench.exe [frames]
#include "client/Tennis/hud/CMatchHud.h"
#include "client/Tennis/hud/CPlayerInfoPanel.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/gui/windows/CSprite2D.h"
#include "client/gui/windows/IGuiSystem.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/match/LocalMatch.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/SampleMatchEngine.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const float kStepMs = 1000.0f / 30.0f;
const unsigned kSeed = 60;

double NowMs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

LocalMatchSetup SampleSetup(int frames)
{
    LocalMatchSetup setup;
    setup.localInput = "auto";
    setup.stepMs = kStepMs;
    setup.seed = kSeed;
    setup.frameLimit = frames;
    return setup;
}

// The recording engine's motions run on the match's clock: each lasts a second and stops at its end.
void AdvanceMotions(LocalMatch* local)
{
    for (CTennisPlayer* player : { local->GetLocalPlayer(), local->GetOpponent() })
    {
        RecordingKepObject* model = static_cast<RecordingKepObject*>(player->GetModelObject());
        if (model == nullptr)
            continue;
        model->looped = false;
        model->animationPosition = model->animationPosition + kStepMs / 1000.0f;
        if (model->animationPosition > 1.0f)
            model->animationPosition = 1.0f;
    }
}

// Milliseconds a frame of the match's update alone; -1 when it cannot begin.
double SimulationMsPerFrame(int frames, int* points)
{
    MatchTestBed bed(kSeed);
    LocalMatch local(&bed.engine, SampleSetup(frames));
    std::string error;
    if (!local.Begin(&error))
    {
        std::fprintf(stderr, "MatchFrameBench: %s\n", error.c_str());
        return -1.0;
    }
    double spent = 0.0;
    while (!local.IsOverFrameLimit())
    {
        AdvanceMotions(&local);
        const double start = NowMs();
        local.Update();
        spent += NowMs() - start;
        // The log would grow with every frame; the bench reads none of it.
        bed.engine.log.clear();
    }
    *points = local.GetPointsStarted();
    return spent / frames;
}

// Frames a second of the match drawn and presented; -1 when it cannot begin.
double RenderedFramesPerSecond(IKepEngine* engine, int frames, int* points)
{
    LocalMatch local(engine, SampleSetup(frames));
    std::string error;
    if (!local.Begin(&error))
    {
        std::fprintf(stderr, "MatchFrameBench: %s\n", error.c_str());
        return -1.0;
    }
    const double start = NowMs();
    while (!local.IsOverFrameLimit())
    {
        PumpMessages();
        if (!local.Draw() || engine->Present(nullptr, nullptr) != 0)
            return -1.0;
    }
    *points = local.GetPointsStarted();
    return 1000.0 * frames / (NowMs() - start);
}

// Frames a second of clear and present on the same device.
double FloorFramesPerSecond(IKepEngine* engine, int frames)
{
    const double start = NowMs();
    for (int frame = 0; frame < frames; ++frame)
    {
        PumpMessages();
        if (engine->BeginFrame() != 0)
            return -1.0;
        engine->Clear(0xFF000000 | static_cast<D3DCOLOR>(frame & 0xFF));
        engine->EndFrame();
        if (engine->Present(nullptr, nullptr) != 0)
            return -1.0;
    }
    return 1000.0 * frames / (NowMs() - start);
}

// The HUD at its fullest on a doubles room's match (game type 2, four players made and begun):
// every banner started, the score call and the game count panels, half a second into them. False
// when the match cannot begin.
bool ShowWholeHud(TennisGameMgr* match)
{
    if (!match->Init())
        return false;
    for (int id = 0; id < 4; ++id)
    {
        if (match->CreatePlayer(id == 0 ? CTennisPlayer::kLocal : CTennisPlayer::kRemote, id, id) == nullptr)
            return false;
    }
    if (!match->BeginMatch())
        return false;
    CMatchHud* hud = match->GetHud();
    hud->SetGameCount(1, 1);
    hud->SetScore(2, 1);
    hud->ShowOddGameBanner();
    hud->PlayGameEndAnimation();
    hud->StartRoundPlay();
    hud->ShowRoundStartBanner();
    hud->ShowMatchPointBanner();
    hud->ShowDecidingGameBanner();
    hud->StartScoreAnimation(0.0f);
    hud->ShowGameCountPanel();
    hud->Update(500.0f);
    return true;
}

int CountShownBanners(CMatchHud* hud)
{
    int shown = 0;
    for (int banner = 0; banner < CMatchHud::kBannerCount; ++banner)
        shown += hud->IsBannerShown(banner) ? 1 : 0;
    return shown;
}

void RenderWholeHud(TennisGameMgr* match)
{
    Sprite2DBegin();
    match->GetHud()->Render();
    match->GetInfoPanel()->Render();
    Sprite2DEnd();
}

// The quads of one frame of the whole HUD, drawn on the recording engine (their vertices into
// `quads`); -1 when it cannot begin.
int CountHudQuads(int* banners, bool* panels, std::vector<std::vector<GuiVertex>>* quads)
{
    MatchTestBed bed(kSeed);
    TennisGameMgr match(&bed.engine);
    if (!ShowWholeHud(&match))
        return -1;
    *banners = CountShownBanners(match.GetHud());
    CScoreBoard& board = match.GetHud()->GetScoreBoard();
    *panels = board.IsCallPanelShown() && board.IsGameCountShown();
    ScriptedGuiSystem gui;
    gui.engine = &bed.engine;
    ScopedGuiSystem handed(&gui);
    bed.engine.drawnVertices.clear();
    RenderWholeHud(&match);
    for (const std::vector<unsigned char>& bytes : bed.engine.drawnVertices)
    {
        std::vector<GuiVertex> vertices(bytes.size() / sizeof(GuiVertex));
        if (!vertices.empty())
            std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(GuiVertex));
        quads->push_back(vertices);
    }
    return static_cast<int>(bed.engine.drawnVertices.size());
}

// The screens' worth of pixels the quads' bounds cover on a 1024x768 screen.
double ScreensCovered(const std::vector<std::vector<GuiVertex>>& quads)
{
    double pixels = 0.0;
    for (const std::vector<GuiVertex>& quad : quads)
    {
        if (quad.empty())
            continue;
        float left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
        for (const GuiVertex& vertex : quad)
        {
            left = std::min(left, vertex.x);
            right = std::max(right, vertex.x);
            top = std::min(top, vertex.y);
            bottom = std::max(bottom, vertex.y);
        }
        left = std::max(left, 0.0f);
        top = std::max(top, 0.0f);
        right = std::min(right, 1024.0f);
        bottom = std::min(bottom, 768.0f);
        if (right > left && bottom > top)
            pixels += double(right - left) * double(bottom - top);
    }
    return pixels / (1024.0 * 768.0);
}

// Milliseconds a cleared and presented frame that draws draw(); -1 when a frame cannot begin.
template <typename Draw>
double MsPerSpriteFrame(IKepEngine* engine, int frames, Draw draw)
{
    const double start = NowMs();
    for (int frame = 0; frame < frames; ++frame)
    {
        PumpMessages();
        if (engine->BeginFrame() != 0)
            return -1.0;
        engine->Clear(0xFF000000);
        draw();
        engine->EndFrame();
        if (engine->Present(nullptr, nullptr) != 0)
            return -1.0;
    }
    return (NowMs() - start) / frames;
}

struct HudFigures
{
    int quads = -1;
    int banners = 0;
    bool panels = false;
    double hudMs = -1.0;
    double spritesMs = -1.0;
    double replayMs = -1.0;
    double fullScreenMs = -1.0;
    double screens = 0.0;
};

// The whole HUD's frame beside as many plain draws of one sprite (a small digit of HUD texture 1)
// spread over the screen.
HudFigures MeasureHud(IKepEngine* engine, int frames)
{
    HudFigures figures;
    std::vector<std::vector<GuiVertex>> recorded;
    figures.quads = CountHudQuads(&figures.banners, &figures.panels, &recorded);
    if (figures.quads < 0)
        return figures;
    figures.screens = ScreensCovered(recorded);
    TennisGameMgr match(engine);
    if (!ShowWholeHud(&match))
        return figures;
    figures.hudMs = MsPerSpriteFrame(engine, frames, [&] { RenderWholeHud(&match); });
    IKepTextureHandle* texture = match.GetHudTexture(1);
    CSprite2D sprite;
    sprite.SetSourceRect(RECT{ 36, 74, 71, 117 });
    sprite.SetSize(36.0f, 44.0f);
    const int quads = figures.quads;
    figures.spritesMs = MsPerSpriteFrame(engine, frames,
                                         [&]
                                         {
                                             Sprite2DBegin();
                                             for (int draw = 0; draw < quads; ++draw)
                                             {
                                                 sprite.SetPosition(static_cast<float>((draw * 37) % 988),
                                                                    static_cast<float>((draw * 45) % 724));
                                                 sprite.Render(texture);
                                             }
                                             Sprite2DEnd();
                                         });
    IKepEngine* gui = GetGuiEngine();
    figures.replayMs = MsPerSpriteFrame(engine, frames,
                                        [&]
                                        {
                                            Sprite2DBegin();
                                            gui->SetTexture(0, texture != nullptr ? texture->GetTexture() : nullptr);
                                            for (const std::vector<GuiVertex>& quad : recorded)
                                            {
                                                if (quad.size() >= 3)
                                                    gui->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, UINT(quad.size() - 2),
                                                                         quad.data(), sizeof(GuiVertex));
                                            }
                                            Sprite2DEnd();
                                        });
    CSprite2D screen;
    screen.SetSourceRect(RECT{ 0, 0, 255, 255 });
    screen.SetSize(1024.0f, 768.0f);
    screen.SetAlpha(0.5f);
    figures.fullScreenMs = MsPerSpriteFrame(engine, frames,
                                            [&]
                                            {
                                                Sprite2DBegin();
                                                screen.Render(texture);
                                                Sprite2DEnd();
                                            });
    return figures;
}

}

int main(int argc, char** argv)
{
    const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 900;
    g_clientContext.SetGameMode(6);
    g_clientContext.SetMatchType(0);
    g_clientContext.SetCourt(0);
    g_clientContext.GetOptions().m_graphicObject = 2;
    // The real engine first: it sets the installation's data key the recording run reads with.
    SampleMatchEngine engine(1024, 768, L"Korvel match frames");
    if (engine.Get() == nullptr)
    {
        std::fprintf(stderr, "MatchFrameBench: %s\n", engine.Error().c_str());
        return 1;
    }
    int simulatedPoints = 0;
    const double simulationMs = SimulationMsPerFrame(frames, &simulatedPoints);
    SetDisplayEngine(engine.Get());
    int renderedPoints = 0;
    const double renderedFps = RenderedFramesPerSecond(engine.Get(), frames, &renderedPoints);
    const double floorFps = FloorFramesPerSecond(engine.Get(), frames);
    // The cards of four players show in a doubles room.
    g_clientContext.SetGameMode(2);
    const HudFigures hud = MeasureHud(engine.Get(), frames);
    SetDisplayEngine(nullptr);
    if (simulationMs < 0.0 || renderedFps <= 0.0 || floorFps <= 0.0 || hud.hudMs < 0.0 || hud.spritesMs < 0.0 ||
        hud.replayMs < 0.0 || hud.fullScreenMs < 0.0)
        return 1;
    std::printf("simulation (recording engine)  %8.3f ms a frame   %d frames, %d points\n", simulationMs, frames,
                simulatedPoints);
    std::printf("rendered 1024x768              %8.1f fps          %d frames, %d points\n", renderedFps, frames,
                renderedPoints);
    std::printf("clear+present floor            %8.1f fps          %d frames\n", floorFps, frames);
    std::printf("rendered / floor               %8.3f\n", renderedFps / floorFps);
    std::printf("HUD pass, whole                %8.3f ms a frame   %d quads (%d banners, panels %s, 4 cards)\n",
                hud.hudMs, hud.quads, hud.banners, hud.panels ? "shown" : "missing");
    std::printf("as many plain CSprite2D draws  %8.3f ms a frame   %d quads\n", hud.spritesMs, hud.quads);
    std::printf("clear+present floor            %8.3f ms a frame\n", 1000.0 / floorFps);
    std::printf("HUD quads replayed bare        %8.3f ms a frame   %d draws of one HUD texture\n", hud.replayMs,
                hud.quads);
    std::printf("one full-screen HUD sprite     %8.3f ms a frame   (blended, 1024x768)\n", hud.fullScreenMs);
    std::printf("HUD pixels                     %8.3f screens      fill estimate %.3f ms a frame\n", hud.screens,
                1000.0 / floorFps + hud.screens * (hud.fullScreenMs - 1000.0 / floorFps));
    return 0;
}
