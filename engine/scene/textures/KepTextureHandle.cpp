/*
 * Wraps one texture record for a caller and remembers what is needed to create its texture again.
 * The record holds the Direct3D pointers, while size, format, usage and pool live in the handle.
 * SetDescription therefore has to come before OnResetDevice, which rebuilds from those values what
 * OnLostDevice let go.
 */
#include "engine/scene/textures/KepTextureHandle.h"

#include "engine/include/IKepRender.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"

// Pool 1 makes AcquireSurface refuse until SetDescription stores pool 0.
KepTextureHandle::KepTextureHandle(KepTextureRecord* record)
    : m_width(0), m_height(0), m_levels(0), m_pool(1), m_usage(D3DUSAGE_RENDERTARGET), m_format(D3DFMT_R5G6B5),
      m_surfaceWanted(0), m_record(record), m_fromFile(0)
{
}

KepTextureHandle::~KepTextureHandle()
{
    if (m_record != nullptr)
        KepTextureManager::GetInstance()->ReleaseRecord(m_record);
    m_record = nullptr;
}

void KepTextureHandle::Release()
{
    // The callback runs before the delete, while the pointer it receives is still valid; nobody
    // may use the handle afterwards.
    void (*handleReleased)(IKepTextureHandle*) = KepTextureManager::GetInstance()->GetSettings().handleReleased;
    if (handleReleased != nullptr)
        handleReleased(this);
    delete this;
}

IDirect3DBaseTexture9* KepTextureHandle::GetTexture()
{
    if (m_record == nullptr)
        return nullptr;
    // A loaded resource takes precedence over the record's own texture, as it does in BindStage.
    if (m_record->resource != nullptr)
        return m_record->resource->m_texture;
    return m_record->ownTexture;
}

int KepTextureHandle::GetWidth()
{
    return m_width;
}

int KepTextureHandle::GetHeight()
{
    return m_height;
}

void KepTextureHandle::SetDescription(int width, int height, int levels, DWORD usage, D3DFORMAT format, int pool)
{
    m_width = width;
    m_height = height;
    m_levels = levels;
    m_usage = usage;
    m_format = format;
    m_pool = pool;
}

const char* KepTextureHandle::GetName() const
{
    return m_record != nullptr ? m_record->name : "";
}

IDirect3DSurface9* KepTextureHandle::GetSurface() const
{
    return m_record != nullptr ? m_record->surface : nullptr;
}

int KepTextureHandle::AcquireSurface()
{
    if (m_pool != 0 || m_record == nullptr || m_record->ownTexture == nullptr)
        return 1;
    if (m_record->surface != nullptr)
    {
        // GetSurfaceLevel hands out a new reference, so the old one is given back first or it
        // would leak.
        m_record->surface->Release();
        m_record->surface = nullptr;
    }
    if (FAILED(m_record->ownTexture->GetSurfaceLevel(0, &m_record->surface)))
    {
        m_record->surface = nullptr;
        return 1;
    }
    m_surfaceWanted = 1;
    return 0;
}

void KepTextureHandle::OnLostDevice()
{
    if (m_record == nullptr)
        return;
    // Direct3D 9 refuses to reset a device while default-pool resources are alive, so both
    // references must go. The record and m_surfaceWanted stay, and OnResetDevice works from them.
    if (m_record->surface != nullptr)
        m_record->surface->Release();
    m_record->surface = nullptr;
    if (m_record->ownTexture != nullptr)
        m_record->ownTexture->Release();
    m_record->ownTexture = nullptr;
}

void KepTextureHandle::OnResetDevice()
{
    IKepRender* render = KepTextureManager::GetInstance()->GetRender();
    if (m_record == nullptr || render == nullptr)
        return;
    if (m_record->ownTexture == nullptr)
    {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(render->CreateTexture(m_width, m_height, m_levels, m_usage, m_format, m_pool == 0, &texture)))
            texture = nullptr;
        m_record->ownTexture = texture;
    }
    // This has to follow the texture's creation, because AcquireSurface takes level 0 of it. If
    // creation failed, the call returns 1 and the surface stays null.
    if (m_surfaceWanted != 0 && m_record->surface == nullptr)
        AcquireSurface();
}
