/*
 * Builds, runs the window of, and tears down the one engine object of the process. CreateKepEngine
 * makes the object, and Create then brings up the renderer, window, device, managers and timer in
 * that order, each step relying on those before it. ReleaseAll takes all but the window down again
 * and copes with an engine that is only partly built; the destructor calls it before it destroys
 * the window. Window messages and the free functions find the engine through g_engine, and
 * g_render mirrors the renderer in the same way.
 */
#include "engine/scene/KepEngine.h"

#include "engine/foundation/CTimer.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepStringPool.h"
#include "engine/foundation/KepTrace.h"
#include "engine/include/IKepRender.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"
#include "engine/include/KepResourceCounts.h"
#include "engine/include/KepText.h"
#include "engine/scene/KepFont.h"
#include "engine/scene/KepGdiFont.h"
#include "engine/scene/KepGlowFilter.h"
#include "engine/scene/KepLightMgr.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/collision/KepCollideMgr.h"
#include "engine/scene/effects/KepEffectFile.h"
#include "engine/scene/effects/KepEffectManager.h"
#include "engine/scene/effects/KepParticleMgr.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "engine/scene/meshes/KepObject.h"
#include "engine/scene/meshes/KepShadowMgr.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace
{
const char kWindowClassName[] = "KEP_APP";
const DWORD kWindowExStyle = WS_EX_APPWINDOW;
const DWORD kWindowStyle = WS_POPUP | WS_CAPTION;

// Set only after the constructor has returned and cleared near the end of the destructor, so
// WindowProc still finds the engine while the destructor destroys the window.
KepEngine* g_engine = nullptr;
IKepRender* g_render = nullptr;
// Read by Create, so it must be set before that call; null selects CreateKepRender. Tearing an
// engine down does not reset it, so the next engine uses the same factory.
KepEngine::RenderFactory g_renderFactory = nullptr;

// Removes every occurrence of the pointer and keeps the order of the rest: removing B from A, B,
// C, B leaves A, C. The item itself is not deleted, and a pointer that is not in the list changes
// nothing.
template <class T>
void RemoveFrom(std::vector<T*>* list, T* item)
{
    list->erase(std::remove(list->begin(), list->end(), item), list->end());
}
}

IKepEngine* CreateKepEngine()
{
    // A later call returns the same engine and counts no references, so a single Release ends it
    // for every holder. The result is null when the allocation fails.
    if (g_engine == nullptr)
        g_engine = new (std::nothrow) KepEngine();
    return g_engine;
}

IKepEngine* GetKepEngine()
{
    return g_engine;
}

KepEngine* KepEngine::GetInstance()
{
    return g_engine;
}

void KepEngine::CountOwnLists(KepResourceCounts* counts) const
{
    counts->textureHandles = static_cast<int>(m_textures.size());
    counts->meshes = static_cast<int>(m_meshes.size());
    counts->objects = static_cast<int>(m_objects.size());
    counts->effects = static_cast<int>(m_effects.size());
    counts->fonts = static_cast<int>(m_fonts.size());
}

void KepGetResourceCounts(KepResourceCounts* counts)
{
    if (counts == nullptr)
        return;
    *counts = KepResourceCounts();
    if (g_engine == nullptr)
        return;
    // The resource manager exists only between InitResources and ReleaseAll, so an engine can be
    // present without it; the three file counts then keep the zeros set above.
    if (KepResourceManager* manager = KepResourceManager::GetInstance())
    {
        counts->files = manager->GetEntryCount();
        manager->CountLoaded(&counts->loadedFiles, &counts->heldFiles);
    }
    KepTextureManager* textures = KepTextureManager::GetInstance();
    counts->textureRecords = static_cast<int>(textures->GetRecordCount());
    counts->detachedTextureRecords = static_cast<int>(textures->GetDetachedCount());
    g_engine->CountOwnLists(counts);
    counts->particleEmitters = KepParticleMgr::GetInstance()->GetEmitterCount();
    counts->effectInstances = static_cast<int>(KepEffectManager::GetInstance()->GetInstances().size());
    counts->collisionMeshes = KepCollideMgr::GetInstance()->GetMeshCount();
}

