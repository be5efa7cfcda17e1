/*
 * Carries out the engine calls outside the frame loop: paths, text, transforms, debug shapes, and
 * the creation of fonts, objects and particles. Most drawing calls test m_render and pass on, so
 * without a renderer they fail softly. SetTransform does more: it keeps the view and projection in
 * the engine and derives the camera position and shader constants from them. CreateKepObject takes
 * a mesh from the resource manager and leaves the making to CreateKepObjectFromMesh, which adds
 * the object to the list that RunFrame walks. Particles go to the particle manager, and shadow and
 * glow calls to their managers.
 */
#include "engine/scene/KepEngine.h"

#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/KepSectionTally.h"
#include "engine/include/IKepRender.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"
#include "engine/scene/KepFont.h"
#include "engine/scene/KepGdiFont.h"
#include "engine/scene/KepGlowFilter.h"
#include "engine/scene/KepLightMgr.h"
#include "engine/scene/effects/KepParticleDefinition.h"
#include "engine/scene/effects/KepParticleMgr.h"
#include "engine/scene/effects/KepParticleScene.h"
#include "engine/scene/meshes/KepActorObject.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepObject.h"
#include "engine/scene/meshes/KepShadowMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Clears a result before any check can fail, so after a failure the caller finds null and not an
// old pointer.
template <class T>
void NullOut(T** out)
{
    if (out != nullptr)
        *out = nullptr;
}
}

// Adds no separator, so directory must end with one. out must not overlap the inputs, as it is
// emptied before they are measured. With 260 bytes the two parts may have 259 characters together.
bool KepJoinPath(char* out, size_t outSize, const char* directory, const char* name)
{
    if (out == nullptr || outSize == 0)
        return false;
    out[0] = 0;
    const size_t directoryLength = directory != nullptr ? strlen(directory) : 0;
    const size_t nameLength = name != nullptr ? strlen(name) : 0;
    if (directoryLength + nameLength >= outSize)
        return false;
    if (directoryLength > 0)
        memcpy(out, directory, directoryLength);
    if (nameLength > 0)
        memcpy(out + directoryLength, name, nameLength);
    out[directoryLength + nameLength] = 0;
    return true;
}

// Splits the list at each ";" and skips empty parts, so "a;;b" gives two names and an empty text
// gives none.
bool KepEngine::SetResourcePaths(const char* paths)
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (paths == nullptr || manager == nullptr)
        return false;
    char list[ResourcePathsSize];
    KepCopyText(list, sizeof(list), paths);

    // Large enough for the worst case: 511 characters hold at most 256 names of one letter with
    // 255 separators between them. The entries point into list, which ends with this call.
    const char* names[ResourcePathsSize / 2];
    int count = 0;
    char* part = list;
    while (part != nullptr)
    {
        char* separator = strchr(part, ';');
        if (separator != nullptr)
            *separator = 0;
        if (*part != 0)
            names[count++] = part;
        part = separator != nullptr ? separator + 1 : nullptr;
    }
    manager->SetSearchPaths(names, count);
    return true;
}

int KepEngine::GetResourceCount()
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    return manager != nullptr ? manager->GetEntryCount() : 0;
}

IKepStream* KepEngine::OpenResourceFile(const char* name)
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    return manager != nullptr && name != nullptr ? manager->OpenFile(name) : nullptr;
}

// Works on the text alone and does not ask the disk whether the directory exists. Returns 0, or -1
// with the directory unchanged. Only the exact text ".." goes up; anything else is appended.
int KepEngine::ChangeWorkDirectory(const char* part)
{
    if (part == nullptr || part[0] == 0)
        return -1;
    size_t length = strlen(m_workDirectory);
    if (strcmp(part, "..") == 0)
    {
        if (strcmp(m_workDirectory, ".\\") == 0)
            return -1;
        // Steps over the closing "\", or the search below would stop at once. From "C:\a\b\" the
        // length drops from 7 to 6, the cut moves back to 5, and "C:\a\" is left.
        if (length > 0 && m_workDirectory[length - 1] == '\\')
            --length;
        size_t cut = length;
        while (cut > 0 && m_workDirectory[cut - 1] != '\\')
            --cut;
        // No "\" is left in front, as with "C:\" or "a\": there is no parent to go to.
        if (cut == 0)
            return -1;
        m_workDirectory[cut] = 0;
        return 0;
    }
    // Appending must leave room for the closing "\" and the terminator.
    const size_t partLength = strlen(part);
    const bool needsSlash = part[partLength - 1] != '\\';
    if (length + partLength + (needsSlash ? 1 : 0) >= PathSize)
        return -1;
    // The extra byte copies the terminator, which KepAppendText needs to find the end of the text.
    memcpy(m_workDirectory + length, part, partLength + 1);
    if (needsSlash)
        KepAppendText(m_workDirectory, sizeof(m_workDirectory), "\\");
    return 0;
}

