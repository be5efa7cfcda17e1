/*
 * Binds usp10.dll at run time and serves its string functions, together with GDI text extents and
 * the clipboard, as text services. Each Uniscribe call goes through g_entries, which starts out
 * with fallbacks that fail cleanly, so calls are valid before Load and after Unload. Load swaps in
 * the exports it finds and Unload puts the fallbacks back. The table and library handle are shared
 * by all instances, and an analysis has to be freed before Unload, while the function that can
 * release it is still bound.
 */
#include "client/gui/widgets/text/KepGuiUniscribe.h"

#include "client/gui/widgets/resources/KepGuiFontNode.h"

#include <cstring>

namespace
{

// These types must match the exports' parameters and calling convention, because Replace casts the
// found address without any check.
typedef HRESULT(WINAPI* ApplyDigitSubstitutionFunction)(const SCRIPT_DIGITSUBSTITUTE*, SCRIPT_CONTROL*, SCRIPT_STATE*);
typedef HRESULT(WINAPI* StringAnalyseFunction)(HDC, const void*, int, int, int, DWORD, int, SCRIPT_CONTROL*,
                                               SCRIPT_STATE*, const int*, SCRIPT_TABDEF*, const BYTE*,
                                               SCRIPT_STRING_ANALYSIS*);
typedef HRESULT(WINAPI* StringCPtoXFunction)(SCRIPT_STRING_ANALYSIS, int, BOOL, int*);
typedef HRESULT(WINAPI* StringXtoCPFunction)(SCRIPT_STRING_ANALYSIS, int, int*, int*);
typedef HRESULT(WINAPI* StringFreeFunction)(SCRIPT_STRING_ANALYSIS*);
typedef const SCRIPT_LOGATTR*(WINAPI* StringLogAttrFunction)(SCRIPT_STRING_ANALYSIS);
typedef const int*(WINAPI* StringOutCharsFunction)(SCRIPT_STRING_ANALYSIS);

HRESULT WINAPI FallbackApplyDigitSubstitution(const SCRIPT_DIGITSUBSTITUTE*, SCRIPT_CONTROL*, SCRIPT_STATE*)
{
    return E_NOTIMPL;
}

// The analysis handle is not written, so a caller may use it only after a success code.
HRESULT WINAPI FallbackStringAnalyse(HDC, const void*, int, int, int, DWORD, int, SCRIPT_CONTROL*, SCRIPT_STATE*,
                                     const int*, SCRIPT_TABDEF*, const BYTE*, SCRIPT_STRING_ANALYSIS*)
{
    return E_NOTIMPL;
}

HRESULT WINAPI FallbackStringCPtoX(SCRIPT_STRING_ANALYSIS, int, BOOL, int*)
{
    return E_NOTIMPL;
}

HRESULT WINAPI FallbackStringXtoCP(SCRIPT_STRING_ANALYSIS, int, int*, int*)
{
    return E_NOTIMPL;
}

HRESULT WINAPI FallbackStringFree(SCRIPT_STRING_ANALYSIS*)
{
    return E_NOTIMPL;
}

// Null makes the buffer's word movement leave the caret where it is.
const SCRIPT_LOGATTR* WINAPI FallbackStringLogAttr(SCRIPT_STRING_ANALYSIS)
{
    return nullptr;
}

const int* WINAPI FallbackStringOutChars(SCRIPT_STRING_ANALYSIS)
{
    return nullptr;
}

// The fallbacks are member initialisers, so a default-constructed object is a complete working
// table; Unload relies on this to reset all entries at once.
struct EntryPoints
{
    ApplyDigitSubstitutionFunction applyDigitSubstitution = FallbackApplyDigitSubstitution;
    StringAnalyseFunction stringAnalyse = FallbackStringAnalyse;
    StringCPtoXFunction stringCPtoX = FallbackStringCPtoX;
    StringXtoCPFunction stringXtoCP = FallbackStringXtoCP;
    StringFreeFunction stringFree = FallbackStringFree;
    StringLogAttrFunction stringLogAttr = FallbackStringLogAttr;
    StringOutCharsFunction stringOutChars = FallbackStringOutChars;
};

EntryPoints g_entries;
HMODULE g_library = nullptr;

// Keeps the fallback when the library lacks the entry point.
template <class Function>
void Replace(const char* name, Function* entry)
{
    FARPROC found = GetProcAddress(g_library, name);
    if (found != nullptr)
        *entry = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

// Flags of the analysis: link, glyphs, break and fallback.
const DWORD kAnalyseFlags = SSA_LINK | SSA_GLYPHS | SSA_BREAK | SSA_FALLBACK;

}

// Does nothing once the library is loaded, so each buffer can call it. No count of callers is
// kept: a single Unload ends the binding for everyone. After a failed attempt the next call tries
// again.
void KepGuiUniscribe::Load()
{
    if (g_library != nullptr)
        return;
    char path[MAX_PATH + 1];
    const char* const file = "\\usp10.dll";
    const UINT folderLength = GetSystemDirectoryA(path, sizeof(path));
    // The returned length leaves out the terminator, for which the array has one extra place: a
    // folder of 19 characters plus the 10 of the file name makes 29. If the buffer were too small,
    // the call would return the larger size needed, which this test rejects as well.
    if (folderLength == 0 || folderLength + std::strlen(file) > MAX_PATH)
        return;
    std::strcat(path, file);
    g_library = LoadLibraryA(path);
    if (g_library == nullptr)
        return;
    Replace("ScriptApplyDigitSubstitution", &g_entries.applyDigitSubstitution);
    Replace("ScriptStringAnalyse", &g_entries.stringAnalyse);
    Replace("ScriptStringCPtoX", &g_entries.stringCPtoX);
    Replace("ScriptStringXtoCP", &g_entries.stringXtoCP);
    Replace("ScriptStringFree", &g_entries.stringFree);
    Replace("ScriptString_pLogAttr", &g_entries.stringLogAttr);
    Replace("ScriptString_pcOutChars", &g_entries.stringOutChars);
}

void KepGuiUniscribe::Unload()
{
    // The pointers are reset before the library goes, so the table does not refer to unloaded
    // code.
    g_entries = EntryPoints();
    if (g_library != nullptr)
        FreeLibrary(g_library);
    g_library = nullptr;
}

bool KepGuiUniscribe::IsLoaded()
{
    return g_library != nullptr;
}

HRESULT KepGuiUniscribe::Analyse(KepGuiFontNode* font, const wchar_t* text, int count, SCRIPT_STRING_ANALYSIS* analysis)
{
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    // Null selects the user's default locale settings for digits. The result is ignored because on
    // failure the zeroed control and state still serve, giving no substitution.
    g_entries.applyDigitSubstitution(nullptr, &control, &state);
    if (font == nullptr)
        return E_FAIL;
    // Room for more glyphs than characters, as shaping can add some: 10 characters give 15 + 16 =
    // 31.
    const int glyphs = count * 3 / 2 + 16;
    // The -1 marks the text as Unicode rather than as belonging to an ANSI character set.
    return g_entries.stringAnalyse(font->GetDC(), text, count, glyphs, -1, kAnalyseFlags, 0, &control, &state, nullptr,
                                   nullptr, nullptr, analysis);
}

HRESULT KepGuiUniscribe::Free(SCRIPT_STRING_ANALYSIS* analysis)
{
    return g_entries.stringFree(analysis);
}

HRESULT KepGuiUniscribe::CPtoX(SCRIPT_STRING_ANALYSIS analysis, int cp, BOOL trailing, int* x)
{
    return g_entries.stringCPtoX(analysis, cp, trailing, x);
}

HRESULT KepGuiUniscribe::XtoCP(SCRIPT_STRING_ANALYSIS analysis, int x, int* cp, int* trailing)
{
    return g_entries.stringXtoCP(analysis, x, cp, trailing);
}

// The array belongs to the analysis and is gone once that is freed. Its word stops are there
// because the analysis asks for SSA_BREAK.
const SCRIPT_LOGATTR* KepGuiUniscribe::LogAttr(SCRIPT_STRING_ANALYSIS analysis)
{
    return g_entries.stringLogAttr(analysis);
}

const int* KepGuiUniscribe::OutChars(SCRIPT_STRING_ANALYSIS analysis)
{
    return g_entries.stringOutChars(analysis);
}

// The size is in the logical units of the font's device context, and it is to be used only when
// the result is true.
bool KepGuiUniscribe::TextExtent(KepGuiFontNode* font, const wchar_t* text, int count, SIZE* size)
{
    HDC dc = font != nullptr ? font->GetDC() : nullptr;
    return dc != nullptr && GetTextExtentPoint32W(dc, text, count, size) != FALSE;
}

// The count leaves out the terminator, which is added here. Every path after a successful open
// must reach CloseClipboard, or other programs stay locked out.
bool KepGuiUniscribe::CopyToClipboard(const wchar_t* text, int count)
{
    if (count < 0 || !OpenClipboard(nullptr))
        return false;
    // The earlier contents are gone from here on, even if the copy below fails.
    EmptyClipboard();
    bool handedOver = false;
    // The clipboard requires movable memory. A count of 5 takes 12 bytes, terminator included.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(wchar_t) * (count + 1));
    wchar_t* copy = block != nullptr ? static_cast<wchar_t*>(GlobalLock(block)) : nullptr;
    if (copy != nullptr)
    {
        std::memcpy(copy, text, sizeof(wchar_t) * count);
        copy[count] = L'\0';
        // The block must be unlocked before it is handed over, as the clipboard may not receive
        // locked memory.
        GlobalUnlock(block);
        handedOver = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    // Once handed over the block is the clipboard's.
    if (!handedOver && block != nullptr)
        GlobalFree(block);
    CloseClipboard();
    return handedOver;
}

bool KepGuiUniscribe::PasteFromClipboard(std::wstring* text)
{
    if (!OpenClipboard(nullptr))
        return false;
    // The handle remains the clipboard's, so it is unlocked but not freed, and the text is copied
    // out before the clipboard closes.
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* data = block != nullptr ? static_cast<const wchar_t*>(GlobalLock(block)) : nullptr;
    if (data != nullptr)
    {
        // The block's size bounds the read; a text without a terminator is cut there.
        const size_t units = GlobalSize(block) / sizeof(wchar_t);
        size_t length = 0;
        while (length < units && data[length] != L'\0')
            ++length;
        text->assign(data, length);
        GlobalUnlock(block);
    }
    CloseClipboard();
    // An empty string on the clipboard counts as success; when there is no text the caller's
    // string is left untouched.
    return data != nullptr;
}
