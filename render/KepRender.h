/*
 * Describes a Direct3D 9 renderer and the tables from which its device is chosen. InitDirect3D
 * fills the adapter records, each with its own sorted mode list; CreateDevice selects a mode from
 * the first record and keeps the present parameters, device and surfaces in members. Those members
 * are shared state: FallBackToSoftwareVertexProcessing changes the chosen record and builds a new
 * device from the same parameters. Hence the call order: InitDirect3D, then CreateDevice, then
 * whatever needs the device.
 */
#pragma once

#include "engine/include/IKepRender.h"

#include <cstdint>

struct KepEngineInitParams;

// One usable display mode of an adapter, as device creation needs it.
struct KepModeInfo
{
    uint32_t m_width;
    uint32_t m_height;
    // Serves as both display and back buffer format; the enumeration checks the device with the
    // same format for the two.
    D3DFORMAT m_format;
    uint32_t m_behaviourFlags; // D3DCREATE_SOFTWARE/HARDWARE_VERTEXPROCESSING
    // The first depth format that passed the checks for m_format; D24X8 is tried before D16 and
    // D24S8.
    D3DFORMAT m_depthFormat;
};

// Once this many usable adapters are recorded, further ones are not looked at.
const uint32_t kMaxAdapters = 10;
const uint32_t kMaxGatheredModes = 100;
// Larger than kMaxGatheredModes, and each gathered mode gives one record at most, so the list
// cannot overflow.
const uint32_t kMaxAdapterModes = 150;

// One adapter that offers at least one usable mode.
struct KepAdapterInfo
{
    D3DADAPTER_IDENTIFIER9 m_identifier;
    // As it was during the enumeration; KepRender::m_desktopMode is read again by
    // FillPresentParameters.
    D3DDISPLAYMODE m_desktopMode;
    // 0 or 1, as only the HAL device is examined.
    uint32_t m_deviceCount;
    D3DDEVTYPE m_deviceType;
    // All zero when the caps call failed.
    D3DCAPS9 m_caps;
    char m_deviceDescription[16];
    // True when the desktop format passed the device check and has a matching depth format.
    bool m_windowedCapable;
    uint32_t m_modeCount;
    // Only the first m_modeCount entries are valid. R5G6B5 modes come before X8R8G8B8 ones, each
    // group by width, then height.
    KepModeInfo m_modes[kMaxAdapterModes];
    // Index into m_modes: a 1024x768 mode by default, else 0, until ChooseDisplayMode finds the
    // requested one.
    uint32_t m_chosenMode;
    // Depth format for the desktop format, for a window no listed mode fits (valid when windowed capable).
    D3DFORMAT m_desktopDepthFormat;
    // Records skip adapters without usable modes, so a record's index is not its ordinal.
    UINT m_ordinal;
};

// Vertex of the two screen quads: pre-transformed position and one texture coordinate.
struct KepScreenVertex
{
    // The field order must match kScreenVertexFvf: position first, then texture coordinates.
    // Positions are in pixels and skip the transforms.
    float x, y, z, rhw;
    float u, v;
};

const DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;
// Six floats are 24 bytes, so four vertices take 96.
const UINT kScreenQuadBytes = 4 * sizeof(KepScreenVertex);

const uint32_t kAuxSurfaces = 10;

// IKepRender over one Direct3D 9 device. Everything runs on the engine's thread.
class KepRender : public IKepRender
{
public:
    KepRender();
    ~KepRender() override;

    // Takes over one reference to direct3d (null fails): lists the adapters and their modes.
    bool InitDirect3D(IDirect3D9* direct3d);

    // Screenshot helpers, exposed for tests.
    static D3DXIMAGE_FILEFORMAT ScreenshotFormatFromPath(const char* path);
    static RECT ClipToDesktop(RECT rect, UINT desktopWidth, UINT desktopHeight);

