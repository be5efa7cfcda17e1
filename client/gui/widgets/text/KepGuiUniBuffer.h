#pragma once

#include "engine/include/KepPlatform.h"

#include <usp10.h>

class KepGuiFontNode;

// The edit box's growable text: capacity doubles up to 0xFFFF characters, an optional maximum
// length, a password mask, and caret positions and word stops measured through the GUI's text
// services (Uniscribe, else GDI extents).
class KepGuiUniBuffer
{
public:
    static const int kMaxCapacity = 0xFFFF;

    explicit KepGuiUniBuffer(int initialSize);
    ~KepGuiUniBuffer();

    bool Grow(int request);
    bool Assign(const wchar_t* text);
    bool InsertCharacter(int index, wchar_t ch);
    // count -1: the whole text.
    bool InsertText(int index, const wchar_t* text, int count);
    bool RemoveCharacter(int index);
    void Clear();
    // Null outside the text.
    wchar_t* GetWritableChar(int index);
    void SetPasswordMode(bool on);
    void RefreshMask();
    void SetFont(KepGuiFontNode* font);
    HRESULT RunAnalysis();
    HRESULT IndexToX(int cp, bool trailing, int* x);
    HRESULT XToIndex(int x, int* cp, bool* trailing);
    void PrevWordStart(int cp, int* result);
    void NextWordStart(int cp, int* result);

    static void LoadUniscribe();
    static void UnloadUniscribe();

    const wchar_t* GetText() const { return m_text != nullptr ? m_text : L""; }
    // The text as drawn: the mask in password mode.
    const wchar_t* GetShownText() const { return m_passwordMode && m_mask != nullptr ? m_mask : GetText(); }
    int GetLength() const { return m_length; }
    int GetCapacity() const { return m_capacity; }
    KepGuiFontNode* GetFont() const { return m_font; }
    bool IsPasswordMode() const { return m_passwordMode; }
    int GetMaxLength() const { return m_maxLength; }
    // -1: only the buffer's own limit.
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
    int GetMaskWidth() const { return m_maskWidth; }

private:
    KepGuiUniBuffer(const KepGuiUniBuffer&) = delete;
    KepGuiUniBuffer& operator=(const KepGuiUniBuffer&) = delete;

    // Whether a text of the length is allowed by the maximum length or the buffer's limit.
    bool LengthAllowed(int length) const;
    void Changed();
    void FreeAnalysis();

    wchar_t* m_mask;
    wchar_t* m_text;
    int m_capacity;
    int m_length;
    KepGuiFontNode* m_font;
    bool m_analysisPending;
    SCRIPT_STRING_ANALYSIS m_analysis;
    int m_wideWidth;
    int m_maskWidth;
    bool m_passwordMode;
    int m_maxLength;
};
