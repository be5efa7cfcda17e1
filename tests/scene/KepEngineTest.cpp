/*
 * Exercises how the engine is created, how its window answers messages and how it is released, all
 * through a ScriptedEngine whose switches a test sets before it calls Create. Where ownWindow is
 * set the engine makes its own window, which the test then reads back with Win32 calls; one test
 * hands in a caller's window instead. Two globals tie SwallowingHook to the tests: a test stores
 * the message to be swallowed in g_swallowed, and the hook adds up its calls in g_hookCalls.
 */
#include "engine/scene/KepGdiFont.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/handdown/MessageBoxRecorder.h"
#include "tests/support/platform/TestWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Runs on across the tests and is not set back by them, so a test that needs an exact number must
// compare it with the value it had before.
int g_hookCalls = 0;
// Zero is WM_NULL, so a test that stores zero lets every other message through.
UINT g_swallowed = 0;

// The result decides what happens next: 0 ends the handling of the message, as the WM_CLOSE steps
// in the last test show, and 1 passes it on to the engine.
LRESULT CALLBACK SwallowingHook(HWND, UINT message, WPARAM, LPARAM)
{
    ++g_hookCalls;
    return message == g_swallowed ? 0 : 1;
}

// Empties the thread's queue up to WM_QUIT. The messages on the way are dropped, not dispatched,
// and the code is written only when the result is true.
bool QuitPosted(WPARAM* code)
{
    MSG message;
    // The null window takes messages of the whole thread; WM_QUIT belongs to no window and would
    // be missed with a handle here.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        if (message.message == WM_QUIT)
        {
            *code = message.wParam;
            return true;
        }
    }
    return false;
}
}

TEST(KepEngineInstance, IsOneObjectUntilReleased)
{
    ScriptedEngine scripted;
    // GetKepEngine only looks the engine up, so it is null until CreateKepEngine has made one.
    EXPECT_EQ(nullptr, GetKepEngine());
    IKepEngine* first = CreateKepEngine();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CreateKepEngine());
    EXPECT_EQ(first, GetKepEngine());
    // One release is enough after two calls of CreateKepEngine: the second call returned the same
    // object without taking a further reference.
    first->Release();
    // No caller can reach the deleted engine.
    EXPECT_EQ(nullptr, GetKepEngine());
}

TEST(KepEngineCreate, MakesItsOwnWindowAndTellsTheCaller)
{
    ScriptedEngine scripted;
    scripted.ownWindow = true;
    // Starts as a failure, so the success found later must have been written by Create.
    scripted.status = IKepState(IKepState::KepStatusFailure);
    wcscpy(scripted.params.m_title, L"Korvel");
    g_swallowed = 0;
    scripted.params.m_messageHook = &SwallowingHook;

    ASSERT_EQ(0, scripted.Create());

    EXPECT_TRUE(scripted.status == IKepState::KepStatusSuccess);
    EXPECT_TRUE(scripted.engine->IsCreated());
    HWND window = scripted.engine->GetWindowHandle();
    ASSERT_NE(nullptr, window);
    // The handle is written back into the caller's parameters, which is how the caller learns of a
    // window it did not make.
    EXPECT_EQ(window, scripted.params.m_window);
    EXPECT_FALSE(scripted.engine->IsExternalWindow());
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    EXPECT_STREQ("KEP_APP", className);
    char title[80] = {};
    GetWindowTextA(window, title, sizeof(title));
    EXPECT_STREQ("Korvel", title);
    // The window may carry further style bits, so only these are masked out. WS_CAPTION is itself
    // two bits, which is why the result is compared with the whole mask and not just with zero.
    EXPECT_EQ(static_cast<LONG>(WS_POPUP | WS_CAPTION),
              GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_POPUP | WS_CAPTION));
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are the drawing size without caption
    // and borders.
    EXPECT_EQ(1024, client.right);
    EXPECT_EQ(768, client.bottom);

    int width = 0, height = 0;
    EXPECT_EQ(0, scripted.engine->GetScreenSize(&width, &height));
    EXPECT_EQ(1024, width);
    EXPECT_EQ(768, height);
    EXPECT_EQ(1024, scripted.engine->GetScreenWidth());

    const ScriptedDirect3DDevice& device = scripted.Device();
    const auto constant4 = device.VertexShaderConstant(4);
    EXPECT_FLOAT_EQ(1.0f, constant4[3]);
    EXPECT_FLOAT_EQ(0.0f, constant4[0]);
    EXPECT_TRUE(device.LightEnabled(2));
    EXPECT_NE(nullptr, scripted.engine->GetDebugFont());
    // The renderer of this system always has shaders, so no skinning palette is made.
    EXPECT_EQ(nullptr, scripted.engine->GetSkinningPalette());
    EXPECT_FALSE(scripted.engine->IsSoftwareSkinning());
    EXPECT_TRUE(scripted.engine->IsMipFiltering());
    EXPECT_FALSE(scripted.engine->IsLightMapModulate2x());
    EXPECT_NE(nullptr, KepEngine::GetRender());
    // The test sends no message of its own; making the window and asking for its title cause the
    // system to send some.
    EXPECT_GT(g_hookCalls, 0);
}

