#pragma once

#include "engine/include/KepPlatform.h"

// A D3DX font made by IKepEngine::CreateKepFont; the caller owns it.
class KEP_INTERFACE_API IKepFont
{
public:
    IKepFont();
    IKepFont(const IKepFont& other);
    virtual ~IKepFont();
    IKepFont& operator=(const IKepFont& other);

    virtual void Release() = 0;
    // The sprite is ignored: text is always drawn without one. With DT_CALCRECT the rectangle
    // is only measured.
    virtual int DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect, DWORD format,
                          D3DCOLOR colour) = 0;
    virtual int DrawTextW(ID3DXSprite* sprite, const wchar_t* text, int count, RECT* rect, DWORD format,
                          D3DCOLOR colour) = 0;
};
