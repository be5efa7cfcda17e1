#pragma once

#include "engine/include/KepPlatform.h"

#include <cstddef>

// Sees every message of the engine's window first; returning 0 swallows the message.
typedef LRESULT(CALLBACK* KepMessageHook)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The creation record the client zero-fills and fills for IKepEngine::Create. The engine keeps a
// copy and hands it to the renderer, so the client, engine and renderer share this layout.
struct KepEngineInitParams
{
    int m_width;
    int m_height;
    // 0 or 24: 32-bit formats (0 is written back as 24); any other value: 16-bit formats. The
    // renderer writes 16 back when it falls back to them.
    int m_colourBits;
    int m_reserved; // carried along, never read
    bool m_fullScreen;
    unsigned char m_reservedBytes[11]; // never read
    wchar_t m_title[64];
    KepMessageHook m_messageHook; // null: none
    HINSTANCE m_instance;
    HWND m_window; // null asks the engine to make its own window
};

// The client, engine and renderer are built apart and share this layout byte for byte.
// (The 64-bit test build has wider pointers; only the shipped 32-bit layout is fixed.)
#ifndef _WIN64
static_assert(offsetof(KepEngineInitParams, m_fullScreen) == 16, "full-screen flag");
static_assert(offsetof(KepEngineInitParams, m_title) == 28, "title");
static_assert(offsetof(KepEngineInitParams, m_messageHook) == 156, "message hook");
static_assert(offsetof(KepEngineInitParams, m_window) == 164, "window");
static_assert(sizeof(KepEngineInitParams) == 168, "KepEngineInitParams size");
#endif
