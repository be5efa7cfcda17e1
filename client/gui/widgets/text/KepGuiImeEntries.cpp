/*
 * Keeps one process-wide table of function pointers and lets callers swap its contents.
 * MakeDefaults builds a table in two groups: input-method and version entries point at the Null
 * stubs, while keyboard, message, registry and library entries forward to Windows through the
 * System wrappers. Get hands out the live table by reference, so a loader can overwrite single
 * entries in place. Install and Reset replace the whole table, and ResetImeEntries renews only the
 * first group. Nothing here locks, so a change made while another thread is calling through the
 * table is unsynchronised.
 */
#include "client/gui/widgets/text/KepGuiImeEntries.h"

namespace
{
// The real call also reports failure with null, so a caller that tests the pointer copes with a
// missing imm32.dll without a separate check.
void* WINAPI NullLockIMC(HIMC)
{
    return nullptr;
}
BOOL WINAPI NullUnlockIMC(HIMC)
{
    return FALSE;
}
void* WINAPI NullLockIMCC(HIMCC)
{
    return nullptr;
}
BOOL WINAPI NullUnlockIMCC(HIMCC)
{
    return FALSE;
}
BOOL WINAPI NullDisableTextFrameService(DWORD)
{
    return TRUE;
}
// The error code is negative, so it cannot be taken for a length; 0 would read as an empty
// composition string.
LONG WINAPI NullGetCompositionStringW(HIMC, DWORD, void*, DWORD)
{
    return IMM_ERROR_GENERAL;
}
// The real call answers a size query with the bytes needed, so 0 tells the caller there is no list
// to allocate or read.
DWORD WINAPI NullGetCandidateListW(HIMC, DWORD, CANDIDATELIST*, DWORD)
{
    return 0;
}
HIMC WINAPI NullGetContext(HWND)
{
    return nullptr;
}
BOOL WINAPI NullReleaseContext(HWND, HIMC)
{
    return FALSE;
}
HIMC WINAPI NullAssociateContext(HWND, HIMC)
{
    return nullptr;
}
BOOL WINAPI NullGetOpenStatus(HIMC)
{
    return FALSE;
}
BOOL WINAPI NullSetOpenStatus(HIMC, BOOL)
{
    return FALSE;
}
// Neither DWORD is written, so callers must test the result or set both values beforehand.
BOOL WINAPI NullGetConversionStatus(HIMC, DWORD*, DWORD*)
{
    return FALSE;
}
HWND WINAPI NullGetDefaultIMEWnd(HWND)
{
    return nullptr;
}
UINT WINAPI NullGetIMEFileNameA(HKL, char*, UINT)
{
    return 0;
}
UINT WINAPI NullGetVirtualKey(HWND)
{
    return 0;
}
BOOL WINAPI NullNotifyIME(HIMC, DWORD, DWORD, DWORD)
{
    return FALSE;
}
BOOL WINAPI NullSetConversionStatus(HIMC, DWORD, DWORD)
{
    return FALSE;
}
BOOL WINAPI NullSimulateHotKey(HWND, DWORD)
{
    return FALSE;
}
BOOL WINAPI NullIsIME(HKL)
{
    return FALSE;
}
// The value pointer and length stay unwritten; only the FALSE tells the caller not to use them.
BOOL WINAPI NullVerQueryValueA(const void*, const char*, void**, UINT*)
{
    return FALSE;
}
BOOL WINAPI NullGetFileVersionInfoA(const char*, DWORD, DWORD, void*)
{
    return FALSE;
}
// A size of 0 is how the real call says a file has no version data, which ends the usual size,
// read, query sequence at its first step.
DWORD WINAPI NullGetFileVersionInfoSizeA(const char*, DWORD*)
{
    return 0;
}

HKL WINAPI SystemGetKeyboardLayout(DWORD thread)
{
    return ::GetKeyboardLayout(thread);
}
// The result is negative while the key is down, because the state is in the top bit of the SHORT.
SHORT WINAPI SystemGetAsyncKeyState(int key)
{
    return ::GetAsyncKeyState(key);
}
void WINAPI SystemKeybdEvent(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    ::keybd_event(key, scan, flags, extra);
}
LRESULT WINAPI SystemSendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(window, message, wParam, lParam);
}
BOOL WINAPI SystemPostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(window, message, wParam, lParam);
}
HWND WINAPI SystemGetFocus()
{
    return ::GetFocus();
}
int WINAPI SystemGetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int count)
{
    return ::GetLocaleInfoW(locale, type, data, count);
}
// The registry entries return an error code, so 0 is success here, the reverse of the BOOL
// entries. A key opened here has to be closed through RegCloseKey.
LONG WINAPI SystemRegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result)
{
    return ::RegOpenKeyExA(key, subKey, options, access, result);
}
LONG WINAPI SystemRegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* bytes)
{
    return ::RegQueryValueExA(key, name, reserved, type, data, bytes);
}
LONG WINAPI SystemRegCloseKey(HKEY key)
{
    return ::RegCloseKey(key);
}
UINT WINAPI SystemGetSystemDirectoryA(char* buffer, UINT size)
{
    return ::GetSystemDirectoryA(buffer, size);
}
HMODULE WINAPI SystemLoadLibraryA(const char* path)
{
    return ::LoadLibraryA(path);
}
FARPROC WINAPI SystemGetProcAddress(HMODULE module, const char* name)
{
    return ::GetProcAddress(module, name);
}
BOOL WINAPI SystemFreeLibrary(HMODULE module)
{
    return ::FreeLibrary(module);
}

