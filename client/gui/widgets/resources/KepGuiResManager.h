#pragma once

#include "client/gui/widgets/base/KepGuiArray.h"
#include "engine/include/KepPlatform.h"

#include <string>

class IKepEngine;
class IKepTextureHandle;
class IKepXmlParser;
class KepGuiFontNode;
class TiXmlElement;

// One texture of the GUI's shared cache; an entry without a file holds the built-in image.
struct KepGuiTextureEntry
{
    bool m_hasFile;
    char m_fileName[MAX_PATH];
    IKepTextureHandle* m_texture;
};

// What every GUI layout shares: the texture cache, the font list, the sprite that draws every
// quad and text, the device with the screen size, and the language code of multilingual names.
// One instance, made at start-up and following the device through loss, reset and destruction.
class KepGuiResManager
{
public:
    // The IME layer's message handler; true when it took the message.
    typedef bool (*ImeMsgProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // The manager over the engine the textures come from; no device yet.
    explicit KepGuiResManager(IKepEngine* engine);
    ~KepGuiResManager();

    // Makes the instance on the engine's device (GetKepEngine when none is given); false when
    // a device object failed. An instance made before is shut down first.
    static bool CreateDevice();
    static bool CreateDevice(IKepEngine* engine);
    // Null before CreateDevice and after Shutdown.
    static KepGuiResManager* GetInstance();
    static bool Shutdown();
    static void SetImeMsgProc(ImeMsgProc handler);
    // Tests: no instance and no IME handler.
    static void ResetForTests();

    HRESULT OnCreateDevice(IDirect3DDevice9* device);
    void OnLostDevice();
    HRESULT OnResetDevice();
    void OnDestroyDevice();
    void Destroy();

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void SetLanguage(const char* code);
    const char* GetLanguage() const { return m_language.c_str(); }
    // Index of the cache entry for the file (its '*' the language code when multilingual): the
    // first entry whose name begins with it, without regard to case, else a new one; -1 when it
    // cannot be added.
    int AddTexture(const char* file, bool multilingual);
    // The entry of the built-in image.
    int AddEmptyTexture();
    HRESULT CreateTexture(int index);
    int GetTextureCount() const { return m_textures.GetSize(); }
    // Null outside the cache.
    const KepGuiTextureEntry* GetTextureEntry(int index) const;
    // The entry's Direct3D texture; null outside the cache or when it did not load.
    IDirect3DTexture9* GetD3DTexture(int index) const;

    // Both append to the font list; false, with a report for a missing attribute, when the list
    // or one of its fonts cannot be read. Fonts added before stay.
    bool LoadFontList(const char* path);
    bool LoadBitmapFontList(const char* path);
    // -1 when no font has the name (compared without case).
    int FindFont(const char* name) const;
    // Null outside the list.
    KepGuiFontNode* GetFont(int index) const;
    int GetFontCount() const { return m_fonts.GetSize(); }
    int GetDefaultFontHeight() const;
    const wchar_t* GetDefaultFontFace() const;

    IKepEngine* GetEngine() const { return m_engine; }
    ID3DXSprite* GetSprite() const { return m_sprite; }
    IDirect3DDevice9* GetDevice() const { return m_device; }
    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }

    // Copies text into out with every ch replaced by the whole replacement, cut to outCount
    // characters with the terminator.
    static void ReplaceCharWithString(char* out, int outCount, const char* text, char ch, const char* replacement);

private:
    KepGuiResManager(const KepGuiResManager&) = delete;
    KepGuiResManager& operator=(const KepGuiResManager&) = delete;

    int AppendTexture(bool hasFile, const char* name);
    bool AppendFont(KepGuiFontNode* font);
    bool ReadTrueTypeFont(IKepXmlParser* parser, TiXmlElement* node);
    void DeleteFonts();
    void FreeTextures();

    ID3DXSprite* m_sprite;
    KepGuiArray<KepGuiTextureEntry*> m_textures;
    KepGuiArray<KepGuiFontNode*> m_fonts;
    IDirect3DDevice9* m_device;
    int m_screenWidth;
    int m_screenHeight;
    std::string m_language;
    IKepEngine* m_engine;
};
