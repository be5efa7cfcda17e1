/*
 * Replaces the GUI's text measuring and clipboard with plain arithmetic on a fixed character
 * width, so a test can work out caret positions by hand. Analyse allocates an Analysis and hands
 * it out as the opaque handle; the position and attribute calls cast that handle back, and Free
 * deletes it. The constructor installs the object and the destructor installs null, not whatever
 * was there before, so two lifetimes must not overlap.
 */
#pragma once

#include "client/gui/widgets/text/KepGuiTextServices.h"

#include <memory>
#include <string>
#include <vector>

// Text services for tests, installed while they live: every character is kAdvance pixels wide,
// a word starts after a space, and the clipboard is a string. Programs that use it link the GUI
// library.
class FixedTextServices : public KepGuiTextServices
{
public:
    static const int kAdvance = 8;

    FixedTextServices() { KepGuiTextServices::Set(this); }
    ~FixedTextServices() override { KepGuiTextServices::Set(nullptr); }
    FixedTextServices(const FixedTextServices&) = delete;
    FixedTextServices& operator=(const FixedTextServices&) = delete;

    HRESULT Analyse(KepGuiFontNode*, const wchar_t* text, int count, SCRIPT_STRING_ANALYSIS* analysis) override
    {
        // The handle's holder owns this until it calls Free.
        Analysis* made = new Analysis;
        made->text.assign(text, count);
        made->count = count;
        made->attributes.resize(count);
        for (int index = 0; index < count; ++index)
        {
            made->attributes[index].fWhiteSpace = text[index] == L' ';
            // In "ab cd" only index 3 is a word stop; index 0 is never marked.
            made->attributes[index].fWordStop = index > 0 && text[index - 1] == L' ' && text[index] != L' ';
        }
        ++analyses;
        *analysis = made;
        return S_OK;
    }
    HRESULT Free(SCRIPT_STRING_ANALYSIS* analysis) override
    {
        delete static_cast<Analysis*>(*analysis);
        *analysis = nullptr;
        return S_OK;
    }
    // With cp 2 the leading edge is at 16 and the trailing edge at 24.
    HRESULT CPtoX(SCRIPT_STRING_ANALYSIS, int cp, BOOL trailing, int* x) override
    {
        *x = (cp + (trailing ? 1 : 0)) * kAdvance;
        return S_OK;
    }
    HRESULT XtoCP(SCRIPT_STRING_ANALYSIS analysis, int x, int* cp, int* trailing) override
    {
        const int count = static_cast<Analysis*>(analysis)->count;
        // Left of the text the answer is -1 with trailing 1, so cp plus trailing still gives
        // position 0.
        if (x < 0)
        {
            *cp = -1;
            *trailing = 1;
            return S_OK;
        }
        *cp = x / kAdvance;
        *trailing = x % kAdvance >= kAdvance / 2;
        // For three characters, x 13 gives character 1 with trailing 1, since the remainder 5
        // reaches half the width; from x 24 on the answer is 3 with trailing 0.
        if (*cp >= count)
        {
            *cp = count;
            *trailing = 0;
        }
        return S_OK;
    }
    const SCRIPT_LOGATTR* LogAttr(SCRIPT_STRING_ANALYSIS analysis) override
    {
        return static_cast<Analysis*>(analysis)->attributes.data();
    }
    const int* OutChars(SCRIPT_STRING_ANALYSIS analysis) override { return &static_cast<Analysis*>(analysis)->count; }
    bool TextExtent(KepGuiFontNode*, const wchar_t*, int count, SIZE* size) override
    {
        size->cx = count * kAdvance;
        size->cy = 16;
        return true;
    }
    bool CopyToClipboard(const wchar_t* text, int count) override
    {
        clipboard.assign(text, count);
        return true;
    }
    bool PasteFromClipboard(std::wstring* text) override
    {
        *text = clipboard;
        return true;
    }

    std::wstring clipboard;
    int analyses = 0;

private:
    struct Analysis
    {
        std::wstring text;
        int count = 0;
        std::vector<SCRIPT_LOGATTR> attributes;
    };
};
