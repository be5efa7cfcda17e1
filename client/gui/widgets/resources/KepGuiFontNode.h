#pragma once

#include "engine/include/KepPlatform.h"

#include <string>

class KepGuiTrueTypeFont;
class KepGuiBitmapFont;

// One font of the GUI's font list: a TrueType font drawn by D3DX or a bitmap font cut from
// textures. Layouts reach a font by its position in the list.
class KepGuiFontNode
{
public:
    enum Kind
    {
        KindTrueType = 0,
        KindBitmap = 1,
    };

    explicit KepGuiFontNode(int kind);
    virtual ~KepGuiFontNode();

    virtual bool IsFont() const { return true; }
    virtual KepGuiTrueTypeFont* AsTrueTypeFont() { return nullptr; }
    virtual KepGuiBitmapFont* AsBitmapFont() { return nullptr; }
    virtual int GetHeight() const { return m_height; }
    virtual HDC GetDC() { return nullptr; }
    virtual void OnResetDevice() {}
    virtual void OnLostDevice() {}
    virtual void OnDestroyDevice() {}
    virtual HRESULT OnCreateDevice(IDirect3DDevice9* device);
    // count < 0: up to the terminating zero. With DT_CALCRECT only measures into rect.
    virtual int DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                          D3DCOLOR colour) = 0;
    // Copies the text unchanged (length characters when length > 0, else up to its end), cut to
    // outCount with the terminator; answers the characters copied.
    virtual int WrapText(wchar_t* out, int outCount, const wchar_t* text, int length, int width, bool wordWrap);

    int GetKind() const { return m_kind; }
    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    int GetLineGap() const { return m_lineGap; }
    void SetLineGap(int lineGap) { m_lineGap = lineGap; }

protected:
    int m_kind;
    std::string m_name;
    int m_lineGap;
    int m_height;

private:
    KepGuiFontNode(const KepGuiFontNode&) = delete;
    KepGuiFontNode& operator=(const KepGuiFontNode&) = delete;
};
