#pragma once

#include "client/gui/widgets/text/KepGuiTextServices.h"

// The system's text services: Uniscribe loaded from the system folder at run time (fallbacks
// answering E_NOTIMPL or null until then, or when it or an entry point is missing), GDI extents
// on the font's device context and the Win32 clipboard.
class KepGuiUniscribe : public KepGuiTextServices
{
public:
    HRESULT Analyse(KepGuiFontNode* font, const wchar_t* text, int count, SCRIPT_STRING_ANALYSIS* analysis) override;
    HRESULT Free(SCRIPT_STRING_ANALYSIS* analysis) override;
    HRESULT CPtoX(SCRIPT_STRING_ANALYSIS analysis, int cp, BOOL trailing, int* x) override;
    HRESULT XtoCP(SCRIPT_STRING_ANALYSIS analysis, int x, int* cp, int* trailing) override;
    const SCRIPT_LOGATTR* LogAttr(SCRIPT_STRING_ANALYSIS analysis) override;
    const int* OutChars(SCRIPT_STRING_ANALYSIS analysis) override;
    bool TextExtent(KepGuiFontNode* font, const wchar_t* text, int count, SIZE* size) override;
    bool CopyToClipboard(const wchar_t* text, int count) override;
    bool PasteFromClipboard(std::wstring* text) override;

    // Loads usp10.dll from the system folder once; the entry points it lacks keep their fallbacks.
    static void Load();
    // The fallbacks back and the library freed.
    static void Unload();
    static bool IsLoaded();
};
