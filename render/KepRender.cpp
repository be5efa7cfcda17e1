/*
 * Picks a Direct3D 9 display mode and depth format and creates the device from them. InitDirect3D
 * must run first: it fills m_adapters with checked modes, and device creation works from the first
 * record. CreateDevice then goes through ChooseDisplayMode, FillPresentParameters and
 * CreateHalDevice, with m_chosenMode and m_presentParameters carrying the decisions from step to
 * step. Once a device exists, its back buffer and depth surface are fetched and m_clearFlags
 * follows the depth format. FallBackToSoftwareVertexProcessing repeats the later steps with the
 * same parameters and a changed mode record.
 */
#include "render/KepRender.h"

#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepMessageBox.h"
#include "engine/include/KepText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const DWORD kVertexShader11 = D3DVS_VERSION(1, 1);

void DebugPrint(const char* format, ...) KEP_PRINTF_FORMAT(1, 2);

void DebugPrint(const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    KepFormatV(text, sizeof(text), format, args);
    va_end(args);
    OutputDebugStringA(text);
}

// D3DFMT_D16 gives 16, and so does any format not named here, D3DFMT_UNKNOWN included.
int DepthBitsOf(D3DFORMAT depthFormat)
{
    return (depthFormat == D3DFMT_D24S8 || depthFormat == D3DFMT_D24X8) ? 24 : 16;
}

bool IsSixteenBitFormat(D3DFORMAT format)
{
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// The distinct modes of one adapter (refresh rates dropped) and the formats they came in,
// the desktop format first.
struct GatheredModes
{
    D3DDISPLAYMODE modes[kMaxGatheredModes];
    uint32_t modeCount;
    // Three slots are enough: the desktop format plus the two that GatherModes walks. Duplicates
    // are not added, so an X8R8G8B8 desktop uses two at most.
    D3DFORMAT formats[3];
    uint32_t formatCount;

    // The refresh rate is not compared, so 1024x768 at 60 Hz and at 85 Hz count as one mode.
    bool Contains(const D3DDISPLAYMODE& mode) const
    {
        for (uint32_t i = 0; i < modeCount; ++i)
        {
            if (modes[i].Width == mode.Width && modes[i].Height == mode.Height && modes[i].Format == mode.Format)
                return true;
        }
        return false;
    }

    void AddFormat(D3DFORMAT format)
    {
        for (uint32_t i = 0; i < formatCount; ++i)
        {
            if (formats[i] == format)
                return;
        }
        if (formatCount < sizeof(formats) / sizeof(formats[0]))
            formats[formatCount++] = format;
    }
};

// Appends to gathered, whose counts the caller must have set. The 32-bit format is walked first,
// so its modes take their places ahead of the R5G6B5 ones when the limit is reached.
void GatherModes(IDirect3D9* direct3d, UINT ordinal, GatheredModes* gathered)
{
    static const D3DFORMAT kWalkedFormats[] = { D3DFMT_X8R8G8B8, D3DFMT_R5G6B5 };
    for (D3DFORMAT walked : kWalkedFormats)
    {
        const UINT count = direct3d->GetAdapterModeCount(ordinal, walked);
        for (UINT index = 0; index < count; ++index)
        {
            D3DDISPLAYMODE mode;
            if (FAILED(direct3d->EnumAdapterModes(ordinal, walked, index, &mode)))
                continue;
            if (mode.Width < 640 || mode.Height < 480)
                continue;
            mode.RefreshRate = 0;
            if (gathered->Contains(mode))
                continue;
            // Drivers may list many more sizes than the game can use; the first ones are kept.
            if (gathered->modeCount == kMaxGatheredModes)
                return;
            gathered->modes[gathered->modeCount++] = mode;
            gathered->AddFormat(mode.Format);
        }
    }
}

}

