#include "client/app/CClientApp.h"

#include "client/app/ClientWiring.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/sound/CSoundManager.h"
#include "client/stages/CHouseVisit.h"
#include "engine/include/IKepInput.h"
#include "engine/include/IKepTextureHandle.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/files/SoundFixtures.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/handdown/ShellContextFixture.h"
#include "tests/support/platform/ScriptedDirectSound.h"
#include "tests/support/platform/ScriptedInput.h"
#include "tests/support/platform/TestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

int g_fullScreenResult = 0;
int g_fullScreenCalls = 0;

const int kKeyLeftAlt = 56;
const int kKeyEnter = 28;

class ClientAppFrame : public testing::Test
{
protected:
    ClientAppFrame() : m_current(m_folder.Path())
    {
        ON_CALL(m_display, SetFullScreen(testing::_))
            .WillByDefault(
                [](bool)
                {
                    ++g_fullScreenCalls;
                    return g_fullScreenResult;
                });
        g_fullScreenResult = 0;
        g_fullScreenCalls = 0;
        g_clientContext.Reset();
        g_clientContext.InitOptions();
        g_clientApp.ResetWindowedToggle();
        SetClientDevicesForTests(nullptr, &m_input);
    }
    ~ClientAppFrame() override
    {
        SetClientDevicesForTests(nullptr, nullptr);
        g_clientApp.ResetWindowedToggle();
        g_clientContext.Reset();
    }

    // One frame with Alt already held and Enter going down.
    bool AltEnterFrame()
    {
        m_input.m_held = { kKeyLeftAlt };
        m_input.m_pressed = { kKeyEnter };
        bool result = g_clientApp.Frame();
        m_input.m_held.clear();
        m_input.m_pressed.clear();
        return result;
    }

    std::string OptionFile() const { return TempDirectory::ReadFile(m_folder.Join("Save/Option.ini")); }

    TempDirectory m_folder;
    ScopedCurrentDirectory m_current;
    ScriptedInput m_input;
    // The engine whose display the options switch, as start-up hands it to the context.
    testing::NiceMock<MockKepEngine> m_display;
    ScopedHandDown<IKepEngine, SetDisplayEngine> m_displayLink{ &m_display };
};

class CountedTexture : public IKepTextureHandle
{
public:
    int releases = 0;

    void Release() override { ++releases; }
    IDirect3DBaseTexture9* GetTexture() override { return nullptr; }
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
};

// The application over an engine double and no input devices.
class ClientAppEngine : public testing::Test
{
protected:
    ClientAppEngine()
    {
        g_clientContext.Reset();
        g_clientContext.InitOptions();
        SetClientDevicesForTests(&m_engine, nullptr);
    }
    ~ClientAppEngine() override
    {
        SetClientDevicesForTests(nullptr, nullptr);
        g_clientContext.Reset();
        KepSetDataKey(nullptr);
    }

    testing::NiceMock<MockKepEngine> m_engine;
};

// Start-up's sound step over a scripted device, in a folder of its own with Save/Config.ini
// and Res/; the configuration and context are start-up's defaults. When it goes the sound
// manager holds no list, music or device again and looks for its sounds as before.
class ClientAppSound : public testing::Test
{
protected:
    ClientAppSound() : m_current(m_folder.Path())
    {
        g_clientConfig = CClientConfig();
        g_clientContext.Reset();
        Sound()->SetDirectSoundCreate(ScriptedDirectSound::Create);
    }
    ~ClientAppSound() override
    {
        CSoundManager* sound = Sound();
        sound->ReleaseAllSounds();
        sound->SetBGMEnabled(true);
        sound->SetRegionFolder(nullptr);
        // A tune that cannot be opened lets the scripted track go and keeps none.
        sound->PlayBGMFile("Res/sound/None.ogg", FALSE);
        m_device.createAnswer = DSERR_NODRIVER;
        sound->Initialize(nullptr, DSSCL_PRIORITY);
        sound->SetDirectSoundCreate(nullptr);
        g_clientContext.Reset();
    }

    static CSoundManager* Sound() { return CSoundManager::GetInstance(); }

