#pragma once

#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiUniBuffer.h"

#include <imm.h>

// What every IME edit box shares: the loaded libraries, the input language and its indicator,
// the IME's on/off state, the composition, the candidate list and the reading window. Only the
// focused box shows a composition.
struct KepGuiImeState
{
    static const int kCompositionSize = 256;
    static const int kCandidateRows = 10;
    static const int kCandidateLength = 256;
    static const int kReadingLength = 32;

    KepGuiImeState();

    HMODULE m_imm32;
    HMODULE m_version;
    HMODULE m_imeModule;
    bool m_librariesLoaded;
    bool m_enabled;
    HIMC m_defaultContext;
    HKL m_layout;
    HKL m_indicatorLayout;
    HKL m_identifiedLayout;
    WORD m_codePage;
    wchar_t m_indicator[3];
    int m_imeState;
    bool m_verticalCandidates;
    bool m_horizontalReading;
    bool m_insertOnType;
    DWORD m_chineseId;
    DWORD m_chineseIdSecond;
    KepGuiUniBuffer m_composition;
    int m_compositionCaret;
    BYTE m_attributes[kCompositionSize];
    DWORD m_clauses[256];
    int m_clauseCount;
    POINT m_compositionAt;
    int m_firstTarget;
    // Composition characters the field really took while composing (insert on type), so taking
    // them back never deletes text of the field's own.
    int m_typedCount;
    wchar_t m_candidates[kCandidateRows][kCandidateLength];
    int m_candidateCount;
    int m_candidateSelection;
    int m_candidatePageSize;
    bool m_candidateShown;
    RECT m_candidateRect;
    KepGuiUniBuffer m_horizontalLine;
    int m_horizontalSelStart;
    int m_horizontalSelLength;
    wchar_t m_reading[kReadingLength + 1];
    int m_readingSelection;
    bool m_readingShown;
    bool m_finalizing;
    LPARAM m_shiftParam;
    LPARAM m_controlParam;
    LPARAM m_altParam;
};

// The edit box for input methods: the IME's composition drawn in place with its clauses, its
// candidate list and (for Chinese phonetic input) the reading window, both clickable, an optional
// input-language box beside the field, and the IME's result typed into the text.
class KepGuiIMEEditBox : public KepGuiEditBox
{
public:
    // IME states.
    enum
    {
        kImeOff = 0,
        kImeOn = 1,
        kImeEnglish = 2
    };

    explicit KepGuiIMEEditBox(KepGuiDialog* dialog);
    ~KepGuiIMEEditBox() override;

    void Render() override;
    void UpdateRects() override;
    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    KepGuiIMEEditBox* AsIMEEditBox() override { return this; }
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    bool DrawsOnTopWhenFocused() override { return true; }
    virtual void RenderCandidateReadingWindow(bool reading);
    virtual void RenderComposition();
    virtual void RenderIndicator();
    virtual void SetFontAll(int fontIndex);

    void SetShowIndicator(bool show) { m_showIndicator = show; }
    bool GetShowIndicator() const { return m_showIndicator; }
    const RECT& GetIndicatorRect() const { return m_indicatorRect; }

    static void LoadImeLibraries();
    static void UnloadImeLibraries();
    static void CaptureDefaultContext();
    static bool HandleImeSystemMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static void UpdateInputLanguage();
    static void UpdateImeState();
    static void UpdateReadingOrientation();
    static void LoadImeReadingExports();
    static DWORD IdentifyOldChineseIme(int index);
    // Tests: the state as before the first box, the libraries and the IME's exports forgotten (not
    // freed); the rest of the entry table stays.
    static void ResetForTests();
    static KepGuiImeState& State();

    static const wchar_t* IndicatorSymbol() { return State().m_indicator; }
    static int ImeState() { return State().m_imeState; }

    static constexpr D3DCOLOR kReadingTextColor = 0xBCFFFFFF;
    static constexpr D3DCOLOR kReadingBackColor = 0xFF000000;
    static constexpr D3DCOLOR kReadingSelTextColor = 0xFFFF0000;
    static constexpr D3DCOLOR kReadingSelBackColor = 0xFF505050;
    static constexpr D3DCOLOR kCandidateTextColor = 0xFFC8C8C8;
    static constexpr D3DCOLOR kCandidateBackColor = 0xFF000000;
    static constexpr D3DCOLOR kCandidateSelTextColor = 0xFFFFFFFF;
    static constexpr D3DCOLOR kCandidateSelBackColor = 0x809E9E9E;
    static constexpr D3DCOLOR kCompositionTextColor = 0xFFC8C8FF;
    static constexpr D3DCOLOR kCompositionBackColor = 0xFF000000;
    static constexpr D3DCOLOR kCompositionCaretColor = 0xFFFFFFFF;
    static constexpr D3DCOLOR kTargetConvertedTextColor = 0xFFFFFFFF;
    static constexpr D3DCOLOR kTargetConvertedBackColor = 0xFF969696;
    static constexpr D3DCOLOR kTargetTextColor = 0xFFFFFF00;
    static constexpr D3DCOLOR kTargetBackColor = 0xFF969696;
    static constexpr D3DCOLOR kIndicatorOnColor = 0xFFFFFFFF;
    static constexpr D3DCOLOR kIndicatorOffColor = 0xFF000000;

protected:
    void TypeComposition();
    void CommitComposition(bool send);
    void RetractTypedComposition(bool all, int keep);
    static void ClearComposition();
    void OnComposition(LPARAM lParam);
    void ReadCompositionString(HIMC context);
    bool OnNotify(WPARAM wParam, LPARAM lParam);
    void ReadCandidates(HIMC context);
    static void ReadReadingString(HIMC context);
    void TrackModifiers(UINT message, WPARAM wParam, LPARAM lParam);
    bool ClickComposition(int x, int y);
    bool ClickCandidates(int x, int y);
    // Presses a key through the engine window: count key-downs (with WM_CHAR for Backspace), then
    // one key-up.
    static void SendPresses(WPARAM key, int count);
    static void SimulateArrow(BYTE key, int count);
    void DrawRun(const wchar_t* text, int count, const RECT& rect, D3DCOLOR textColor, D3DCOLOR backColor, bool back);
    int FontHeight(int element);

    D3DCOLOR m_readingTextColor;
    D3DCOLOR m_readingBackColor;
    D3DCOLOR m_readingSelTextColor;
    D3DCOLOR m_readingSelBackColor;
    D3DCOLOR m_candidateTextColor;
    D3DCOLOR m_candidateBackColor;
    D3DCOLOR m_candidateSelTextColor;
    D3DCOLOR m_candidateSelBackColor;
    D3DCOLOR m_compositionTextColor;
    D3DCOLOR m_compositionBackColor;
    D3DCOLOR m_compositionCaretColor;
    D3DCOLOR m_targetConvertedTextColor;
    D3DCOLOR m_targetConvertedBackColor;
    D3DCOLOR m_targetTextColor;
    D3DCOLOR m_targetBackColor;
    D3DCOLOR m_indicatorOnColor;
    D3DCOLOR m_indicatorOffColor;
    int m_indicatorWidth;
    RECT m_indicatorRect;
    bool m_showIndicator;
};
