#pragma once

#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <string>
#include <vector>

// One adapter as the scripted Direct3D object reports it.
struct ScriptedAdapter
{
    std::string description;
    D3DDISPLAYMODE desktop;
    // EnumAdapterModes lists the modes of the asked format in this order.
    std::vector<D3DDISPLAYMODE> modes;
    D3DCAPS9 caps;
    HRESULT displayModeAnswer = D3D_OK;
};

enum class ScriptedCheck
{
    DeviceType,        // format: display format; checkedFormat: back-buffer format
    DeviceFormat,      // format: adapter format; checkedFormat: the format checked
    DepthStencilMatch, // format: adapter format; checkedFormat: depth-stencil format
};

// First matching row answers; D3DFMT_UNKNOWN and kScriptedAnyAdapter match anything.
// Checks that match no row succeed.
struct ScriptedCheckAnswer
{
    ScriptedCheck check;
    UINT adapter;
    D3DFORMAT format;
    D3DFORMAT checkedFormat;
    HRESULT answer;
};

const UINT kScriptedAnyAdapter = ~0u;

// An IDirect3D9 that answers from its adapter table and check table, and hands out its one
// scripted device. Owned by the test; Release never deletes it.
class ScriptedDirect3D : public ScriptedUnknown<IDirect3D9>
{
public:
    struct CreateDeviceCall
    {
        UINT adapter;
        D3DDEVTYPE deviceType;
        HWND focusWindow;
        DWORD behaviourFlags;
        D3DPRESENT_PARAMETERS present;
    };
    struct CheckCall
    {
        ScriptedCheck check;
        UINT adapter;
        D3DFORMAT format;
        D3DFORMAT checkedFormat;
        DWORD usage;   // CheckDeviceFormat only
        BOOL windowed; // CheckDeviceType only
    };

    ScriptedDirect3D();

    // The usual card: X8R8G8B8 desktop, hardware T&L, vs and ps 2.0, eight textures.
    static D3DCAPS9 Caps(DWORD devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT,
                         DWORD vertexShaderVersion = D3DVS_VERSION(2, 0),
                         DWORD pixelShaderVersion = D3DPS_VERSION(2, 0));
    static D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refreshRate = 60);
    static ScriptedAdapter Adapter(std::vector<D3DDISPLAYMODE> modes, D3DFORMAT desktopFormat = D3DFMT_X8R8G8B8,
                                   D3DCAPS9 caps = Caps());

    std::vector<ScriptedAdapter> adapters;
    std::vector<ScriptedCheckAnswer> checkAnswers;
    HRESULT createDeviceAnswer = D3D_OK;

    ScriptedDirect3DDevice& Device() { return m_device; }
    const std::vector<CreateDeviceCall>& CreateDeviceCalls() const { return m_createDeviceCalls; }
    const std::vector<CheckCall>& CheckCalls() const { return m_checkCalls; }

    STDMETHOD(RegisterSoftwareDevice)(void*) override { return D3DERR_NOTAVAILABLE; }
    STDMETHOD_(UINT, GetAdapterCount)() override { return static_cast<UINT>(adapters.size()); }
    STDMETHOD(GetAdapterIdentifier)(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT adapter, D3DFORMAT format) override;
    STDMETHOD(EnumAdapterModes)(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override;
    STDMETHOD(GetAdapterDisplayMode)(UINT adapter, D3DDISPLAYMODE* mode) override;
    STDMETHOD(CheckDeviceType)
    (UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
     WINBOOL windowed) override;
    STDMETHOD(CheckDeviceFormat)
    (UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resourceType,
     D3DFORMAT checkFormat) override;
    STDMETHOD(CheckDeviceMultiSampleType)
    (UINT, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels) override;
    STDMETHOD(CheckDepthStencilMatch)
    (UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
     D3DFORMAT depthStencilFormat) override;
    STDMETHOD(CheckDeviceFormatConversion)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override { return D3D_OK; }
    STDMETHOD(GetDeviceCaps)(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) override;
    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT) override { return nullptr; }
    STDMETHOD(CreateDevice)
    (UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviourFlags, D3DPRESENT_PARAMETERS* present,
     IDirect3DDevice9** device) override;

private:
    HRESULT CheckAnswer(ScriptedCheck check, UINT adapter, D3DFORMAT format, D3DFORMAT checkedFormat) const;
    const ScriptedAdapter* Find(UINT adapter) const;

    ScriptedDirect3DDevice m_device;
    std::vector<CreateDeviceCall> m_createDeviceCalls;
    std::vector<CheckCall> m_checkCalls;
};