// Leaves everything empty without touching Direct3D. The zeroed adapter table makes ChosenMode
// answer null, and CreateDevice refuses to run while m_direct3d is null.
KepRender::KepRender()
    : m_direct3d(nullptr), m_device(nullptr), m_backBuffer(nullptr), m_depthSurface(nullptr), m_viewportSaved(false),
      m_adapterCount(0), m_created(false), m_callerWindow(false), m_fixedFunctionOnly(false),
      m_useEnumeratedVertexProcessing(false), m_backBufferWidth(0), m_backBufferHeight(0), m_depthBits(24),
      m_clearFlags(D3DCLEAR_ZBUFFER), m_maxTextureBlendStages(0), m_lightCount(0), m_maxVertexShaderConstants(0),
      m_maxSimultaneousTextures(0), m_vertexShaderLevel(0), m_pixelShaderLevel(0), m_fogStart(20.0f), m_fogEnd(1000.0f),
      m_alphaBlend(false), m_renderToSurfaceSupported(false), m_renderToSurface(false), m_renderTargetTexture(nullptr),
      m_renderTargetSurface(nullptr), m_renderToSurfaceObject(nullptr), m_fullScreenQuad(nullptr),
      m_previewQuad(nullptr)
{
    memset(&m_presentParameters, 0, sizeof(m_presentParameters));
    memset(&m_savedViewport, 0, sizeof(m_savedViewport));
    memset(m_adapters, 0, sizeof(m_adapters));
    memset(&m_caps, 0, sizeof(m_caps));
    memset(&m_desktopMode, 0, sizeof(m_desktopMode));
    memset(m_auxSurfaces, 0, sizeof(m_auxSurfaces));
    memset(&m_renderToSurfaceViewport, 0, sizeof(m_renderToSurfaceViewport));
}

bool KepRender::InitDirect3D(IDirect3D9* direct3d)
{
    if (direct3d == nullptr)
        return false;
    // Stored before the enumeration, which calls through it. It stays stored even when no adapter
    // is usable and the answer is false.
    m_direct3d = direct3d;
    if (!EnumerateAdapters())
        return false;

    // The enumerated vertex processing flags are used only from vertex shader 1.1 up; below that,
    // or when the caps call fails, CreateHalDevice takes software processing. The major version
    // sits above the minor one in the number, so a plain >= orders versions correctly.
    D3DCAPS9 caps;
    if (SUCCEEDED(m_direct3d->GetDeviceCaps(m_adapters[0].m_ordinal, D3DDEVTYPE_HAL, &caps)) &&
        caps.VertexShaderVersion >= kVertexShader11)
        m_useEnumeratedVertexProcessing = true;
    return true;
}

bool KepRender::EnumerateAdapters()
{
    memset(m_adapters, 0, sizeof(m_adapters));
    m_adapterCount = 0;
    const UINT ordinals = m_direct3d->GetAdapterCount();
    // If ordinal 0 has no usable mode and ordinal 1 has, the record of ordinal 1 lands in
    // m_adapters[0]. Calls to Direct3D therefore pass m_ordinal, not the record's index.
    for (UINT ordinal = 0; ordinal < ordinals && m_adapterCount < kMaxAdapters; ++ordinal)
    {
        KepAdapterInfo* info = &m_adapters[m_adapterCount];
        // An adapter without usable modes leaves its slot to the next one.
        if (EnumerateAdapter(ordinal, info))
            ++m_adapterCount;
        else
            memset(info, 0, sizeof(*info));
    }
    return m_adapterCount != 0;
}