const char* KepEngine::GetWorkDirectory()
{
    return m_workDirectory;
}

HRESULT KepEngine::SaveScreenshot(const char* path)
{
    return m_render != nullptr ? m_render->SaveScreenshot(path) : E_FAIL;
}

void KepEngine::SetLightMapModulate2x(bool on)
{
    m_lightMapModulate2x = on;
    // The texture manager works from values handed to it, so a changed flag has to be passed on.
    HandTextureSettings();
}

void KepEngine::SetMipFiltering(bool on)
{
    m_mipFiltering = on;
    HandTextureSettings();
}

void KepEngine::SetSoftwareSkinning(bool on)
{
    // Without a palette the actors would skin into nothing; the flag follows the palette.
    m_softwareSkinning = on && m_skinningPalette != nullptr;
}

namespace
{

// Profile reports between two writes of the exact section sums.
const int kTallyFrames = 60;

// Set by the environment variable KORVEL_PROFILE: the profile sections are also summed exactly and
// written to the standard error every kTallyFrames reports, for the benches. One engine a process.
KepSectionTally* SectionTally()
{
    // Both statics are set up at the first call, so the environment is read once and a later
    // change of the variable has no effect.
    static KepSectionTally tally;
    static KepSectionTally* const shared = std::getenv("KORVEL_PROFILE") != nullptr ? &tally : nullptr;
    return shared;
}

}

void KepEngine::ProfileBegin(const char* section)
{
    // Both off (the normal run): nothing but the two tests.
    if (m_profilerOn)
        KepProfiler::GetInstance()->Begin(section);
    // Independent of m_profilerOn: the sums can run while the profiler display is off.
    if (KepSectionTally* tally = SectionTally())
        tally->Begin(section);
}

void KepEngine::ProfileEnd(const char* section)
{
    if (m_profilerOn)
        KepProfiler::GetInstance()->End(section);
    if (KepSectionTally* tally = SectionTally())
        tally->End(section);
}

// Each call counts as one frame for the sums, so it belongs once in each frame.
void KepEngine::ProfileReport()
{
    KepProfiler::GetInstance()->DumpToBuffer();
    KepSectionTally* tally = SectionTally();
    if (tally == nullptr)
        return;
    tally->CountFrame();
    if (tally->GetFrameCount() >= kTallyFrames)
        tally->Write(stderr);
}

int KepEngine::DrawTextA(float x, float y, D3DCOLOR colour, const char* text)
{
    // Returns 1 when no custom state could be opened, and there is then none to close. Past this
    // point the state is closed even if the drawing fails.
    if (m_render == nullptr || m_render->BeginCustomState() != 0)
        return 1;
    const HRESULT result = m_debugFont != nullptr ? m_debugFont->DrawText(x, y, colour, text) : E_FAIL;
    m_render->EndCustomState();
    return result;
}

int KepEngine::DrawTextW(float x, float y, D3DCOLOR colour, const wchar_t* text)
{
    if (m_render == nullptr || m_render->BeginCustomState() != 0)
        return 1;
    const HRESULT result = m_debugFont != nullptr ? m_debugFont->DrawTextW(x, y, colour, text) : E_FAIL;
    m_render->EndCustomState();
    return result;
}