TEST(KepEngineCreate, CutsALongTitleTo63Bytes)
{
    ScriptedEngine scripted;
    scripted.ownWindow = true;
    // All 64 characters are non-zero, so the cut at 63 cannot come from a terminator inside the
    // text.
    for (int index = 0; index < 64; ++index)
        scripted.params.m_title[index] = static_cast<wchar_t>(L'a' + index % 26);
    ASSERT_EQ(0, scripted.Create());
    // Larger than the title, so that GetWindowTextA is not what shortens it.
    char title[128] = {};
    GetWindowTextA(scripted.engine->GetWindowHandle(), title, sizeof(title));
    EXPECT_EQ(63u, strlen(title));
}

namespace
{

// Windows of other test programs, or ones still being torn down, may be about: count instead.
int CountEngineWindows()
{
    int count = 0;
    // The null parent searches the top-level windows, and passing the last window found makes the
    // search go on behind it.
    for (HWND found = FindWindowExA(nullptr, nullptr, "KEP_APP", nullptr); found != nullptr;
         found = FindWindowExA(nullptr, found, "KEP_APP", nullptr))
        ++count;
    return count;
}

}

TEST(KepEngineCreate, UsesTheCallersWindowWithoutItsHook)
{
    ScriptedEngine scripted;
    // Taken before Create, so a higher count afterwards would mean that the engine had made a
    // window of its own.
    const int engineWindowsBefore = CountEngineWindows();
    TestWindow callerWindow(WS_POPUP, 0, 0, 1024, 768);
    HWND window = callerWindow.Handle();
    ASSERT_NE(nullptr, window);
    scripted.params.m_window = window;
    scripted.params.m_messageHook = &SwallowingHook;

    ASSERT_EQ(0, scripted.Create());

    EXPECT_EQ(window, scripted.engine->GetWindowHandle());
    EXPECT_TRUE(scripted.engine->IsExternalWindow());
    EXPECT_EQ(engineWindowsBefore, CountEngineWindows());
    // Display switches belong to the caller of a caller-owned window.
    EXPECT_EQ(1, scripted.engine->SetFullScreen(true));
    // Released before the scope ends, while callerWindow still holds its window, to show that the
    // engine does not destroy a window it was given.
    scripted.engine->Release();
    EXPECT_TRUE(IsWindow(window));
}

TEST(KepEngineCreate, EveryFailureWritesStatusOne)
{
    struct Case
    {
        const char* name;
        bool failRender;
        HRESULT createDevice;
        bool boxShown;
    };
    // In the first case the renderer itself is missing, so the device's answer plays no part and
    // no box appears. In the second the renderer exists but its device is refused.
    const Case cases[] = {
        { "renderer not made", true, D3D_OK, false },
        { "device not created", false, D3DERR_NOTAVAILABLE, true },
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Declared before the engine and so destroyed after it, which keeps the recorder in place
        // for the whole life of the engine.
        MessageBoxRecorder boxes;
        ScriptedEngine scripted;
        scripted.failRender = testCase.failRender;
        scripted.direct3d.createDeviceAnswer = testCase.createDevice;
        // The opposite of the expected result, so that a status left unwritten is noticed.
        scripted.status = IKepState(IKepState::KepStatusSuccess);

        EXPECT_EQ(1, scripted.Create());

        EXPECT_TRUE(scripted.status == IKepState::KepStatusFailure);
        EXPECT_FALSE(scripted.engine->IsCreated());
        EXPECT_EQ(nullptr, KepEngine::GetRender());
        // The renderer shows its own box first; the engine's comes last.
        ASSERT_EQ(testCase.boxShown, !boxes.Boxes().empty());
        if (testCase.boxShown)
        {
            EXPECT_EQ(L"RenderObjDevice_Create_Faile", boxes.Boxes().back().text);
            EXPECT_EQ(L"error", boxes.Boxes().back().caption);
        }
    }
}

TEST(KepEngineWindow, AnswersMessagesAsTheGameNeeds)
{
    ScriptedEngine scripted;
    scripted.ownWindow = true;
    g_swallowed = 0;
    scripted.params.m_messageHook = &SwallowingHook;
    ASSERT_EQ(0, scripted.Create());
    HWND window = scripted.engine->GetWindowHandle();

    struct Case
    {
        UINT message;
        WPARAM wParam;
    };
    // Each of these is answered 0 by the engine and never reaches the default procedure.
    const Case swallowed[] = {
        { WM_SYSKEYDOWN, VK_MENU },       { WM_SYSKEYUP, VK_MENU },           { WM_SYSCOMMAND, SC_KEYMENU },
        { WM_SYSCOMMAND, SC_SCREENSAVE }, { WM_SYSCOMMAND, SC_MONITORPOWER },
    };
    for (const Case& testCase : swallowed)
        EXPECT_EQ(0, SendMessageA(window, testCase.message, testCase.wParam, 0))
            << testCase.message << " " << testCase.wParam;

    // The wParam of WM_ACTIVATEAPP tells whether the application is being activated.
    SendMessageA(window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(scripted.engine->IsApplicationActive());
    SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(scripted.engine->IsApplicationActive());

    // A hook that swallows WM_CLOSE keeps the window open.
    g_swallowed = WM_CLOSE;
    // SendMessageA returns only after the window procedure has run, so the window can be checked
    // straight away.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    // A value the engine is not expected to post; the zero at the end must come from the message.
    WPARAM code = 99;
    EXPECT_FALSE(QuitPosted(&code));

    g_swallowed = 0;
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    // Also takes WM_QUIT off the queue, where it would otherwise end a message loop of a later
    // test on this thread.
    ASSERT_TRUE(QuitPosted(&code));
    EXPECT_EQ(0u, code);
}
