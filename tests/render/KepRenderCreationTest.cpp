/*
 * Runs KepRender against a scripted Direct3D and checks how it gathers display modes, picks one,
 * creates a device from it and lets go of it again. Most tests fill in the script (adapter modes,
 * caps, check answers) and the creation record first, because Init and Create read them, and then
 * look at the renderer's state or at the calls the script recorded. Init stops after the adapters
 * and modes are gathered, while Create goes on to make the device. The mode tests come first, and
 * the device tests rely on the same sort order and default mode that those establish.
 */
#include "tests/render/RenderFixture.h"

#include "tests/support/handdown/MessageBoxRecorder.h"

#include <gtest/gtest.h>

namespace
{

struct Size
{
    UINT width;
    UINT height;
    D3DFORMAT format;
};

// Compares size and format alone. Depth format and behaviour flags take no part, so two modes that
// differ just in those count as equal here and the tests that care check them separately.
bool operator==(const KepModeInfo& mode, const Size& size)
{
    return mode.m_width == size.width && mode.m_height == size.height && mode.m_format == size.format;
}

// Keeps the order of the list, which matters: several tests hand the modes over unsorted to show
// that the result does not depend on the adapter's order. The refresh rate is left to the default
// of ScriptedDirect3D::Mode.
std::vector<D3DDISPLAYMODE> Modes(const std::vector<Size>& sizes)
{
    std::vector<D3DDISPLAYMODE> modes;
    for (const Size& size : sizes)
        modes.push_back(ScriptedDirect3D::Mode(size.width, size.height, size.format));
    return modes;
}

// X8 is also the format of the scripted desktop, so a check answer that rejects X8 takes away
// windowed use as well as the X8 modes.
const D3DFORMAT X8 = D3DFMT_X8R8G8B8;
const D3DFORMAT R5 = D3DFMT_R5G6B5;

}

