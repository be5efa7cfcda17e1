/*
 * Declares the texture object that callers receive, which pairs a shared record with the
 * description used to recreate its texture after a device reset.
 */
#pragma once

#include "engine/include/IKepTextureHandle.h"

struct KepTextureRecord;

// A texture the engine made for a caller; it owns exactly one record.
class KepTextureHandle : public IKepTextureHandle
{
public:
    // Takes over a reference the caller already holds: refCount is not raised here, yet the
    // destructor gives one back.
    explicit KepTextureHandle(KepTextureRecord* record);
    ~KepTextureHandle() override;

    void Release() override;
    IDirect3DBaseTexture9* GetTexture() override;
    int GetWidth() override;
    int GetHeight() override;

    void SetDescription(int width, int height, int levels, DWORD usage, D3DFORMAT format, int pool);
    const char* GetName() const;
    IDirect3DSurface9* GetSurface() const;
    // 0 on success, 1 for a managed-pool handle or one without its own texture.
    int AcquireSurface();
    bool IsDefaultPool() const { return m_pool == 0; }
    void OnLostDevice();
    void OnResetDevice();

    KepTextureRecord* GetRecord() const { return m_record; }
    void SetFromFile(bool fromFile) { m_fromFile = fromFile ? 1 : 0; }
    int GetLevels() const { return m_levels; }
    int GetPool() const { return m_pool; }
    DWORD GetUsage() const { return m_usage; }
    D3DFORMAT GetFormat() const { return m_format; }

private:
    // A copy would release the same record a second time.
    KepTextureHandle(const KepTextureHandle&) = delete;
    KepTextureHandle& operator=(const KepTextureHandle&) = delete;

    int m_width;
    int m_height;
    int m_levels;
    // 0 is the default pool, the only one for which AcquireSurface works.
    int m_pool;
    DWORD m_usage;
    D3DFORMAT m_format;
    // Set by the first successful AcquireSurface, so that OnResetDevice knows to fetch the surface
    // again.
    BYTE m_surfaceWanted;
    KepTextureRecord* m_record;
    BYTE m_fromFile;
};
