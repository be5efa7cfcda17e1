#pragma once

#include "client/gui/widgets/resources/KepGuiFontNode.h"

#include <string>

// A GUI font made by D3DX from a Windows face name and a height; it follows the device.
class KepGuiTrueTypeFont : public KepGuiFontNode
{
public:
    KepGuiTrueTypeFont();
    ~KepGuiTrueTypeFont() override;

    // With a device the D3DX font is made at once; true either way, as a later device can make it.
    bool Init(const char* name, const wchar_t* face, int height, int weight, IDirect3DDevice9* device);

    KepGuiTrueTypeFont* AsTrueTypeFont() override { return this; }
    HDC GetDC() override;
    void OnResetDevice() override;
    void OnLostDevice() override;
    void OnDestroyDevice() override;
    HRESULT OnCreateDevice(IDirect3DDevice9* device) override;
    int DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override;
    // Line feeds inserted so that no line is wider than width pixels; answers the characters from
    // the start of the last line to the end of the text.
    int WrapText(wchar_t* out, int outCount, const wchar_t* text, int length, int width, bool wordWrap) override;

    const wchar_t* GetFace() const { return m_face.c_str(); }
    int GetWeight() const { return m_weight; }
    ID3DXFont* GetD3DXFont() const { return m_font; }

private:
    // The pixel width of count characters; -1 when the font cannot measure.
    int MeasureWidth(const wchar_t* text, int count);

    ID3DXFont* m_font;
    std::wstring m_face;
    int m_weight;
};