TEST(KepRenderModes, GathersSortsAndFiltersTheAdapterModes)
{
    RenderFixture fixture;
    // The sizes sit on both sides of the lower limit: 639x480 and 640x479 each miss it by one
    // pixel and go, 640x480 stays. Of nine entries, counting the extra refresh rate below, two are
    // too small and one is a duplicate, which leaves six.
    std::vector<D3DDISPLAYMODE> listed = Modes({
        { 1024, 768, X8 },
        { 639, 480, X8 },
        { 640, 479, X8 },
        { 640, 480, X8 },
        { 800, 600, X8 },
        { 800, 480, X8 },
        { 1024, 768, R5 },
        { 640, 480, R5 },
    });
    // A second refresh rate of one size and format is the same mode.
    listed.push_back(ScriptedDirect3D::Mode(1024, 768, X8, 85));
    fixture.direct3d.adapters[0].modes = listed;
    ASSERT_TRUE(fixture.Init());

    // Sorted by format first, 16-bit before 32-bit, then by width, then by height: 800x480 comes
    // before 800x600, and 1024x768 in R5 comes before 640x480 in X8.
    const std::vector<Size> expected = {
        { 640, 480, R5 }, { 1024, 768, R5 }, { 640, 480, X8 }, { 800, 480, X8 }, { 800, 600, X8 }, { 1024, 768, X8 },
    };
    const std::vector<KepModeInfo> modes = ModesOf(fixture.render->GetAdapterInfo(0));
    // Has to stop the test on a mismatch, because the loop indexes modes by the length of
    // expected.
    ASSERT_EQ(expected.size(), modes.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(modes[i] == expected[i]) << "mode " << i << ": " << modes[i].m_width << "x" << modes[i].m_height;
}

TEST(KepRenderModes, DefaultIsThe16Bit1024x768ModeElseTheLast1024x768ElseTheFirst)
{
    struct Case
    {
        const char* name;
        std::vector<Size> modes;
        Size expected;
    };
    // The "first" mode is the first after sorting, not the first listed. In the last case
    // 1600x1200 is listed last, but it is the sole 16-bit mode, so it sorts to the front and
    // becomes the default.
    const Case cases[] = {
        { "both formats", { { 1024, 768, X8 }, { 1024, 768, R5 }, { 800, 600, R5 } }, { 1024, 768, R5 } },
        { "only 32-bit", { { 1024, 768, X8 }, { 800, 600, R5 }, { 1280, 1024, X8 } }, { 1024, 768, X8 } },
        { "no 1024x768", { { 1280, 1024, X8 }, { 800, 600, X8 }, { 1600, 1200, R5 } }, { 1600, 1200, R5 } },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.direct3d.adapters[0].modes = Modes(c.modes);
        ASSERT_TRUE(fixture.Init()) << c.name;
        const KepAdapterInfo& adapter = fixture.render->GetAdapterInfo(0);
        // m_chosenMode is an index into the sorted m_modes, so it is valid only together with that
        // order.
        EXPECT_TRUE(adapter.m_modes[adapter.m_chosenMode] == c.expected) << c.name;
    }
}

// Candidates are tried in the order D24X8, D16, D24S8. One is taken only if it passes both the
// device format check and the depth stencil match; failing either moves the search on to the next.
TEST(KepRenderModes, DepthFormatIsTheFirstCandidateThatPassesBothChecks)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptedCheckAnswer> answers;
        D3DFORMAT expected; // D3DFMT_UNKNOWN: the format is unusable
    };
    const UINT any = kScriptedAnyAdapter;
    // D3DFMT_UNKNOWN in an answer matches any format. In "only D24S8" the two earlier candidates
    // fail on different checks, D24X8 on the first and D16 on the second, so the case breaks if
    // either check is dropped.
    const Case cases[] = {
        { "all pass", {}, D3DFMT_D24X8 },
        { "no D24X8",
          { { ScriptedCheck::DeviceFormat, any, D3DFMT_UNKNOWN, D3DFMT_D24X8, D3DERR_NOTAVAILABLE } },
          D3DFMT_D16 },
        { "D24X8 does not match",
          { { ScriptedCheck::DepthStencilMatch, any, D3DFMT_UNKNOWN, D3DFMT_D24X8, D3DERR_NOTAVAILABLE } },
          D3DFMT_D16 },
        { "only D24S8",
          { { ScriptedCheck::DeviceFormat, any, D3DFMT_UNKNOWN, D3DFMT_D24X8, D3DERR_NOTAVAILABLE },
            { ScriptedCheck::DepthStencilMatch, any, D3DFMT_UNKNOWN, D3DFMT_D16, D3DERR_NOTAVAILABLE } },
          D3DFMT_D24S8 },
        { "none",
          { { ScriptedCheck::DeviceFormat, any, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, D3DERR_NOTAVAILABLE } },
          D3DFMT_UNKNOWN },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.direct3d.adapters[0].modes = Modes({ { 1024, 768, X8 } });
        fixture.direct3d.checkAnswers = c.answers;
        // With no depth format the adapter's single mode is dropped, no usable mode is left and
        // Init itself fails, so there is nothing further to read.
        if (c.expected == D3DFMT_UNKNOWN)
        {
            EXPECT_FALSE(fixture.Init()) << c.name;
            continue;
        }
        ASSERT_TRUE(fixture.Create()) << c.name;
        EXPECT_EQ(c.expected, fixture.render->GetAdapterInfo(0).m_modes[0].m_depthFormat) << c.name;
        EXPECT_EQ(c.expected, fixture.render->GetPresentParameters().AutoDepthStencilFormat) << c.name;
        // Depth bits leave out stencil and unused bits: D24X8 and D24S8 both count as 24, not 32.
        EXPECT_EQ(c.expected == D3DFMT_D16 ? 16 : 24, fixture.render->GetDepthBits()) << c.name;
    }
}

TEST(KepRenderModes, FormatsTheDeviceTypeCheckRejectsAreLeftOut)
{
    RenderFixture fixture;
    fixture.direct3d.checkAnswers = { { ScriptedCheck::DeviceType, kScriptedAnyAdapter, R5, R5, D3DERR_NOTAVAILABLE } };
    ASSERT_TRUE(fixture.Init());
    const KepAdapterInfo& adapter = fixture.render->GetAdapterInfo(0);
    for (const KepModeInfo& mode : ModesOf(adapter))
        EXPECT_EQ(X8, mode.m_format);
    EXPECT_TRUE(adapter.m_windowedCapable);
    // The device type checks all ask about full screen use, yet the adapter still came out as
    // windowed capable above. That flag therefore does not rest on a separate windowed query.
    for (const ScriptedDirect3D::CheckCall& call : fixture.direct3d.CheckCalls())
    {
        if (call.check == ScriptedCheck::DeviceType)
        {
            EXPECT_FALSE(call.windowed);
        }
    }
}

