#pragma once

#include "engine/include/IKepFont.h"

// One D3DX font handed to the client; the engine lists it so it survives a lost device.
class KepFont : public IKepFont
{
public:
    KepFont();
    ~KepFont() override;

    HRESULT Create(IDirect3DDevice9* device, int height, int width, int weight, int mipLevels, bool italic, int charSet,
                   int outputPrecision, int quality, int pitchAndFamily, const wchar_t* faceName);
    void OnLostDevice();
    void OnResetDevice();
    ID3DXFont* GetD3DXFont() const { return m_font; }

    // Leaves the engine's font list, then deletes the font.
    void Release() override;
    int DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect, DWORD format, D3DCOLOR colour) override;
    int DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override;

private:
    KepFont(const KepFont&) = delete;
    KepFont& operator=(const KepFont&) = delete;

    ID3DXFont* m_font;
};
