/*
 * Finds texture files, keeps reference-counted records for the textures in use and binds them to
 * Direct3D 9 texture stages. BindStage resolves a record's name through FindTexture on first use,
 * then puts the texture on the stage given by the chain length and lengthens the chain. A base
 * texture restarts the chain, so it has to come before its layers. Init must supply the renderer
 * before anything binds, and ReleaseAll empties the records but keeps their memory for the holders
 * that remain.
 */
#include "engine/scene/textures/KepTextureManager.h"

#include "engine/foundation/KepFileSystem.h"
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/include/IKepRender.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"
#include "engine/scene/textures/TextureData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// The order is the priority: with "hull.tex" and "hull.dds" both on disk and neither in memory,
// the .tex is tried first.
const char* const ImageExtensions[] = { ".tex", ".ifl", ".dds", ".tga", ".png", ".jpg" };

enum
{
    PathSize = 1024,
};

HRESULT DecodeWithD3dx(IDirect3DDevice9* device, const void* image, UINT size, UINT width, UINT height, UINT levels,
                       DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                       IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(device, image, size, width, height, levels, usage, format, pool, filter,
                                               mipFilter, colourKey, nullptr, nullptr, texture);
}

KepTextureDecoder g_decoder = &DecodeWithD3dx;
KepTextureLoadParams g_loadParams = { 0, D3DFMT_UNKNOWN, 1 };

// "directory/name", or the name alone without a directory; false when it does not fit.
bool BuildBasePath(char* out, size_t size, const char* directory, const char* name)
{
    if (name == nullptr)
        return false;
    // snprintf returns the length the full text needs, so a result equal to size already means it
    // was cut. A size of 1016 accepts at most 1015 characters.
    const int written = directory != nullptr && directory[0] != 0 ? snprintf(out, size, "%s/%s", directory, name)
                                                                  : snprintf(out, size, "%s", name);
    return written >= 0 && static_cast<size_t>(written) < size;
}
}

KepTextureManager* KepTextureManager::GetInstance()
{
    static KepTextureManager instance;
    return &instance;
}

KepTextureManager::KepTextureManager() : m_render(nullptr), m_chainLength(0), m_lastBound(nullptr)
{
}

KepTextureManager::~KepTextureManager()
{
    // The device is gone at process exit: only the memory of the records is given back.
    for (KepTextureRecord* record : m_records)
        delete record;
    for (KepTextureRecord* record : m_detached)
        delete record;
}

void KepTextureManager::RegisterLoaders()
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    if (manager == nullptr)
        return;
    manager->RegisterLoader(".tex", &KepLoadTexFile);
    manager->RegisterLoader(".tga", &KepLoadTgaFile);
    manager->RegisterLoader(".jpg", &KepLoadImageFile);
    manager->RegisterLoader(".png", &KepLoadImageFile);
    manager->RegisterLoader(".dds", &KepLoadDdsFile);
    manager->RegisterLoader(".ifl", &KepLoadIflFile);
}

void KepTextureManager::SetDecoder(KepTextureDecoder decoder)
{
    // Null brings back the D3DX decoder, so g_decoder can be called without a check.
    g_decoder = decoder != nullptr ? decoder : &DecodeWithD3dx;
}

HRESULT KepTextureManager::Decode(const void* image, UINT size, UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                                  IDirect3DTexture9** texture)
{
    *texture = nullptr;
    IKepRender* render = GetInstance()->m_settings.decodeRender;
    IDirect3DDevice9* device = render != nullptr ? render->GetDevice() : nullptr;
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    const HRESULT result = g_decoder(device, image, size, width, height, levels, usage, format, pool, filter, mipFilter,
                                     colourKey, texture);
    // Whatever a failing decoder left in the pointer is dropped, so callers see null with every
    // failure.
    if (FAILED(result))
        *texture = nullptr;
    return result;
}

KepTextureLoadParams& KepTextureManager::LoadParams()
{
    return g_loadParams;
}

bool KepTextureManager::Init(IKepRender* render)
{
    // The renderer is only borrowed. Records, settings and search directories survive this call;
    // just the binding state starts over.
    m_render = render;
    m_chainLength = 0;
    m_lastBound = nullptr;
    return true;
}