// Fills one record in stages: identity, gathered and sorted modes, a device check per format, then
// the mode list with its default. On false the record may be partly written, which is why the
// caller clears it.
bool KepRender::EnumerateAdapter(UINT ordinal, KepAdapterInfo* info)
{
    info->m_ordinal = ordinal;
    if (FAILED(m_direct3d->GetAdapterIdentifier(ordinal, 0, &info->m_identifier)) ||
        FAILED(m_direct3d->GetAdapterDisplayMode(ordinal, &info->m_desktopMode)))
        return false;
    info->m_deviceCount = 0;

    GatheredModes gathered;
    gathered.modeCount = 0;
    gathered.formatCount = 0;
    // Must come before GatherModes: it fixes the desktop format at index 0, which the use of
    // usable[0] and depth[0] below relies on.
    gathered.AddFormat(info->m_desktopMode.Format);
    GatherModes(m_direct3d, ordinal, &gathered);
    qsort(gathered.modes, gathered.modeCount, sizeof(gathered.modes[0]), CompareModes);

    info->m_deviceType = D3DDEVTYPE_HAL;
    // Zeroed caps read as no hardware transform, so a failed call leads to software vertex
    // processing.
    if (FAILED(m_direct3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &info->m_caps)))
        memset(&info->m_caps, 0, sizeof(info->m_caps));
    KepCopyText(info->m_deviceDescription, sizeof(info->m_deviceDescription), "HAL");
    info->m_windowedCapable = false;
    info->m_modeCount = 0;

    // These run parallel to gathered.formats: one index gives the format, its behaviour flags and
    // its depth format. Checking by format means three rounds of driver calls at most, not one for
    // each mode.
    bool usable[3] = {};
    DWORD behaviour[3] = {};
    D3DFORMAT depth[3] = {};
    for (uint32_t f = 0; f < gathered.formatCount; ++f)
    {
        const D3DFORMAT format = gathered.formats[f];
        if (FAILED(m_direct3d->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, format, format, FALSE)))
            continue;
        behaviour[f] = (info->m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                               : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        usable[f] = FindDepthStencilFormat(ordinal, D3DDEVTYPE_HAL, format, &depth[f]);
    }

    for (uint32_t m = 0; m < gathered.modeCount; ++m)
    {
        const D3DDISPLAYMODE& mode = gathered.modes[m];
        // The gathered formats are distinct, so a mode matches one at most and yields no more than
        // one record. The sorted order carries over to m_modes.
        for (uint32_t f = 0; f < gathered.formatCount; ++f)
        {
            if (!usable[f] || gathered.formats[f] != mode.Format || info->m_modeCount == kMaxAdapterModes)
                continue;
            KepModeInfo& added = info->m_modes[info->m_modeCount++];
            added.m_width = mode.Width;
            added.m_height = mode.Height;
            added.m_format = mode.Format;
            added.m_behaviourFlags = behaviour[f];
            added.m_depthFormat = depth[f];
        }
    }

    // The last 1024x768 mode, unless a 16-bit one comes first.
    info->m_chosenMode = 0;
    // With 1024x768 listed in both formats, the sort puts R5G6B5 first and the loop stops there.
    // With X8R8G8B8 alone it runs on and keeps that one. Without a 1024x768 mode, index 0 remains.
    for (uint32_t m = 0; m < info->m_modeCount; ++m)
    {
        const KepModeInfo& mode = info->m_modes[m];
        if (mode.m_width != 1024 || mode.m_height != 768)
            continue;
        info->m_chosenMode = m;
        if (IsSixteenBitFormat(mode.m_format))
            break;
    }

    info->m_windowedCapable = usable[0];
    info->m_desktopDepthFormat = usable[0] ? depth[0] : D3DFMT_UNKNOWN;
    if (info->m_modeCount != 0)
        info->m_deviceCount = 1;
    return info->m_deviceCount != 0;
}

// Order for qsort: format first, then width, then height, the sizes ascending. The default-mode
// loop in EnumerateAdapter depends on the 16-bit modes coming first.
int KepRender::CompareModes(const void* first, const void* second)
{
    const D3DDISPLAYMODE* a = static_cast<const D3DDISPLAYMODE*>(first);
    const D3DDISPLAYMODE* b = static_cast<const D3DDISPLAYMODE*>(second);
    // Format descending puts R5G6B5 (23) before X8R8G8B8 (22).
    if (a->Format != b->Format)
        return a->Format > b->Format ? -1 : 1;
    if (a->Width != b->Width)
        return a->Width < b->Width ? -1 : 1;
    if (a->Height != b->Height)
        return a->Height < b->Height ? -1 : 1;
    return 0;
}

// Takes the first candidate that passes both checks, so D24X8 wins over D16 and the stencil format
// is the last resort. On false *depthFormat keeps its old value.
bool KepRender::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT format, D3DFORMAT* depthFormat)
{
    static const D3DFORMAT kCandidates[] = { D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D24S8 };
    for (D3DFORMAT candidate : kCandidates)
    {
        // This call asks whether the depth format is available under the display format; the next
        // asks whether it can be paired with a render target of that format.
        if (FAILED(m_direct3d->CheckDeviceFormat(adapter, deviceType, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                                 candidate)))
            continue;
        if (FAILED(m_direct3d->CheckDepthStencilMatch(adapter, deviceType, format, format, candidate)))
            continue;
        *depthFormat = candidate;
        return true;
    }
    return false;
}

// Null means there is no mode to create a device from. The pointer leads into the table itself, so
// a write through it lasts; FallBackToSoftwareVertexProcessing uses that.
KepModeInfo* KepRender::ChosenMode()
{
    KepAdapterInfo& adapter = m_adapters[0];
    if (adapter.m_modeCount == 0 || adapter.m_chosenMode >= adapter.m_modeCount)
        return nullptr;
    return &adapter.m_modes[adapter.m_chosenMode];
}

