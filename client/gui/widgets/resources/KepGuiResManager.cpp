/*
 * Keeps one shared set of GUI drawing resources in step with the Direct3D device. CreateDevice
 * makes the single instance, and OnCreateDevice then takes the screen size from the engine and
 * builds fonts, textures and sprite. AddTexture answers an index, not a pointer: entries outlive
 * OnDestroyDevice, so the next OnCreateDevice can remake each texture under the same index. Loss
 * and reset reach only the fonts and the sprite, while Destroy empties the lists themselves.
 */
#include "client/gui/widgets/resources/KepGuiResManager.h"

#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiBuiltInTexture.h"
#include "client/gui/widgets/resources/KepGuiD3DXFactory.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/gui/widgets/text/KepGuiUniBuffer.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{

KepGuiResManager* g_instance = nullptr;
KepGuiResManager::ImeMsgProc g_imeMsgProc = nullptr;

// The engine's filter switch: 0 loads the image without filtering.
const int kNoFiltering = 0;

}

KepGuiResManager::KepGuiResManager(IKepEngine* engine)
    : m_sprite(nullptr), m_device(nullptr), m_screenWidth(0), m_screenHeight(0), m_engine(engine)
{
}

KepGuiResManager::~KepGuiResManager()
{
    Destroy();
}

bool KepGuiResManager::CreateDevice()
{
    return CreateDevice(GetKepEngine());
}

bool KepGuiResManager::CreateDevice(IKepEngine* engine)
{
    // The old instance goes before the engine is checked, so a call with a null engine still ends
    // with no instance at all.
    if (g_instance != nullptr)
        Shutdown();
    if (engine == nullptr)
        return false;
    g_instance = new (std::nothrow) KepGuiResManager(engine);
    if (g_instance == nullptr)
        return false;
    // When this answers false the instance stays in place, and GetInstance returns it until
    // Shutdown.
    return g_instance->OnCreateDevice(engine->GetDevice()) == S_OK;
}

KepGuiResManager* KepGuiResManager::GetInstance()
{
    return g_instance;
}

bool KepGuiResManager::Shutdown()
{
    // The shared dialog is released while GetInstance still answers the manager. The global is
    // cleared before the delete, so nothing can reach a half-destroyed instance through it.
    KepGuiDialog::ReleaseSharedDialog();
    KepGuiResManager* instance = g_instance;
    g_instance = nullptr;
    delete instance;
    return true;
}

void KepGuiResManager::SetImeMsgProc(ImeMsgProc handler)
{
    g_imeMsgProc = handler;
}

void KepGuiResManager::ResetForTests()
{
    Shutdown();
    // Shutdown leaves the handler installed, so it has to be cleared separately.
    g_imeMsgProc = nullptr;
}

HRESULT KepGuiResManager::OnCreateDevice(IDirect3DDevice9* device)
{
    if (device == nullptr || m_engine == nullptr)
        return D3DERR_INVALIDCALL;
    m_device = device;
    KepGuiIMEEditBox::CaptureDefaultContext();
    m_screenWidth = m_engine->GetScreenWidth();
    m_screenHeight = m_engine->GetScreenHeight();
    for (int index = 0; index < m_fonts.GetSize(); ++index)
    {
        // The first failure ends the whole pass: the device and screen size are already stored,
        // but later fonts, the textures and the sprite are not reached.
        const HRESULT result = m_fonts[index]->OnCreateDevice(device);
        if (FAILED(result))
            return result;
    }
    for (int index = 0; index < m_textures.GetSize(); ++index)
    {
        // Entries added while there was no device get their texture here.
        const HRESULT result = CreateTexture(index);
        if (FAILED(result))
            return result;
    }
    if (m_sprite != nullptr)
    {
        m_sprite->Release();
        m_sprite = nullptr;
    }
    return KepGuiD3DXFactory::Get()->CreateSprite(device, &m_sprite);
}

void KepGuiResManager::OnLostDevice()
{
    // Must run before the device is reset, with OnResetDevice after it, as D3DX objects require.
    // Cached textures are left alone in both.
    for (int index = 0; index < m_fonts.GetSize(); ++index)
        m_fonts[index]->OnLostDevice();
    if (m_sprite != nullptr)
        m_sprite->OnLostDevice();
}

HRESULT KepGuiResManager::OnResetDevice()
{
    for (int index = 0; index < m_fonts.GetSize(); ++index)
        m_fonts[index]->OnResetDevice();
    if (m_sprite != nullptr)
        m_sprite->OnResetDevice();
    return S_OK;
}

void KepGuiResManager::OnDestroyDevice()
{
    // With no device stored, a texture added from now on is only recorded, and its image waits for
    // the next OnCreateDevice.
    m_device = nullptr;
    for (int index = 0; index < m_fonts.GetSize(); ++index)
        m_fonts[index]->OnDestroyDevice();
    for (int index = 0; index < m_textures.GetSize(); ++index)
    {
        KepGuiTextureEntry* entry = m_textures[index];
        if (entry->m_texture != nullptr)
        {
            entry->m_texture->Release();
            // Clearing each released pointer makes a second call harmless, which matters because
            // Destroy and the destructor come through here again.
            entry->m_texture = nullptr;
        }
    }
    if (m_sprite != nullptr)
    {
        m_sprite->Release();
        m_sprite = nullptr;
    }
}