// View and projection are kept and also turned into shader constants; other types, such as the
// world matrix, go straight to the renderer.
int KepEngine::SetTransform(int type, const D3DXMATRIX* matrix)
{
    if (m_render == nullptr || matrix == nullptr)
        return E_FAIL;
    if (type == D3DTS_VIEW || type == D3DTS_PROJECTION)
    {
        if (type == D3DTS_VIEW)
        {
            m_view = *matrix;
            D3DXMATRIX inverse;
            // The camera sits at the origin of view space, so the inverse view takes the origin to
            // its world position: a view that moves the world by (0, 0, 10) gives (0, 0, -10). A
            // matrix without an inverse keeps the last position.
            if (D3DXMatrixInverse(&inverse, nullptr, &m_view) != nullptr)
            {
                const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
                D3DXVec3TransformCoord(&m_cameraPosition, &origin, &inverse);
            }
            const float camera[4] = { m_cameraPosition.x, m_cameraPosition.y, m_cameraPosition.z, 0.0f };
            m_render->SetVertexShaderConstantF(10, camera, 1);
        }
        else
        {
            m_projection = *matrix;
        }
        // Direct3D matrices act on row vectors, so the view stands on the left and is applied
        // first.
        m_viewProjection = m_view * m_projection;
        D3DXMATRIX transposed;
        // Transposed so that each of the registers 0 to 3 holds one column, and a vertex shader
        // gets each output component with a single dot product.
        D3DXMatrixTranspose(&transposed, &m_viewProjection);
        m_render->SetVertexShaderConstantF(0, transposed, 4);
    }
    return m_render->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(type), matrix);
}

// Answers from the engine's copies, not the device. For types other than view and projection the
// matrix is left untouched, though the result is 0.
int KepEngine::GetTransform(int type, D3DXMATRIX* matrix)
{
    if (matrix == nullptr)
        return 0;
    if (type == D3DTS_VIEW)
        *matrix = m_view;
    else if (type == D3DTS_PROJECTION)
        *matrix = m_projection;
    return 0;
}

int KepEngine::SetViewport(int x, int y, int width, int height)
{
    if (m_render == nullptr)
        return E_FAIL;
    // The values must not be negative: in a DWORD, -1 becomes 4294967295. The depth range is the
    // full 0 to 1.
    D3DVIEWPORT9 viewport = {
        static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f
    };
    return m_render->SetViewport(&viewport);
}

int KepEngine::ResetViewport()
{
    // Goes back to the viewport stored in the engine, undoing a SetViewport by the client.
    return m_render != nullptr ? m_render->SetViewport(&m_viewport) : E_FAIL;
}

void KepEngine::DrawDebugSphere(const D3DXVECTOR3* position, float radius)
{
    if (m_debugSphere == nullptr || m_render == nullptr || position == nullptr)
        return;
    D3DXMATRIX scale, world;
    D3DXMatrixScaling(&scale, radius, radius, radius);
    D3DXMatrixTranslation(&world, position->x, position->y, position->z);
    // Scale first, then move. The other way round would scale the position too: radius 2 at (5, 0,
    // 0) would land at (10, 0, 0).
    world = scale * world;
    m_render->SetTransform(D3DTS_WORLD, &world);
    m_render->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    // Draws through the mesh's own device. The world matrix and vertex format set above stay in
    // force afterwards.
    m_debugSphere->DrawSubset(0);
}

void KepEngine::DrawBox(const D3DXVECTOR3* minimum, const D3DXVECTOR3* maximum)
{
    if (m_render == nullptr || minimum == nullptr || maximum == nullptr)
        return;
    // Must match the vertex format set below: three floats for the position, then the colour, 16
    // bytes in all.
    struct BoxVertex
    {
        float x, y, z;
        D3DCOLOR colour;
    };
    const D3DCOLOR red = 0xFFFF0000;
    // Corners 0 to 3 go round at the minimum height and 4 to 7 at the maximum, so corner i + 4
    // stands above corner i. The edge table depends on this order.
    const BoxVertex corners[8] = {
        { minimum->x, minimum->y, minimum->z, red }, { maximum->x, minimum->y, minimum->z, red },
        { maximum->x, minimum->y, maximum->z, red }, { minimum->x, minimum->y, maximum->z, red },
        { minimum->x, maximum->y, minimum->z, red }, { maximum->x, maximum->y, minimum->z, red },
        { maximum->x, maximum->y, maximum->z, red }, { minimum->x, maximum->y, maximum->z, red },
    };
    // Bottom ring, top ring, then the four uprights.
    const WORD edges[24] = { 0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7 };
    m_render->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // Eight corners and twelve lines, with two indices for each line. The corners pass through
    // whatever world matrix is set at the time.
    m_render->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 8, 12, edges, D3DFMT_INDEX16, corners, sizeof(BoxVertex));
}