KepTextureRecord* KepTextureManager::NewRecord()
{
    KepTextureRecord* record = new (std::nothrow) KepTextureRecord;
    if (record == nullptr)
        return nullptr;
    // Clearing the bytes works because the record holds only pointers, numbers and a character
    // array. A member with a constructor, such as std::string, would be corrupted by it.
    memset(record, 0, sizeof(*record));
    record->lookupPending = 1;
    // The first reference belongs to the caller, so a single ReleaseRecord frees an unshared
    // record.
    record->refCount = 1;
    KepCopyText(record->name, sizeof(record->name), "Null_Tex");
    m_records.push_back(record);
    return record;
}

void KepTextureManager::FreeContents(KepTextureRecord* record)
{
    if (record->resource != nullptr)
    {
        KepResourceManager* manager = KepResourceManager::GetInstance();
        // The resource goes back to the resource manager through its entry and is not deleted
        // here; this balances the AcquireResource in LoadFromDirectory.
        if (record->resource->m_entry != nullptr && manager != nullptr)
            manager->ReleaseEntry(record->resource->m_entry);
        record->resource = nullptr;
    }
    if (record->surface != nullptr)
        record->surface->Release();
    record->surface = nullptr;
    if (record->ownTexture != nullptr)
        record->ownTexture->Release();
    record->ownTexture = nullptr;
    // Keeps BindStage from loading a file into a record that has been emptied.
    record->lookupPending = 0;
}

int KepTextureManager::ReleaseRecord(KepTextureRecord* record)
{
    // The pointer is looked up by address before it is read, so null or a record found in neither
    // list just returns 1.
    auto live = std::find(m_records.begin(), m_records.end(), record);
    if (live != m_records.end())
    {
        // With refCount 2 the first call leaves 1 and returns 1; the second reaches 0, frees the
        // record and returns 0.
        if (--record->refCount > 0)
            return 1;
        m_records.erase(live);
        FreeContents(record);
        delete record;
        return 0;
    }
    auto detached = std::find(m_detached.begin(), m_detached.end(), record);
    if (detached == m_detached.end())
        return 1;
    if (--record->refCount > 0)
        return 1;
    // ReleaseAll has already freed the contents, so only the memory is left to give back.
    m_detached.erase(detached);
    delete record;
    return 0;
}

TextureData* KepTextureManager::LoadFromDirectory(const char* directory, const char* name)
{
    KepResourceManager* manager = KepResourceManager::GetInstance();
    char basePath[PathSize];
    // The 8 bytes held back are for the extension: at most 1015 characters, 4 for ".tex" and the
    // null make 1020, which fits in PathSize.
    if (manager == nullptr || !BuildBasePath(basePath, sizeof(basePath) - 8, directory, name))
        return nullptr;
    const size_t baseLength = strlen(basePath);
    char path[PathSize];
    memcpy(path, basePath, baseLength);

    // A texture already in memory under any kind beats decoding another kind.
    for (const char* extension : ImageExtensions)
    {
        // Each round writes over the previous extension at the same offset, so "a/b.tex" becomes
        // "a/b.ifl" without rebuilding the path.
        KepCopyText(path + baseLength, sizeof(path) - baseLength, extension);
        KepResourceEntry* entry = manager->FindEntry(path);
        // FindEntry only tells whether the resource is loaded; the acquire is what FreeContents
        // later pairs with its ReleaseEntry.
        if (entry != nullptr && entry->m_resource != nullptr && manager->AcquireResource(path, false) != nullptr)
            return static_cast<TextureData*>(entry->m_resource);
    }
    // Nothing was in memory, so the kinds are now tried in table order and the first one that can
    // be acquired wins.
    for (const char* extension : ImageExtensions)
    {
        KepCopyText(path + baseLength, sizeof(path) - baseLength, extension);
        KepResourceEntry* entry = manager->AcquireResource(path, false);
        if (entry != nullptr)
            return static_cast<TextureData*>(entry->m_resource);
    }
    return nullptr;
}

TextureData* KepTextureManager::FindTexture(const char* directory, const char* name)
{
    // The caller's directory comes first, then the search directories in the order they were
    // added, until one yields a texture.
    TextureData* found = LoadFromDirectory(directory, name);
    // By index: a nested load (an image list's frames) may add directories meanwhile.
    for (size_t index = 0; found == nullptr && index < m_searchDirectories.size(); ++index)
    {
        // Copied rather than referenced, because a nested load that adds a directory can
        // reallocate the vector and leave a reference dangling.
        const std::string searchDirectory = m_searchDirectories[index];
        found = LoadFromDirectory(searchDirectory.c_str(), name);
    }
    return found;
}

unsigned KepTextureManager::StageCount() const
{
    // The renderer's state calls need its device.
    return HasDevice() ? m_render->GetMaxSimultaneousTextures() : 0;
}