IKepRender* KepEngine::GetRender()
{
    return g_render;
}

void KepEngine::SetRenderFactory(RenderFactory factory)
{
    g_renderFactory = factory;
}

KepEngine::KepEngine()
    : m_render(nullptr), m_timer(nullptr), m_frameSampleCount(0), m_frameTime(0.0f), m_resourcesInitialised(false),
      m_created(false), m_deviceLost(false), m_deviceObjectsReleased(false), m_showFps(false), m_profilerOn(false),
      m_lightMapModulate2x(false), m_mipFiltering(true), m_showCollision(false), m_softwareSkinning(false),
      m_externalWindow(false), m_applicationActive(false), m_exStyle(0), m_style(0), m_cameraPosition(0.0f, 0.0f, 0.0f),
      m_debugFont(nullptr), m_deviceLostCallback(nullptr), m_deviceResetCallback(nullptr),
      m_postRenderCallback(nullptr), m_shadowCasterCallback(nullptr), m_messageHook(nullptr), m_instance(nullptr),
      m_classInstance(nullptr), m_glowCaptureCount(0), m_effectSpeed(1.0f), m_screenWidth(0), m_screenHeight(0),
      m_skinningPalette(nullptr), m_debugSphere(nullptr), m_objectTint{ 0.0f, 0.0f, 0.0f, 1.0f }
{
    memset(m_frameSamples, 0, sizeof(m_frameSamples));
    memset(&m_viewport, 0, sizeof(m_viewport));
    D3DXMatrixIdentity(&m_view);
    D3DXMatrixIdentity(&m_projection);
    D3DXMatrixIdentity(&m_viewProjection);
    memset(m_workDirectory, 0, sizeof(m_workDirectory));
    memset(m_startDirectory, 0, sizeof(m_startDirectory));
    memset(&m_params, 0, sizeof(m_params));

    memset(&m_windowClass, 0, sizeof(m_windowClass));
    m_windowClass.cbSize = sizeof(m_windowClass);
    // Without CS_DBLCLKS Windows would send the window no double-click messages.
    m_windowClass.style = CS_DBLCLKS | CS_CLASSDC;
    m_windowClass.lpfnWndProc = &KepEngine::WindowProc;
    m_classInstance = GetModuleHandleA(nullptr);
    m_windowClass.hInstance = m_classInstance;
    m_windowClass.lpszClassName = kWindowClassName;
    // Deliberately unchecked: a class left registered by an earlier engine works the same.
    RegisterClassExA(&m_windowClass);
}

KepEngine::~KepEngine()
{
    // Comes first so that the renderer is released while its window still exists. After a failed
    // CreateDevice this is the second run, which finds the pointers already null.
    ReleaseAll();
    HWND window = m_params.m_window;
    // A window supplied by the caller is left alone. IsWindow covers the engine's own window
    // having been destroyed earlier by WM_CLOSE, which leaves the old handle in m_params.
    if (!m_externalWindow && window != nullptr && IsWindow(window))
        DestroyWindow(window);
    m_params.m_window = nullptr;
    KepSetErrorBoxOwner(nullptr);
    // Registered with the program's module handle, so unregistered with the same one.
    UnregisterClassA(kWindowClassName, m_classInstance);
    // Clearing the lists drops pointers only; nothing they point to is deleted here.
    m_meshes.clear();
    m_objects.clear();
    m_textures.clear();
    m_fonts.clear();
    m_effects.clear();
    // Nothing may reach a deleted engine through the library-wide variable.
    if (g_engine == this)
    {
        g_engine = nullptr;
        KepTextureManager::GetInstance()->SetSettings(KepTextureSettings());
    }
}

