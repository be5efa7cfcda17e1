/*
 * Drives the engine over a scripted device and clock to check frame timing, the order of calls in
 * a frame, recovery from a lost device and switches to full screen. Tests set the device's answers
 * in advance, run engine calls and then read back the recorded calls, resets and draws. The two
 * client callbacks append snapshots of the engine to a global list, which shows at what point of a
 * reset each of them ran. The fixture has to create the engine before it registers the callbacks
 * and publishes the pointer they use.
 */
#include "engine/scene/KepGdiFont.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the client's callbacks saw of the engine when they ran.
struct CallbackRecord
{
    std::string name;
    // True only if the font exists and also has its vertex buffer, so a font object that survives
    // without its device memory counts as dead.
    bool debugFontAlive;
    bool light0Enabled;
    size_t deviceResets;
};

std::vector<CallbackRecord> g_callbacks;
// The callbacks take no arguments, so they reach the engine under test through this pointer. It is
// set once creation has succeeded and cleared in TearDown.
ScriptedEngine* g_scripted = nullptr;

void Record(const char* name)
{
    KepGdiFont* font = g_scripted->engine->GetDebugFont();
    // The reset count is taken inside the callback: 0 means it ran ahead of the device's Reset, 1
    // means after it.
    g_callbacks.push_back({ name, font != nullptr && font->GetVertexBuffer() != nullptr,
                            g_scripted->Device().LightEnabled(0), g_scripted->Device().Resets().size() });
}

void OnLost()
{
    Record("lost");
}
void OnReset()
{
    Record("reset");
}

struct EngineFrameTest : ::testing::Test
{
    ScriptedEngine scripted;

    void SetUp() override
    {
        // OwnWindow is asked here and not in a constructor, where a virtual call would not reach
        // the derived fixture's override. The answer has to be in place before Create.
        scripted.ownWindow = OwnWindow();
        ASSERT_EQ(0, scripted.Create());
        g_scripted = &scripted;
        // The list is global and outlives each test, so records of an earlier one must go before
        // the callbacks are registered.
        g_callbacks.clear();
        scripted.engine->SetDeviceLostCallback(&OnLost);
        scripted.engine->SetDeviceResetCallback(&OnReset);
    }
    void TearDown() override { g_scripted = nullptr; }
    virtual bool OwnWindow() const { return false; }

    KepEngine* Engine() { return scripted.engine; }
    ScriptedDirect3DDevice& Device() { return scripted.Device(); }

    // Moves the scripted clock on, takes one measurement and returns the average that results, not
    // the length of this single frame.
    float Frame(double milliseconds)
    {
        scripted.clock.AdvanceMs(milliseconds);
        Engine()->UpdateFrameTime();
        return Engine()->GetFrameTime();
    }

    // A presented frame that loses the device.
    void LoseDevice()
    {
        Device().Answer("Present", D3DERR_DEVICELOST);
        EXPECT_EQ(D3DERR_DEVICELOST, Engine()->Present(nullptr, nullptr));
        // A scripted answer holds until it is replaced, so without this line later presents would
        // lose the device again.
        Device().Answer("Present", D3D_OK);
        ASSERT_TRUE(Engine()->IsDeviceLost());
    }
};
}

TEST_F(EngineFrameTest, FrameTimeIsTheMeanOfTheLastTenCappedFrames)
{
    Engine()->ResetFrameTimer();
    EXPECT_FLOAT_EQ(0.0f, Engine()->GetFrameTime());
    // After the reset the empty sample counts once.
    EXPECT_FLOAT_EQ(10.0f, Frame(20));
    struct Step
    {
        double milliseconds;
        float average;
    };
    // Each average is the sum of the kept samples divided by their number. After the 5000 ms frame
    // that is (0 + 20 + 40 + 1024) / 4 = 271, where the raw time would give 1265. Once ten samples
    // are held the divisor stays 10 and the oldest one leaves: 20 + 40 + 1024 + 7 * 10 = 1154.
    const Step steps[] = {
        { 40, 20.0f },                // 0, 20, 40
        { 5000, (60 + 1024) / 4.0f }, // a long frame enters as 1024
        { 10, (1094) / 5.0f },
        { 10, 1104 / 6.0f },
        { 10, 1114 / 7.0f },
        { 10, 1124 / 8.0f },
        { 10, 1134 / 9.0f },
        { 10, 1144 / 10.0f },
        { 10, 1154 / 10.0f }, // the history is full: the 0 drops out
        { 10, 1144 / 10.0f }, // then the 20
    };
    for (const Step& step : steps)
        EXPECT_NEAR(step.average, Frame(step.milliseconds), 0.01f) << step.milliseconds;
}