// Rejecting the desktop format costs the adapter its windowed use and its X8 modes, but not its
// slot: the one mode in another format is enough for Init to succeed.
TEST(KepRenderModes, AnUnusableDesktopFormatIsNotWindowedCapable)
{
    RenderFixture fixture;
    fixture.direct3d.checkAnswers = { { ScriptedCheck::DeviceType, kScriptedAnyAdapter, X8, X8, D3DERR_NOTAVAILABLE } };
    ASSERT_TRUE(fixture.Init());
    EXPECT_FALSE(fixture.render->GetAdapterInfo(0).m_windowedCapable);
    EXPECT_EQ(1u, fixture.render->GetAdapterInfo(0).m_modeCount);
}

TEST(KepRenderModes, BehaviourFlagsFollowTheHalTransformAndLighting)
{
    // modeFlags is what gathering stores in each mode and depends on the transform and lighting
    // cap alone. creationFlags is what reaches CreateDevice, where the vertex shader version
    // counts too.
    struct Case
    {
        DWORD devCaps;
        DWORD vertexShaderVersion;
        DWORD modeFlags;
        DWORD creationFlags;
    };
    // Hardware processing needs both the cap and shaders of at least 1.1. Version 2.0 without the
    // cap still gives software, and 1.1 is the lowest version that keeps hardware.
    const Case cases[] = {
        { D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), D3DCREATE_HARDWARE_VERTEXPROCESSING,
          D3DCREATE_HARDWARE_VERTEXPROCESSING },
        { 0, D3DVS_VERSION(2, 0), D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING },
        // Vertex shaders below 1.1: the mode says hardware, the device is made with software.
        { D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 0), D3DCREATE_HARDWARE_VERTEXPROCESSING,
          D3DCREATE_SOFTWARE_VERTEXPROCESSING },
        { D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 1), D3DCREATE_HARDWARE_VERTEXPROCESSING,
          D3DCREATE_HARDWARE_VERTEXPROCESSING },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.direct3d.adapters[0].caps = ScriptedDirect3D::Caps(c.devCaps, c.vertexShaderVersion);
        ASSERT_TRUE(fixture.Create());
        for (const KepModeInfo& mode : ModesOf(fixture.render->GetAdapterInfo(0)))
            EXPECT_EQ(c.modeFlags, mode.m_behaviourFlags);
        ASSERT_EQ(1u, fixture.direct3d.CreateDeviceCalls().size());
        EXPECT_EQ(c.creationFlags, fixture.direct3d.CreateDeviceCalls()[0].behaviourFlags);
    }
}

