/*
 * Answers the adapter, mode, capability and format queries of IDirect3D9 from tables a test fills
 * in, and hands out one scripted device, so device-selection code can run without a graphics card.
 * Adapter queries look up their row through Find. The device-type, format and depth-stencil checks
 * are logged first and then answered by CheckAnswer. CreateDevice logs its arguments, applies the
 * scripted refusals and passes the presentation parameters on to the device. The tables are read
 * at each call, so a test may change them between calls.
 */
#include "tests/support/platform/ScriptedDirect3D.h"

#include <cstring>

// Passing this before construction ends works because the device's constructor only stores the
// pointer and calls static functions of this class.
ScriptedDirect3D::ScriptedDirect3D() : m_device(this)
{
}

D3DCAPS9 ScriptedDirect3D::Caps(DWORD devCaps, DWORD vertexShaderVersion, DWORD pixelShaderVersion)
{
    D3DCAPS9 caps;
    // Fields not set below stay zero, so any capability not listed here reads as absent.
    memset(&caps, 0, sizeof(caps));
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = devCaps;
    caps.VertexShaderVersion = vertexShaderVersion;
    caps.PixelShaderVersion = pixelShaderVersion;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxVertexShaderConst = 256;
    caps.MaxActiveLights = 8;
    caps.MaxStreams = 16;
    return caps;
}

D3DDISPLAYMODE ScriptedDirect3D::Mode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate)
{
    D3DDISPLAYMODE mode;
    mode.Width = width;
    mode.Height = height;
    mode.RefreshRate = refreshRate;
    mode.Format = format;
    return mode;
}

ScriptedAdapter ScriptedDirect3D::Adapter(std::vector<D3DDISPLAYMODE> modes, D3DFORMAT desktopFormat, D3DCAPS9 caps)
{
    ScriptedAdapter adapter;
    adapter.description = "Scripted adapter";
    adapter.desktop = Mode(1280, 1024, desktopFormat, 60);
    adapter.modes = std::move(modes);
    adapter.caps = caps;
    return adapter;
}

const ScriptedAdapter* ScriptedDirect3D::Find(UINT adapter) const
{
    // The returned pointer goes into the vector, so it is good only until adapters is changed.
    return adapter < adapters.size() ? &adapters[adapter] : nullptr;
}