    // Save/Config.ini with these lines in its Default section, read as start-up reads it.
    void Configure(const std::string& lines)
    {
        g_clientConfig = CClientConfig();
        m_folder.WriteFile("Save/Config.ini", "[Default]\n" + lines);
        ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
    }

    static std::string Wave(int frames)
    {
        return SoundFixtures::WaveFile(1, 22050, 16, SoundFixtures::ToneSamples(1, 22050, frames));
    }

    TempDirectory m_folder;
    ScopedCurrentDirectory m_current;
    ScopedValue<CClientConfig> m_config{ g_clientConfig };
    ScriptedDirectSound m_device;
};

POINT WindowTopLeft(HWND window)
{
    RECT area = {};
    GetWindowRect(window, &area);
    return { area.left, area.top };
}

}

TEST(ClientApp, ClampsTheFrameTime)
{
    const float cases[][2] = {
        { 2000.0f, 1024.0f }, { 1024.0f, 1024.0f }, { 16.5f, 16.5f }, { 0.0f, 0.0f }, { -3.0f, 0.0f }
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], CClientApp::ClampFrameTime(c[0])) << c[0];
}

TEST(ClientApp, NamesScreenShotsByTimeAndFormat)
{
    SYSTEMTIME time = {};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = 7;
    time.wMinute = 8;
    time.wSecond = 9;
    time.wMilliseconds = 42;
    char path[256];
    CClientApp::FormatScreenShotPath(path, sizeof(path), time, 0);
    EXPECT_STREQ("ScreenShot/20260305_0708_09_042.jpg", path);
    CClientApp::FormatScreenShotPath(path, sizeof(path), time, 1);
    EXPECT_STREQ("ScreenShot/20260305_0708_09_042.bmp", path);
}

TEST(ClientApp, NeedsOneLauncherArgument)
{
    EXPECT_FALSE(CClientApp::HasLauncherArgument(nullptr));
    EXPECT_FALSE(CClientApp::HasLauncherArgument(""));
    EXPECT_FALSE(CClientApp::HasLauncherArgument(" \t "));
    EXPECT_TRUE(CClientApp::HasLauncherArgument("0"));
    EXPECT_TRUE(CClientApp::HasLauncherArgument("  0"));
}

TEST(ClientApp, HookLetsPaintAndCloseThroughWhileAHouseVisitIsUnderWay)
{
    struct Case
    {
        UINT message;
        bool pending;
        LRESULT expected;
    };
    // Before start-up finishes, everything not taken goes on to the engine (1).
    const Case cases[] = {
        { WM_KEYDOWN, false, 1 }, { WM_KEYDOWN, true, 0 }, { WM_MOUSEMOVE, true, 0 },
        { WM_PAINT, true, 1 },    { WM_CLOSE, true, 1 },   { WM_DESTROY, true, 1 },
    };
    for (const Case& c : cases)
    {
        CHouseVisit::GetInstance()->Reset();
        if (c.pending)
            CHouseVisit::GetInstance()->RequestOwnHouse();
        EXPECT_EQ(c.expected, ClientWndProc(nullptr, c.message, 0, 0)) << c.message << " " << c.pending;
    }
    CHouseVisit::GetInstance()->Reset();
}

namespace
{

// As the engine's window procedure: the hook first, and its 0 ends the message there.
LRESULT CALLBACK HookedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (ClientWndProc(window, message, wParam, lParam) == 0)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

}

// A paint the hook swallowed would leave the window invalid, so the message loop would get
// WM_PAINT again at once and never reach a frame that carries the visit on.
TEST(ClientApp, APaintDuringAHouseVisitIsDoneOnceSoTheMessageLoopEmpties)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = HookedWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KorvelHookedWindow";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, L"KorvelHookedWindow", L"hooked", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    std::unique_ptr<HWND__, BOOL(WINAPI*)(HWND)> destroyed(window, DestroyWindow);
    ScopedReset visit([] { CHouseVisit::GetInstance()->Reset(); });

    CHouseVisit::GetInstance()->RequestOwnHouse();
    InvalidateRect(window, nullptr, FALSE);
    int paints = 0;
    MSG message;
    for (int pumped = 0; pumped < 100 && PeekMessageW(&message, window, 0, 0, PM_REMOVE); ++pumped)
    {
        if (message.message == WM_PAINT)
            ++paints;
        DispatchMessageW(&message);
    }
    EXPECT_EQ(1, paints);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