bool KepTextureManager::HasDevice() const
{
    return m_render != nullptr && m_render->GetDevice() != nullptr;
}

void KepTextureManager::BindStage(int kind, KepTextureRecord* record, bool ownCoordinates, int frameIndex,
                                  const char* directory, bool clamp)
{
    if (!HasDevice())
        return;
    if (kind == KindNone)
    {
        // Undoes just the stages the chain used. The transform flags are cleared as well, since a
        // projected shadow may have set them and they would distort the next texture on that
        // stage.
        for (int stage = 0; stage < m_chainLength; ++stage)
        {
            m_render->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            m_render->SetTexture(stage, nullptr);
            m_render->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, 0);
            m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
        }
        m_chainLength = 0;
        m_render->SetTexture(0, nullptr);
        m_lastBound = nullptr;
        return;
    }
    if (record == nullptr)
        return;
    // The name is looked up only until it succeeds or fails once: a miss clears lookupPending, so
    // a missing file does not cost a search on each bind. A null directory postpones the lookup
    // and leaves it pending.
    if (record->resource == nullptr && record->lookupPending != 0 && directory != nullptr)
    {
        record->resource = FindTexture(directory, record->name);
        if (record->resource == nullptr)
            record->lookupPending = 0;
    }

    IDirect3DBaseTexture9* texture = record->ownTexture;
    if (record->resource != nullptr)
    {
        // A resource replaces the record's own texture even when its own pointer is null.
        texture = record->resource->m_texture;
        if (record->resource->m_isImageList != 0)
        {
            const std::vector<IKepTextureHandle*>& frames = record->resource->m_frames;
            // A frame index outside the list binds nothing rather than reading past it.
            texture = frameIndex >= 0 && static_cast<size_t>(frameIndex) < frames.size()
                          ? frames[frameIndex]->GetTexture()
                          : nullptr;
        }
    }
    // The stages are already set up if the last bind was this same texture. m_lastBound follows
    // layers too, so after base and light map the same base no longer matches and the chain
    // restarts.
    if (kind == KindBase && texture == m_lastBound)
        return;

    // Taken before KindBase resets the chain, so that case addresses stage 0 directly. The layer
    // cases use this value as the next free stage.
    const DWORD stage = static_cast<DWORD>(m_chainLength);
    const DWORD ownIndex = ownCoordinates ? stage : 0;
    switch (kind)
    {
    case KindBase:
    {
        const unsigned stages = StageCount();
        // Switches off every stage the renderer reports, not just the current chain, so no layer
        // of an earlier material shows through.
        for (unsigned other = 0; other < stages; ++other)
        {
            m_render->SetTextureStageState(other, D3DTSS_COLOROP, D3DTOP_DISABLE);
            m_render->SetTextureStageState(other, D3DTSS_TEXCOORDINDEX, 0);
        }
        const DWORD address = clamp ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        m_render->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
        m_render->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
        m_render->SetSamplerState(0, D3DSAMP_ADDRESSW, address);
        m_chainLength = 0;
        m_render->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_render->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_render->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        break;
    }
    case KindSpecular:
        // MULTIPLYADD adds argument 0 to the product of the other two: the colour so far plus
        // texture times specular light.
        m_render->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
        m_render->SetTextureStageState(stage, D3DTSS_COLORARG0, D3DTA_CURRENT);
        m_render->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_render->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_SPECULAR);
        m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, ownIndex);
        break;
    case KindLightMap:
    {
        // MODULATE2X doubles the product, so a light map texel of 0.5 leaves the colour as it was
        // and brighter ones can raise it. With plain MODULATE the map can only darken.
        m_render->SetTextureStageState(stage, D3DTSS_COLOROP,
                                       m_settings.lightMapModulate2x ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
        m_render->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_render->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        // Light maps use the second coordinate set whatever ownCoordinates says.
        m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 1);
        break;
    }
    case KindProjectedShadow:
        m_render->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
        m_render->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
        // Outside the texture the sampler returns white, and multiplying by 1 leaves the colour
        // unchanged; without the border the shadow's edge texels would smear or repeat.
        m_render->SetSamplerState(stage, D3DSAMP_BORDERCOLOR, 0xFFFFFFFF);
        if (ownCoordinates)
        {
            m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        }
        else
        {
            m_render->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_MODULATE);
            m_render->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            m_render->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
            // The coordinates are generated from the camera-space position and run through the
            // stage's texture matrix, which this method does not set.
            m_render->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
            m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        }
        break;
    case KindShadow:
        m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, ownIndex);
        break;
    default:
        break;
    }

    // Read again because KindBase has set the length to 0: with a chain of 2, stage is 2 but a
    // base texture goes to stage 0.
    const DWORD tailStage = static_cast<DWORD>(m_chainLength);
    m_render->SetSamplerState(tailStage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_render->SetSamplerState(tailStage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_render->SetSamplerState(tailStage, D3DSAMP_MIPFILTER, m_settings.mipFiltering ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    m_render->SetTexture(tailStage, texture);
    // Base, light map and specular bound in turn take stages 0, 1 and 2 and leave the length at 3,
    // the number of stages KindNone then clears.
    ++m_chainLength;
    m_lastBound = texture;
}

void KepTextureManager::ResetStages()
{
    // Unlike KindNone, this clears all the stages the renderer reports. Without a device the
    // bookkeeping is still reset, so the next base texture is not mistaken for one already bound.
    if (HasDevice())
    {
        const unsigned stages = StageCount();
        for (unsigned stage = 0; stage < stages; ++stage)
        {
            m_render->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            m_render->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
            m_render->SetTexture(stage, nullptr);
        }
    }
    m_lastBound = nullptr;
    m_chainLength = 0;
}

void KepTextureManager::ReleaseAll()
{
    // Direct3D 9 holds a reference to a bound texture, so the stages let go before the records do.
    // Without a device the count is 0 and the loop is skipped.
    const unsigned stages = StageCount();
    for (unsigned stage = 0; stage < stages; ++stage)
    {
        m_render->SetTexture(stage, nullptr);
        m_render->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
    // A handle or material that still holds its record keeps a harmless empty one: it answers
    // null textures and is freed when its holder lets go.
    for (KepTextureRecord* record : m_records)
    {
        // refCount is left alone, so ReleaseRecord can go on counting the holders down once it
        // finds the record in m_detached.
        FreeContents(record);
        m_detached.push_back(record);
    }
    m_records.clear();
    // Cleared only after the loop over the stages has used it. BindStage does nothing from here
    // until Init is called again.
    m_render = nullptr;
    m_lastBound = nullptr;
    m_chainLength = 0;
}

void KepTextureManager::AddSearchDirectory(const char* directory)
{
    // Duplicates are kept and simply searched again; null is ignored.
    if (directory != nullptr)
        m_searchDirectories.push_back(directory);
}

void KepTextureManager::ClearSearchDirectories()
{
    m_searchDirectories.clear();
}

bool KepTextureManager::ConvertDdsToTex(const char* path)
{
    return Convert(path, ".dds", "tex");
}

bool KepTextureManager::ConvertTexToDds(const char* path)
{
    return Convert(path, ".tex", "dds");
}

bool KepTextureManager::Convert(const char* path, const char* from, const char* to)
{
    if (path == nullptr)
        return false;
    std::string target = path;
    const size_t dot = target.find(from);
    if (dot == std::string::npos)
        return false;
    // Puts the new letters after the dot: for "a/b.dds" the dot is at 3, and the three characters
    // from 4 on become "tex". The fixed 3 means both extensions must have three letters.
    target.replace(dot + 1, 3, to);
    // A target that exists counts as converted and is not written again, even if the source has
    // changed since.
    if (KepFileExists(target.c_str()))
        return true;

    KepResourceManager* manager = KepResourceManager::GetInstance();
    // The source is read through the resource manager, so its path must have an entry there; the
    // result is written to disk by a FileStream.
    KepResourceEntry* entry = manager != nullptr ? manager->FindEntry(path) : nullptr;
    IKepStream* stream = entry != nullptr ? manager->OpenEntryStream(entry) : nullptr;
    if (stream == nullptr)
        return false;
    std::vector<BYTE> bytes(stream->GetSize());
    // An empty source skips the read and is left for KepInvertTexHeader to judge.
    const bool read = bytes.empty() || stream->Read(static_cast<unsigned>(bytes.size()), bytes.data());
    // Closed before the checks, so the failure path does not leak the stream.
    KepResourceManager::CloseStream(stream);
    if (!read || !KepInvertTexHeader(&bytes))
    {
        KepTraceA("KepTextureManager: %s is no image with a full header\n", path);
        return false;
    }
    FileStream output;
    // Open mode 1 creates the file or empties it.
    if (!output.Open(target.c_str(), 1))
        return false;
    const bool written = output.Write(static_cast<unsigned>(bytes.size()), bytes.data());
    output.Close();
    return written;
}
