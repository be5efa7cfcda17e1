// The cost of the layout dialogs over the sample theme in a 1024x768 window: frames per second of
// a 200-control layout's Update + Render beside a bare D3DX loop drawing the same sprite quads and
// texts (recorded from one frame of the layout), and the median milliseconds of LoadFromFile beside
// decrypting and parsing the same file alone, taken in turn.
//   tools/wine-run build/x86_64/bin/GuiBench.exe [seconds a loop, default 5] [loads, default 50]
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiD3DXFactory.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/IKepXmlParser.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/platform/DrawLog.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// Both the full load and the parse alone use this path, so their times concern the same file.
const char* const kLayout = "Res/Script/Gui/Gui_Bench.xml";
const int kWidth = 1024;
const int kHeight = 768;

// Seconds as ticks over ticks per second: 25,000,000 ticks at 10,000,000 a second are 2.5. Only
// differences between two calls are used.
double Now()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Takes what is waiting for the thread's windows and returns at once when the queue is empty.
// Without it Windows would treat the window as hung during a long loop.
void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// The manager on the engine's device, the sample font list and the shared theme with the texts.
bool StartGui(IKepEngine* engine, IKepTextTable* texts)
{
    // The steps run in this order and stop at the first failure. What the earlier steps made is
    // then left standing, so callers run StopGui after a failure as well.
    if (!KepGuiResManager::CreateDevice(engine) ||
        !KepGuiResManager::GetInstance()->LoadFontList("Res/Script/Font/TTF.xml") ||
        !KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"))
        return false;
    // Possible only once LoadSharedDialog has succeeded. The table stays main's, which deletes it
    // after Measure has returned.
    KepGuiDialog::GetSharedDialog()->SetTextTable(texts);
    return true;
}

// Callers release their own dialogs first; then the shared dialog goes, and the manager with the
// device objects last.
void StopGui()
{
    KepGuiDialog::ResetForTests();
    KepGuiResManager::Shutdown();
}

// The caller owns the dialog and gives it back with Release. On a failed load it is released here
// and null is returned.
KepGuiDialog* LoadLayout()
{
    KepGuiDialog* dialog = new KepGuiDialog();
    dialog->Init(nullptr, nullptr);
    if (dialog->LoadFromFile(kLayout, "set"))
        return dialog;
    dialog->Release();
    return nullptr;
}

// One frame of the layout as the sprite and font calls it makes, each quad's texture kept as its
// index in the manager's cache, which loads the same files in the same order every time.
struct RecordedFrame
{
    // Runs parallel to textureIndices: entry i of one belongs to entry i of the other, with -1
    // where no cached texture matches.
    std::vector<DrawLogEntry> calls;
    std::vector<int> textureIndices;
    int quads = 0;
    int texts = 0;
};

// Draws the layout once through a recording factory, and keeps the calls that Replay needs. It
// starts and stops the GUI itself, so the measured run afterwards begins with a new manager.
bool RecordFrame(IKepEngine* engine, IKepTextTable* texts, RecordedFrame* frame)
{
    // Must exist before StartGui, so that the sprite and fonts made from there on write to its
    // log.
    RecordingD3DXFactory recording;
    KepGuiDialog* dialog = StartGui(engine, texts) ? LoadLayout() : nullptr;
    if (dialog != nullptr && engine->BeginFrame() == 0)
    {
        // The same time step as in the measured loop, so the recorded frame stands for the frames
        // timed there.
        dialog->Update(1.0f / 60.0f);
        dialog->Render();
        engine->EndFrame();
    }
    const KepGuiResManager* manager = KepGuiResManager::GetInstance();
    for (const DrawLogEntry& entry : recording.log.Entries())
    {
        // Begin, End and SetTransform are not counted as drawing but are kept, because the quads
        // depend on the state they set. Everything else in the log is dropped.
        const bool drawn = entry.what == "sprite.Draw" || entry.what == "font.DrawTextW";
        if (!drawn && entry.what != "sprite.Begin" && entry.what != "sprite.End" && entry.what != "sprite.SetTransform")
            continue;
        // Texture pointers end with this manager, so the position in its cache is stored instead:
        // a quad using the third texture keeps 2, and Replay asks the next manager for its own
        // texture 2. This has to happen before StopGui.
        int textureIndex = -1;
        for (int index = 0; manager != nullptr && index < manager->GetTextureCount(); ++index)
        {
            if (entry.texture != nullptr && manager->GetD3DTexture(index) == entry.texture)
                textureIndex = index;
        }
        frame->calls.push_back(entry);
        frame->textureIndices.push_back(textureIndex);
        frame->quads += entry.what == "sprite.Draw" ? 1 : 0;
        frame->texts += entry.what == "font.DrawTextW" ? 1 : 0;
    }
    if (dialog != nullptr)
        dialog->Release();
    StopGui();
    // Only the pointer's value is tested; the dialog itself has been released by now.
    return dialog != nullptr;
}

// Issues the recorded calls in their order with nothing of the dialog code between them, which
// makes it the lower bound the layout is held against.
void Replay(const RecordedFrame& frame, ID3DXSprite* sprite, ID3DXFont* font)
{
    const KepGuiResManager* manager = KepGuiResManager::GetInstance();
    for (size_t index = 0; index < frame.calls.size(); ++index)
    {
        const DrawLogEntry& call = frame.calls[index];
        if (call.what == "sprite.Begin")
            sprite->Begin(call.flags);
        else if (call.what == "sprite.End")
            sprite->End();
        else if (call.what == "sprite.SetTransform")
            sprite->SetTransform(&call.transform);
        else if (call.what == "sprite.Draw")
            sprite->Draw(manager->GetD3DTexture(frame.textureIndices[index]), call.hasSource ? &call.source : nullptr,
                         nullptr, &call.position, call.colour);
        else
        {
            // DrawTextW takes a pointer to a writable rectangle, while the recorded frame is
            // constant and replayed many times, hence the copy.
            RECT rect = call.rect;
            // All texts use the one font passed in, whichever font the layout chose. The length of
            // -1 means the text ends at its zero.
            font->DrawTextW(sprite, call.text.c_str(), -1, &rect, call.format, call.colour);
        }
    }
}

// Pumping, clearing and presenting are part of the time for both callers, so their results differ
// only by what draw does.
double FramesPerSecond(IKepEngine* engine, double seconds, const std::function<void()>& draw)
{
    long frames = 0;
    const double start = Now();
    double elapsed = 0.0;
    do
    {
        PumpMessages();
        if (engine->BeginFrame() == 0)
        {
            engine->Clear(0xFF000000);
            draw();
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
        }
        ++frames;
        // The time is checked after a whole frame, so the loop runs at least once and may overrun.
        // Dividing by the real elapsed time corrects for that: 1501 frames in 5.004 s are 300.0 a
        // second.
        elapsed = Now() - start;
    } while (elapsed < seconds);
    return frames / elapsed;
}

double Milliseconds(const std::function<bool()>& work)
{
    const double start = Now();
    // The work runs as the condition, so it has finished before the clock is read again. A real
    // time is never negative, which leaves -1 free to mean failure.
    return work() ? (Now() - start) * 1000.0 : -1.0;
}

// Takes its own copy, since sorting reorders it. With an even count the upper of the two middle
// values is the answer: 1, 2, 3, 10 gives 3.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

// The median milliseconds of first and second over count turns, taken in turn so that both see
// the same load of the machine.
bool MedianMillisecondsInTurn(int count, const std::function<bool()>& first, const std::function<bool()>& second,
                              double* firstMs, double* secondMs)
{
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    for (int index = 0; index < count; ++index)
    {
        firstTimes.push_back(Milliseconds(first));
        secondTimes.push_back(Milliseconds(second));
        // One failure ends the measurement and leaves both outputs as the caller set them.
        if (firstTimes.back() < 0 || secondTimes.back() < 0)
            return false;
    }
    *firstMs = Median(firstTimes);
    *secondMs = Median(secondTimes);
    return true;
}

// Reads a path relative to the benchmark tree, so main changes the directory first. The value is
// tested before use, so a missing key ends the run instead of passing null on.
bool UseDataKey()
{
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    if (!config || !config->SelectSection("Default") || config->FindValue("DataKey") == nullptr)
        return false;
    KepSetDataKey(config->FindValue("DataKey"));
    return true;
}

int Measure(IKepEngine* engine, IKepTextTable* texts, double seconds, int loads)
{
    RecordedFrame frame;
    if (!RecordFrame(engine, texts, &frame))
    {
        fprintf(stderr, "the layout does not load\n");
        return 1;
    }
    KepGuiDialog* dialog = StartGui(engine, texts) ? LoadLayout() : nullptr;
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    ID3DXFont* font = nullptr;
    // The dialog is tested first: the manager is used only when StartGui and the load have both
    // succeeded.
    if (dialog == nullptr ||
        FAILED(KepGuiD3DXFactory::Get()->CreateFontW(
            manager->GetDevice(), manager->GetDefaultFontHeight(), 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET,
            OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, manager->GetDefaultFontFace(), &font)))
    {
        fprintf(stderr, "no layout or no font\n");
        if (dialog != nullptr)
            dialog->Release();
        StopGui();
        return 1;
    }

    const double guiFps = FramesPerSecond(engine, seconds,
                                          [dialog]
                                          {
                                              dialog->Update(1.0f / 60.0f);
                                              dialog->Render();
                                          });
    const double bareFps =
        FramesPerSecond(engine, seconds, [&frame, manager, font] { Replay(frame, manager->GetSprite(), font); });
    // These stay at -1 unless every turn succeeds, so a failed load is visible in the printed
    // line.
    double loadMs = -1.0;
    double parseMs = -1.0;
    // The first dialog and the manager are still alive here, as LoadLayout needs a running GUI.
    // Each timed turn also includes releasing what it loaded.
    MedianMillisecondsInTurn(
        loads,
        []
        {
            KepGuiDialog* loaded = LoadLayout();
            if (loaded != nullptr)
                loaded->Release();
            return loaded != nullptr;
        },
        []
        {
            IKepXmlParser* parser = IKepXmlParserFactory::OpenFromFile(kLayout, "set");
            delete parser;
            return parser != nullptr;
        },
        &loadMs, &parseMs);

    printf("layout of %d controls: %d quads and %d texts a frame\n", dialog->GetControlCount(), frame.quads,
           frame.texts);
    // Bare over layout: 600 fps against 300 gives 2.00, meaning that a frame of the layout takes
    // twice as long as its bare drawing calls. The load ratio below likewise grows with the GUI's
    // own share.
    printf("Update + Render: %.1f fps; bare D3DX sprite and font: %.1f fps; ratio %.2f\n", guiFps, bareFps,
           bareFps / guiFps);
    printf("LoadFromFile: %.3f ms; decrypt + parse alone: %.3f ms; ratio %.2f\n", loadMs, parseMs, loadMs / parseMs);
    font->Release();
    dialog->Release();
    StopGui();
    return 0;
}

}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 5.0;
    // More loads for a profiler: GuiBench.exe 0.1 2000.
    const int loads = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    // The directory comes first because all later paths are relative to it, and the key is set
    // before the engine and the files are opened.
    if (!SetCurrentDirectoryA(KORVEL_GUI_BENCH_TREE) || !UseDataKey())
    {
        fprintf(stderr, "no benchmark tree at %s\n", KORVEL_GUI_BENCH_TREE);
        return 1;
    }
    IKepEngine* engine = CreateKepEngine();
    KepEngineInitParams params = {};
    params.m_width = kWidth;
    params.m_height = kHeight;
    IKepState status(IKepState::KepStatusFailure);
    if (engine == nullptr || engine->Create(&status, &params, true) != 0 || !engine->SetResourcePaths("Res"))
    {
        fprintf(stderr, "no engine on a device\n");
        if (engine != nullptr)
            engine->Release();
        return 1;
    }
    IKepTextTable* texts = KepTextTableFactory::CreateFromXML(nullptr, "Res/Script/Text/Text_Gui.xml", "_en");
    const int result = texts != nullptr ? Measure(engine, texts, seconds, loads) : 1;
    // Deleted only after Measure has stopped the GUI, whose shared dialog was given this table;
    // the engine goes after it.
    delete texts;
    engine->Release();
    KepSetDataKey(nullptr);
    return result;
}
