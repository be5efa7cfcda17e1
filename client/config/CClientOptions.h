#pragma once

#include <cstdint>

// The user's own settings of Save/Option.ini, held by the client context. The options popup and
// the screens read and write the fields directly, then save them with
// CClientContext::SaveOptions.
struct CClientOptions
{
    enum
    {
        UserIdUnits = 13,
        ScreenShotJpg = 0,
        ScreenShotBmp = 1,
    };

    // Read and never used otherwise; the writer always writes 1.
    uint32_t m_version;
    wchar_t m_userId[UserIdUnits];
    uint8_t m_rememberId;
    int m_bgmVolume;    // percent
    int m_effectVolume; // percent
    int m_graphicObject;
    int m_graphicTexture;
    uint8_t m_graphicShadow;
    // Save/Config.ini may override it.
    uint8_t m_windowed;
    int m_screenShotFormat;
    uint8_t m_clipCursor;
};
