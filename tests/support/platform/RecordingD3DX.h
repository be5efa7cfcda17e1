#pragma once

#include "engine/include/KepPlatform.h"
#include "tests/support/platform/DrawLog.h"

#include <memory>
#include <string>
#include <vector>

// IUnknown for the D3DX doubles: they belong to whoever made them and are never deleted by
// Release, so a test can look at them after the code let go.
template <class Interface>
class RecordingUnknown : public Interface
{
public:
    STDMETHOD(QueryInterface)(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_references; }
    STDMETHOD_(ULONG, Release)() override
    {
        if (m_references == 0)
            return 0;
        if (--m_references == 0)
        {
            m_released = true;
            OnLastRelease();
        }
        return m_references;
    }

    ULONG RefCount() const { return m_references; }
    // Its last reference went.
    bool IsReleased() const { return m_released; }

protected:
    virtual void OnLastRelease() {}

    ULONG m_references = 1;
    bool m_released = false;
};

// An ID3DXSprite that writes every call into a draw log.
class RecordingSprite : public RecordingUnknown<ID3DXSprite>
{
public:
    RecordingSprite(DrawLog* log, IDirect3DDevice9* device) : m_log(log), m_device(device) {}

    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(GetTransform)(D3DXMATRIX* transform) override;
    STDMETHOD(SetTransform)(const D3DXMATRIX* transform) override;
    STDMETHOD(SetWorldViewRH)(const D3DXMATRIX*, const D3DXMATRIX*) override { return D3D_OK; }
    STDMETHOD(SetWorldViewLH)(const D3DXMATRIX*, const D3DXMATRIX*) override { return D3D_OK; }
    STDMETHOD(Begin)(DWORD flags) override;
    STDMETHOD(Draw)
    (IDirect3DTexture9* texture, const RECT* rect, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
     D3DCOLOR colour) override;
    STDMETHOD(Flush)() override;
    STDMETHOD(End)() override;
    STDMETHOD(OnLostDevice)() override;
    STDMETHOD(OnResetDevice)() override;

    bool InBatch() const { return m_inBatch; }

private:
    void OnLastRelease() override { Log("sprite.Release"); }
    void Log(const char* what);

    DrawLog* m_log;
    IDirect3DDevice9* m_device;
    D3DXMATRIX m_transform = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    bool m_inBatch = false;
};

// An ID3DXFont whose every character is advance pixels wide and every line lineHeight high.
// DT_CALCRECT measures into the rectangle (the widest line, the lines' height) and draws nothing;
// DT_WORDBREAK breaks lines at spaces to fit the rectangle's width. Drawn text goes into the log.
class RecordingFont : public RecordingUnknown<ID3DXFont>
{
public:
    RecordingFont(DrawLog* log, IDirect3DDevice9* device, const D3DXFONT_DESCW& description, int advance,
                  int lineHeight);

    STDMETHOD(GetDevice)(IDirect3DDevice9** device) override;
    STDMETHOD(GetDescA)(D3DXFONT_DESCA*) override { return E_NOTIMPL; }
    STDMETHOD(GetDescW)(D3DXFONT_DESCW* description) override;
    STDMETHOD_(WINBOOL, GetTextMetricsA)(TEXTMETRICA*) override { return FALSE; }
    STDMETHOD_(WINBOOL, GetTextMetricsW)(TEXTMETRICW*) override { return FALSE; }
    STDMETHOD_(HDC, GetDC)() override { return nullptr; }
    STDMETHOD(GetGlyphData)(UINT, IDirect3DTexture9**, RECT*, POINT*) override { return E_NOTIMPL; }
    STDMETHOD(PreloadCharacters)(UINT, UINT) override { return D3D_OK; }
    STDMETHOD(PreloadGlyphs)(UINT, UINT) override { return D3D_OK; }
    STDMETHOD(PreloadTextA)(const char*, INT) override { return D3D_OK; }
    STDMETHOD(PreloadTextW)(const WCHAR*, INT) override { return D3D_OK; }
    STDMETHOD_(INT, DrawTextA)(ID3DXSprite*, const char*, INT, RECT*, DWORD, D3DCOLOR) override { return 0; }
    STDMETHOD_(INT, DrawTextW)
    (ID3DXSprite* sprite, const WCHAR* text, INT count, RECT* rect, DWORD format, D3DCOLOR colour) override;
    STDMETHOD(OnLostDevice)() override;
    STDMETHOD(OnResetDevice)() override;

    const D3DXFONT_DESCW& Description() const { return m_description; }
    // The lines the font lays the text out in.
    std::vector<std::wstring> Lines(const std::wstring& text, DWORD format, int width) const;
    // Set to make DrawTextW fail (answer 0).
    bool failText = false;
    // Calls with DT_CALCRECT, which the log leaves out.
    int measureCount = 0;

private:
    void OnLastRelease() override { Log("font.Release"); }
    void Log(const char* what);

    DrawLog* m_log;
    IDirect3DDevice9* m_device;
    D3DXFONT_DESCW m_description;
    int m_advance;
    int m_lineHeight;
};

// Makes recording sprites and fonts into one log; what it makes lives as long as it does.
class RecordingD3DX
{
public:
    explicit RecordingD3DX(DrawLog* log) : m_log(log) {}

    HRESULT CreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
    HRESULT CreateFontW(IDirect3DDevice9* device, int height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        const wchar_t* faceName, ID3DXFont** font);

    const std::vector<std::unique_ptr<RecordingSprite>>& Sprites() const { return m_sprites; }
    const std::vector<std::unique_ptr<RecordingFont>>& Fonts() const { return m_fonts; }
    // The last font made with the face, or null.
    RecordingFont* FontWithFace(const std::wstring& face) const;

    // What the next creations answer (a failure makes nothing).
    HRESULT spriteAnswer = D3D_OK;
    HRESULT fontAnswer = D3D_OK;
    // The metrics of fonts made from now on.
    int advance = 8;
    int lineHeight = 16;

private:
    DrawLog* m_log;
    std::vector<std::unique_ptr<RecordingSprite>> m_sprites;
    std::vector<std::unique_ptr<RecordingFont>> m_fonts;
};
