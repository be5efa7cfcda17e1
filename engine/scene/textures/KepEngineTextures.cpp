/*
 * Creates the engine's textures from a file, from an image in memory, or blank, and passes
 * settings, conversions and search paths on to the texture manager. Each texture is a handle
 * paired with a manager record; the record refers either to a shared file resource or to a texture
 * of its own. Successful handles go into m_textures, which the device-lost and device-reset passes
 * walk. HandTextureSettings gives the manager two callbacks, through which it reaches the engine
 * to load image-list frames and to report released handles.
 */
#include "engine/scene/KepEngine.h"

#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepRender.h"
#include "engine/scene/textures/KepTextureHandle.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"

#include <cstdio>
#include <new>

namespace
{
// Accepts a null out pointer, so the create methods can clear the caller's result before checking
// their arguments.
template <class T>
void NullOut(T** out)
{
    if (out != nullptr)
        *out = nullptr;
}

int LoadImageListFrame(const char* path, IKepTextureHandle** texture)
{
    KepEngine* engine = KepEngine::GetInstance();
    return engine != nullptr ? engine->CreateKepTextureFromFile(path, 0, 1, D3DFMT_A8R8G8B8, texture) : 1;
}

void ForgetReleasedHandle(IKepTextureHandle* texture)
{
    KepEngine* engine = KepEngine::GetInstance();
    if (engine != nullptr)
        engine->RemoveTexture(texture);
}

// A handle with its new record; null when either could not be made.
KepTextureHandle* NewHandle()
{
    KepTextureManager* manager = KepTextureManager::GetInstance();
    KepTextureRecord* record = manager->NewRecord();
    if (record == nullptr)
        return nullptr;
    KepTextureHandle* handle = new (std::nothrow) KepTextureHandle(record);
    // Until a handle exists the record has to be given back directly. Afterwards the handle
    // carries it, and the error paths below release the handle instead.
    if (handle == nullptr)
        manager->ReleaseRecord(record);
    return handle;
}

// Reads only size and format from the texture, which must not be null. The level count of 1, usage
// 0 and pool 1 (D3DPOOL_MANAGED) are fixed values.
void DescribeFromLevel0(KepTextureHandle* handle, IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC description = {};
    texture->GetLevelDesc(0, &description);
    handle->SetDescription(static_cast<int>(description.Width), static_cast<int>(description.Height), 1, 0,
                           description.Format, 1);
}
}

// Returns 0 on success and 1 on any failure, with the caller's pointer then null. The record is
// made first, so each later failure has to release it.
int KepEngine::CreateKepTextureFromFile(const char* name, int mipLevels, int filter, D3DFORMAT format,
                                        IKepTextureHandle** texture)
{
    NullOut(texture);
    KepResourceManager* resources = KepResourceManager::GetInstance();
    if (name == nullptr || texture == nullptr || resources == nullptr)
        return 1;
    // Purging comes before the lookup, so the resource found below is not exposed to this purge.
    resources->PurgeUnused();

    KepTextureManager* manager = KepTextureManager::GetInstance();
    KepTextureRecord* record = manager->NewRecord();
    if (record == nullptr)
        return 1;
    // FindTexture takes only a directory and a file name, so the other settings go into the
    // manager's shared parameter block, which must be filled before that call.
    KepTextureLoadParams& params = KepTextureManager::LoadParams();
    params.mipLevels = static_cast<UINT>(mipLevels);
    params.format = format;
    params.filter = filter;

    const char* directory = nullptr;
    const char* fileName = nullptr;
    KepSplitPath(name, &directory, &fileName);
    TextureData* data = fileName != nullptr ? manager->FindTexture(directory, fileName) : nullptr;
    if (data == nullptr)
    {
        manager->ReleaseRecord(record);
        return 1;
    }
    record->resource = data;
    KepResourceEntry* entry = data->m_entry;
    // The name is built from the resource entry, not from the caller's argument: directory "a" and
    // name "b.dds" give "a/b.dds". snprintf cuts a longer name to fit the buffer and still
    // terminates it. Without an entry the record's name is left alone.
    if (entry != nullptr && entry->m_directory != nullptr)
        snprintf(record->name, sizeof(record->name), "%s/%s", entry->m_directory, entry->m_name);
    else if (entry != nullptr)
        snprintf(record->name, sizeof(record->name), "%s", entry->m_name);
    // An image list has no texture of its own to describe: the engine's callers never make one
    // this way, so it counts as not found.
    KepTextureHandle* handle = data->m_texture != nullptr ? new (std::nothrow) KepTextureHandle(record) : nullptr;
    if (handle == nullptr)
    {
        manager->ReleaseRecord(record);
        return 1;
    }
    handle->SetFromFile(true);
    DescribeFromLevel0(handle, data->m_texture);
    *texture = handle;
    m_textures.push_back(handle);
    return 0;
}

