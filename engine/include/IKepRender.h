/*
 * Declares the abstract calls through which the engine drives a Direct3D 9 device: creation and
 * reset, resources, states, drawing and presenting. Drawing goes between BeginScene and EndScene;
 * with render-to-surface on, BeginBackBufferScene opens the pass that composites onto the back
 * buffer, and Present shows the result. Results come in several forms: the device's HRESULT, an
 * int such as CreateDevice's where 0 is success, and the inverted bool of the two buffer creators.
 * Test such an int against 0, because FAILED looks for negative values: it catches E_FAIL but
 * takes a 1 for success.
 */
#pragma once

#include "engine/include/KepPlatform.h"

// Only pointers to the record appear here, so its layout is needed just by code that fills or
// reads it.
struct KepEngineInitParams;

// The Direct3D 9 renderer under the engine; only the engine calls it. The operation order is a
// contract between separately built libraries: never reorder or insert. Device forwards answer
// the device's HRESULT unchanged.
class KEP_INTERFACE_API IKepRender
{
public:
    IKepRender();
    IKepRender(const IKepRender& other);
    virtual ~IKepRender();
    IKepRender& operator=(const IKepRender& other);

    virtual void Release() = 0;
    // 0 on success, E_FAIL when no display mode can be chosen, 1 when the device cannot be made.
    virtual int CreateDevice(const KepEngineInitParams* params, bool callerWindow) = 0;
    virtual int ReleaseDeviceObjects() = 0;
    virtual HRESULT InitDeviceStates() = 0;
    virtual bool IsCreated() = 0;
    virtual bool IsFixedFunctionOnly() = 0;
    virtual void ReportError(HRESULT result, const char* context) = 0;
    virtual int FallBackToSoftwareVertexProcessing() = 0;
    virtual HRESULT SaveScreenshot(const char* path) = 0;
    // 1 when the reset failed.
    virtual int ResetDevice(const KepEngineInitParams* params) = 0;
    // Direct3D 9 refuses to reset a device while default-pool resources are alive, so they have to
    // be released before the reset and made again after it.
    virtual int OnLostDevice() = 0;
    virtual int OnResetDevice() = 0;
    // Both answer true when creation FAILED.
    virtual bool CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, IDirect3DVertexBuffer9** buffer) = 0;
    // No index format can be passed, so a caller cannot choose between 16-bit and 32-bit indices
    // here.
    virtual bool CreateIndexBuffer(UINT length, DWORD usage, IDirect3DIndexBuffer9** buffer) = 0;
    // Nonzero tells the caller to skip its block of drawing.
    virtual int BeginCustomState() = 0;
    // Restores the common render and texture-stage states.
    virtual int EndCustomState() = 0;
    virtual int RestoreDefaultStates() = 0;
    virtual unsigned GetMaxTextureBlendStages() = 0;
    // 0, 1 or 2.
    virtual unsigned GetVertexShaderLevel() = 0;
    virtual unsigned GetPixelShaderLevel() = 0;
    virtual unsigned GetMaxSimultaneousTextures() = 0;
    virtual unsigned GetDesktopWidth() = 0;
    virtual unsigned GetDesktopHeight() = 0;
    // 16 or 24.
    virtual int GetDepthBits() = 0;
    virtual int DrawTexturePreview(IDirect3DBaseTexture9* texture) = 0;
    // Holds a place in the operation order: removing it would shift every later virtual call to
    // the wrong slot.
    virtual int ReservedA(int first, int second, int third) = 0;
    virtual int ReleaseBackBufferSurfaces() = 0;
    virtual bool IsRenderToSurfaceSupported() = 0;
    virtual void SetRenderToSurface(bool on) = 0;
    virtual bool IsRenderToSurface() = 0;
    virtual int DrawFullScreenQuad(IDirect3DBaseTexture9* texture) = 0;
    virtual IDirect3DTexture9* GetRenderTargetTexture() = 0;
    virtual IDirect3DVertexBuffer9* GetFullScreenQuad() = 0;
    virtual HRESULT Present(const RECT* destRect, HWND overrideWindow) = 0;
    virtual HRESULT EnableFog(bool enable) = 0;
    virtual HRESULT SetFogRange(float start, float end) = 0;
    virtual void GetFogRange(float* start, float* end) = 0;
    virtual HRESULT SetFogColor(BYTE red, BYTE green, BYTE blue) = 0;
    // true: blending on, alpha test off, reference 0; false: test on with reference 127, no blending.
    virtual HRESULT SetAlphaBlendMode(bool blend) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // 1 while render-to-surface is off: there is nothing to composite.
    virtual int BeginBackBufferScene() = 0;
    virtual HRESULT EndBackBufferScene() = 0;
    virtual HRESULT Reset() = 0;
    // D3DCOLOR packs alpha, red, green, blue from the top byte down: opaque red 255, green 128,
    // blue 0 is 0xFFFF8000.
    virtual HRESULT Clear(D3DCOLOR colour) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT LightEnable(DWORD index, bool enable) = 0;
    // Setting a light does not switch it on; LightEnable with the same index does.
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    // Counts primitives, not indices: 12 triangles of a list read 36 indices from startIndex on.
    // baseVertexIndex is added to each index, so index 5 with base 100 fetches vertex 105.
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT vertexCount, UINT startIndex, UINT primitiveCount) = 0;
    // Direct3D 9 leaves stream 0 and the index buffer unbound after this call, so bind both again
    // before the next buffered draw.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT vertexStride) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indices) = 0;
    // Float-valued states travel as their bit pattern: 1.0f goes in as 0x3F800000, not as 1.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    // In Direct3D 9 filtering and addressing modes belong here, not in SetTextureStageState.
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    // Counts registers of four floats: a 4x4 matrix takes 4 registers and 16 floats.
    virtual HRESULT SetVertexShaderConstantF(UINT firstRegister, const float* data, UINT registerCount) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT firstRegister, const float* data, UINT registerCount) = 0;
    virtual int ReservedB(int value) = 0;
    virtual int ReservedC(int value) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // Unbinds the vertex and pixel shaders first.
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    // The element array has to end with D3DDECL_END, since no count is passed.
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    // The declaration is ignored: Direct3D 9 binds declarations separately.
    virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function,
                                       IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) = 0;
    // defaultPool false means the managed pool.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, bool defaultPool,
                                  IDirect3DTexture9** texture) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              IDirect3DSurface9** surface) = 0;
    // Direct3D 9 accepts render-target usage only in the default pool.
    virtual HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, bool defaultPool,
                                      IDirect3DCubeTexture9** texture) = 0;
    // Direct3D 9 resets the viewport to the whole of a new colour target, so set a smaller
    // viewport after this call, not before.
    virtual HRESULT SetRenderTarget(IDirect3DSurface9* surface, IDirect3DSurface9* depthSurface) = 0;
    virtual HRESULT RestoreRenderTarget() = 0;
    // This and GetDirect3D and GetDevice add no reference.
    virtual IDirect3DSurface9* GetBackBufferSurface() = 0;
    // Has no effect on drawing until D3DRS_SCISSORTESTENABLE is on.
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual IDirect3D9* GetDirect3D() = 0;
    virtual IDirect3DDevice9* GetDevice() = 0;
};