// This and the calls below can be used without a renderer: they then answer 1, E_FAIL, 0 or null
// according to their type.
int KepEngine::BeginCustomState()
{
    return m_render != nullptr ? m_render->BeginCustomState() : 1;
}
int KepEngine::EndCustomState()
{
    return m_render != nullptr ? m_render->EndCustomState() : 1;
}
unsigned KepEngine::GetMaxSimultaneousTextures()
{
    return m_render != nullptr ? m_render->GetMaxSimultaneousTextures() : 0;
}
HRESULT KepEngine::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return m_render != nullptr ? m_render->SetRenderState(state, value) : E_FAIL;
}
HRESULT KepEngine::EnableFog(bool enable)
{
    return m_render != nullptr ? m_render->EnableFog(enable) : E_FAIL;
}
HRESULT KepEngine::SetFogRange(float start, float end)
{
    return m_render != nullptr ? m_render->SetFogRange(start, end) : E_FAIL;
}
HRESULT KepEngine::SetFogColor(BYTE red, BYTE green, BYTE blue)
{
    return m_render != nullptr ? m_render->SetFogColor(red, green, blue) : E_FAIL;
}
HRESULT KepEngine::SetAlphaBlendMode(bool blend)
{
    return m_render != nullptr ? m_render->SetAlphaBlendMode(blend) : E_FAIL;
}
HRESULT KepEngine::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    return m_render != nullptr ? m_render->SetTexture(stage, texture) : E_FAIL;
}
HRESULT KepEngine::SetFVF(DWORD fvf)
{
    return m_render != nullptr ? m_render->SetFVF(fvf) : E_FAIL;
}
IDirect3D9* KepEngine::GetDirect3D()
{
    return m_render != nullptr ? m_render->GetDirect3D() : nullptr;
}
IDirect3DDevice9* KepEngine::GetDevice()
{
    return m_render != nullptr ? m_render->GetDevice() : nullptr;
}

void KepEngine::GetFogRange(float* start, float* end)
{
    // Without a renderer both outputs keep what the caller put in them, so set them beforehand.
    if (m_render != nullptr)
        m_render->GetFogRange(start, end);
}

HRESULT KepEngine::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                   UINT vertexStride)
{
    return m_render != nullptr ? m_render->DrawPrimitiveUP(type, primitiveCount, vertexData, vertexStride) : E_FAIL;
}

HRESULT KepEngine::CreateKepFont(int height, int width, int weight, int mipLevels, bool italic, int charSet,
                                 int outputPrecision, int quality, int pitchAndFamily, const wchar_t* faceName,
                                 IKepFont** font)
{
    NullOut(font);
    if (font == nullptr)
        return E_POINTER;
    KepFont* made = new (std::nothrow) KepFont();
    if (made == nullptr)
        return E_OUTOFMEMORY;
    const HRESULT result = made->Create(GetDevice(), height, width, weight, mipLevels, italic, charSet, outputPrecision,
                                        quality, pitchAndFamily, faceName);
    if (FAILED(result))
    {
        // The font is not in m_fonts yet, so the walks over that list never meet a half-made one.
        delete made;
        return result;
    }
    *font = made;
    // From here on the font is told of a lost and a restored device.
    m_fonts.push_back(made);
    return 0;
}