    // Test access to the decisions taken by the enumeration and mode choice.
    uint32_t GetAdapterCount() const { return m_adapterCount; }
    // index must be below GetAdapterCount().
    const KepAdapterInfo& GetAdapterInfo(uint32_t index) const { return m_adapters[index]; }
    // Refers to the live member, which a later CreateDevice overwrites.
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return m_presentParameters; }
    DWORD GetClearFlags() const { return m_clearFlags; }
    bool UsesEnumeratedVertexProcessing() const { return m_useEnumeratedVertexProcessing; }

    void Release() override;
    // May write m_colourBits in params despite the const, so the record must be a writable object.
    int CreateDevice(const KepEngineInitParams* params, bool callerWindow) override;
    int ReleaseDeviceObjects() override;
    HRESULT InitDeviceStates() override;
    bool IsCreated() override;
    bool IsFixedFunctionOnly() override;
    void ReportError(HRESULT result, const char* context) override;
    // Objects made on the old device keep references to it, so callers must release theirs first;
    // otherwise the answer is 1 and the renderer is left without a device.
    int FallBackToSoftwareVertexProcessing() override;
    HRESULT SaveScreenshot(const char* path) override;
    int ResetDevice(const KepEngineInitParams* params) override;
    int OnLostDevice() override;
    int OnResetDevice() override;
    bool CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, IDirect3DVertexBuffer9** buffer) override;
    bool CreateIndexBuffer(UINT length, DWORD usage, IDirect3DIndexBuffer9** buffer) override;
    int BeginCustomState() override;
    int EndCustomState() override;
    int RestoreDefaultStates() override;
    unsigned GetMaxTextureBlendStages() override;
    unsigned GetVertexShaderLevel() override;
    unsigned GetPixelShaderLevel() override;
    unsigned GetMaxSimultaneousTextures() override;
    unsigned GetDesktopWidth() override;
    unsigned GetDesktopHeight() override;
    int GetDepthBits() override;
    int DrawTexturePreview(IDirect3DBaseTexture9* texture) override;
    int ReservedA(int first, int second, int third) override;
    // Also runs at the start of each surface fetch, the first one included, so it has to accept
    // surfaces that are still null.
    int ReleaseBackBufferSurfaces() override;
    bool IsRenderToSurfaceSupported() override;
    void SetRenderToSurface(bool on) override;
    bool IsRenderToSurface() override;
    int DrawFullScreenQuad(IDirect3DBaseTexture9* texture) override;
    IDirect3DTexture9* GetRenderTargetTexture() override;
    IDirect3DVertexBuffer9* GetFullScreenQuad() override;
    HRESULT Present(const RECT* destRect, HWND overrideWindow) override;
    HRESULT EnableFog(bool enable) override;
    HRESULT SetFogRange(float start, float end) override;
    void GetFogRange(float* start, float* end) override;
    HRESULT SetFogColor(BYTE red, BYTE green, BYTE blue) override;
    HRESULT SetAlphaBlendMode(bool blend) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    int BeginBackBufferScene() override;
    HRESULT EndBackBufferScene() override;
    HRESULT Reset() override;
    HRESULT Clear(D3DCOLOR colour) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT LightEnable(DWORD index, bool enable) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount, UINT primitiveCount,
                                   const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
                                   UINT vertexStride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetVertexShaderConstantF(UINT firstRegister, const float* data, UINT registerCount) override;
    HRESULT SetPixelShaderConstantF(UINT firstRegister, const float* data, UINT registerCount) override;
    int ReservedB(int value) override;
    int ReservedC(int value) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function,
                               IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, bool defaultPool,
                          IDirect3DTexture9** texture) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** surface) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, bool defaultPool,
                              IDirect3DCubeTexture9** texture) override;
    HRESULT SetRenderTarget(IDirect3DSurface9* surface, IDirect3DSurface9* depthSurface) override;
    HRESULT RestoreRenderTarget() override;
    IDirect3DSurface9* GetBackBufferSurface() override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    IDirect3D9* GetDirect3D() override;
    IDirect3DDevice9* GetDevice() override;

    // Static because qsort takes a plain function pointer.
    static int CompareModes(const void* first, const void* second);

private:
    bool EnumerateAdapters();
    bool EnumerateAdapter(UINT ordinal, KepAdapterInfo* info);
    bool FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT format, D3DFORMAT* depthFormat);
    bool ChooseDisplayMode(const KepEngineInitParams* params);
    void FillPresentParameters(const KepEngineInitParams* params);
    bool CreateHalDevice();
    // Needs a live m_device.
    HRESULT FetchBackBufferSurfaces();
    HRESULT CheckDepthSurface();
    void BuildScreenQuads();
    bool BuildScreenQuad(const KepScreenVertex* vertices, IDirect3DVertexBuffer9** buffer);
    HRESULT DrawScreenQuad(IDirect3DVertexBuffer9* quad, IDirect3DBaseTexture9* texture);
    void ModulateTextureByDiffuse();
    KepModeInfo* ChosenMode();

    // Kept after creation, as the software fallback creates its device from the same values.
    D3DPRESENT_PARAMETERS m_presentParameters;
    IDirect3D9* m_direct3d;
    IDirect3DDevice9* m_device;
    // Back buffer and depth surface each carry a reference from their getter, to be released
    // before the device can go.
    IDirect3DSurface9* m_backBuffer;
    IDirect3DSurface9* m_depthSurface;
    D3DVIEWPORT9 m_savedViewport;
    bool m_viewportSaved;
    // Records 0 to m_adapterCount - 1 of m_adapters are valid; device creation uses record 0.
    uint32_t m_adapterCount;
    KepAdapterInfo m_adapters[kMaxAdapters];
    // True after a completed CreateDevice, and false again if the software fallback cannot rebuild
    // the device.
    bool m_created;
    // True suppresses the 16-bit retry and selects the copy swap effect.
    bool m_callerWindow;
    bool m_fixedFunctionOnly;
    // False makes CreateHalDevice ignore the mode's flags and use software vertex processing.
    bool m_useEnumeratedVertexProcessing;
    // The window's own size when the chosen mode does not match it, otherwise the mode's.
    uint32_t m_backBufferWidth;
    uint32_t m_backBufferHeight;
    // 16 or 24, taken from the depth format in use; 24 before a mode is chosen.
    int m_depthBits;
    // Includes stencil only when the fetched depth surface has stencil bits.
    DWORD m_clearFlags;
    D3DCAPS9 m_caps;
    D3DDISPLAYMODE m_desktopMode;
    uint32_t m_maxTextureBlendStages;
    uint32_t m_lightCount;
    uint32_t m_maxVertexShaderConstants;
    uint32_t m_maxSimultaneousTextures;
    uint32_t m_vertexShaderLevel;
    uint32_t m_pixelShaderLevel;
    IDirect3DSurface9* m_auxSurfaces[kAuxSurfaces];
    // The constructor sets the range to 20 through 1000.
    float m_fogStart;
    float m_fogEnd;
    bool m_alphaBlend;
    bool m_renderToSurfaceSupported;
    // CreateDevice turns this off as its last step, so a caller that wants it on sets it
    // afterwards.
    bool m_renderToSurface;
    IDirect3DTexture9* m_renderTargetTexture;
    IDirect3DSurface9* m_renderTargetSurface;
    ID3DXRenderToSurface* m_renderToSurfaceObject;
    D3DVIEWPORT9 m_renderToSurfaceViewport;
    // Null after construction, since no device exists yet to hold a buffer.
    IDirect3DVertexBuffer9* m_fullScreenQuad;
    IDirect3DVertexBuffer9* m_previewQuad;
};