// A request for 0 or 24 bits searches the 32-bit modes, other values the 16-bit ones. If the
// 32-bit search fails, the size is tried again in 16 bits and 16 is written back, even when that
// retry finds nothing either. A caller's window skips the retry and leaves the bits alone.
TEST(KepRenderModes, ChoosesTheRequestedModeAndWritesBackTheColourBits)
{
    struct Case
    {
        const char* name;
        int colourBits;
        int width;
        int height;
        bool callerWindow;
        Size expected;
        int writtenBits;
    };
    // The modes sort to 800x600 R5, 1024x768 R5, 1024x768 X8, so the default is 1024x768 R5. For
    // 24 bits at 800x600 the renderer's own window gets 800x600 R5 through the retry, while a
    // caller's window stays on the default although that mode is listed.
    const Case cases[] = {
        { "0 chooses 32-bit", 0, 1024, 768, false, { 1024, 768, X8 }, 24 },
        { "24", 24, 1024, 768, false, { 1024, 768, X8 }, 24 },
        { "only 24 asks for 32-bit formats: 32 asks for 16", 32, 1024, 768, false, { 1024, 768, R5 }, 32 },
        { "16", 16, 1024, 768, false, { 1024, 768, R5 }, 16 },
        { "32-bit size missing falls back to 16", 24, 800, 600, false, { 800, 600, R5 }, 16 },
        { "size missing keeps the default", 24, 1600, 1200, false, { 1024, 768, R5 }, 16 },
        { "caller window keeps the default and the bits", 24, 1600, 1200, true, { 1024, 768, R5 }, 24 },
        { "caller window without the 32-bit size", 24, 800, 600, true, { 1024, 768, R5 }, 24 },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.direct3d.adapters[0].modes = Modes({ { 800, 600, R5 }, { 1024, 768, X8 }, { 1024, 768, R5 } });
        fixture.params.m_colourBits = c.colourBits;
        fixture.params.m_width = c.width;
        fixture.params.m_height = c.height;
        // Full screen uses the chosen mode as it is. In a window, a mode of another size would
        // give way to the window's size in the desktop format and hide which mode was chosen.
        fixture.params.m_fullScreen = true;
        ASSERT_TRUE(fixture.Create(c.callerWindow)) << c.name;
        const D3DPRESENT_PARAMETERS& present = fixture.render->GetPresentParameters();
        EXPECT_EQ(c.expected.width, present.BackBufferWidth) << c.name;
        EXPECT_EQ(c.expected.height, present.BackBufferHeight) << c.name;
        EXPECT_EQ(c.expected.format, present.BackBufferFormat) << c.name;
        EXPECT_EQ(c.writtenBits, fixture.params.m_colourBits) << c.name;
    }
}

// The mode is chosen as in full screen and then compared with the window's size. If they differ
// and the desktop format is usable, the back buffer takes the window's size in the desktop format;
// otherwise the chosen mode stands.
TEST(KepRenderDevice, AWindowedBackBufferIsTheChosenModeUnlessThatModeIsNotTheWindowsSize)
{
    struct Request
    {
        std::vector<Size> modes;
        int width;
        int height;
        int colourBits;
        bool callerWindow;
        bool desktopUsable;
    };
    struct Result
    {
        Size backBuffer;
        D3DFORMAT depthFormat;
        // Follows the mode search, not the final back buffer. For 1000x700 with 0 bits both
        // searches fail and 16 is written, though the back buffer ends up as X8.
        int writtenBits;
    };
    struct Case
    {
        const char* why;
        Request request;
        Result result;
    };
    // The default of this pair is 1024x768 R5, the sole 1024x768 mode. It matches a 1024x768
    // window by size, but not one of 1280x1024 or 1000x700.
    const std::vector<Size> both = { { 1280, 1024, X8 }, { 1024, 768, R5 } };
    const Case cases[] = {
        { "a listed 16-bit mode of the window's size is the back buffer",
          { both, 1024, 768, 16, false, true },
          { { 1024, 768, R5 }, D3DFMT_D16, 16 } },
        { "without a 32-bit mode of the window's size the 16-bit retry is the back buffer",
          { both, 1024, 768, 0, false, true },
          { { 1024, 768, R5 }, D3DFMT_D16, 16 } },
        { "a listed 32-bit mode of the window's size is the back buffer",
          { both, 1280, 1024, 0, false, true },
          { { 1280, 1024, X8 }, D3DFMT_D24X8, 24 } },
        { "a caller's window without its 32-bit mode takes the default, which has the window's size",
          { both, 1024, 768, 24, true, true },
          { { 1024, 768, R5 }, D3DFMT_D16, 24 } },
        { "no mode of the window's size (Xvfb lists 1280x1024 alone): the window's size in the desktop format",
          { { { 1280, 1024, X8 } }, 1024, 768, 0, false, true },
          { { 1024, 768, X8 }, D3DFMT_D24X8, 16 } },
        { "an unlisted size keeps the window's size in the desktop format",
          { both, 1000, 700, 0, false, true },
          { { 1000, 700, X8 }, D3DFMT_D24X8, 16 } },
        { "a size listed only in another format leaves a default of another size: the desktop format",
          { both, 1280, 1024, 16, false, true },
          { { 1280, 1024, X8 }, D3DFMT_D24X8, 16 } },
        { "without a usable desktop format the chosen mode is all there is",
          { both, 1000, 700, 0, false, false },
          { { 1024, 768, R5 }, D3DFMT_D16, 16 } },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.direct3d.adapters[0].modes = Modes(c.request.modes);
        // This assignment replaces the whole list, so it has to come before the push_back below,
        // or the depth answer would be lost. Rejecting X8 also removes the 1280x1024 mode, which
        // leaves 1024x768 R5 as the single choice.
        if (!c.request.desktopUsable)
            fixture.direct3d.checkAnswers = { { ScriptedCheck::DeviceType, kScriptedAnyAdapter, X8, X8,
                                                D3DERR_NOTAVAILABLE } };
        // 16-bit formats only find D16.
        fixture.direct3d.checkAnswers.push_back(
            { ScriptedCheck::DeviceFormat, kScriptedAnyAdapter, R5, D3DFMT_D24X8, D3DERR_NOTAVAILABLE });
        fixture.params.m_width = c.request.width;
        fixture.params.m_height = c.request.height;
        fixture.params.m_colourBits = c.request.colourBits;
        ASSERT_TRUE(fixture.Create(c.request.callerWindow)) << c.why;
        const D3DPRESENT_PARAMETERS& present = fixture.render->GetPresentParameters();
        EXPECT_TRUE(present.Windowed) << c.why;
        EXPECT_EQ(c.result.backBuffer.width, present.BackBufferWidth) << c.why;
        EXPECT_EQ(c.result.backBuffer.height, present.BackBufferHeight) << c.why;
        EXPECT_EQ(c.result.backBuffer.format, present.BackBufferFormat) << c.why;
        // Since R5 is limited to D16 here, the depth format shows which format it was looked up
        // for: D16 for an R5 back buffer, D24X8 for an X8 one. A depth format left over from the
        // chosen mode would fail the desktop format cases.
        EXPECT_EQ(c.result.depthFormat, present.AutoDepthStencilFormat) << c.why;
        EXPECT_EQ(c.result.depthFormat == D3DFMT_D16 ? 16 : 24, fixture.render->GetDepthBits()) << c.why;
        EXPECT_EQ(c.result.writtenBits, fixture.params.m_colourBits) << c.why;
    }
}