void KepEngine::Release()
{
    delete this;
}

int KepEngine::GetScreenWidth()
{
    return m_screenWidth;
}

int KepEngine::GetScreenHeight()
{
    return m_screenHeight;
}

// Reads the copied creation parameters, whereas GetScreenWidth and GetScreenHeight read their own
// members; Create fills both from the same record. Either pointer may be null, and before Create
// the sizes are zero.
int KepEngine::GetScreenSize(int* width, int* height)
{
    if (width != nullptr)
        *width = m_params.m_width;
    if (height != nullptr)
        *height = m_params.m_height;
    return 0;
}

bool KepEngine::IsCreated()
{
    return m_created;
}

HWND KepEngine::GetWindowHandle()
{
    return m_params.m_window;
}

// Replaces the previous hook; null removes it. A hook that returns 0 has consumed the message, and
// any other result lets WindowProc go on with its own handling.
int KepEngine::SetMessageHook(KepMessageHook hook)
{
    m_messageHook = hook;
    return 0;
}

int KepEngine::InitResources()
{
    if (m_resourcesInitialised)
        return 0;
    // The string pool is made before the resource manager and destroyed after it in ReleaseAll.
    KepStringPool::Create();
    KepResourceManager::Create();
    KepResourceManager* manager = KepResourceManager::GetInstance();
    // Extension order matters to nothing but is kept: meshes, textures, effects.
    manager->RegisterLoader(".Dat", &KepLoadDatMesh);
    KepTextureManager::RegisterLoaders();
    manager->RegisterLoader(".eft", &KepLoadEffect);

    char directory[PathSize] = {};
    const DWORD length = GetCurrentDirectoryA(PathSize, directory);
    // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too small,
    // so both cases fall back to an empty text.
    if (length == 0 || length >= PathSize)
        directory[0] = 0;
    const size_t size = strlen(directory);
    // Gives the path exactly one closing backslash: "C:\Game" becomes "C:\Game\", "C:\" stays as
    // it is, and the empty fallback becomes "\". The size test leaves room for the added
    // character.
    if (size < PathSize - 1 && (size == 0 || directory[size - 1] != '\\'))
        KepAppendText(directory, sizeof(directory), "\\");
    // The whole buffer is copied, so both members must hold at least PathSize bytes.
    memcpy(m_workDirectory, directory, sizeof(directory));
    memcpy(m_startDirectory, directory, sizeof(directory));
    m_resourcesInitialised = true;
    return 0;
}

// Every failure of Create reports itself in the caller's status, so a caller that reads only
// the status never takes a half-made engine for a working one.
int KepEngine::FailCreate(IKepState* status)
{
    if (status != nullptr)
        status->Set(IKepState::KepStatusFailure);
    return 1;
}

