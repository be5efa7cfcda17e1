#pragma once

#include "engine/include/KepPlatform.h"

#include <imm.h>

// Every call the IME edit box makes into the input-method, version, registry, keyboard and
// message APIs, in one process-wide table. Each entry starts as a fallback answering 0 or null
// (1 for ImmDisableTextFrameService, IMM_ERROR_GENERAL for ImmGetCompositionStringW); loading
// imm32.dll and version.dll replaces those found. Tests install scripted tables.
struct KepGuiImeEntries
{
    void*(WINAPI* ImmLockIMC)(HIMC context);
    BOOL(WINAPI* ImmUnlockIMC)(HIMC context);
    void*(WINAPI* ImmLockIMCC)(HIMCC component);
    BOOL(WINAPI* ImmUnlockIMCC)(HIMCC component);
    BOOL(WINAPI* ImmDisableTextFrameService)(DWORD thread);
    LONG(WINAPI* ImmGetCompositionStringW)(HIMC context, DWORD index, void* buffer, DWORD bytes);
    DWORD(WINAPI* ImmGetCandidateListW)(HIMC context, DWORD index, CANDIDATELIST* list, DWORD bytes);
    HIMC(WINAPI* ImmGetContext)(HWND window);
    BOOL(WINAPI* ImmReleaseContext)(HWND window, HIMC context);
    HIMC(WINAPI* ImmAssociateContext)(HWND window, HIMC context);
    BOOL(WINAPI* ImmGetOpenStatus)(HIMC context);
    BOOL(WINAPI* ImmSetOpenStatus)(HIMC context, BOOL open);
    BOOL(WINAPI* ImmGetConversionStatus)(HIMC context, DWORD* conversion, DWORD* sentence);
    HWND(WINAPI* ImmGetDefaultIMEWnd)(HWND window);
    UINT(WINAPI* ImmGetIMEFileNameA)(HKL layout, char* name, UINT bytes);
    UINT(WINAPI* ImmGetVirtualKey)(HWND window);
    BOOL(WINAPI* ImmNotifyIME)(HIMC context, DWORD action, DWORD index, DWORD value);
    BOOL(WINAPI* ImmSetConversionStatus)(HIMC context, DWORD conversion, DWORD sentence);
    BOOL(WINAPI* ImmSimulateHotKey)(HWND window, DWORD hotKey);
    BOOL(WINAPI* ImmIsIME)(HKL layout);

    BOOL(WINAPI* VerQueryValueA)(const void* block, const char* subBlock, void** value, UINT* length);
    BOOL(WINAPI* GetFileVersionInfoA)(const char* file, DWORD handle, DWORD length, void* data);
    DWORD(WINAPI* GetFileVersionInfoSizeA)(const char* file, DWORD* handle);

    // The current IME's own exports; null when it has none.
    DWORD(WINAPI* GetReadingString)
    (HIMC context, UINT length, wchar_t* text, INT* maxLength, BOOL* vertical, UINT* cursor);
    BOOL(WINAPI* ShowReadingWindow)(HIMC context, BOOL show);

    HKL(WINAPI* GetKeyboardLayout)(DWORD thread);
    SHORT(WINAPI* GetAsyncKeyState)(int key);
    void(WINAPI* KeybdEvent)(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra);
    LRESULT(WINAPI* SendMessageW)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL(WINAPI* PostMessageW)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND(WINAPI* GetFocus)();
    int(WINAPI* GetLocaleInfoW)(LCID locale, LCTYPE type, wchar_t* data, int count);
    LONG(WINAPI* RegOpenKeyExA)(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
    LONG(WINAPI* RegQueryValueExA)(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes);
    LONG(WINAPI* RegCloseKey)(HKEY key);
    UINT(WINAPI* GetSystemDirectoryA)(char* buffer, UINT size);
    HMODULE(WINAPI* LoadLibraryA)(const char* path);
    FARPROC(WINAPI* GetProcAddress)(HMODULE module, const char* name);
    BOOL(WINAPI* FreeLibrary)(HMODULE module);

    // The table in use.
    static KepGuiImeEntries& Get();
    // The IME entries back to their fallbacks; the system entries to the system's.
    static void ResetImeEntries();
    // Tests: the whole table replaced; Reset puts every fallback and the system's entries back.
    static void Install(const KepGuiImeEntries& entries);
    static void Reset();
    // A table of fallbacks over the system's own entries, for tests to start from.
    static KepGuiImeEntries Defaults();
};