// The decoded texture belongs to the record itself, unlike one from a file, which is shared
// through the resource. It gets a single mip level in the managed pool.
HRESULT KepEngine::CreateKepTextureFromFileInMemory(const void* fileImage, unsigned size, IKepTextureHandle** texture)
{
    NullOut(texture);
    if (fileImage == nullptr || texture == nullptr)
        return D3DERR_INVALIDCALL;
    KepTextureHandle* handle = NewHandle();
    if (handle == nullptr)
        return E_OUTOFMEMORY;
    KepTextureRecord* record = handle->GetRecord();
    const HRESULT result =
        KepTextureManager::Decode(fileImage, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, &record->ownTexture);
    if (FAILED(result))
    {
        handle->Release();
        return result;
    }
    DescribeFromLevel0(handle, record->ownTexture);
    *texture = handle;
    m_textures.push_back(handle);
    return D3D_OK;
}

// Makes a blank texture; the shadow map's targets come from here. Callers should check the
// returned pointer as well as the result, since a missing handle is reported as 1, which FAILED
// does not catch.
HRESULT KepEngine::CreateKepTexture(int width, int height, int levels, DWORD usage, D3DFORMAT format, int pool,
                                    IKepTextureHandle** texture)
{
    NullOut(texture);
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    KepTextureHandle* handle = NewHandle();
    if (handle == nullptr)
        return 1;
    KepTextureRecord* record = handle->GetRecord();
    // Pool 0 is D3DPOOL_DEFAULT, so the renderer receives a flag for the default pool and not the
    // pool number.
    const HRESULT result = m_render != nullptr ? m_render->CreateTexture(width, height, levels, usage, format,
                                                                         pool == 0, &record->ownTexture)
                                               : D3DERR_INVALIDCALL;
    if (FAILED(result))
    {
        // Cleared so that releasing the handle finds no leftover pointer from the failed creation.
        record->ownTexture = nullptr;
        handle->Release();
        return result;
    }
    handle->SetDescription(width, height, levels, usage, format, pool);
    *texture = handle;
    m_textures.push_back(handle);
    return D3D_OK;
}

bool KepEngine::ConvertDdsToTex(const char* name)
{
    return KepTextureManager::GetInstance()->ConvertDdsToTex(name);
}

bool KepEngine::ConvertTexToDds(const char* name)
{
    return KepTextureManager::GetInstance()->ConvertTexToDds(name);
}

void KepEngine::AddTexturePath(const char* directory)
{
    KepTextureManager::GetInstance()->AddSearchDirectory(directory);
}

void KepEngine::ClearTexturePaths()
{
    KepTextureManager::GetInstance()->ClearSearchDirectories();
}

// Fills the settings from the members as they stand now, so a later change to them needs another
// call.
void KepEngine::HandTextureSettings()
{
    KepTextureSettings settings;
    settings.decodeRender = m_render;
    settings.lightMapModulate2x = m_lightMapModulate2x;
    settings.mipFiltering = m_mipFiltering;
    settings.loadFrame = &LoadImageListFrame;
    settings.handleReleased = &ForgetReleasedHandle;
    KepTextureManager::GetInstance()->SetSettings(settings);
}

int KepEngine::ReleaseAllTextures()
{
    KepTextureManager* manager = KepTextureManager::GetInstance();
    // ReleaseAll has to come before Init, which sets the manager up again, and only when the
    // engine is created and has a renderer.
    manager->ReleaseAll();
    // The engine goes on drawing: materials still bind through the manager.
    if (m_render != nullptr && m_created)
        manager->Init(m_render);
    return 0;
}

// Has to run before the device is reset, because Direct3D 9 refuses a reset while default-pool
// resources exist. Managed textures are skipped, as the runtime restores them itself. The cast
// relies on m_textures holding KepTextureHandle objects, which is what the create methods above
// add.
void KepEngine::OnTexturesLost()
{
    for (IKepTextureHandle* texture : m_textures)
    {
        KepTextureHandle* handle = static_cast<KepTextureHandle*>(texture);
        if (handle->IsDefaultPool())
            handle->OnLostDevice();
    }
}

// The counterpart, for after a successful reset; it visits the same default-pool handles.
void KepEngine::OnTexturesReset()
{
    for (IKepTextureHandle* texture : m_textures)
    {
        KepTextureHandle* handle = static_cast<KepTextureHandle*>(texture);
        if (handle->IsDefaultPool())
            handle->OnResetDevice();
    }
}