int KepEngine::Create(IKepState* status, const KepEngineInitParams* params, bool initResources)
{
    if (params == nullptr)
        return FailCreate(status);
    if (initResources)
        InitResources();

    m_render = g_renderFactory != nullptr ? g_renderFactory() : CreateKepRender();
    if (m_render == nullptr)
        return FailCreate(status);
    g_render = m_render;
    HandTextureSettings();
    // A private copy, because CreateEngineWindow changes the window handle in it and the caller's
    // record need not outlive this call.
    m_params = *params;
    m_instance = params->m_instance;
    m_screenWidth = params->m_width;
    m_screenHeight = params->m_height;

    if (params->m_window == nullptr)
    {
        CreateEngineWindow();
        // The caller learns the window through its own record.
        const_cast<KepEngineInitParams*>(params)->m_window = m_params.m_window;
        // Installed once the window is already made and shown, so this hook misses the messages
        // sent during creation. With a window of the caller's, the hook in the record is not used.
        SetMessageHook(params->m_messageHook);
    }
    else
    {
        m_externalWindow = true;
    }
    KepSetErrorBoxOwner(m_params.m_window);

    if (m_render->CreateDevice(&m_params, m_externalWindow) != 0)
    {
        // This failure releases everything at once, before the box is shown. Later failures return
        // with what has been built so far, which the destructor releases.
        ReleaseAll();
        KepMessageBoxA(nullptr, "RenderObjDevice_Create_Faile", "error", MB_OK);
        return FailCreate(status);
    }
    m_softwareSkinning = m_render->IsFixedFunctionOnly();
    // The palette is needed only when the renderer offers nothing but the fixed-function pipeline;
    // otherwise m_skinningPalette stays null.
    if (m_softwareSkinning && !AllocateSkinningPalette())
        return FailCreate(status);
    if (!InitManagers())
        return FailCreate(status);
    if (!m_render->IsFixedFunctionOnly())
        KepShaderMgr::GetInstance()->SetShaderForKind(0, nullptr);

    m_timer = new (std::nothrow) CTimer();
    if (m_timer == nullptr)
        return FailCreate(status);
    m_timer->Reset();

    CreateDebugFont();
    const float cameraW[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
    m_render->SetVertexShaderConstantF(4, cameraW, 1);
    m_render->GetViewport(&m_viewport);
    // The debug sphere is optional: a failure leaves the pointer null, which ReleaseAll checks
    // for, and Create still succeeds.
    if (FAILED(D3DXCreateSphere(m_render->GetDevice(), 1.0f, 20, 20, &m_debugSphere, nullptr)))
        m_debugSphere = nullptr;

    if (status != nullptr)
        status->Set(IKepState::KepStatusSuccess);
    // Set last, so IsCreated never answers true for an engine whose Create stopped halfway.
    m_created = true;
    return 0;
}

// Shaders, lights and textures can each fail, and the first failure skips everything after it. The
// managers further down report no result that is checked here.
bool KepEngine::InitManagers()
{
    if (!KepShaderMgr::GetInstance()->CreateShaders(m_render))
        return false;
    if (!KepLightMgr::GetInstance()->InitDefaultLights(m_render))
        return false;
    if (!KepTextureManager::GetInstance()->Init(m_render))
        return false;
    KepEffectManager::GetInstance()->Init(this, m_render);
    KepCollideMgr::GetInstance()->Init(m_render);
    KepProfiler* profiler = KepProfiler::GetInstance();
    profiler->Init();
    profiler->SetHost(this);
    KepParticleMgr::GetInstance()->Init(this);
    return true;
}

bool KepEngine::AllocateSkinningPalette()
{
    // The 16 extra bytes pay for moving the start up to a 16-byte boundary.
    const size_t bytes = SkinningPaletteMatrices * sizeof(D3DXMATRIX) + 16;
    unsigned char* block = new (std::nothrow) unsigned char[bytes];
    if (block == nullptr)
        return false;
    // The byte before the aligned start holds the distance back to the block, for the free.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + 16) & ~static_cast<uintptr_t>(15);
    unsigned char* aligned = reinterpret_cast<unsigned char*>(start);
    aligned[-1] = static_cast<unsigned char>(aligned - block);
    m_skinningPalette = reinterpret_cast<D3DXMATRIX*>(aligned);
    for (int index = 0; index < SkinningPaletteMatrices; ++index)
        D3DXMatrixIdentity(&m_skinningPalette[index]);
    return true;
}

void KepEngine::FreeSkinningPalette()
{
    if (m_skinningPalette == nullptr)
        return;
    unsigned char* aligned = reinterpret_cast<unsigned char*>(m_skinningPalette);
    // Steps back by the stored distance to the address new[] returned, as from 0x1010 by 12 to
    // 0x1004. Deleting the aligned pointer itself would corrupt the heap.
    delete[](aligned - aligned[-1]);
    m_skinningPalette = nullptr;
}

void KepEngine::CreateDebugFont()
{
    DestroyDebugFont();
    m_debugFont = new (std::nothrow) KepGdiFont("Arial", 8, 0);
    if (m_debugFont == nullptr)
        return;
    // The debug text is optional: a font that cannot be built only draws nothing.
    if (FAILED(m_debugFont->InitDeviceObjects(m_render->GetDevice())))
        KepTraceA("KepEngine: the debug font's glyph texture could not be made\n");
    m_debugFont->RestoreDeviceObjects();
}

// Lets go of the font's device objects before the font is deleted. ReleaseAll calls this while the
// renderer, and with it the device, is still there.
void KepEngine::DestroyDebugFont()
{
    if (m_debugFont == nullptr)
        return;
    m_debugFont->InvalidateDeviceObjects();
    m_debugFont->DeleteDeviceObjects();
    m_debugFont->Destroy();
    delete m_debugFont;
    m_debugFont = nullptr;
}

// Grows the wanted client size by the frame and centres the result on the primary screen. If the
// frame adds 6 by 28, a 1024 by 768 client becomes 1030 by 796, and on a 1920 by 1080 screen its
// corner lands at 445, 142. A window larger than the screen gets negative coordinates.
void KepEngine::GetWindowRectFor(int width, int height, RECT* rect) const
{
    RECT outer = { 0, 0, width, height };
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    rect->left = (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2;
    rect->top = (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2;
    rect->right = rect->left + outerWidth;
    rect->bottom = rect->top + outerHeight;
}

void KepEngine::CreateEngineWindow()
{
    if (m_params.m_window != nullptr && IsWindow(m_params.m_window))
        DestroyWindow(m_params.m_window);
    m_params.m_window = nullptr;
    m_exStyle = kWindowExStyle;
    m_style = kWindowStyle;
    // Lowers a display counter by one rather than setting a state, so each further call hides the
    // cursor one level deeper.
    ShowCursor(FALSE);

    RECT rect;
    GetWindowRectFor(m_params.m_width, m_params.m_height, &rect);

    // The title field need not be terminated; a title longer than 63 bytes is cut. Converted
    // whole first: a conversion into a too small buffer leaves it undefined.
    char converted[64 * 4] = {};
    const size_t titleLength = wcsnlen(m_params.m_title, 64);
    // WideCharToMultiByte rejects a length of zero, so an empty title skips it. With an explicit
    // length it writes no terminator either; the zeroed buffer supplies that.
    if (titleLength > 0)
        WideCharToMultiByte(CP_ACP, 0, m_params.m_title, static_cast<int>(titleLength), converted,
                            sizeof(converted) - 1, nullptr, nullptr);
    char title[64];
    memcpy(title, converted, sizeof(title) - 1);
    title[sizeof(title) - 1] = 0;

    HWND window = CreateWindowExA(m_exStyle, kWindowClassName, title, m_style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  m_instance, nullptr);
    // Stored even when creation failed, so that Create passes the null handle on to the caller's
    // record.
    m_params.m_window = window;
    if (window == nullptr)
        return;
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    SetFocus(window);
}

LRESULT CALLBACK KepEngine::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    KepEngine* engine = g_engine;
    // The hook sees each message before the engine does. The engine can be null here, since
    // windows of this class may get messages while no engine is set.
    if (engine != nullptr && engine->m_messageHook != nullptr &&
        engine->m_messageHook(window, message, wParam, lParam) == 0)
        return 0;
    switch (message)
    {
    // These never reach DefWindowProcA. For the system keys this means that Alt+F4 is not turned
    // into a close command.
    case WM_MOVE:
    case WM_SIZE:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        // Only WM_CLOSE posts the quit message; a window destroyed in another way, as by the
        // destructor, does not end the message loop.
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATEAPP:
        if (engine != nullptr)
            engine->m_applicationActive = wParam != 0;
        break;
    case WM_SYSCOMMAND:
        // The whole wParam is compared, as the system sends these commands.
        switch (wParam)
        {
        case SC_MAXIMIZE:
        case SC_RESTORE:
            if (engine != nullptr)
                engine->m_applicationActive = true;
            break;
        // Returning 0 keeps DefWindowProcA from carrying these commands out: entering the menu by
        // key, starting the screen saver and changing the display's power state.
        case SC_KEYMENU:
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            return 0;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void KepEngine::ReleaseAll()
{
    FreeSkinningPalette();
    if (m_debugSphere != nullptr)
    {
        m_debugSphere->Release();
        m_debugSphere = nullptr;
    }
    DestroyDebugFont();

    // These managers are released only while a device exists, so a Create that failed before
    // having one skips them.
    if (m_render != nullptr && m_render->GetDevice() != nullptr)
    {
        KepShaderMgr::GetInstance()->ReleaseAll();
        KepLightMgr::GetInstance()->Clear();
        KepShadowMgr::GetInstance()->Release();
        KepShadowMgr::GetInstance()->SetEngine(nullptr, nullptr);
        KepGlowFilter::GetInstance()->Shutdown();
        KepParticleMgr::GetInstance()->RemoveAllEmitters();
    }
    // Bodies still registered stay with their holders; the meshes and working arrays go.
    KepCollideMgr::GetInstance()->Clear();
    // The next engine may read other programs.
    KepShaderMgr::GetInstance()->ForgetPrograms();
    // Always, and before the resource manager goes: instances and records hold counted entries.
    KepEffectManager::GetInstance()->ReleaseAll();
    KepTextureManager::GetInstance()->ReleaseAll();
    delete m_timer;
    m_timer = nullptr;

    // Objects the caller still holds stay the caller's; only the managers go. The meshes go with
    // the resource manager, so the objects let go of them first and stay inert until released.
    for (IKepObject* object : m_objects)
        static_cast<KepObject*>(object)->DetachFromEngine();
    if (m_resourcesInitialised)
        KepResourceManager::Destroy();
    m_postRenderCallback = nullptr;
    m_shadowCasterCallback = nullptr;
    if (KepProfiler::GetInstance() != nullptr)
        KepProfiler::GetInstance()->SetHost(nullptr);

    // The renderer goes after everything above that may hold device objects.
    if (m_render != nullptr)
        m_render->Release();
    if (g_render == m_render)
        g_render = nullptr;
    m_render = nullptr;
    // Called again now that m_render is null, as Create called it once the renderer was set.
    HandTextureSettings();
    m_created = false;
    if (m_resourcesInitialised)
        KepStringPool::Destroy();
    // Lets a later InitResources build the pool, the manager and the loaders anew.
    m_resourcesInitialised = false;
}

// Like the other Remove functions below, this only takes the pointer off the engine's list, so
// that the engine no longer counts or visits it; deleting it is left to others.
void KepEngine::RemoveFont(KepFont* font)
{
    RemoveFrom(&m_fonts, font);
}

void KepEngine::RemoveMesh(IKepMesh* mesh)
{
    RemoveFrom(&m_meshes, mesh);
}

void KepEngine::RemoveObject(IKepObject* object)
{
    RemoveFrom(&m_objects, object);
}

void KepEngine::RemoveTexture(IKepTextureHandle* texture)
{
    RemoveFrom(&m_textures, texture);
}

void KepEngine::RemoveEffect(IKepEffect* effect)
{
    RemoveFrom(&m_effects, effect);
}

// Equal values, or a NaN on either side, make the comparison false and return the second argument.
float KepMinF(float first, float second)
{
    return first < second ? first : second;
}

float KepMaxF(float first, float second)
{
    return first > second ? first : second;
}

// Cuts from above first, then from below: 5 in the range 0 to 1 gives 1, and -2 gives 0. If
// minimum exceeds maximum the result is minimum, and with an ordered range a NaN value comes out
// as maximum.
float KepClampF(float value, float minimum, float maximum)
{
    return KepMaxF(minimum, KepMinF(value, maximum));
}
