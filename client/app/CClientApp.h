#pragma once

#include "client/sound/CThread.h"
#include "engine/include/KepPlatform.h"

class IKepEngine;
class IKepInput;

// The application: runs start-up, one frame whenever no window message waits, and shutdown.
// It never starts a thread; the base only carries its idle state.
class CClientApp : public CThread
{
public:
    enum
    {
        WindowWidth = 1024,
        WindowHeight = 768,
        LevelCount = 50,
        MaxFrameMilliseconds = 1024,
        StageLogin = 1,
        StageLogo = 4,
    };

    CClientApp();
    ~CClientApp() override;

    bool Create(HINSTANCE instance, const char* commandLine);
    bool Initialize();
    bool Frame();
    void Shutdown();

    bool CheckDirectories();
    bool LoadTextureDirectories();
    // The sound device and the effect list, with the configuration's music switch and the
    // region folder handed to the sound manager first; a list that fails only warns.
    void StartSound(HWND window);
    void ShowLoadingScreen();
    void SaveScreenShot();
    // The next Alt+Enter takes a new copy of the windowed option (a new run, a test).
    void ResetWindowedToggle();

    HINSTANCE GetInstanceHandle() const { return m_instance; }

    // At least one argument after the program name (the launcher passes "0").
    static bool HasLauncherArgument(const char* commandLine);
    // Clamped to 0..1024 ms.
    static float ClampFrameTime(float milliseconds);
    // "ScreenShot/YYYYMMDD_HHMM_SS_mmm.jpg" (or .bmp for format 1).
    static int FormatScreenShotPath(char* buffer, size_t size, const SYSTEMTIME& time, int format);

private:
    CClientApp(const CClientApp&) = delete;
    CClientApp& operator=(const CClientApp&) = delete;

    bool InitializeSteps();
    bool FrameSteps();
    void ReportFrameTime();
    // Sections of the engine's profile, only while m_profileFrames.
    void ProfileBegin(const char* section);
    void ProfileEnd(const char* section);

    HINSTANCE m_instance;
    const char* m_commandLine;
    // Set by the environment variable KORVEL_FRAME_TIMES: every frame's wall time goes to the
    // standard error as "frame-ms <milliseconds>", for the road benchmark.
    bool m_reportFrameTimes;
    // Set by the environment variable KORVEL_PROFILE: the frame's steps are the engine's profile
    // sections, and the engine writes their sums to the standard error (the benches read them).
    bool m_profileFrames;
    LARGE_INTEGER m_lastFrameCounter;
    // The windowed mode that Alt+Enter flips, copied from the option at its first press.
    bool m_windowedToggleTaken;
    bool m_windowedToggle;
};

extern CClientApp g_clientApp;

// Releases everything start-up built, in a fixed order; tolerates a partial start-up.
void ShutdownClient();
// The engine's message hook: 0 takes the message, 1 lets the engine handle it.
LRESULT CALLBACK ClientWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Clips the cursor to the window's client area (only with the ClipCursor option) or, with null,
// releases it. 0 without a change.
BOOL ClipCursorToWindow(HWND window);
void OnDeviceLostCallback();
void OnDeviceResetCallback();

// The engine and input of the running client; null outside start-up..shutdown.
IKepEngine* GetClientEngine();
IKepInput* GetClientInput();
// Tests run frames and the hook over doubles; shutdown clears both.
void SetClientDevicesForTests(IKepEngine* engine, IKepInput* input);