// Makes an object from a named mesh held by the resource manager. The reason for a failure is
// dropped: the caller gets false and a null object.
bool KepEngine::CreateKepObject(const char* meshFile, IKepObject** object)
{
    NullOut(object);
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (object == nullptr || meshFile == nullptr || manager == nullptr)
        return false;
    KepResourceEntry* entry = manager->AcquireResource(meshFile, false);
    if (entry == nullptr)
        return false;
    // Gives null both for an entry without a resource and for a resource of another kind, so one
    // test below covers the two.
    KepMesh* mesh = dynamic_cast<KepMesh*>(entry->m_resource);
    IKepObject* made = nullptr;
    int error = 0;
    if (mesh == nullptr || CreateKepObjectFromMesh(mesh, &error, &made) != 0)
    {
        // Gives back the hold taken by AcquireResource, as no object was made to use it.
        manager->ReleaseEntry(entry);
        return false;
    }
    // The cast holds because CreateKepObjectFromMesh makes only KepObject or its actor kind. The
    // entry is attached before this method lets go of it, so it stays held until the object has
    // it.
    static_cast<KepObject*>(made)->AttachResourceEntry(entry);
    mesh->SetName(entry->m_name);
    mesh->SetFolder(entry->m_directory);
    mesh->ResolveTextures(entry->m_directory);
    manager->ReleaseEntry(entry);
    *object = made;
    return true;
}

// Loads a mesh ahead of its first use. The name must already be known to the resource manager, and
// a mesh in memory is answered with true at once.
bool KepEngine::PreloadMesh(const char* meshFile)
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    KepResourceEntry* entry = manager != nullptr && meshFile != nullptr ? manager->FindEntry(meshFile) : nullptr;
    if (entry == nullptr)
        return false;
    if (entry->m_resource != nullptr)
        return true;
    // Loaded unreferenced, so it waits on the purge list like any resource nobody holds.
    entry = manager->AcquireResource(meshFile, false);
    if (entry == nullptr)
        return false;
    KepMesh* mesh = static_cast<KepMesh*>(entry->m_resource);
    // Done here as well, so that the textures are looked up during the preload and not at the
    // first object.
    if (mesh != nullptr)
        mesh->ResolveTextures(entry->m_directory);
    manager->ReleaseEntry(entry);
    return true;
}

int KepEngine::CreateKepMeshFromFile(const char* name, int* error, IKepMesh** mesh)
{
    NullOut(mesh);
    char path[PathSize];
    if (!KepJoinPath(path, sizeof(path), m_workDirectory, name))
        KepTraceA("KepEngine::CreateKepMeshFromFile: the path is too long\n");
    // Kept: the loader manager's file-kind check accepts no file, so this never makes a mesh.
    if (error != nullptr)
        *error = 2;
    return 1;
}

// Writes 1 to error for an unusable mesh, a null result pointer or a failed Init, and 3 when
// memory runs out. On success error is not written, so judge by the return value.
int KepEngine::CreateKepObjectFromMesh(IKepMesh* mesh, int* error, IKepObject** object)
{
    NullOut(object);
    KepMesh* kepMesh = dynamic_cast<KepMesh*>(mesh);
    if (kepMesh == nullptr || kepMesh->m_typeTag != KepMesh::TypeTag || object == nullptr)
    {
        if (error != nullptr)
            *error = 1;
        return 1;
    }
    // A skinned mesh needs the actor kind, and the caller sees the same interface for both.
    KepObject* made = kepMesh->IsSkinned() ? new (std::nothrow) KepActorObject() : new (std::nothrow) KepObject();
    if (made == nullptr)
    {
        if (error != nullptr)
            *error = 3;
        return 1;
    }
    if (!made->Init(kepMesh))
    {
        delete made;
        if (error != nullptr)
            *error = 1;
        return 1;
    }
    *object = made;
    // Added only after Init succeeded, as RunFrame updates and renders everything in this list.
    m_objects.push_back(made);
    return 0;
}

int KepEngine::LoadParticleScene(const char* path)
{
    return KepLoadParticleScene(this, path);
}

int KepEngine::CreateKepParticle(const SSParam* params, const D3DXVECTOR3* position, IKepEffParticleObj** emitter)
{
    KepParticleEmit* made = new KepParticleEmit(this);
    // Position and definition are set before Build, and the emitter joins the manager only when
    // built. The caller may pass null for emitter and leave the effect to run by itself.
    made->SetPosition(position, true);
    made->SetDefinition(params);
    made->Build();
    KepParticleMgr::GetInstance()->AddEmitter(made);
    if (emitter != nullptr)
        *emitter = made;
    return 0;
}