TEST(KepRenderDevice, FillsThePresentParametersFromTheChosenModeAndTheRecord)
{
    struct Case
    {
        bool fullScreen;
        bool callerWindow;
        BOOL windowed;
        D3DSWAPEFFECT swapEffect;
    };
    // A caller's window differs from the renderer's own in the swap effect, COPY instead of
    // DISCARD. It is windowed like the first case.
    const Case cases[] = {
        { false, false, TRUE, D3DSWAPEFFECT_DISCARD },
        { true, false, FALSE, D3DSWAPEFFECT_DISCARD },
        { false, true, TRUE, D3DSWAPEFFECT_COPY },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.params.m_fullScreen = c.fullScreen;
        // Not a real window. The value is only compared, to show that one handle arrives as both
        // the device window and the focus window.
        fixture.params.m_window = reinterpret_cast<HWND>(0x1234);
        ASSERT_TRUE(fixture.Create(c.callerWindow));
        // Reads the parameters as CreateDevice received them, not the renderer's own record of
        // them.
        const D3DPRESENT_PARAMETERS& present = fixture.direct3d.CreateDeviceCalls()[0].present;
        EXPECT_EQ(1024u, present.BackBufferWidth);
        EXPECT_EQ(768u, present.BackBufferHeight);
        EXPECT_EQ(X8, present.BackBufferFormat);
        EXPECT_EQ(1u, present.BackBufferCount);
        EXPECT_EQ(D3DMULTISAMPLE_NONE, present.MultiSampleType);
        EXPECT_EQ(c.swapEffect, present.SwapEffect);
        EXPECT_EQ(c.windowed, present.Windowed);
        EXPECT_EQ(fixture.params.m_window, present.hDeviceWindow);
        EXPECT_EQ(fixture.params.m_window, fixture.direct3d.CreateDeviceCalls()[0].focusWindow);
        EXPECT_TRUE(present.EnableAutoDepthStencil);
        EXPECT_EQ(D3DFMT_D24X8, present.AutoDepthStencilFormat);
        // Direct3D 9 requires a refresh rate of 0 in a window, and in full screen 0 leaves the
        // rate to the driver, so one value serves all three cases.
        EXPECT_EQ(0u, present.FullScreen_RefreshRateInHz);
        EXPECT_EQ(static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT), present.PresentationInterval);
        // The desktop is 1280x1024 while the back buffer is 1024x768, so a mix-up of the two sizes
        // would show.
        EXPECT_EQ(1280u, fixture.render->GetDesktopWidth());
        EXPECT_EQ(1024u, fixture.render->GetDesktopHeight());
        EXPECT_TRUE(fixture.render->IsCreated());
        EXPECT_FALSE(fixture.render->IsRenderToSurface());
    }
}