HRESULT ScriptedDirect3D::CheckAnswer(ScriptedCheck check, UINT adapter, D3DFORMAT format,
                                      D3DFORMAT checkedFormat) const
{
    if (Find(adapter) == nullptr)
        return D3DERR_INVALIDCALL;
    // Order matters: a wildcard row placed before a specific row of the same check answers first,
    // and the specific row is not reached.
    for (const ScriptedCheckAnswer& row : checkAnswers)
    {
        if (row.check == check && (row.adapter == kScriptedAnyAdapter || row.adapter == adapter) &&
            (row.format == D3DFMT_UNKNOWN || row.format == format) &&
            (row.checkedFormat == D3DFMT_UNKNOWN || row.checkedFormat == checkedFormat))
            return row.answer;
    }
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::GetAdapterIdentifier(UINT adapter, DWORD,
                                                                 D3DADAPTER_IDENTIFIER9* identifier)
{
    const ScriptedAdapter* found = Find(adapter);
    if (found == nullptr)
        return D3DERR_INVALIDCALL;
    memset(identifier, 0, sizeof(*identifier));
    // The copy leaves out the last byte, which the memset has zeroed, so a long description is cut
    // but still terminated.
    strncpy(identifier->Description, found->description.c_str(), sizeof(identifier->Description) - 1);
    strncpy(identifier->Driver, "scripted.dll", sizeof(identifier->Driver) - 1);
    // Adapter 0 reports 1 and adapter 1 reports 2, so ids are distinct and not zero.
    identifier->DeviceId = adapter + 1;
    return D3D_OK;
}

UINT STDMETHODCALLTYPE ScriptedDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    const ScriptedAdapter* found = Find(adapter);
    UINT count = 0;
    // An unknown adapter fails the loop condition at once and counts zero modes.
    for (size_t i = 0; found != nullptr && i < found->modes.size(); ++i)
        count += found->modes[i].Format == format ? 1 : 0;
    return count;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index,
                                                             D3DDISPLAYMODE* mode)
{
    const ScriptedAdapter* found = Find(adapter);
    if (found == nullptr)
        return D3DERR_INVALIDCALL;
    UINT seen = 0;
    for (const D3DDISPLAYMODE& listed : found->modes)
    {
        if (listed.Format != format)
            continue;
        // The index counts modes of the asked format alone. With X8R8G8B8, R5G6B5, X8R8G8B8
        // listed, index 1 of X8R8G8B8 gives the third entry.
        if (seen++ == index)
        {
            *mode = listed;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    const ScriptedAdapter* found = Find(adapter);
    if (found == nullptr)
        return D3DERR_INVALIDCALL;
    // A scripted failure leaves the caller's mode untouched.
    if (FAILED(found->displayModeAnswer))
        return found->displayModeAnswer;
    *mode = found->desktop;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT displayFormat,
                                                            D3DFORMAT backBufferFormat, WINBOOL windowed)
{
    // Logged before answering, so a check on an unknown adapter appears in the log too.
    m_checkCalls.push_back({ ScriptedCheck::DeviceType, adapter, displayFormat, backBufferFormat, 0, windowed });
    return CheckAnswer(ScriptedCheck::DeviceType, adapter, displayFormat, backBufferFormat);
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat,
                                                              DWORD usage, D3DRESOURCETYPE, D3DFORMAT checkFormat)
{
    m_checkCalls.push_back({ ScriptedCheck::DeviceFormat, adapter, adapterFormat, checkFormat, usage, FALSE });
    return CheckAnswer(ScriptedCheck::DeviceFormat, adapter, adapterFormat, checkFormat);
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, WINBOOL,
                                                                       D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels)
{
    // Just the no-multisampling type is offered, with one quality level. This check is neither
    // logged nor looked up in the answer table.
    if (qualityLevels != nullptr)
        *qualityLevels = type == D3DMULTISAMPLE_NONE ? 1 : 0;
    return type == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat,
                                                                   D3DFORMAT, D3DFORMAT depthStencilFormat)
{
    // The render-target format is not logged or matched; rows see the adapter format and the
    // depth-stencil format.
    m_checkCalls.push_back({ ScriptedCheck::DepthStencilMatch, adapter, adapterFormat, depthStencilFormat, 0, FALSE });
    return CheckAnswer(ScriptedCheck::DepthStencilMatch, adapter, adapterFormat, depthStencilFormat);
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps)
{
    const ScriptedAdapter* found = Find(adapter);
    if (found == nullptr)
        return D3DERR_INVALIDCALL;
    *caps = found->caps;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE ScriptedDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow,
                                                         DWORD behaviourFlags, D3DPRESENT_PARAMETERS* present,
                                                         IDirect3DDevice9** device)
{
    // The parameters are copied before any refusal, so failed attempts are logged as well; present
    // must not be null.
    m_createDeviceCalls.push_back({ adapter, deviceType, focusWindow, behaviourFlags, *present });
    *device = nullptr;
    if (Find(adapter) == nullptr)
        return D3DERR_INVALIDCALL;
    if (FAILED(createDeviceAnswer))
        return createDeviceAnswer;
    D3DDEVICE_CREATION_PARAMETERS creation = { adapter, deviceType, focusWindow, behaviourFlags };
    // The device takes its back-buffer and depth-stencil descriptions from these parameters, so
    // this comes before the caller receives the pointer.
    m_device.OnCreated(creation, *present);
    // The caller owns this reference. A second successful CreateDevice returns the same object
    // with one more reference.
    m_device.AddRef();
    *device = &m_device;
    return D3D_OK;
}
