/*
 * Joins a renderer, a frame timer, the lists of created objects and the shared device state behind
 * one interface. A frame runs UpdateFrameTime, BeginFrame, the drawing calls, EndFrame and
 * Present, and RunFrame does that whole round over the object list. CreateKepObjectFromMesh and
 * CreateKepFont add to m_objects and m_fonts, which the frame and the lost-device handling then
 * walk. m_deviceLost ties these parts together: Present or a failed display switch sets it, and
 * BeginFrame clears it once the device and the engine's objects are back. The free functions at
 * the end are float and path helpers.
 */
#pragma once

#include "engine/foundation/KepProfiler.h"
#include "engine/include/IKepEngine.h"

#include <vector>

class IKepRender;
class CTimer;
class KepGdiFont;
class KepFont;
struct KepResourceCounts;

// The one engine of the process: its window, the renderer and device, the frame and the
// creation operations.
class KepEngine : public IKepEngine, public KepProfilerHost
{
public:
    enum
    {
        // Counts the terminating zero, so a path held in such a buffer has at most 259 characters.
        PathSize = 260,
        // The frame time is averaged over at most this many samples; a larger value smooths more
        // but follows a change of speed later.
        FrameHistorySize = 10,
        // Giving up after this many failed resets in a row: the hardware cannot do it.
        MaxResetAttempts = 512,
        // A D3DXMATRIX is 16 floats or 64 bytes, so a palette of this many matrices takes 65536
        // bytes.
        SkinningPaletteMatrices = 1024,
        // Also bounds the number of directories: SetResourcePaths sizes its table of names at half
        // of this.
        ResourcePathsSize = 512,
    };

    typedef IKepRender* (*RenderFactory)();
    typedef void (*SleepFunction)(DWORD milliseconds);

    // Null before CreateKepEngine and after Release.
    static KepEngine* GetInstance();
    // The renderer for engine code that draws without the engine at hand; null without one.
    static IKepRender* GetRender();
    // Static because Windows calls a window procedure as a plain function, without an object.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Test seams: the renderer's maker (null: CreateKepRender) and the lost-device wait.
    static void SetRenderFactory(RenderFactory factory);
    // A test can pass a function that returns at once, so a lost device costs no real waiting;
    // null puts the system sleep back.
    static void SetSleepFunction(SleepFunction sleep);
    // Forgets the process-wide frame state: reset attempts, purge time.
    static void ResetFrameStateForTests();
    // Back at 0 after a successful reset, so it tells how many attempts have failed in a row.
    static int GetResetAttemptCount();

    KepEngine();
    ~KepEngine() override;

    // The lists of objects the creation operations made; each object leaves its list itself.
    void RemoveFont(KepFont* font);
    // The lists hold plain pointers, so an object that is destroyed without leaving its list would
    // still be reached by the next walk over it.
    void RemoveMesh(IKepMesh* mesh);
    void RemoveObject(IKepObject* object);
    void RemoveTexture(IKepTextureHandle* texture);
    // Gives the texture manager the values and calls it needs of this engine.
    void HandTextureSettings();
    void RemoveEffect(IKepEffect* effect);
    const std::vector<KepFont*>& GetFonts() const { return m_fonts; }
    // The engine's share of KepGetResourceCounts: its lists of handles, meshes, objects, effects
    // and fonts.
    void CountOwnLists(KepResourceCounts* counts) const;