// Moves m_chosenMode to the requested size and format if they are listed. Otherwise the earlier
// choice stands, and that still counts as success: false means there is no valid mode at all.
bool KepRender::ChooseDisplayMode(const KepEngineInitParams* constParams)
{
    // The engine hands over its own record; the colour bits are written back into it.
    KepEngineInitParams* params = const_cast<KepEngineInitParams*>(constParams);
    KepAdapterInfo& adapter = m_adapters[0];

    if (params->m_colourBits == 0)
        params->m_colourBits = 24;
    // 24 is the only value that asks for 32-bit formats; any other, 32 included, asks for 16 bits.
    const D3DFORMAT wanted = params->m_colourBits == 24 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;

    // Needs an exact match of width, height and format. m_chosenMode changes only on a hit, so a
    // failed search leaves the default in place.
    auto find = [&adapter, params](D3DFORMAT format)
    {
        for (uint32_t m = 0; m < adapter.m_modeCount; ++m)
        {
            const KepModeInfo& mode = adapter.m_modes[m];
            if (mode.m_width == static_cast<uint32_t>(params->m_width) &&
                mode.m_height == static_cast<uint32_t>(params->m_height) && mode.m_format == format)
            {
                adapter.m_chosenMode = m;
                return true;
            }
        }
        return false;
    };

    // For example, 800x600 at 24 bits without an X8R8G8B8 entry is searched again as R5G6B5, and
    // params then holds 16. With a caller's window there is no second search.
    if (!find(wanted) && !m_callerWindow)
    {
        params->m_colourBits = 16;
        find(D3DFMT_R5G6B5);
    }

    const KepModeInfo* chosen = ChosenMode();
    if (chosen == nullptr)
        return false;
    m_depthBits = DepthBitsOf(chosen->m_depthFormat);
    return true;
}

// Turns the chosen mode into m_presentParameters. With a 1024x768 default and a 1000x700 window,
// the back buffer becomes 1000x700 in the desktop format. Full screen keeps the chosen mode,
// because the display can switch only to a mode the adapter lists.
void KepRender::FillPresentParameters(const KepEngineInitParams* params)
{
    const KepAdapterInfo& adapter = m_adapters[0];
    const KepModeInfo* chosen = ChosenMode();
    if (chosen == nullptr || FAILED(m_direct3d->GetAdapterDisplayMode(adapter.m_ordinal, &m_desktopMode)))
        return;

    UINT width = chosen->m_width;
    UINT height = chosen->m_height;
    D3DFORMAT format = chosen->m_format;
    D3DFORMAT depthFormat = chosen->m_depthFormat;
    // A chosen mode of another size than the window (the enumeration's default, when the adapter
    // lists none of the window's size) would stretch or crop the whole picture into the window:
    // the back buffer is then the window's size in the desktop's format.
    const bool windowMissesChosenSize = static_cast<UINT>(params->m_width) != chosen->m_width ||
                                        static_cast<UINT>(params->m_height) != chosen->m_height;
    if (!params->m_fullScreen && windowMissesChosenSize && adapter.m_windowedCapable && params->m_width > 0 &&
        params->m_height > 0)
    {
        width = static_cast<UINT>(params->m_width);
        height = static_cast<UINT>(params->m_height);
        // The format the enumeration checked, with its depth format.
        format = adapter.m_desktopMode.Format;
        depthFormat = adapter.m_desktopDepthFormat;
    }

    m_backBufferWidth = width;
    m_backBufferHeight = height;
    // Set again because the window case may have replaced the depth format that ChooseDisplayMode
    // read.
    m_depthBits = DepthBitsOf(depthFormat);
    D3DPRESENT_PARAMETERS& present = m_presentParameters;
    memset(&present, 0, sizeof(present));
    present.BackBufferWidth = width;
    present.BackBufferHeight = height;
    present.BackBufferFormat = format;
    // D3DSWAPEFFECT_COPY accepts no more than one back buffer.
    present.BackBufferCount = 1;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.MultiSampleQuality = 0;
    // A caller's window may be presented into partly, so its back buffer must survive Present.
    present.SwapEffect = m_callerWindow ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = params->m_window;
    present.Windowed = params->m_fullScreen ? FALSE : TRUE;
    // Direct3D makes the depth surface together with the device; FetchBackBufferSurfaces picks it
    // up afterwards.
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = depthFormat;
    present.Flags = 0;
    // Direct3D requires 0 for a window; in full screen it stands for the default rate.
    present.FullScreen_RefreshRateInHz = 0;
    present.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
}

