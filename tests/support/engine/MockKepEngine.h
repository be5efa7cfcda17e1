/*
 * Stands in for the engine: gMock checks each call made through IKepEngine against the test's
 * expectations and answers it. Without an EXPECT_CALL or ON_CALL, a call returns the zero of its
 * type, that is 0, false or null, and a plain mock also prints a warning that NiceMock leaves out.
 * That zero reads as success where callers compare with 0, and as failure where they expect true.
 * Default answers write nothing through output pointers, so a test must fill those itself.
 */
#pragma once

#include "engine/include/IKepEngine.h"

#include <gmock/gmock.h>

// The engine interface as a mock, for client code that only talks to IKepEngine. Use it as
// testing::NiceMock<MockKepEngine> where calls without an expectation should answer 0.
// Its constructor, destructor and NiceMock are made once, in MockKepEngine.cpp: made inline in
// every test file, the hundred mocked calls cost each file tens of seconds of compiling.
class MockKepEngine : public IKepEngine
{
public:
    MockKepEngine();
    ~MockKepEngine() override;

    // With the default 0 for width and height, SampleScene::SetCamera falls back to an aspect of 4
    // to 3, since it divides only when the height is above zero.
    MOCK_METHOD(int, GetScreenWidth, (), (override));
    MOCK_METHOD(int, GetScreenHeight, (), (override));
    // Unless a test adds an action, this deletes nothing; the mock's lifetime stays with the test
    // that made it.
    MOCK_METHOD(void, Release, (), (override));
    MOCK_METHOD(bool, IsCreated, (), (override));
    MOCK_METHOD(int, InitResources, (), (override));
    // RealEngine takes 0 from Create as success, so the default answer counts as a created engine,
    // while IsCreated still answers false until a test says otherwise.
    MOCK_METHOD(int, Create, (IKepState * status, const KepEngineInitParams* params, bool initResources), (override));
    MOCK_METHOD(int, ResetFrameTimer, (), (override));
    MOCK_METHOD(int, UpdateFrameTime, (), (override));
    MOCK_METHOD(int, RunFrame, (), (override));
    MOCK_METHOD(void, SetLightMapModulate2x, (bool on), (override));
    MOCK_METHOD(void, SetSoftwareSkinning, (bool on), (override));
    MOCK_METHOD(bool, SetResourcePaths, (const char* paths), (override));
    MOCK_METHOD(int, GetResourceCount, (), (override));
    MOCK_METHOD(bool, ConvertDdsToTex, (const char* name), (override));
    MOCK_METHOD(bool, ConvertTexToDds, (const char* name), (override));
    MOCK_METHOD(bool, PreloadEffect, (const char* file), (override));
    MOCK_METHOD(IKepStream*, OpenResourceFile, (const char* name), (override));
    MOCK_METHOD(int, ChangeWorkDirectory, (const char* part), (override));
    MOCK_METHOD(const char*, GetWorkDirectory, (), (override));
    MOCK_METHOD(float, GetFrameTime, (), (override));
    // windows.h defines DrawText as a macro for one of these two names, so an expectation should
    // spell out the A or W it means.
    MOCK_METHOD(int, DrawTextA, (float x, float y, D3DCOLOR colour, const char* text), (override));
    MOCK_METHOD(int, DrawTextW, (float x, float y, D3DCOLOR colour, const wchar_t* text), (override));
    MOCK_METHOD(int, BeginCustomState, (), (override));
    MOCK_METHOD(int, EndCustomState, (), (override));
    MOCK_METHOD(void, ShowFps, (bool show), (override));
    MOCK_METHOD(int, SetFullScreen, (bool fullScreen), (override));
    MOCK_METHOD(HRESULT, SaveScreenshot, (const char* path), (override));
    MOCK_METHOD(HWND, GetWindowHandle, (), (override));
    MOCK_METHOD(void, EnableProfiler, (bool enable), (override));
    MOCK_METHOD(void, ProfileBegin, (const char* section), (override));
    MOCK_METHOD(void, ProfileEnd, (const char* section), (override));
    MOCK_METHOD(void, ProfileReport, (), (override));
    // The default false makes SampleScene::Place report that the object cannot be made. A test
    // that returns true has to fill *object too, because Place then calls SetWorldMatrix on it.
    MOCK_METHOD(bool, CreateKepObject, (const char* meshFile, IKepObject** object), (override));
    MOCK_METHOD(bool, PreloadMesh, (const char* meshFile), (override));
    MOCK_METHOD(int, CreateKepMeshFromFile, (const char* name, int* error, IKepMesh** mesh), (override));
    MOCK_METHOD(int, CreateKepObjectFromMesh, (IKepMesh * mesh, int* error, IKepObject** object), (override));
    MOCK_METHOD(int, CreateKepNavigationMesh, (IKepMesh * mesh, IKepNavigationMesh** navigationMesh), (override));
    MOCK_METHOD(int, CreateKepNavigator, (IKepNavigationMesh * navigationMesh, IKepNavigator** navigator), (override));
    MOCK_METHOD(int, CreateKepOctree, (IKepMesh * mesh, IKepOctree** octree), (override));
    // The default 0 looks like success but leaves *effect as it was; SampleScene::OpenEffects also
    // checks the pointer and fails if it is still null.
    MOCK_METHOD(int, CreateKepEffect, (const char* effectFile, IKepEffect** effect), (override));
    MOCK_METHOD(int, CreateKepTextureFromFile,
                (const char* name, int mipLevels, int filter, D3DFORMAT format, IKepTextureHandle** texture),
                (override));
    MOCK_METHOD(HRESULT, CreateKepTextureFromFileInMemory,
                (const void* fileImage, unsigned size, IKepTextureHandle** texture), (override));
    MOCK_METHOD(HRESULT, CreateKepTexture,
                (int width, int height, int levels, DWORD usage, D3DFORMAT format, int pool,
                 IKepTextureHandle** texture),
                (override));
    MOCK_METHOD(HRESULT, CreateKepFont,
                (int height, int width, int weight, int mipLevels, bool italic, int charSet, int outputPrecision,
                 int quality, int pitchAndFamily, const wchar_t* faceName, IKepFont** font),
                (override));
    MOCK_METHOD(void, AddTexturePath, (const char* directory), (override));
    MOCK_METHOD(void, ClearTexturePaths, (), (override));
    MOCK_METHOD(int, CreateKepCollide, (const D3DXVECTOR3* radii, const D3DXVECTOR3* centre, IKepCollide** body),
                (override));
    // SampleScene tests this HRESULT with FAILED, and the default 0 is S_OK, so the mesh seems
    // accepted although *index was not written.
    MOCK_METHOD(HRESULT, AddCollisionMesh, (const char* meshFile, int* index), (override));
    MOCK_METHOD(int, GetCollisionMeshCount, (int* count), (override));
    MOCK_METHOD(int, RemoveCollisionMesh, (int index), (override));
    MOCK_METHOD(int, ShowCollisionMesh, (bool show), (override));
    // gMock counts arguments from zero, so testing::SetArgPointee needs index 5 to hand out an id.
    // SampleScene gives that id to StopEffect before it plays the hit again.
    MOCK_METHOD(int, PlayEffect,
                (IKepEffect * effect, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                 const D3DXMATRIX* follow, int* id, int group),
                (override));
    MOCK_METHOD(int, StopEffect, (int id), (override));
    MOCK_METHOD(int, StopAllEffects, (), (override));
    MOCK_METHOD(int, UpdateAndRenderEffects, (), (override));
    MOCK_METHOD(int, SetEffectSpeed, (float speed), (override));
    MOCK_METHOD(int, SetEffectGroupRunning, (int group, bool running), (override));
    MOCK_METHOD(int, CreateKepTrail, (int unused, IKepEffTrailObj** trail), (override));
    MOCK_METHOD(int, LoadParticleScene, (const char* file), (override));
    MOCK_METHOD(int, CreateKepParticle,
                (const SSParam* params, const D3DXVECTOR3* position, IKepEffParticleObj** emitter), (override));
    MOCK_METHOD(int, CreateKepParticleFromFileAt,
                (const char* file, const D3DXVECTOR3* position, IKepEffParticleObj** emitter), (override));
    MOCK_METHOD(int, CreateKepParticleFromFile, (const char* file, IKepEffParticleObj** emitter), (override));
    MOCK_METHOD(int, UpdateParticles, (), (override));
    MOCK_METHOD(int, RenderParticles, (), (override));
    // SampleScene::CloseEffects calls RemoveAllEmitters through this result, so a scene run on the
    // mock needs a manager returned here; the default is null.
    MOCK_METHOD(IKepParticleMgr*, GetParticleMgr, (), (override));
    MOCK_METHOD(void, SetObjectTint, (BYTE red, BYTE green, BYTE blue, BYTE alpha), (override));
    MOCK_METHOD(int, SetShadowMode, (int mode), (override));
    MOCK_METHOD(int, GetShadowMode, (), (override));
    // The array parameter is really a pointer, so a plain matcher compares addresses. Checking the
    // six values takes a matcher or action that reads through it.
    MOCK_METHOD(int, SetShadowParams, (const float sceneBox[6]), (override));
    MOCK_METHOD(int, SetGlowCapture, (bool capture), (override));
    MOCK_METHOD(bool, IsGlowCapturing, (), (override));
    MOCK_METHOD(int, AdjustGlow, (float weightDelta, float fadeDelta), (override));
    MOCK_METHOD(int, SetGlowFactor, (float factor), (override));
    // By default the mock neither keeps nor calls a callback. To run one, such as
    // SampleScene::CastShadows, a test has to capture it with testing::SaveArg and call it.
    MOCK_METHOD(int, SetDeviceLostCallback, (KepEngineCallback callback), (override));
    MOCK_METHOD(int, SetDeviceResetCallback, (KepEngineCallback callback), (override));
    MOCK_METHOD(int, SetPostRenderCallback, (KepEngineCallback callback), (override));
    MOCK_METHOD(int, SetShadowCasterCallback, (KepEngineCallback callback), (override));
    MOCK_METHOD(int, SetMessageHook, (KepMessageHook hook), (override));
    MOCK_METHOD(int, ReleaseAllTextures, (), (override));
    MOCK_METHOD(int, GetScreenSize, (int* width, int* height), (override));
    MOCK_METHOD(unsigned, GetMaxSimultaneousTextures, (), (override));
    MOCK_METHOD(HRESULT, Present, (const RECT* destRect, HWND overrideWindow), (override));
    // Zero lets SampleScene::DrawFrame go on drawing; another value makes it return false.
    // Separate expectations imply no order, so checking that draws fall between BeginFrame and
    // EndFrame takes testing::InSequence.
    MOCK_METHOD(int, BeginFrame, (), (override));
    MOCK_METHOD(int, EndFrame, (), (override));
    MOCK_METHOD(int, Clear, (D3DCOLOR colour), (override));
    MOCK_METHOD(int, SetTransform, (int type, const D3DXMATRIX* matrix), (override));
    // Matrices given to SetTransform are not remembered, so this does not return them without an
    // action.
    MOCK_METHOD(int, GetTransform, (int type, D3DXMATRIX* matrix), (override));
    MOCK_METHOD(HRESULT, SetRenderState, (D3DRENDERSTATETYPE state, DWORD value), (override));
    MOCK_METHOD(HRESULT, EnableFog, (bool enable), (override));
    MOCK_METHOD(HRESULT, SetFogRange, (float start, float end), (override));
    MOCK_METHOD(void, GetFogRange, (float* start, float* end), (override));
    MOCK_METHOD(HRESULT, SetFogColor, (BYTE red, BYTE green, BYTE blue), (override));
    MOCK_METHOD(void, SetMipFiltering, (bool on), (override));
    MOCK_METHOD(HRESULT, SetAlphaBlendMode, (bool blend), (override));
    MOCK_METHOD(HRESULT, SetTexture, (DWORD stage, IDirect3DBaseTexture9* texture), (override));
    MOCK_METHOD(HRESULT, SetFVF, (DWORD fvf), (override));
    MOCK_METHOD(HRESULT, DrawPrimitiveUP,
                (D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT vertexStride), (override));
    MOCK_METHOD(int, SetViewport, (int x, int y, int width, int height), (override));
    MOCK_METHOD(int, ResetViewport, (), (override));
    MOCK_METHOD(IDirect3D9*, GetDirect3D, (), (override));
    // With the default null, SampleScene::ReadPixels returns an empty list.
    MOCK_METHOD(IDirect3DDevice9*, GetDevice, (), (override));
    MOCK_METHOD(void, DrawDebugSphere, (const D3DXVECTOR3* position, float radius), (override));
};

// Keeps including files from instantiating the NiceMock themselves, so a program that uses it must
// link MockKepEngine.cpp or its members stay unresolved.
extern template class testing::NiceMock<MockKepEngine>;