TEST(KepEngineFrameTime, FirstMeasureIsTheRawTime)
{
    ScriptedEngine scripted;
    ASSERT_EQ(0, scripted.Create());
    // ResetFrameTimer is not called here, so no empty sample takes part: the result is 33 and not
    // (0 + 33) / 2 = 16.5.
    scripted.clock.AdvanceMs(33);
    scripted.engine->UpdateFrameTime();
    EXPECT_NEAR(33.0f, scripted.engine->GetFrameTime(), 0.01f);
}

TEST_F(EngineFrameTest, BeginFrameSetsTheFrameStates)
{
    // Drops the calls made while the engine was created, so the counts below belong to this frame
    // alone.
    Device().ClearCalls();
    ASSERT_EQ(0, Engine()->BeginFrame());
    EXPECT_EQ(1u, Device().CountOf("BeginScene"));
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), Device().RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_GREATEREQUAL), Device().RenderState(D3DRS_ALPHAFUNC));
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), Device().RenderState(D3DRS_DESTBLEND));
    EXPECT_EQ(0u, Device().RenderState(D3DRS_AMBIENT));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), Device().TextureStageState(1, D3DTSS_ALPHAOP));
    EXPECT_EQ(0, Engine()->Clear(0xFF000000));
    EXPECT_EQ(0, Engine()->EndFrame());
    EXPECT_EQ(1u, Device().CountOf("EndScene"));
    EXPECT_EQ(0, Engine()->Present(nullptr, nullptr));
    EXPECT_EQ(1u, Device().CountOf("Present"));
}

TEST_F(EngineFrameTest, RunFrameIsAWholeFrameInOneCall)
{
    Device().ClearCalls();
    EXPECT_EQ(0, Engine()->RunFrame());
    const size_t begin = Device().IndexOf("BeginScene");
    // Each search starts at the index found by the one before, which makes this a check of the
    // order and not just of the presence of the calls.
    const size_t clear = Device().IndexOf("Clear", begin);
    const size_t end = Device().IndexOf("EndScene", clear);
    ASSERT_NE(std::string::npos, end);
    EXPECT_NE(std::string::npos, Device().IndexOf("Present", end));
    ASSERT_EQ(1u, Device().Clears().size());
    EXPECT_EQ(0xFF0000FFu, Device().Clears()[0].colour);
}

TEST_F(EngineFrameTest, LostDeviceSkipsFramesUntilItCanBeReset)
{
    LoseDevice();
    // Nothing is presented while lost.
    Device().ClearCalls();
    EXPECT_EQ(0, Engine()->Present(nullptr, nullptr));
    EXPECT_EQ(0u, Device().CountOf("Present"));

    // One answer is used up per BeginFrame: two frames are skipped, and the third finds a device
    // that can be reset.
    Device().AnswerSequence("TestCooperativeLevel", { D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET });
    EXPECT_EQ(D3DERR_DEVICELOST, Engine()->BeginFrame());
    EXPECT_EQ(D3DERR_DEVICELOST, Engine()->BeginFrame());
    EXPECT_EQ(0u, Device().Resets().size());
    // The lost callback does not run when Present fails. It is held back until the device reports
    // that a reset is possible.
    EXPECT_TRUE(g_callbacks.empty());

    EXPECT_EQ(0, Engine()->BeginFrame());
    EXPECT_FALSE(Engine()->IsDeviceLost());
    EXPECT_EQ(1u, Device().Resets().size());
    // Three waits for three BeginFrame calls, so the frame that recovers the device is counted as
    // well.
    EXPECT_EQ(std::vector<DWORD>({ 50, 50, 50 }), ScriptedEngine::Sleeps());
    EXPECT_EQ(1u, Device().CountOf("BeginScene"));
}