TEST(KepRenderDevice, AdaptersWithoutUsableModesLeaveTheirSlotAndTheDeviceUsesTheRecordsOrdinal)
{
    RenderFixture fixture;
    // Adapter 0 lists only modes below 640x480; adapter 1 is the one to use.
    fixture.direct3d.adapters[0].modes = Modes({ { 320, 240, X8 } });
    fixture.direct3d.adapters.push_back(ScriptedDirect3D::Adapter(Modes({ { 1024, 768, X8 } })));
    ASSERT_TRUE(fixture.Create());
    // Adapter 1 moves into slot 0, so slot and ordinal no longer agree. Device creation has to
    // pass m_ordinal, here 1; passing the slot number would open the adapter that was skipped.
    EXPECT_EQ(1u, fixture.render->GetAdapterCount());
    EXPECT_EQ(1u, fixture.render->GetAdapterInfo(0).m_ordinal);
    ASSERT_EQ(1u, fixture.direct3d.CreateDeviceCalls().size());
    EXPECT_EQ(1u, fixture.direct3d.CreateDeviceCalls()[0].adapter);
}

TEST(KepRenderDevice, KeepsAtMostTenAdaptersAndAHundredModes)
{
    RenderFixture fixture;
    std::vector<D3DDISPLAYMODE> many;
    // Widths run from 640 to 769 at height 480, all different and none below the minimum, so the
    // cap alone can shorten the list.
    for (UINT i = 0; i < 130; ++i)
        many.push_back(ScriptedDirect3D::Mode(640 + i, 480, X8));
    fixture.direct3d.adapters.clear();
    for (int i = 0; i < 12; ++i)
        fixture.direct3d.adapters.push_back(ScriptedDirect3D::Adapter(many));
    ASSERT_TRUE(fixture.Init());
    EXPECT_EQ(kMaxAdapters, fixture.render->GetAdapterCount());
    // Slot 9 is the last of the ten. Its ordinal of 9 shows that the first ten adapters are kept
    // in order and the last two are dropped.
    EXPECT_EQ(kMaxGatheredModes, fixture.render->GetAdapterInfo(9).m_modeCount);
    EXPECT_EQ(9u, fixture.render->GetAdapterInfo(9).m_ordinal);
}

TEST(KepRenderDevice, FailsWithoutDirect3DOrWithoutAnyUsableMode)
{
    KepRender render;
    EXPECT_FALSE(render.InitDirect3D(nullptr));

    RenderFixture noModes;
    noModes.direct3d.adapters[0].modes.clear();
    EXPECT_FALSE(noModes.Init());
    // After a failed Init there is no mode to create from, and CreateDevice answers E_FAIL. That
    // differs from the 1 it returns when Direct3D refuses the device.
    EXPECT_EQ(E_FAIL, noModes.render->CreateDevice(&noModes.params, false));

    RenderFixture noAdapters;
    noAdapters.direct3d.adapters.clear();
    EXPECT_FALSE(noAdapters.Init());
}

TEST(KepRenderDevice, ReportsAFailedCreationInABoxAndReturnsOne)
{
    RenderFixture fixture;
    fixture.direct3d.createDeviceAnswer = D3DERR_NOTAVAILABLE;
    // Has to exist before CreateDevice runs, so that the box raised there is recorded.
    MessageBoxRecorder boxes;
    ASSERT_TRUE(fixture.Init());
    // The result is a plain 1, not the HRESULT from Direct3D. Being positive, it does not satisfy
    // FAILED().
    EXPECT_EQ(1, fixture.render->CreateDevice(&fixture.params, false));
    EXPECT_FALSE(fixture.render->IsCreated());
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ(L"Not Support Video Card", boxes.Boxes()[0].text);
    EXPECT_EQ(L"Error", boxes.Boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Boxes()[0].type);
}