// Uses m_presentParameters as they stand, so they must be filled first. m_device is assigned only
// on success.
bool KepRender::CreateHalDevice()
{
    const KepModeInfo* chosen = ChosenMode();
    if (m_direct3d == nullptr || chosen == nullptr)
        return false;

    const DWORD behaviour =
        m_useEnumeratedVertexProcessing ? chosen->m_behaviourFlags : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const KepAdapterInfo& adapter = m_adapters[0];
    IDirect3DDevice9* device = nullptr;
    const HRESULT result =
        m_direct3d->CreateDevice(adapter.m_ordinal, adapter.m_deviceType, m_presentParameters.hDeviceWindow, behaviour,
                                 &m_presentParameters, &device);
    if (FAILED(result) || device == nullptr)
    {
        KepMessageBoxA(nullptr, "Not Support Video Card", "Error", MB_OK);
        return false;
    }
    m_device = device;
    // AddRef answers the raised count, so one less is the count before this probe. The Release
    // below balances it.
    const ULONG references = m_device->AddRef();
    DebugPrint("Cur. D3DDevice ref count=%lu  \n", references - 1);
    m_device->Release();
    return true;
}

// Answers 0 on success, E_FAIL for missing input or no mode, and 1 when the device could not be
// created. As 1 is positive, FAILED() does not catch it; compare with 0.
int KepRender::CreateDevice(const KepEngineInitParams* params, bool callerWindow)
{
    if (params == nullptr || m_direct3d == nullptr)
        return E_FAIL;
    // Set before the two steps that read it: the 16-bit retry in ChooseDisplayMode and the swap
    // effect in FillPresentParameters.
    m_callerWindow = callerWindow;
    if (!ChooseDisplayMode(params))
        return E_FAIL;
    FillPresentParameters(params);
    if (!CreateHalDevice())
        return 1;
    FetchBackBufferSurfaces();
    InitDeviceStates();
    m_created = true;
    m_renderToSurface = false;
    return 0;
}

int KepRender::FallBackToSoftwareVertexProcessing()
{
    KepModeInfo* chosen = ChosenMode();
    if (chosen == nullptr || m_device == nullptr)
        return 1;
    // Written into the mode record, so CreateHalDevice gets software processing whatever
    // m_useEnumeratedVertexProcessing says.
    chosen->m_behaviourFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    // The held surfaces belong to the old device: let go of them first, or it can never be freed.
    ReleaseDeviceObjects();
    const ULONG remaining = m_device->Release();
    m_device = nullptr;
    // A count above zero means something still refers to the old device, and no second one is then
    // tried. Either way of failing leaves m_device null.
    if (remaining != 0 || !CreateHalDevice())
    {
        m_created = false;
        return 1;
    }
    FetchBackBufferSurfaces();
    InitDeviceStates();
    return 0;
}

// Both getters add a reference, so the old surfaces are released first or they would leak. A depth
// failure is reported ahead of a back buffer failure, but the depth check still runs after the
// latter, so that m_clearFlags fits the surface.
HRESULT KepRender::FetchBackBufferSurfaces()
{
    ReleaseBackBufferSurfaces();
    m_clearFlags = D3DCLEAR_ZBUFFER;
    HRESULT result = m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &m_backBuffer);
    if (FAILED(result))
        m_backBuffer = nullptr;
    const HRESULT depthResult = m_device->GetDepthStencilSurface(&m_depthSurface);
    if (FAILED(depthResult))
    {
        m_depthSurface = nullptr;
        return depthResult;
    }
    const HRESULT checkResult = CheckDepthSurface();
    return FAILED(result) ? result : checkResult;
}

// Sets m_clearFlags from the real depth surface: D24S8 adds D3DCLEAR_STENCIL, D24X8 and D16 do
// not. Direct3D 9 fails a Clear that asks for stencil when the surface has none.
HRESULT KepRender::CheckDepthSurface()
{
    D3DSURFACE_DESC description;
    if (m_depthSurface == nullptr || FAILED(m_depthSurface->GetDesc(&description)))
        return E_FAIL;
    if (description.Usage == 0)
    {
        OutputDebugStringA("Backbuffer depth is not D3DUSAGE_DEPTHSTENCIL!\n");
        return E_FAIL;
    }
    if (description.Format == D3DFMT_D24S8 || description.Format == D3DFMT_D24X4S4 ||
        description.Format == D3DFMT_D15S1)
    {
        OutputDebugStringA("Depth buffer has stencil bits\n");
        m_clearFlags = D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
        return S_OK;
    }
    OutputDebugStringA("DepthBuffer does not have stencil bits!\n");
    m_clearFlags = D3DCLEAR_ZBUFFER;
    return S_OK;
}