TEST_F(EngineFrameTest, CallbacksRunBeforeReleaseAndAfterRestore)
{
    LoseDevice();
    Device().Answer("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    ASSERT_EQ(0, Engine()->BeginFrame());

    ASSERT_EQ(2u, g_callbacks.size());
    // The client lets go while the engine's objects are still alive ...
    EXPECT_EQ("lost", g_callbacks[0].name);
    EXPECT_TRUE(g_callbacks[0].debugFontAlive);
    EXPECT_TRUE(g_callbacks[0].light0Enabled);
    EXPECT_EQ(0u, g_callbacks[0].deviceResets);
    // ... and restores after all of them are back.
    EXPECT_EQ("reset", g_callbacks[1].name);
    EXPECT_TRUE(g_callbacks[1].debugFontAlive);
    EXPECT_TRUE(g_callbacks[1].light0Enabled);
    EXPECT_EQ(1u, g_callbacks[1].deviceResets);
}

TEST_F(EngineFrameTest, ResetRestoresTheKeptTransformsAndConstants)
{
    D3DXMATRIX view;
    // A view that translates by (1, 2, 3) puts the camera at (-1, -2, -3). That is why the matrix
    // keeps 2 in _42 while the camera constant in register 10 holds -2 as its second component.
    // The 1 in register 4 is _41, moved to the end of the first row by transposing.
    D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
    Engine()->SetTransform(D3DTS_VIEW, &view);
    LoseDevice();
    Device().Answer("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    Device().ClearCalls();
    ASSERT_EQ(0, Engine()->BeginFrame());

    const size_t reset = Device().IndexOf("Reset");
    ASSERT_NE(std::string::npos, reset);
    // Searching from the Reset onwards proves that the constants were sent again afterwards, not
    // just left over from the earlier SetTransform.
    EXPECT_NE(std::string::npos, Device().IndexOf("SetVertexShaderConstantF", reset));
    const D3DMATRIX* kept = Device().Transform(D3DTS_VIEW);
    ASSERT_NE(nullptr, kept);
    EXPECT_FLOAT_EQ(2.0f, kept->_42);
    EXPECT_FLOAT_EQ(-2.0f, Device().VertexShaderConstant(10)[1]);
    EXPECT_FLOAT_EQ(1.0f, Device().VertexShaderConstant(4)[3]);
}

TEST_F(EngineFrameTest, GivesUpOnceAfter512FailedResets)
{
    MessageBoxRecorder boxes;
    LoseDevice();
    Device().Answer("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    Device().Answer("Reset", D3DERR_INVALIDCALL);
    // The engine must stay quiet up to and including the 512th failure: each attempt reaches
    // Reset, and no box is shown yet.
    for (int attempt = 0; attempt < 512; ++attempt)
        ASSERT_NE(0, Engine()->BeginFrame());
    EXPECT_EQ(512u, Device().CountOf("Reset"));
    EXPECT_TRUE(boxes.Boxes().empty());
    // The device-lost callback ran once: a failed reset releases nothing twice.
    EXPECT_EQ(1u, g_callbacks.size());

    // The 513th shows the box and posts the quit; later frames neither reset nor box again.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_NE(0, Engine()->BeginFrame());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(L"Dx9 not support H/W", boxes.Boxes()[0].text);
    EXPECT_EQ(L"Check your video", boxes.Boxes()[0].caption);
    EXPECT_EQ(512u, Device().CountOf("Reset"));
    MSG message;
    bool quit = false;
    // Reads the queue to its end instead of stopping at the quit message. PM_REMOVE takes that
    // message out, so it cannot reach a later test that runs on this thread.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        quit = quit || message.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(EngineFrameTest, OnlyFailuresInARowCountTowardsGivingUp)
{
    // Six resets fail in all, but each success sets the counter back to 0, so it never gets past
    // 2.
    for (int loss = 0; loss < 3; ++loss)
    {
        LoseDevice();
        Device().AnswerSequence("Reset", { D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, D3D_OK });
        Device().Answer("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
        EXPECT_NE(0, Engine()->BeginFrame());
        EXPECT_NE(0, Engine()->BeginFrame());
        EXPECT_EQ(2, KepEngine::GetResetAttemptCount());
        EXPECT_EQ(0, Engine()->BeginFrame());
        EXPECT_EQ(0, KepEngine::GetResetAttemptCount());
    }
}

// Display switches need the engine's own window.
struct EngineFullScreenTest : EngineFrameTest
{
    bool OwnWindow() const override { return true; }
};

TEST_F(EngineFullScreenTest, SwitchesOnlyWhenTheModeChanges)
{
    Device().ClearCalls();
    // The engine is already windowed, so asking for windowed mode again must touch neither the
    // device nor the callbacks.
    EXPECT_EQ(0, Engine()->SetFullScreen(false));
    EXPECT_TRUE(Device().Calls().empty());
    EXPECT_TRUE(g_callbacks.empty());

    ASSERT_EQ(0, Engine()->SetFullScreen(true));
    EXPECT_TRUE(Engine()->GetParams().m_fullScreen);
    ASSERT_EQ(1u, Device().Resets().size());
    EXPECT_FALSE(Device().Resets()[0].Windowed);
    // The mask keeps only the popup and caption bits. Equality with WS_POPUP therefore means that
    // the first is set and that no caption bit remains.
    EXPECT_EQ(static_cast<LONG>(WS_POPUP),
              GetWindowLongA(Engine()->GetWindowHandle(), GWL_STYLE) & static_cast<LONG>(WS_POPUP | WS_CAPTION));
    ASSERT_EQ(2u, g_callbacks.size());
    EXPECT_TRUE(g_callbacks[1].debugFontAlive);
}

TEST_F(EngineFullScreenTest, AFailedSwitchIsRetriedByTheNextFrame)
{
    Device().Answer("Reset", D3DERR_INVALIDCALL);
    EXPECT_EQ(1, Engine()->SetFullScreen(true));
    // The engine's objects are released: nothing may be drawn with them.
    EXPECT_TRUE(Engine()->IsDeviceLost());
    EXPECT_EQ(nullptr, Engine()->GetDebugFont());

    // The device itself reports nothing wrong; the next frame resets anyway.
    Device().Answer("Reset", D3D_OK);
    Device().Answer("TestCooperativeLevel", D3D_OK);
    ASSERT_EQ(0, Engine()->BeginFrame());
    EXPECT_FALSE(Engine()->IsDeviceLost());
    ASSERT_NE(nullptr, Engine()->GetDebugFont());
    EXPECT_NE(nullptr, Engine()->GetDebugFont()->GetVertexBuffer());
    // The failed switch already ran the lost callback, and the retry adds only the reset one. A
    // second "lost" would make this 3.
    ASSERT_EQ(2u, g_callbacks.size());
    EXPECT_EQ("reset", g_callbacks[1].name);
}

TEST_F(EngineFrameTest, EndFrameDrawsTheFpsTextOnlyWhenAsked)
{
    ASSERT_EQ(0, Engine()->BeginFrame());
    // Cleared between BeginFrame and EndFrame, so the draws looked at below can only come from
    // EndFrame.
    Device().ClearCalls();
    Engine()->EndFrame();
    EXPECT_TRUE(Device().Draws().empty());

    Engine()->ShowFps(true);
    ASSERT_EQ(0, Engine()->BeginFrame());
    Device().ClearCalls();
    Engine()->EndFrame();
    EXPECT_FALSE(Device().Draws().empty());
    // The vertex format identifies the draw as text from the engine's font.
    EXPECT_EQ(static_cast<DWORD>(KepGdiFont::VertexFvf), Device().Draws()[0].fvf);
}