TEST(ClientApp, HookTakesTheCaptionPressSoTheSystemMoveLoopNeverStarts)
{
    EXPECT_EQ(0, ClientWndProc(nullptr, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(10, 20)));
    EXPECT_EQ(1, ClientWndProc(nullptr, WM_NCLBUTTONUP, HTCAPTION, 0));
    EXPECT_EQ(1, ClientWndProc(nullptr, WM_NCLBUTTONDOWN, HTCLIENT, 0));
}

TEST_F(ClientAppFrame, AltEnterTogglesTheWindowedOptionAndRewritesTheOptionFile)
{
    bool windowed = g_clientContext.GetOptions().m_windowed != 0;
    EXPECT_TRUE(AltEnterFrame());
    EXPECT_EQ(!windowed, g_clientContext.GetOptions().m_windowed != 0);
    EXPECT_NE(std::string::npos, OptionFile().find(windowed ? "GraphicWindowed=F" : "GraphicWindowed=T"));
    EXPECT_EQ(1, g_fullScreenCalls);

    // Enter alone, or Alt going down with Enter, is no toggle.
    m_input.m_pressed = { kKeyEnter };
    EXPECT_TRUE(g_clientApp.Frame());
    m_input.m_pressed = { kKeyLeftAlt, kKeyEnter };
    EXPECT_TRUE(g_clientApp.Frame());
    EXPECT_EQ(1, g_fullScreenCalls);

    EXPECT_TRUE(AltEnterFrame());
    EXPECT_EQ(windowed, g_clientContext.GetOptions().m_windowed != 0);
}

// The toggle flips a copy of the option taken at its first press, whatever the options screen
// sets between two presses.
TEST_F(ClientAppFrame, AltEnterFlipsTheCopyOfTheOptionTakenAtItsFirstPress)
{
    struct Step
    {
        int setBefore;
        int windowedAfter;
    };
    const Step steps[] = { { 1, 0 }, { 1, 1 }, { 0, 0 }, { 0, 1 } };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.setBefore);
        g_clientContext.GetOptions().m_windowed = step.setBefore;
        EXPECT_TRUE(AltEnterFrame());
        EXPECT_EQ(step.windowedAfter, g_clientContext.GetOptions().m_windowed);
    }
    // A new run takes a new copy.
    g_clientApp.ResetWindowedToggle();
    g_clientContext.GetOptions().m_windowed = 0;
    EXPECT_TRUE(AltEnterFrame());
    EXPECT_EQ(1, g_clientContext.GetOptions().m_windowed);
}

TEST_F(ClientAppFrame, AFailedDisplaySwitchEndsEveryLaterToggleFrameButNoOtherFrame)
{
    g_fullScreenResult = 1;
    EXPECT_FALSE(AltEnterFrame());
    EXPECT_TRUE(g_clientApp.Frame());
    EXPECT_TRUE(g_clientApp.Frame());
    // The switch works now and is applied, but the run's failure still ends the toggle's frame.
    g_fullScreenResult = 0;
    const int windowed = g_clientContext.GetOptions().m_windowed;
    EXPECT_FALSE(AltEnterFrame());
    EXPECT_NE(windowed, g_clientContext.GetOptions().m_windowed);
    EXPECT_EQ(2, g_fullScreenCalls);
    EXPECT_TRUE(g_clientApp.Frame());
}

TEST_F(ClientAppEngine, AddsEveryNamedTextureFolderOfTheList)
{
    struct Case
    {
        const char* name;
        std::string tree;
        bool found;
        std::vector<std::string> folders;
    };
    TempDirectory emptyTree;
    const std::string fixtures = ShellFixturesPath() + "/Install";
    // Entries without a folder name, and elements other than TexDir, add nothing.
    const Case cases[] = {
        { "listed", fixtures, true, { "Res/Tex/Court/", "Res/Tex/Crowd/" } },
        { "no TexDirList", fixtures + "/TexDirNoList", false, {} },
        { "no file", emptyTree.Path(), false, {} },
    };
    KepSetDataKey(kShellFixturesKey);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedCurrentDirectory current(c.tree);
        std::vector<std::string> added;
        ON_CALL(m_engine, AddTexturePath(testing::_))
            .WillByDefault([&added](const char* folder) { added.push_back(folder); });
        EXPECT_EQ(c.found, g_clientApp.LoadTextureDirectories());
        EXPECT_EQ(c.folders, added);
    }
}

