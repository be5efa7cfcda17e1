#pragma once

#include "engine/include/KepPlatform.h"

#include <usp10.h>

#include <string>

class KepGuiFontNode;

// What the text buffer measures with and the edit box copies through: Uniscribe's string
// analysis, GDI text extents on a font's device context and the clipboard. The client uses the
// system's (KepGuiUniscribe); tests put a scripted one in.
class KepGuiTextServices
{
public:
    virtual ~KepGuiTextServices() {}

    // ScriptApplyDigitSubstitution and ScriptStringAnalyse of count characters on the font's DC.
    virtual HRESULT Analyse(KepGuiFontNode* font, const wchar_t* text, int count, SCRIPT_STRING_ANALYSIS* analysis) = 0;
    virtual HRESULT Free(SCRIPT_STRING_ANALYSIS* analysis) = 0;
    virtual HRESULT CPtoX(SCRIPT_STRING_ANALYSIS analysis, int cp, BOOL trailing, int* x) = 0;
    virtual HRESULT XtoCP(SCRIPT_STRING_ANALYSIS analysis, int x, int* cp, int* trailing) = 0;
    virtual const SCRIPT_LOGATTR* LogAttr(SCRIPT_STRING_ANALYSIS analysis) = 0;
    virtual const int* OutChars(SCRIPT_STRING_ANALYSIS analysis) = 0;
    // GetTextExtentPoint32W on the font's DC; false when the font has none.
    virtual bool TextExtent(KepGuiFontNode* font, const wchar_t* text, int count, SIZE* size) = 0;
    // CF_UNICODETEXT in and out; false when the clipboard is busy or holds no text.
    virtual bool CopyToClipboard(const wchar_t* text, int count) = 0;
    virtual bool PasteFromClipboard(std::wstring* text) = 0;

    // The services in use: the system's unless a test installed others.
    static KepGuiTextServices* Get();
    // Null puts the system's back. The caller keeps ownership.
    static void Set(KepGuiTextServices* services);
};