int KepEngine::CreateKepParticleFromFileAt(const char* file, const D3DXVECTOR3* position, IKepEffParticleObj** emitter)
{
    IKepStream* stream = KepStreamFactory::OpenFromEncryptedFileExt(file, "set", nullptr);
    // On this path the emitter pointer is left as the caller had it, so test the result before
    // using it.
    if (stream == nullptr)
        return 1;
    SSParam params;
    // Defaults go in before the load, so that params holds set values even where the file supplies
    // none.
    KepSetParticleDefaults(&params);
    LoadParticleDefinition(stream, &params);
    // params ends with this method, so the emitter must not rely on its address later.
    CreateKepParticle(&params, position, emitter);
    delete stream;
    return 0;
}

int KepEngine::CreateKepParticleFromFile(const char* file, IKepEffParticleObj** emitter)
{
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    return CreateKepParticleFromFileAt(file, &origin, emitter);
}

int KepEngine::UpdateParticles()
{
    // Passes milliseconds, unlike RunFrame, which gives the objects seconds.
    KepParticleMgr::GetInstance()->Update(GetFrameTime());
    return 0;
}

int KepEngine::RenderParticles()
{
    KepParticleMgr* manager = KepParticleMgr::GetInstance();
    // The buckets are filled from the current particles first, as Render draws from them; call
    // this after UpdateParticles.
    manager->FillBuckets();
    manager->Render();
    return 0;
}

IKepParticleMgr* KepEngine::GetParticleMgr()
{
    return KepParticleMgr::GetInstance();
}

void KepEngine::SetObjectTint(BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    const BYTE bytes[4] = { red, green, blue, alpha };
    // Maps a byte to 0..1: 255 gives 1.0 and 51 gives 0.2.
    for (int index = 0; index < 4; ++index)
        m_objectTint[index] = KepClampF(bytes[index] / 255.0f, 0.0f, 1.0f);
}

int KepEngine::SetShadowMode(int mode)
{
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    // Comes first, so that the manager already has the engine and renderer when the mode changes.
    // Mode 0 makes BeginFrame leave out the shadow pass.
    shadows->SetEngine(this, m_render);
    return shadows->SetMode(mode);
}

int KepEngine::GetShadowMode()
{
    return KepShadowMgr::GetInstance()->GetMode();
}

int KepEngine::SetShadowParams(const float* sceneBox)
{
    // The pointer carries no length, so the caller must supply all six floats.
    KepShadowMgr::GetInstance()->SetSceneBox(sceneBox);
    return 0;
}

// Switches the glow and with it the way a frame is drawn, as BeginFrame and EndFrame ask the
// renderer whether it draws to a surface.
int KepEngine::SetGlowCapture(bool capture)
{
    int result = 0;
    if (!capture)
    {
        KepGlowFilter::GetInstance()->Shutdown();
        if (m_glowCaptureCount > 0)
            --m_glowCaptureCount;
    }
    else if (!KepGlowFilter::GetInstance()->IsActive())
    {
        // This renderer has no render-to-surface: the set-up answers 1 and capture stays off.
        result = KepGlowFilter::GetInstance()->Setup(m_render);
        // Counted only after a successful set-up, and a request while the glow is active counts
        // nothing: on, on, off gives 1, 1, 0.
        if (result == 0)
            ++m_glowCaptureCount;
    }
    if (m_render != nullptr)
        m_render->SetRenderToSurface(m_glowCaptureCount > 0);
    return result;
}

bool KepEngine::IsGlowCapturing()
{
    return KepGlowFilter::GetInstance()->IsActive();
}

int KepEngine::AdjustGlow(float weightDelta, float fadeDelta)
{
    return KepGlowFilter::GetInstance()->AdjustGlow(weightDelta, fadeDelta);
}

int KepEngine::SetGlowFactor(float factor)
{
    return KepGlowFilter::GetInstance()->SetBlendFactor(factor);
}
