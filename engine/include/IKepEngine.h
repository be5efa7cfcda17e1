#pragma once

#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepPlatform.h"

class IKepState;
class IKepStream;
class IKepObject;
class IKepMesh;
class IKepNavigationMesh;
class IKepNavigator;
class IKepOctree;
class IKepEffect;
class IKepTextureHandle;
class IKepFont;
class IKepCollide;
class IKepEffTrailObj;
class IKepEffParticleObj;
class IKepParticleMgr;
#include "engine/include/SSParam.h"

// Device-lost, device-reset, post-render and shadow-caster callbacks.
typedef void (*KepEngineCallback)();

// Everything the client asks of the engine. The operation order is a contract between separately
// built binaries: never reorder or insert. Results are 0 for success unless noted. Objects made
// by the Create operations belong to the caller, who frees them with their own Release.
class KEP_INTERFACE_API IKepEngine
{
public:
    IKepEngine();
    IKepEngine(const IKepEngine& other);
    virtual ~IKepEngine();
    IKepEngine& operator=(const IKepEngine& other);

    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual void Release() = 0;
    virtual bool IsCreated() = 0;
    virtual int InitResources() = 0;
    // When the engine makes its own window it also writes the handle into the caller's params.
    virtual int Create(IKepState* status, const KepEngineInitParams* params, bool initResources) = 0;
    virtual int ResetFrameTimer() = 0;
    virtual int UpdateFrameTime() = 0;
    virtual int RunFrame() = 0;
    virtual void SetLightMapModulate2x(bool on) = 0;
    virtual void SetSoftwareSkinning(bool on) = 0;
    // Directories separated by ';'. True on success.
    virtual bool SetResourcePaths(const char* paths) = 0;
    virtual int GetResourceCount() = 0;
    // True on success.
    virtual bool ConvertDdsToTex(const char* name) = 0;
    virtual bool ConvertTexToDds(const char* name) = 0;
    virtual bool PreloadEffect(const char* file) = 0;
    virtual IKepStream* OpenResourceFile(const char* name) = 0;
    // -1 on failure.
    virtual int ChangeWorkDirectory(const char* part) = 0;
    virtual const char* GetWorkDirectory() = 0;
    // Averaged over the last ten frames, in milliseconds.
    virtual float GetFrameTime() = 0;
    // Debug text; 1 when the custom-state block was refused.
    virtual int DrawTextA(float x, float y, D3DCOLOR colour, const char* text) = 0;
    virtual int DrawTextW(float x, float y, D3DCOLOR colour, const wchar_t* text) = 0;
    virtual int BeginCustomState() = 0;
    virtual int EndCustomState() = 0;
    virtual void ShowFps(bool show) = 0;
    // 1 when the engine draws into the caller's window or the switch failed.
    virtual int SetFullScreen(bool fullScreen) = 0;
    virtual HRESULT SaveScreenshot(const char* path) = 0;
    virtual HWND GetWindowHandle() = 0;
    virtual void EnableProfiler(bool enable) = 0;
    virtual void ProfileBegin(const char* section) = 0;
    virtual void ProfileEnd(const char* section) = 0;
    virtual void ProfileReport() = 0;
    // True on success.
    virtual bool CreateKepObject(const char* meshFile, IKepObject** object) = 0;
    virtual bool PreloadMesh(const char* meshFile) = 0;
    virtual int CreateKepMeshFromFile(const char* name, int* error, IKepMesh** mesh) = 0;
    virtual int CreateKepObjectFromMesh(IKepMesh* mesh, int* error, IKepObject** object) = 0;
    virtual int CreateKepNavigationMesh(IKepMesh* mesh, IKepNavigationMesh** navigationMesh) = 0;
    virtual int CreateKepNavigator(IKepNavigationMesh* navigationMesh, IKepNavigator** navigator) = 0;
    virtual int CreateKepOctree(IKepMesh* mesh, IKepOctree** octree) = 0;
    // On failure the out-parameter is left untouched, not nulled.
    virtual int CreateKepEffect(const char* effectFile, IKepEffect** effect) = 0;
    // name carries no extension. 1 when no file was found.
    virtual int CreateKepTextureFromFile(const char* name, int mipLevels, int filter, D3DFORMAT format,
                                         IKepTextureHandle** texture) = 0;
    virtual HRESULT CreateKepTextureFromFileInMemory(const void* fileImage, unsigned size,
                                                     IKepTextureHandle** texture) = 0;
    // pool 0 is the default pool (rebuilt after a device reset), anything else managed.
    virtual HRESULT CreateKepTexture(int width, int height, int levels, DWORD usage, D3DFORMAT format, int pool,
                                     IKepTextureHandle** texture) = 0;
    virtual HRESULT CreateKepFont(int height, int width, int weight, int mipLevels, bool italic, int charSet,
                                  int outputPrecision, int quality, int pitchAndFamily, const wchar_t* faceName,
                                  IKepFont** font) = 0;
    virtual void AddTexturePath(const char* directory) = 0;
    virtual void ClearTexturePaths() = 0;
    virtual int CreateKepCollide(const D3DXVECTOR3* radii, const D3DXVECTOR3* centre, IKepCollide** body) = 0;
    virtual HRESULT AddCollisionMesh(const char* meshFile, int* index) = 0;
    virtual int GetCollisionMeshCount(int* count) = 0;
    virtual int RemoveCollisionMesh(int index) = 0;
    virtual int ShowCollisionMesh(bool show) = 0;
    // 1 for a null effect. *id receives the instance id (0: none started).
    virtual int PlayEffect(IKepEffect* effect, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                           const D3DXMATRIX* follow, int* id, int group) = 0;
    virtual int StopEffect(int id) = 0;
    virtual int StopAllEffects() = 0;
    virtual int UpdateAndRenderEffects() = 0;
    // Clamped to 0..1.
    virtual int SetEffectSpeed(float speed) = 0;
    virtual int SetEffectGroupRunning(int group, bool running) = 0;
    virtual int CreateKepTrail(int unused, IKepEffTrailObj** trail) = 0;
    virtual int LoadParticleScene(const char* file) = 0;
    // Emitters belong to the particle manager, not to the caller.
    virtual int CreateKepParticle(const SSParam* params, const D3DXVECTOR3* position, IKepEffParticleObj** emitter) = 0;
    virtual int CreateKepParticleFromFileAt(const char* file, const D3DXVECTOR3* position,
                                            IKepEffParticleObj** emitter) = 0;
    virtual int CreateKepParticleFromFile(const char* file, IKepEffParticleObj** emitter) = 0;
    virtual int UpdateParticles() = 0;
    virtual int RenderParticles() = 0;
    virtual IKepParticleMgr* GetParticleMgr() = 0;
    virtual void SetObjectTint(BYTE red, BYTE green, BYTE blue, BYTE alpha) = 0;
    virtual int SetShadowMode(int mode) = 0;
    virtual int GetShadowMode() = 0;
    // Maximum x, y, z then minimum x, y, z; every mode change resets it, so call after SetShadowMode.
    virtual int SetShadowParams(const float sceneBox[6]) = 0;
    virtual int SetGlowCapture(bool capture) = 0;
    virtual bool IsGlowCapturing() = 0;
    virtual int AdjustGlow(float weightDelta, float fadeDelta) = 0;
    virtual int SetGlowFactor(float factor) = 0;
    virtual int SetDeviceLostCallback(KepEngineCallback callback) = 0;
    virtual int SetDeviceResetCallback(KepEngineCallback callback) = 0;
    virtual int SetPostRenderCallback(KepEngineCallback callback) = 0;
    virtual int SetShadowCasterCallback(KepEngineCallback callback) = 0;
    virtual int SetMessageHook(KepMessageHook hook) = 0;
    virtual int ReleaseAllTextures() = 0;
    virtual int GetScreenSize(int* width, int* height) = 0;
    virtual unsigned GetMaxSimultaneousTextures() = 0;
    virtual HRESULT Present(const RECT* destRect, HWND overrideWindow) = 0;
    // Nonzero (D3DERR_DEVICELOST among others): skip drawing and presenting this frame.
    virtual int BeginFrame() = 0;
    virtual int EndFrame() = 0;
    virtual int Clear(D3DCOLOR colour) = 0;
    // Types 2 (view) and 3 (projection) are also kept by the engine for its own drawing.
    virtual int SetTransform(int type, const D3DXMATRIX* matrix) = 0;
    // Only types 2 and 3; other types leave out unchanged.
    virtual int GetTransform(int type, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT EnableFog(bool enable) = 0;
    virtual HRESULT SetFogRange(float start, float end) = 0;
    virtual void GetFogRange(float* start, float* end) = 0;
    virtual HRESULT SetFogColor(BYTE red, BYTE green, BYTE blue) = 0;
    virtual void SetMipFiltering(bool on) = 0;
    virtual HRESULT SetAlphaBlendMode(bool blend) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) = 0;
    // Depth range 0 to 1.
    virtual int SetViewport(int x, int y, int width, int height) = 0;
    virtual int ResetViewport() = 0;
    virtual IDirect3D9* GetDirect3D() = 0;
    virtual IDirect3DDevice9* GetDevice() = 0;
    virtual void DrawDebugSphere(const D3DXVECTOR3* position, float radius) = 0;
};