// Zeroing first means a member added to the struct but not set here is null, and calling it would
// crash; a new entry needs a line here, and one in ResetImeEntries if it belongs to the system
// group.
KepGuiImeEntries MakeDefaults()
{
    KepGuiImeEntries entries = {};
    entries.ImmLockIMC = NullLockIMC;
    entries.ImmUnlockIMC = NullUnlockIMC;
    entries.ImmLockIMCC = NullLockIMCC;
    entries.ImmUnlockIMCC = NullUnlockIMCC;
    entries.ImmDisableTextFrameService = NullDisableTextFrameService;
    entries.ImmGetCompositionStringW = NullGetCompositionStringW;
    entries.ImmGetCandidateListW = NullGetCandidateListW;
    entries.ImmGetContext = NullGetContext;
    entries.ImmReleaseContext = NullReleaseContext;
    entries.ImmAssociateContext = NullAssociateContext;
    entries.ImmGetOpenStatus = NullGetOpenStatus;
    entries.ImmSetOpenStatus = NullSetOpenStatus;
    entries.ImmGetConversionStatus = NullGetConversionStatus;
    entries.ImmGetDefaultIMEWnd = NullGetDefaultIMEWnd;
    entries.ImmGetIMEFileNameA = NullGetIMEFileNameA;
    entries.ImmGetVirtualKey = NullGetVirtualKey;
    entries.ImmNotifyIME = NullNotifyIME;
    entries.ImmSetConversionStatus = NullSetConversionStatus;
    entries.ImmSimulateHotKey = NullSimulateHotKey;
    entries.ImmIsIME = NullIsIME;
    entries.VerQueryValueA = NullVerQueryValueA;
    entries.GetFileVersionInfoA = NullGetFileVersionInfoA;
    entries.GetFileVersionInfoSizeA = NullGetFileVersionInfoSizeA;
    // These two have no stub, so callers must test them for null before calling.
    entries.GetReadingString = nullptr;
    entries.ShowReadingWindow = nullptr;
    entries.GetKeyboardLayout = SystemGetKeyboardLayout;
    entries.GetAsyncKeyState = SystemGetAsyncKeyState;
    entries.KeybdEvent = SystemKeybdEvent;
    entries.SendMessageW = SystemSendMessageW;
    entries.PostMessageW = SystemPostMessageW;
    entries.GetFocus = SystemGetFocus;
    entries.GetLocaleInfoW = SystemGetLocaleInfoW;
    entries.RegOpenKeyExA = SystemRegOpenKeyExA;
    entries.RegQueryValueExA = SystemRegQueryValueExA;
    entries.RegCloseKey = SystemRegCloseKey;
    entries.GetSystemDirectoryA = SystemGetSystemDirectoryA;
    entries.LoadLibraryA = SystemLoadLibraryA;
    entries.GetProcAddress = SystemGetProcAddress;
    entries.FreeLibrary = SystemFreeLibrary;
    return entries;
}

KepGuiImeEntries g_entries = MakeDefaults();
}

// The reference stays good across Install and Reset, which assign into the same object; a function
// pointer copied out of it does not follow those changes.
KepGuiImeEntries& KepGuiImeEntries::Get()
{
    return g_entries;
}

// Renews the input-method, version and reading-window entries but keeps the system group as it
// currently stands. After Install with a scripted GetFocus, GetFocus stays scripted while
// ImmGetContext becomes NullGetContext again.
void KepGuiImeEntries::ResetImeEntries()
{
    const KepGuiImeEntries defaults = MakeDefaults();
    // Copied before the assignment below overwrites the table, or the entries to keep would be
    // lost.
    KepGuiImeEntries kept = g_entries;
    g_entries = defaults;
    g_entries.GetKeyboardLayout = kept.GetKeyboardLayout;
    g_entries.GetAsyncKeyState = kept.GetAsyncKeyState;
    g_entries.KeybdEvent = kept.KeybdEvent;
    g_entries.SendMessageW = kept.SendMessageW;
    g_entries.PostMessageW = kept.PostMessageW;
    g_entries.GetFocus = kept.GetFocus;
    g_entries.GetLocaleInfoW = kept.GetLocaleInfoW;
    g_entries.RegOpenKeyExA = kept.RegOpenKeyExA;
    g_entries.RegQueryValueExA = kept.RegQueryValueExA;
    g_entries.RegCloseKey = kept.RegCloseKey;
    g_entries.GetSystemDirectoryA = kept.GetSystemDirectoryA;
    g_entries.LoadLibraryA = kept.LoadLibraryA;
    g_entries.GetProcAddress = kept.GetProcAddress;
    g_entries.FreeLibrary = kept.FreeLibrary;
}

// Null members are stored as they are, so a partial table is best built on Defaults.
void KepGuiImeEntries::Install(const KepGuiImeEntries& entries)
{
    g_entries = entries;
}

void KepGuiImeEntries::Reset()
{
    g_entries = MakeDefaults();
}

KepGuiImeEntries KepGuiImeEntries::Defaults()
{
    return MakeDefaults();
}