TEST_F(ClientAppEngine, DrawsTheLoadingPictureOnlyOnAUsableDeviceAndReleasesItAfter)
{
    using testing::_;
    EXPECT_CALL(m_engine, BeginFrame()).WillOnce(testing::Return(D3DERR_DEVICELOST));
    EXPECT_CALL(m_engine, CreateKepTextureFromFile(_, _, _, _, _)).Times(0);
    EXPECT_CALL(m_engine, Present(_, _)).Times(0);
    g_clientApp.ShowLoadingScreen();
    testing::Mock::VerifyAndClearExpectations(&m_engine);

    g_clientContext.SetLanguage(CClientContext::LanguageGerman);
    CountedTexture picture;
    {
        testing::InSequence order;
        EXPECT_CALL(m_engine, BeginFrame()).WillOnce(testing::Return(0));
        EXPECT_CALL(m_engine,
                    CreateKepTextureFromFile(testing::StrEq("Res/Ad/EU/Loading_de"), 1, 0, D3DFMT_A8R8G8B8, _))
            .WillOnce(testing::DoAll(testing::SetArgPointee<4>(&picture), testing::Return(0)));
        EXPECT_CALL(m_engine, Clear(0xFFFF0000));
        EXPECT_CALL(m_engine, EndFrame());
        EXPECT_CALL(m_engine, Present(nullptr, nullptr));
    }
    g_clientApp.ShowLoadingScreen();
    EXPECT_EQ(1, picture.releases);
}

// Start-up deletes what killed saves of the options, the chat macros and screenshots left, and
// nothing else of that extension.
TEST(ClientApp, StartUpDeletesOnlyTheTemporaryFilesOfItsOwnSaves)
{
    TempDirectory folder;
    ScopedCurrentDirectory current(folder.Path());
    ASSERT_TRUE(folder.MakeFolder("Res"));
    ASSERT_TRUE(folder.WriteFile("Res/Script.res", "pack"));
    ASSERT_TRUE(folder.MakeFolder("Save"));
    ASSERT_TRUE(folder.MakeFolder("ScreenShot"));
    const char* const leftovers[] = { "Save/Option.ini.tmp", "Save/ChatMacro.dat.tmp",
                                      "ScreenShot/20260101_1200_00_000.jpg.tmp",
                                      "ScreenShot/20260101_1200_00_001.bmp.tmp" };
    const char* const players[] = { "Save/notes.tmp", "Save/Config.ini.tmp", "ScreenShot/holiday.jpg.tmp",
                                    "ScreenShot/mine.tmp" };
    for (const char* path : leftovers)
        ASSERT_TRUE(folder.WriteFile(path, "cut"));
    for (const char* path : players)
        ASSERT_TRUE(folder.WriteFile(path, "mine"));

    EXPECT_TRUE(g_clientApp.CheckDirectories());
    for (const char* path : leftovers)
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.Join(path).c_str())) << path;
    for (const char* path : players)
        EXPECT_EQ("mine", TempDirectory::ReadFile(folder.Join(path))) << path;
}