    // Scene objects show their bounds with it: the 12 edges in opaque red.
    void DrawBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum);

    // Also true after a failed display switch, when the device may work but the engine's device
    // objects are still released.
    bool IsDeviceLost() const { return m_deviceLost; }
    // With an external window the display mode is not the engine's to change, and SetFullScreen
    // answers 1.
    bool IsExternalWindow() const { return m_externalWindow; }
    bool IsApplicationActive() const { return m_applicationActive; }
    bool IsSoftwareSkinning() const { return m_softwareSkinning; }
    bool IsLightMapModulate2x() const { return m_lightMapModulate2x; }
    bool IsMipFiltering() const { return m_mipFiltering; }
    float GetEffectSpeed() const { return m_effectSpeed; }
    // Worked out from the inverse of the last view matrix; a view that cannot be inverted leaves
    // the earlier position here.
    const D3DXVECTOR3& GetCameraPosition() const { return m_cameraPosition; }
    // View times projection, in row-vector order; SetTransform renews it when either of the two
    // changes.
    const D3DXMATRIX& GetViewProjection() const { return m_viewProjection; }
    const D3DVIEWPORT9& GetCreatedViewport() const { return m_viewport; }
    // Can be null, and the text calls then answer E_FAIL, so test it before use.
    KepGdiFont* GetDebugFont() const { return m_debugFont; }
    ID3DXMesh* GetDebugSphere() const { return m_debugSphere; }
    const D3DXMATRIX* GetSkinningPalette() const { return m_skinningPalette; }
    // Null unless the renderer is fixed-function only; actors skinning on the processor fill it.
    D3DXMATRIX* GetWritableSkinningPalette() { return m_skinningPalette; }
    // The flat colour of the shadow casters, red, green, blue, alpha in 0..1.
    const float* GetObjectTint() const { return m_objectTint; }
    // A display switch overwrites the size and full-screen part of these values, so read them
    // again rather than keeping a copy.
    const KepEngineInitParams& GetParams() const { return m_params; }

    int GetScreenWidth() override;
    int GetScreenHeight() override;
    void Release() override;
    bool IsCreated() override;
    int InitResources() override;
    int Create(IKepState* status, const KepEngineInitParams* params, bool initResources) override;
    int ResetFrameTimer() override;
    // Call once a frame: each call takes a sample and restarts the timer, so a second call in the
    // same frame adds a sample near zero and pulls the average down.
    int UpdateFrameTime() override;
    int RunFrame() override;
    void SetLightMapModulate2x(bool on) override;
    void SetSoftwareSkinning(bool on) override;
    bool SetResourcePaths(const char* paths) override;
    int GetResourceCount() override;
    bool ConvertDdsToTex(const char* name) override;
    bool ConvertTexToDds(const char* name) override;
    bool PreloadEffect(const char* file) override;
    IKepStream* OpenResourceFile(const char* name) override;
    int ChangeWorkDirectory(const char* part) override;
    const char* GetWorkDirectory() override;
    // In milliseconds, and an average over the recent frames rather than the length of the last
    // one.
    float GetFrameTime() override;
    int DrawTextA(float x, float y, D3DCOLOR colour, const char* text) override;
    int DrawTextW(float x, float y, D3DCOLOR colour, const wchar_t* text) override;
    // EndCustomState is owed only when this returned 0.
    int BeginCustomState() override;
    int EndCustomState() override;
    void ShowFps(bool show) override;
    int SetFullScreen(bool fullScreen) override;
    HRESULT SaveScreenshot(const char* path) override;
    HWND GetWindowHandle() override;
    void EnableProfiler(bool enable) override;
    void ProfileBegin(const char* section) override;
    void ProfileEnd(const char* section) override;
    void ProfileReport() override;
    bool CreateKepObject(const char* meshFile, IKepObject** object) override;
    bool PreloadMesh(const char* meshFile) override;
    int CreateKepMeshFromFile(const char* name, int* error, IKepMesh** mesh) override;
    int CreateKepObjectFromMesh(IKepMesh* mesh, int* error, IKepObject** object) override;
    int CreateKepNavigationMesh(IKepMesh* mesh, IKepNavigationMesh** navigationMesh) override;
    int CreateKepNavigator(IKepNavigationMesh* navigationMesh, IKepNavigator** navigator) override;
    int CreateKepOctree(IKepMesh* mesh, IKepOctree** octree) override;
    int CreateKepEffect(const char* effectFile, IKepEffect** effect) override;
    int CreateKepTextureFromFile(const char* name, int mipLevels, int filter, D3DFORMAT format,
                                 IKepTextureHandle** texture) override;
    HRESULT CreateKepTextureFromFileInMemory(const void* fileImage, unsigned size,
                                             IKepTextureHandle** texture) override;
    HRESULT CreateKepTexture(int width, int height, int levels, DWORD usage, D3DFORMAT format, int pool,
                             IKepTextureHandle** texture) override;
    HRESULT CreateKepFont(int height, int width, int weight, int mipLevels, bool italic, int charSet,
                          int outputPrecision, int quality, int pitchAndFamily, const wchar_t* faceName,
                          IKepFont** font) override;
    void AddTexturePath(const char* directory) override;
    void ClearTexturePaths() override;
    int CreateKepCollide(const D3DXVECTOR3* radii, const D3DXVECTOR3* centre, IKepCollide** body) override;
    HRESULT AddCollisionMesh(const char* meshFile, int* index) override;
    int GetCollisionMeshCount(int* count) override;
    int RemoveCollisionMesh(int index) override;
    int ShowCollisionMesh(bool show) override;
    int PlayEffect(IKepEffect* effect, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                   const D3DXMATRIX* follow, int* id, int group) override;
    int StopEffect(int id) override;
    int StopAllEffects() override;
    int UpdateAndRenderEffects() override;
    int SetEffectSpeed(float speed) override;
    int SetEffectGroupRunning(int group, bool running) override;
    int CreateKepTrail(int unused, IKepEffTrailObj** trail) override;
    int LoadParticleScene(const char* file) override;
    int CreateKepParticle(const SSParam* params, const D3DXVECTOR3* position, IKepEffParticleObj** emitter) override;
    int CreateKepParticleFromFileAt(const char* file, const D3DXVECTOR3* position,
                                    IKepEffParticleObj** emitter) override;
    int CreateKepParticleFromFile(const char* file, IKepEffParticleObj** emitter) override;
    int UpdateParticles() override;
    int RenderParticles() override;
    IKepParticleMgr* GetParticleMgr() override;
    void SetObjectTint(BYTE red, BYTE green, BYTE blue, BYTE alpha) override;
    int SetShadowMode(int mode) override;
    int GetShadowMode() override;
    int SetShadowParams(const float sceneBox[6]) override;
    int SetGlowCapture(bool capture) override;
    bool IsGlowCapturing() override;
    int AdjustGlow(float weightDelta, float fadeDelta) override;
    int SetGlowFactor(float factor) override;
    // Called before the engine releases its own device objects, and once per loss even when the
    // loss is noticed twice.
    int SetDeviceLostCallback(KepEngineCallback callback) override;
    int SetDeviceResetCallback(KepEngineCallback callback) override;
    // Runs only while the renderer draws to a surface, inside the back buffer scene and after the
    // glow.
    int SetPostRenderCallback(KepEngineCallback callback) override;
    // Draws the casters between the shadow manager's begin and end of a pass; it is not called
    // while the shadow mode is 0.
    int SetShadowCasterCallback(KepEngineCallback callback) override;
    int SetMessageHook(KepMessageHook hook) override;
    int ReleaseAllTextures() override;
    int GetScreenSize(int* width, int* height) override;
    unsigned GetMaxSimultaneousTextures() override;
    HRESULT Present(const RECT* destRect, HWND overrideWindow) override;
    // Any result other than 0 means no scene was opened, so the caller must skip the drawing and
    // EndFrame for this frame.
    int BeginFrame() override;
    int EndFrame() override;
    int Clear(D3DCOLOR colour) override;
    int SetTransform(int type, const D3DXMATRIX* matrix) override;
    int GetTransform(int type, D3DXMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT EnableFog(bool enable) override;
    HRESULT SetFogRange(float start, float end) override;
    void GetFogRange(float* start, float* end) override;
    HRESULT SetFogColor(BYTE red, BYTE green, BYTE blue) override;
    void SetMipFiltering(bool on) override;
    HRESULT SetAlphaBlendMode(bool blend) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    int SetViewport(int x, int y, int width, int height) override;
    int ResetViewport() override;
    IDirect3D9* GetDirect3D() override;
    IDirect3DDevice9* GetDevice() override;
    void DrawDebugSphere(const D3DXVECTOR3* position, float radius) override;

private:
    // A copy would hold the same renderer, palette and list pointers as the engine it came from.
    KepEngine(const KepEngine&) = delete;
    KepEngine& operator=(const KepEngine&) = delete;

    // Kept: every failure writes status 1, so a status the caller left unset or at success never
    // contradicts the result.
    int FailCreate(IKepState* status);
    void CreateEngineWindow();
    bool InitManagers();
    bool AllocateSkinningPalette();
    void FreeSkinningPalette();
    void CreateDebugFont();
    void DestroyDebugFont();
    float MeasureFrameTime();
    void RenderShadowPass();
    void DrawFpsText();
    // Releases what the device holds; OnDeviceReset is its counterpart, and the flag
    // m_deviceObjectsReleased lets repeated calls through without effect.
    void OnDeviceLost();
    void OnDeviceReset();
    // The default-pool textures give up and rebuild their device objects.
    void OnTexturesLost();
    void OnTexturesReset();
    // The engine's whole recovery, with counting, release and restore; the renderer's own Reset is
    // one step in it.
    HRESULT ResetDevice();
    // On failure returns 1 with the device objects still released, so the caller has to mark the
    // device lost.
    int ApplyDisplayMode(const KepEngineInitParams* params);
    void ReleaseAll();
    void GetWindowRectFor(int width, int height, RECT* rect) const;

    IKepRender* m_render;
    CTimer* m_timer;
    // Runs from 0 to FrameHistorySize; at 0 the next measurement is returned as it is, without
    // averaging.
    int m_frameSampleCount;
    // Oldest first; only the first m_frameSampleCount entries hold samples.
    float m_frameSamples[FrameHistorySize];
    float m_frameTime;
    bool m_resourcesInitialised;
    // BeginFrame refuses to open a scene while this is false.
    bool m_created;
    // While set, Present does nothing and BeginFrame tries to recover the device before it draws.
    bool m_deviceLost;
    // Set from the release of the device objects until they are restored, so a second lost
    // notice (a failed display switch, then the reset) releases nothing twice.
    bool m_deviceObjectsReleased;
    bool m_showFps;
    bool m_profilerOn;
    bool m_lightMapModulate2x;
    bool m_mipFiltering;
    bool m_showCollision;
    // True only while m_skinningPalette exists, as SetSoftwareSkinning checks both.
    bool m_softwareSkinning;
    bool m_externalWindow;
    bool m_applicationActive;
    DWORD m_exStyle;
    DWORD m_style;
    D3DVIEWPORT9 m_viewport;
    // The engine keeps its own copies of the view and projection, since the device forgets its
    // state in a reset and OnDeviceReset sends them again.
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    D3DXMATRIX m_viewProjection;
    D3DXVECTOR3 m_cameraPosition;
    // Changed as text by ChangeWorkDirectory, which closes what it appends with "\", so a file
    // name can be joined on directly.
    char m_workDirectory[PathSize];
    char m_startDirectory[PathSize];
    std::vector<IKepMesh*> m_meshes;
    // RunFrame updates and renders in this order, which is the order of creation.
    std::vector<IKepObject*> m_objects;
    std::vector<IKepTextureHandle*> m_textures;
    // Each font here is told of a lost and a restored device, so a font missing from the list
    // would keep its device objects through a reset.
    std::vector<KepFont*> m_fonts;
    std::vector<IKepEffect*> m_effects;
    KepGdiFont* m_debugFont;
    KepEngineCallback m_deviceLostCallback;
    KepEngineCallback m_deviceResetCallback;
    KepEngineCallback m_postRenderCallback;
    KepEngineCallback m_shadowCasterCallback;
    KepMessageHook m_messageHook;
    KepEngineInitParams m_params;
    HINSTANCE m_instance;
    HINSTANCE m_classInstance;
    WNDCLASSEXA m_windowClass;
    // Above 0 the renderer draws to a surface; SetGlowCapture keeps it from falling below 0.
    int m_glowCaptureCount;
    float m_effectSpeed;
    int m_screenWidth;
    int m_screenHeight;
    D3DXMATRIX* m_skinningPalette;
    ID3DXMesh* m_debugSphere;
    float m_objectTint[4];
};

float KepMinF(float first, float second);
float KepMaxF(float first, float second);
float KepClampF(float value, float minimum, float maximum);
// Joins directory and name into out; false (out left empty) when the result would not fit.
bool KepJoinPath(char* out, size_t outSize, const char* directory, const char* name);
