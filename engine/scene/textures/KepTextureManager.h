#pragma once

#include "engine/include/KepPlatform.h"

#include <string>
#include <vector>

class IKepRender;
class IKepTextureHandle;
class TextureData;

// One texture in use. Handles and material skin sets hold them; the texture manager owns them.
struct KepTextureRecord
{
    enum
    {
        NameSize = 260,
    };

    TextureData* resource;
    BYTE lookupPending;
    int refCount;
    IDirect3DTexture9* ownTexture;
    IDirect3DSurface9* surface;
    char name[NameSize];
};

// What D3DXCreateTextureFromFileInMemoryEx does for the decoders; tests put a double in.
typedef HRESULT (*KepTextureDecoder)(IDirect3DDevice9* device, const void* image, UINT size, UINT width, UINT height,
                                     UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, IDirect3DTexture9** texture);

// The parameters CreateKepTextureFromFile leaves for the .tga, .jpg and .png decoders.
struct KepTextureLoadParams
{
    UINT mipLevels;
    D3DFORMAT format;
    int filter;
};

// What the texture code needs of the engine that owns it, handed over by the engine when it is
// made and whenever one of the values changes. Empty: no engine (nothing decodes or loads).
struct KepTextureSettings
{
    // The engine's renderer: decoding still works after the manager's ReleaseAll.
    IKepRender* decodeRender = nullptr;
    bool lightMapModulate2x = false;
    bool mipFiltering = true;
    // Loads one frame of an image list as the engine loads any texture file (0 on success).
    int (*loadFrame)(const char* path, IKepTextureHandle** texture) = nullptr;
    // Called as a handle is released, so the engine drops it from its list.
    void (*handleReleased)(IKepTextureHandle* texture) = nullptr;
};

// Finds texture files, owns the texture records and binds material textures to the stages.
class KepTextureManager
{
public:
    enum BindKind
    {
        KindNone = -1,
        KindBase = 0,
        KindSpecular = 1,
        KindLightMap = 3,
        KindProjectedShadow = 4,
        KindShadow = 5,
    };

    static KepTextureManager* GetInstance();
    static void RegisterLoaders();

    static void SetDecoder(KepTextureDecoder decoder);
    static HRESULT Decode(const void* image, UINT size, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                          IDirect3DTexture9** texture);
    static KepTextureLoadParams& LoadParams();

    bool Init(IKepRender* render);
    IKepRender* GetRender() const { return m_render; }
    void SetSettings(const KepTextureSettings& settings) { m_settings = settings; }
    const KepTextureSettings& GetSettings() const { return m_settings; }

    KepTextureRecord* NewRecord();
    // 0 when the record was freed, 1 otherwise.
    int ReleaseRecord(KepTextureRecord* record);

    TextureData* LoadFromDirectory(const char* directory, const char* name);
    TextureData* FindTexture(const char* directory, const char* name);

    void BindStage(int kind, KepTextureRecord* record, bool ownCoordinates, int frameIndex, const char* directory,
                   bool clamp);
    void ResetStages();
    void ReleaseAll();

    void AddSearchDirectory(const char* directory);
    void ClearSearchDirectories();
    size_t GetSearchDirectoryCount() const { return m_searchDirectories.size(); }
    size_t GetRecordCount() const { return m_records.size(); }
    size_t GetDetachedCount() const { return m_detached.size(); }
    int GetChainLength() const { return m_chainLength; }

    bool ConvertDdsToTex(const char* path);
    bool ConvertTexToDds(const char* path);

private:
    KepTextureManager();
    ~KepTextureManager();
    KepTextureManager(const KepTextureManager&) = delete;
    KepTextureManager& operator=(const KepTextureManager&) = delete;

    static void FreeContents(KepTextureRecord* record);
    bool Convert(const char* path, const char* from, const char* to);
    bool HasDevice() const;
    unsigned StageCount() const;

    IKepRender* m_render;
    KepTextureSettings m_settings;
    std::vector<KepTextureRecord*> m_records;
    // Records that ReleaseAll emptied while a handle or material still held them; freed when
    // their last holder lets go, or at exit.
    std::vector<KepTextureRecord*> m_detached;
    int m_chainLength;
    IDirect3DBaseTexture9* m_lastBound;
    std::vector<std::string> m_searchDirectories;
};