TEST(KepRenderDevice, ClearFlagsFollowTheDepthSurface)
{
    struct Case
    {
        D3DFORMAT depthFormat;
        DWORD usage;
        DWORD clearFlags;
    };
    // The stencil flag needs a format with stencil bits, be it 8, 4 or 1 of them, and a surface
    // whose usage is depth stencil. The last case has the format without the usage and gets no
    // stencil flag.
    const Case cases[] = {
        { D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL },
        { D3DFMT_D24X4S4, D3DUSAGE_DEPTHSTENCIL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL },
        { D3DFMT_D15S1, D3DUSAGE_DEPTHSTENCIL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL },
        { D3DFMT_D16, D3DUSAGE_DEPTHSTENCIL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER },
        { D3DFMT_D24X8, D3DUSAGE_DEPTHSTENCIL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER },
        // A depth surface that is not one: the flags stay at Z only.
        { D3DFMT_D24S8, 0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        ASSERT_TRUE(fixture.Create());
        // The surfaces are taken again after a reset, from what the device then reports.
        fixture.render->OnLostDevice();
        // The description has to change between the lost and the reset call, because the clear
        // flags are worked out when the surfaces are taken again.
        fixture.Device().depthStencilDescription.Format = c.depthFormat;
        fixture.Device().depthStencilDescription.Usage = c.usage;
        fixture.render->OnResetDevice();
        // Drops what creation and reset recorded, so that the single clear expected below is the
        // one made by the next call.
        fixture.Device().ClearCalls();
        EXPECT_EQ(D3D_OK, fixture.render->Clear(0xFF102030));
        ASSERT_EQ(1u, fixture.Device().Clears().size());
        const ScriptedDirect3DDevice::ClearCall& clear = fixture.Device().Clears()[0];
        EXPECT_EQ(c.clearFlags, clear.flags) << c.depthFormat;
        EXPECT_EQ(0xFF102030u, clear.colour);
        // No rectangles means the whole viewport is cleared; depth goes to the far value 1 and
        // stencil to 0.
        EXPECT_EQ(0u, clear.rectCount);
        EXPECT_FLOAT_EQ(1.0f, clear.z);
        EXPECT_EQ(0u, clear.stencil);
    }
}

TEST(KepRenderDevice, FallsBackToSoftwareVertexProcessing)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    // Success is 0 here. The fallback makes a second device rather than changing the first, which
    // is why two creation calls are expected.
    EXPECT_EQ(0, fixture.render->FallBackToSoftwareVertexProcessing());
    ASSERT_EQ(2u, fixture.direct3d.CreateDeviceCalls().size());
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING),
              fixture.direct3d.CreateDeviceCalls()[0].behaviourFlags);
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING),
              fixture.direct3d.CreateDeviceCalls()[1].behaviourFlags);
    // The back buffer surface has to be taken again from the new device, and a count of 1 shows
    // that the second creation left no extra reference behind.
    EXPECT_NE(nullptr, fixture.render->GetBackBufferSurface());
    EXPECT_EQ(1u, fixture.Device().RefCount());
}

TEST(KepRenderDevice, ReleaseLetsGoOfTheDeviceAndDirect3D)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    fixture.render->OnResetDevice();
    // Makes sure there is something to let go of; without it the zero counts below could pass for
    // a renderer that held nothing.
    EXPECT_NE(0u, fixture.Device().LiveObjectCount());
    // release() takes the renderer out of the fixture's ownership first, so the fixture does not
    // dispose of it a second time. fixture.render is empty afterwards, and the checks below use
    // only the scripted objects.
    fixture.render.release()->Release();
    EXPECT_EQ(0u, fixture.Device().LiveObjectCount());
    EXPECT_EQ(0u, fixture.Device().RefCount());
    EXPECT_EQ(0u, fixture.direct3d.RefCount());
}