void KepGuiResManager::Destroy()
{
    // Comes first because FreeTextures deletes only the entries, which do not release the textures
    // they hold.
    OnDestroyDevice();
    DeleteFonts();
    FreeTextures();
    m_language.clear();
    KepGuiUniBuffer::UnloadUniscribe();
    KepGuiIMEEditBox::UnloadImeLibraries();
}

void KepGuiResManager::FreeTextures()
{
    for (int index = 0; index < m_textures.GetSize(); ++index)
        delete m_textures[index];
    m_textures.RemoveAll();
}

bool KepGuiResManager::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a handler the message counts as not taken.
    return g_imeMsgProc != nullptr && g_imeMsgProc(window, message, wParam, lParam);
}

void KepGuiResManager::SetLanguage(const char* code)
{
    // Affects only later AddTexture calls, since cached names already have the earlier code
    // written into them.
    m_language = code != nullptr ? code : "";
}

int KepGuiResManager::AddTexture(const char* file, bool multilingual)
{
    if (file == nullptr)
        return -1;
    char name[MAX_PATH];
    if (multilingual)
        ReplaceCharWithString(name, MAX_PATH, file, '*', m_language.c_str());
    else
        snprintf(name, sizeof(name), "%s", file);
    // Kept: the first entry whose name begins with the request is reused, as authored layouts may
    // rely on; so "Room" asked for after "RoomChat" was cached shows RoomChat's texture.
    const size_t nameLength = strlen(name);
    // The comparison covers the length of the request only. In the other order, "RoomChat" asked
    // for after "Room" does not match and gets its own entry.
    for (int index = 0; index < m_textures.GetSize(); ++index)
    {
        const KepGuiTextureEntry* entry = m_textures[index];
        if (entry->m_hasFile && _strnicmp(entry->m_fileName, name, nameLength) == 0)
            return index;
    }
    return AppendTexture(true, name);
}

int KepGuiResManager::AddEmptyTexture()
{
    // At most one entry without a file is made here, and later calls share it.
    for (int index = 0; index < m_textures.GetSize(); ++index)
    {
        if (!m_textures[index]->m_hasFile)
            return index;
    }
    return AppendTexture(false, "");
}

int KepGuiResManager::AppendTexture(bool hasFile, const char* name)
{
    KepGuiTextureEntry* entry = new (std::nothrow) KepGuiTextureEntry();
    if (entry == nullptr)
        return -1;
    entry->m_hasFile = hasFile;
    snprintf(entry->m_fileName, sizeof(entry->m_fileName), "%s", name);
    entry->m_texture = nullptr;
    // The list holds plain pointers, so an entry it did not take must be deleted here.
    if (FAILED(m_textures.Add(entry)))
    {
        delete entry;
        return -1;
    }
    // The new entry is last, and single entries are never removed, so this index stays valid until
    // FreeTextures.
    const int index = m_textures.GetSize() - 1;
    // A file that does not load leaves the entry without a texture; its images draw nothing.
    if (m_device != nullptr)
        CreateTexture(index);
    return index;
}

HRESULT KepGuiResManager::CreateTexture(int index)
{
    if (index < 0 || index >= m_textures.GetSize())
        return E_INVALIDARG;
    if (m_engine == nullptr)
        return E_FAIL;
    KepGuiTextureEntry* entry = m_textures[index];
    // Releasing the old texture first lets the same entry be created again without leaking it.
    if (entry->m_texture != nullptr)
    {
        entry->m_texture->Release();
        entry->m_texture = nullptr;
    }
    if (!entry->m_hasFile)
        return m_engine->CreateKepTextureFromFileInMemory(KepGuiBuiltInTexture::GetImage(),
                                                          KepGuiBuiltInTexture::kImageSize, &entry->m_texture);
    // An entry with an empty name has nothing to load and counts as success, so it does not stop
    // OnCreateDevice.
    if (entry->m_fileName[0] == '\0')
        return S_OK;
    return m_engine->CreateKepTextureFromFile(entry->m_fileName, 1, kNoFiltering, D3DFMT_A8R8G8B8, &entry->m_texture);
}

const KepGuiTextureEntry* KepGuiResManager::GetTextureEntry(int index) const
{
    if (index < 0 || index >= m_textures.GetSize())
        return nullptr;
    return m_textures[index];
}

IDirect3DTexture9* KepGuiResManager::GetD3DTexture(int index) const
{
    const KepGuiTextureEntry* entry = GetTextureEntry(index);
    if (entry == nullptr || entry->m_texture == nullptr)
        return nullptr;
    IDirect3DBaseTexture9* texture = entry->m_texture->GetTexture();
    // A base texture can also be a cube or volume texture, so the type is checked before the cast.
    if (texture == nullptr || texture->GetType() != D3DRTYPE_TEXTURE)
        return nullptr;
    return static_cast<IDirect3DTexture9*>(texture);
}

void KepGuiResManager::ReplaceCharWithString(char* out, int outCount, const char* text, char ch,
                                             const char* replacement)
{
    if (out == nullptr || outCount <= 0)
        return;
    if (replacement == nullptr)
        replacement = "";
    int written = 0;
    // Both loops stop one short of outCount to leave room for the terminator. Replacing '*' in
    // "a*b" with "xyz" gives "axyzb" when outCount is 6, and "axy" when it is 4.
    for (const char* read = text != nullptr ? text : ""; *read != '\0' && written < outCount - 1; ++read)
    {
        if (*read != ch)
        {
            out[written++] = *read;
            continue;
        }
        for (const char* part = replacement; *part != '\0' && written < outCount - 1; ++part)
            out[written++] = *part;
    }
    out[written] = '\0';
}
