#pragma once

#include "KepPlatform.h"

#include <string>
#include <vector>

class IKepRender;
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
typedef HRESULT (*KepTextureDecoder)(IDirect3DDevice9* device, const void* image, UINT size, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                                     IDirect3DTexture9** texture);

// The parameters CreateKepTextureFromFile leaves for the .tga, .jpg and .png decoders.
struct KepTextureLoadParams
{
    UINT mipLevels;
    D3DFORMAT format;
    int filter;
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
    static HRESULT Decode(const void* image, UINT size, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey, IDirect3DTexture9** texture);
    static KepTextureLoadParams& LoadParams();

    bool Init(IKepRender* render);
    IKepRender* GetRender() const { return m_render; }

    KepTextureRecord* NewRecord();
    // 0 when the record was freed, 1 otherwise.
    int ReleaseRecord(KepTextureRecord* record);

    TextureData* LoadFromDirectory(const char* directory, const char* name);
    TextureData* FindTexture(const char* directory, const char* name);

    void BindStage(int kind, KepTextureRecord* record, bool ownCoordinates, int frameIndex, const char* directory, bool clamp);
    void ResetStages();
    void ReleaseAll();

    void AddSearchDirectory(const char* directory);
    void ClearSearchDirectories();
    size_t GetSearchDirectoryCount() const { return m_searchDirectories.size(); }
    size_t GetRecordCount() const { return m_records.size(); }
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
    std::vector<KepTextureRecord*> m_records;
    // Records that ReleaseAll emptied while a handle or material still held them; freed when
    // their last holder lets go, or at exit.
    std::vector<KepTextureRecord*> m_detached;
    int m_chainLength;
    IDirect3DBaseTexture9* m_lastBound;
    std::vector<std::string> m_searchDirectories;
};