// The hook takes the caption press; the frames then move the real window after the cursor.
TEST_F(ClientAppEngine, CaptionDragMovesTheWindowWithTheCursorUntilTheButtonIsReleased)
{
    // Hidden: under Wine without a window manager, destroying a shown window waits two seconds.
    TestWindow dragWindow(WS_POPUP, 100, 100, 200, 150);
    HWND window = dragWindow.Handle();
    ASSERT_NE(nullptr, window);
    ON_CALL(m_engine, GetWindowHandle()).WillByDefault(testing::Return(window));
    g_clientContext.GetOptions().m_clipCursor = 1;

    ASSERT_TRUE(SetCursorPos(150, 110));
    EXPECT_EQ(0, ClientWndProc(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(150, 110)));
    struct Step
    {
        POINT cursor;
        POINT topLeft;
    };
    // Each position is measured from where the drag started, not added to the last move.
    const Step steps[] = { { { 180, 150 }, { 130, 140 } }, { { 170, 130 }, { 120, 120 } }, { { 90, 60 }, { 40, 50 } } };
    for (const Step& step : steps)
    {
        SetCursorPos(step.cursor.x, step.cursor.y);
        EXPECT_TRUE(g_clientApp.Frame());
        POINT topLeft = WindowTopLeft(window);
        EXPECT_EQ(step.topLeft.x, topLeft.x) << step.cursor.x << "," << step.cursor.y;
        EXPECT_EQ(step.topLeft.y, topLeft.y) << step.cursor.x << "," << step.cursor.y;
    }

    // Releasing the button ends the drag and clips the cursor to the window again.
    ClientWndProc(window, WM_LBUTTONUP, 0, 0);
    RECT clip = {};
    GetClipCursor(&clip);
    EXPECT_EQ(40, clip.left);
    EXPECT_EQ(50, clip.top);
    EXPECT_EQ(240, clip.right);
    EXPECT_EQ(200, clip.bottom);
    SetCursorPos(60, 70);
    EXPECT_TRUE(g_clientApp.Frame());
    POINT topLeft = WindowTopLeft(window);
    EXPECT_EQ(40, topLeft.x);
    EXPECT_EQ(50, topLeft.y);

    ClipCursorToWindow(nullptr);
}

TEST_F(ClientAppSound, TheConfigurationsMusicSwitchDecidesWhetherMusicPlays)
{
    m_folder.WriteFile("Res/sound/soundlist.txt", "ZOP_STUDIO\nVERSION 1\nCOUNT 0\n");
    ASSERT_TRUE(SoundFixtures::WriteOggTone(m_folder.Join("Res/sound/BGM_LobbyGame.ogg"), 1, 22050, 0.2));
    struct Case
    {
        const char* config;
        bool plays;
    };
    // The kind is taken either way, as with the switch on.
    const Case cases[] = {
        { "EnableBGM = 1\n", true },
        { "EnableBGM = 0\n", false },
        { "SkipTitle = 1\n", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.config);
        ASSERT_NO_FATAL_FAILURE(Configure(c.config));
        g_clientApp.StartSound(nullptr);
        ASSERT_TRUE(Sound()->IsListLoaded());
        const size_t buffersBefore = m_device.requests.size();
        EXPECT_EQ(S_OK, Sound()->PlayBGM(0, TRUE));
        EXPECT_EQ(0, Sound()->GetBGMKind());
        EXPECT_EQ(c.plays, m_device.requests.size() > buffersBefore);
        Sound()->StopBGM();
    }
}

TEST_F(ClientAppSound, ListedSoundsAreLookedForInTheRegionFolderFirst)
{
    // The sample's region folder is "_EU"; its sounds lie in Res/Sound/EU.
    m_folder.WriteFile("Res/sound/soundlist.txt",
                       "ZOP_STUDIO\nVERSION 1\nCOUNT 3\n0 both.wav\n1 regional.wav\n2 plain.wav\n");
    m_folder.WriteFile("Res/Sound/EU/both.wav", Wave(300));
    m_folder.WriteFile("Res/Sound/both.wav", Wave(100));
    m_folder.WriteFile("Res/Sound/EU/regional.wav", Wave(50));
    m_folder.WriteFile("Res/Sound/plain.wav", Wave(70));
    ASSERT_NO_FATAL_FAILURE(Configure(""));
    g_clientApp.StartSound(nullptr);
    ASSERT_TRUE(Sound()->IsListLoaded());
    ASSERT_EQ(3u, Sound()->GetSoundCount());
    // 16-bit mono: two bytes a frame.
    std::vector<DWORD> sizes;
    for (const ScriptedDirectSound::BufferRequest& request : m_device.requests)
        sizes.push_back(request.bytes);
    EXPECT_EQ((std::vector<DWORD>{ 600, 100, 140 }), sizes);
}
