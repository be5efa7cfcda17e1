/*
 * Feeds what an input method editor (IME) composes into a text box and turns mouse clicks into the
 * keys that steer it. MsgProc sorts the window messages: composition strings go to OnComposition,
 * candidate and reading news to OnNotify, the rest to the plain edit box. Everything known about
 * the IME sits in State(), which is reached without a box instance, so it does not belong to one
 * box. With m_insertOnType the unfinished text is really typed into the box, counted in
 * m_typedCount, and must be retracted before each update; without it the text waits in
 * m_composition until the result arrives or CommitComposition types it.
 */
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"

#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiImeEntries.h"
#include "client/gui/widgets/text/KepGuiTextServices.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
// Longest text taken from the IME at once, in characters; the buffers are one larger for the
// terminator.
const int kResultLength = 255;

// The low word of a keyboard layout handle is its language identifier: 0x04110411 gives 0x0411.
WORD LanguageOf(HKL layout)
{
    return LOWORD(reinterpret_cast<UINT_PTR>(layout));
}

// Drops the sublanguage, so 0x0404 and 0x0804 both become 0x04, LANG_CHINESE.
WORD Primary(HKL layout)
{
    return PRIMARYLANGID(LanguageOf(layout));
}

bool IsKorean()
{
    return Primary(KepGuiIMEEditBox::State().m_layout) == LANG_KOREAN;
}

bool IsJapanese()
{
    return Primary(KepGuiIMEEditBox::State().m_layout) == LANG_JAPANESE;
}

bool IsChinese()
{
    return Primary(KepGuiIMEEditBox::State().m_layout) == LANG_CHINESE;
}

// Compares the whole identifier, which tells apart 0x0404 and 0x0804 where IsChinese cannot.
bool IsChineseOf(WORD language)
{
    return LanguageOf(KepGuiIMEEditBox::State().m_layout) == language;
}

// A string of the composition kind, its byte count clamped to the buffer and the string's end.
int ReadCompositionText(HIMC context, DWORD index, wchar_t* text, int capacity)
{
    // The call takes and returns bytes, and a negative value means an error. 10 bytes give 5
    // characters, an error gives an empty string, and a full buffer gives up its last character to
    // the terminator.
    const LONG bytes =
        KepGuiImeEntries::Get().ImmGetCompositionStringW(context, index, text, sizeof(wchar_t) * capacity);
    const int count = bytes > 0 ? std::min(static_cast<int>(bytes / sizeof(wchar_t)), capacity - 1) : 0;
    text[count] = L'\0';
    return count;
}

// Which clause holds the character: the clause table lists each clause's first character.
int ClauseOf(const KepGuiImeState& state, int character)
{
    // With clause starts 0, 3, 5, character 4 lies in clause 1, because 3 is the last start not
    // above it. An empty table gives clause 0.
    int clause = 0;
    for (int index = 1; index < state.m_clauseCount; ++index)
        if (static_cast<int>(state.m_clauses[index]) <= character)
            clause = index;
    return clause;
}
}

KepGuiIMEEditBox::KepGuiIMEEditBox(KepGuiDialog* dialog)
    : KepGuiEditBox(dialog), m_readingTextColor(kReadingTextColor), m_readingBackColor(kReadingBackColor),
      m_readingSelTextColor(kReadingSelTextColor), m_readingSelBackColor(kReadingSelBackColor),
      m_candidateTextColor(kCandidateTextColor), m_candidateBackColor(kCandidateBackColor),
      m_candidateSelTextColor(kCandidateSelTextColor), m_candidateSelBackColor(kCandidateSelBackColor),
      m_compositionTextColor(kCompositionTextColor), m_compositionBackColor(kCompositionBackColor),
      m_compositionCaretColor(kCompositionCaretColor), m_targetConvertedTextColor(kTargetConvertedTextColor),
      m_targetConvertedBackColor(kTargetConvertedBackColor), m_targetTextColor(kTargetTextColor),
      m_targetBackColor(kTargetBackColor), m_indicatorOnColor(kIndicatorOnColor),
      m_indicatorOffColor(kIndicatorOffColor), m_indicatorWidth(0), m_indicatorRect(), m_showIndicator(false)
{
    LoadImeLibraries();
    // The argument -1 stands for all threads of the process, so this reaches beyond the box being
    // built.
    KepGuiImeEntries::Get().ImmDisableTextFrameService(static_cast<DWORD>(-1));
    m_type = KEPGUI_CONTROL_IMEEDITBOX;
    // This switch lies in the shared state: creating another box turns IME handling back on even
    // if it had been switched off.
    State().m_enabled = true;
}

KepGuiIMEEditBox::~KepGuiIMEEditBox()
{
}

void KepGuiIMEEditBox::UpdateRects()
{
    // The indicator hangs outside the box, against its right edge. With right 200, indicator width
    // 20 and border 3 it spans 200 to 226. SetBorderWidth calls UpdateRects too, so a new border
    // also resizes it.
    KepGuiEditBox::UpdateRects();
    m_indicatorRect = { m_boundingBox.right, m_boundingBox.top,
                        m_boundingBox.right + m_indicatorWidth + 2 * m_borderWidth, m_boundingBox.bottom };
}

bool KepGuiIMEEditBox::LoadFromXml(const char* name, IKepXmlParser* parser,
                                   const KepGuiControlTemplate* controlTemplate)
{
    if (!KepGuiEditBox::LoadFromXml(name, parser, controlTemplate))
        return false;
    // Runs after the base class has loaded the elements, so the template's font replaces whatever
    // font they were given there.
    SetFontAll(controlTemplate->m_fontIndex);
    KepGuiElement* element = GetElement(1);
    if (element != nullptr)
        element->SetTextAlign(0, 1, false);
    return true;
}

void KepGuiIMEEditBox::SetFontAll(int fontIndex)
{
    // Elements that do not exist are skipped, so this may be called on a box with fewer than
    // three.
    for (int index = 0; index < 3; ++index)
    {
        KepGuiElement* element = GetElement(index);
        if (element != nullptr)
            element->SetFontIndex(fontIndex);
    }
}

void KepGuiIMEEditBox::OnFocusIn()
{
    KepGuiEditBox::OnFocusIn();
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HWND window = GetEngineWindow();
    // The window has one associated context at a time, so focus decides it: the default one while
    // IME input is enabled, none otherwise, which leaves the keys to arrive as ordinary
    // characters.
    if (state.m_enabled)
    {
        entries.ImmAssociateContext(window, state.m_defaultContext);
        UpdateImeState();
    }
    else
        entries.ImmAssociateContext(window, nullptr);
    HIMC context = entries.ImmGetContext(window);
    if (context == nullptr)
        return;
    if (!state.m_enabled)
        state.m_imeState = kImeOff;
    entries.ImmReleaseContext(window, context);
    UpdateImeState();
}

void KepGuiIMEEditBox::OnFocusOut()
{
    KepGuiEditBox::OnFocusOut();
    // Must come before the context is detached, since the commit fetches it from the window to
    // cancel the composition. Passing false means waiting text is dropped, not typed; characters
    // already typed under m_insertOnType stay.
    CommitComposition(false);
    KepGuiImeEntries::Get().ImmAssociateContext(GetEngineWindow(), nullptr);
}

// Forgets the composition without touching the box's text. Because m_typedCount becomes 0,
// characters typed so far turn into ordinary text, so a caller that wants them gone must call
// RetractTypedComposition first. Candidates and the reading are left alone.
void KepGuiIMEEditBox::ClearComposition()
{
    KepGuiImeState& state = State();
    state.m_compositionCaret = 0;
    state.m_composition.Clear();
    std::fill(state.m_attributes, state.m_attributes + KepGuiImeState::kCompositionSize, 0);
    state.m_clauseCount = 0;
    // -1 means that no character belongs to a clause being converted.
    state.m_firstTarget = -1;
    state.m_typedCount = 0;
}

// Sends straight to the window and returns only when the messages are handled, so the text and
// caret are up to date for the caller's next step. Three presses give three key-downs and a single
// key-up.
void KepGuiIMEEditBox::SendPresses(WPARAM key, int count)
{
    if (count <= 0)
        return;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HWND window = GetEngineWindow();
    for (int index = 0; index < count; ++index)
    {
        entries.SendMessageW(window, WM_KEYDOWN, key, 0);
        // The edit box deletes on the backspace character, not on the key, and a sent key-down is
        // never translated into a character.
        if (key == VK_BACK)
            entries.SendMessageW(window, WM_CHAR, 8, 0);
    }
    entries.SendMessageW(window, WM_KEYUP, key, 0);
}

// Unlike SendPresses, this goes through the system's keyboard input, where the IME gets to see the
// key. It takes effect later, when the input is processed. ClickCandidates uses it for digit keys
// as well.
void KepGuiIMEEditBox::SimulateArrow(BYTE key, int count)
{
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    for (int index = 0; index < count; ++index)
    {
        entries.KeybdEvent(key, 0, 0, 0);
        entries.KeybdEvent(key, 0, KEYEVENTF_KEYUP, 0);
    }
}

void KepGuiIMEEditBox::TypeComposition()
{
    KepGuiImeState& state = State();
    // Typing runs through MsgProc, so the loop works on a copy and does not depend on the shared
    // m_composition staying as it is.
    const std::wstring text(state.m_composition.GetText(), state.m_composition.GetLength());
    for (wchar_t ch : text)
    {
        const int caretBefore = m_caret;
        MsgProc(WM_CHAR, ch, 0);
        // A character the box refuses, for instance beyond the maximum length, leaves the caret in
        // place and is not counted. Of 4 characters with room for 2, m_typedCount grows by 2;
        // counting all 4 would make a later retraction delete the user's own text.
        if (m_caret != caretBefore)
            ++state.m_typedCount;
    }
}

void KepGuiIMEEditBox::CommitComposition(bool send)
{
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HWND window = GetEngineWindow();
    HIMC context = entries.ImmGetContext(window);
    // Typing and cancelling below can bring messages that lead back here. The nested call only
    // releases its context, so nothing is typed or cancelled twice.
    if (state.m_finalizing)
    {
        if (context != nullptr)
            entries.ImmReleaseContext(window, context);
        return;
    }
    state.m_finalizing = true;
    // Under m_insertOnType the characters are in the box already; typing them here would double
    // them.
    if (!state.m_insertOnType && send)
    {
        const int length = state.m_composition.GetLength();
        // For language 0x0404 one trailing ideographic space, U+3000, is cut off before the text
        // is typed.
        if (IsChineseOf(0x0404) && length > 0 && state.m_composition.GetText()[length - 1] == 0x3000)
            state.m_composition.RemoveCharacter(length - 1);
        TypeComposition();
    }
    // Cleared before the IME is told to cancel: if that brings WM_IME_ENDCOMPOSITION, m_typedCount
    // is already 0 and nothing is removed from the text.
    ClearComposition();
    if (context != nullptr)
    {
        entries.ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        entries.ImmNotifyIME(context, NI_CLOSECANDIDATE, 0, 0);
        entries.ImmReleaseContext(window, context);
    }
    state.m_finalizing = false;
}

// Takes back what TypeComposition typed and leaves the caret where the composition began. It
// expects the caret to stand m_compositionCaret characters into the typed ones: it walks right to
// their end, deletes backwards, then steps left over what it keeps. In overwrite mode, with 5
// typed, caret 2 and keep 3, that is 3 right, 2 backspaces and 3 left.
void KepGuiIMEEditBox::RetractTypedComposition(bool all, int keep)
{
    KepGuiImeState& state = State();
    if (!state.m_insertOnType)
        return;
    const int typed = state.m_typedCount;
    const int caret = std::min(std::max(state.m_compositionCaret, 0), typed);
    SendPresses(VK_RIGHT, typed - caret);
    // In overwrite mode the kept characters are typed over by the next text. In insert mode they
    // would be pushed along instead, so all of them go.
    const int removed = all || m_insertMode ? typed : std::max(0, typed - keep);
    SendPresses(VK_BACK, removed);
    SendPresses(VK_LEFT, typed - removed);
    state.m_typedCount = 0;
}

void KepGuiIMEEditBox::TrackModifiers(UINT message, WPARAM wParam, LPARAM lParam)
{
    KepGuiImeState& state = State();
    LPARAM* stored = nullptr;
    // The last lParam of each modifier is kept, from key-down and key-up alike; its top bit tells
    // which of the two it was.
    if (wParam == VK_SHIFT)
        stored = &state.m_shiftParam;
    else if (wParam == VK_CONTROL)
        stored = &state.m_controlParam;
    else if (wParam == VK_MENU)
        stored = &state.m_altParam;
    if (stored != nullptr)
    {
        *stored = lParam;
        return;
    }
    // Releasing another key is the moment to compare the stored modifiers with the real keyboard.
    if (message != WM_KEYUP && message != WM_SYSKEYUP)
        return;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    struct Modifier
    {
        int key;
        LPARAM* param;
    };
    const Modifier modifiers[] = { { VK_MENU, &state.m_altParam },
                                   { VK_CONTROL, &state.m_controlParam },
                                   { VK_SHIFT, &state.m_shiftParam } };
    for (const Modifier& modifier : modifiers)
    {
        // Bit 31 is clear for a key-down. Only a modifier stored as down but no longer held, which
        // GetAsyncKeyState shows by a non-negative value, needs a release made up for it.
        const bool storedDown = (static_cast<DWORD>(*modifier.param) & 0x80000000) == 0;
        if (!storedDown || entries.GetAsyncKeyState(modifier.key) < 0)
            continue;
        // The IME swallowed the release; without it the game would see the key held.
        const LPARAM released = static_cast<LPARAM>((static_cast<DWORD>(*modifier.param) & 0x1FF0000) | 0xC0000001);
        *modifier.param = released;
        // The made-up release keeps the scan code and the extended bit: 0x002A0001 becomes
        // 0xC02A0001. It has been stored as well, so the next key-up does not post it again.
        entries.PostMessageW(entries.GetFocus(), WM_KEYUP, modifier.key, released);
    }
}

bool KepGuiIMEEditBox::MsgProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    KepGuiImeState& state = State();
    // With IME handling off, this behaves exactly like the plain edit box, IME messages included.
    if (!state.m_enabled)
        return KepGuiEditBox::MsgProc(message, wParam, lParam);
    switch (message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        TrackModifiers(message, wParam, lParam);
        return KepGuiEditBox::MsgProc(message, wParam, lParam);
    case WM_IME_ENDCOMPOSITION:
        // Comes before ClearComposition, which resets the count and caret it works from. After a
        // result m_typedCount is 0, so finished text survives and only an abandoned composition is
        // removed.
        RetractTypedComposition(true, 0);
        ClearComposition();
        SetCaretHidden(false);
        state.m_readingShown = false;
        return false;
    case WM_IME_COMPOSITION:
        OnComposition(lParam);
        return true;
    case WM_IME_NOTIFY:
        return OnNotify(wParam, lParam);
    default:
        return KepGuiEditBox::MsgProc(message, wParam, lParam);
    }
}

void KepGuiIMEEditBox::OnComposition(LPARAM lParam)
{
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HWND window = GetEngineWindow();
    HIMC context = entries.ImmGetContext(window);
    if (context == nullptr)
        return;
    if (IsKorean())
    {
        // A Korean composition is cancelled when the whole text plus one wide syllable would reach
        // the width of the text area. With 100 pixels of room, 88 of text and a 12 pixel syllable,
        // it is cancelled.
        SIZE wide = {};
        int textWidth = 0;
        KepGuiTextServices::Get()->TextExtent(m_buffer.GetFont(), L"\xC548", 1, &wide);
        m_buffer.IndexToX(m_buffer.GetLength(), false, &textWidth);
        if (wide.cx + textWidth >= m_textRect.right - m_textRect.left)
        {
            ClearComposition();
            entries.ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            entries.ImmReleaseContext(window, context);
            return;
        }
    }
    // For the cursor position the return value is the position itself, not a byte count; errors
    // become 0.
    if (lParam & GCS_CURSORPOS)
        state.m_compositionCaret =
            std::max(0, static_cast<int>(entries.ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0)));
    // One message can carry both a result and a new composition. The result is handled first so
    // that it stands before the new text, and clearing afterwards makes its characters permanent.
    if (lParam & GCS_RESULTSTR)
    {
        wchar_t result[kResultLength + 1];
        const int count = ReadCompositionText(context, GCS_RESULTSTR, result, kResultLength + 1);
        RetractTypedComposition(false, count);
        state.m_composition.Assign(result);
        TypeComposition();
        ClearComposition();
    }
    if (lParam & GCS_COMPSTR)
        ReadCompositionString(context);
    if (lParam & GCS_COMPATTR)
    {
        const LONG bytes =
            entries.ImmGetCompositionStringW(context, GCS_COMPATTR, state.m_attributes, sizeof(state.m_attributes));
        // There is one attribute byte per character. The rest of the table is zeroed so that a
        // shorter composition does not inherit attributes from a longer one.
        const int count = bytes > 0 ? std::min(static_cast<int>(bytes), KepGuiImeState::kCompositionSize) : 0;
        std::fill(state.m_attributes + count, state.m_attributes + KepGuiImeState::kCompositionSize, 0);
        // Finds where the clause being converted starts: after 3 plain characters it is 3.
        // ClickComposition measures its clause steps from here.
        state.m_firstTarget = -1;
        for (int index = 0; index < count && state.m_firstTarget < 0; ++index)
            if (state.m_attributes[index] == ATTR_TARGET_CONVERTED ||
                state.m_attributes[index] == ATTR_TARGET_NOTCONVERTED)
                state.m_firstTarget = index;
    }
    if (lParam & GCS_COMPCLAUSE)
    {
        const LONG bytes =
            entries.ImmGetCompositionStringW(context, GCS_COMPCLAUSE, state.m_clauses, sizeof(state.m_clauses));
        // The table ends with the string's length as an extra entry: two clauses over 5 characters
        // give 0, 3, 5, which is 12 bytes and a count of 3.
        state.m_clauseCount = bytes > 0 ? std::min(static_cast<int>(bytes / sizeof(DWORD)), 256) : 0;
    }
    entries.ImmReleaseContext(window, context);
}

void KepGuiIMEEditBox::ReadCompositionString(HIMC context)
{
    KepGuiImeState& state = State();
    wchar_t text[kResultLength + 1];
    const int count = ReadCompositionText(context, GCS_COMPSTR, text, kResultLength + 1);
    // Has to precede the new text, since it works from the count left by the previous update.
    RetractTypedComposition(false, count);
    state.m_composition.Assign(text);
    if (IsChineseOf(0x0404) && IdentifyOldChineseIme(0) == 0)
    {
        // The phonetic keys typed so far: shown in our own reading window, not as a composition.
        std::wstring joined;
        // Each of the first four keys gets a row of its own for a vertical window, and the joined
        // string serves a horizontal one. Rows beyond the count become empty and add nothing to
        // it.
        for (int row = 0; row < 4; ++row)
        {
            state.m_candidates[row][0] = row < count ? text[row] : L'\0';
            state.m_candidates[row][1] = L'\0';
            joined += state.m_candidates[row];
        }
        wcsncpy(state.m_reading, joined.c_str(), KepGuiImeState::kReadingLength);
        // wcsncpy writes no terminator when the source fills the whole length.
        state.m_reading[KepGuiImeState::kReadingLength] = L'\0';
        state.m_horizontalReading = true;
        state.m_readingSelection = -1;
        state.m_readingShown = count > 0;
        // Emptied so that a later commit does not type the phonetic keys as text.
        state.m_composition.Clear();
    }
    else if (state.m_insertOnType)
    {
        TypeComposition();
        // Typing leaves the caret behind the last character; this moves it to where the IME has
        // its own. With 5 typed and the IME's caret at 2, it steps 3 left, which is the position
        // RetractTypedComposition counts on.
        SendPresses(VK_LEFT, std::max(0, state.m_typedCount - state.m_compositionCaret));
    }
    RestartBlink();
}

bool KepGuiIMEEditBox::OnNotify(WPARAM wParam, LPARAM lParam)
{
    KepGuiImeState& state = State();
    switch (wParam)
    {
    case IMN_OPENCANDIDATE:
    case IMN_CHANGECANDIDATE:
    {
        // Candidates and the reading share the rows of m_candidates, so showing the one hides the
        // other.
        state.m_candidateShown = true;
        state.m_readingShown = false;
        KepGuiImeEntries& entries = KepGuiImeEntries::Get();
        HWND window = GetEngineWindow();
        HIMC context = entries.ImmGetContext(window);
        if (context != nullptr)
        {
            ReadCandidates(context);
            entries.ImmReleaseContext(window, context);
        }
        return true;
    }
    case IMN_CLOSECANDIDATE:
        state.m_candidateShown = false;
        // If a reading is on show, the rows now hold its characters and must not be wiped.
        if (!state.m_readingShown)
        {
            state.m_candidateCount = 0;
            std::memset(state.m_candidates, 0, sizeof(state.m_candidates));
        }
        return true;
    case IMN_SETCONVERSIONMODE:
    case IMN_SETOPENSTATUS:
        UpdateImeState();
        return false;
    case IMN_PRIVATE:
    {
        // Reading while candidates are open would overwrite their rows.
        if (!state.m_candidateShown)
        {
            KepGuiImeEntries& entries = KepGuiImeEntries::Get();
            HWND window = GetEngineWindow();
            HIMC context = entries.ImmGetContext(window);
            if (context != nullptr)
            {
                ReadReadingString(context);
                entries.ImmReleaseContext(window, context);
            }
        }
        const DWORD id = IdentifyOldChineseIme(0);
        // The top byte counts tens and the next one units: an id of 0x04020404 gives version 42
        // and language 0x0404, which falls under the older group. Each group claims only its own
        // lParam values; everything else returns false.
        const int version = static_cast<int>(id >> 24) * 10 + static_cast<int>((id >> 16) & 0xFF);
        const WORD language = LOWORD(id);
        const bool older = (language == 0x0804 && (version == 41 || version == 42)) ||
                           (language == 0x0404 && (version == 42 || version == 43 || version == 44));
        const bool newer = (language == 0x0404 && (version == 50 || version == 51 || version == 52 || version == 60)) ||
                           (language == 0x0804 && version == 53);
        if (id != 0 && older)
            return lParam == 1 || lParam == 2;
        if (id != 0 && newer)
            return lParam == 16 || lParam == 17 || lParam == 26 || lParam == 27 || lParam == 28;
        return false;
    }
    default:
        return true;
    }
}

void KepGuiIMEEditBox::ReadCandidates(HIMC context)
{
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    // Emptied first, so each early return below leaves an empty list instead of the previous one.
    state.m_candidateCount = 0;
    std::memset(state.m_candidates, 0, sizeof(state.m_candidates));
    state.m_horizontalLine.Clear();
    const DWORD size = entries.ImmGetCandidateListW(context, 0, nullptr, 0);
    const DWORD header = offsetof(CANDIDATELIST, dwOffset);
    // Refuses an answer too short for the fixed part of the list, which includes 0 for no list,
    // and one above 1 MiB.
    if (size < header || size > 0x100000)
        return;
    // DWORD storage gives the list its alignment. The size is rounded up, so 30 bytes take 8
    // elements.
    std::vector<DWORD> storage((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    CANDIDATELIST* list = reinterpret_cast<CANDIDATELIST*>(storage.data());
    if (entries.ImmGetCandidateListW(context, 0, list, size) < header)
        return;
    // The IME's page size is trusted no further than a page of ten rows.
    const int pageSize = list->dwPageSize == 0
                             ? KepGuiImeState::kCandidateRows
                             : static_cast<int>(std::min<DWORD>(list->dwPageSize, KepGuiImeState::kCandidateRows));
    // The claimed count is cut to the number of offsets the buffer could hold, so the offset
    // lookup below stays inside it.
    const int count = static_cast<int>(std::min<DWORD>(list->dwCount, (size - header) / sizeof(DWORD)));
    const int selection = static_cast<int>(list->dwSelection);
    // For Japanese the page is worked out from the selection: with 9 per page, entry 20 lies on
    // the page starting at 18 and is its row 2. Other languages use the page start the IME
    // reports.
    const int pageStart = IsJapanese() ? pageSize * (selection / pageSize) : static_cast<int>(list->dwPageStart);
    state.m_candidatePageSize = pageSize;
    const bool noSelection = IsKorean() || (IsChinese() && IdentifyOldChineseIme(0) == 0);
    // -1 matches no row, so nothing is marked as selected.
    state.m_candidateSelection = noSelection ? -1 : selection - pageStart;
    // The last page may be short: 20 entries from 18 on give 2 rows. A start outside the list
    // gives none.
    const int rows = pageStart >= 0 && pageStart < count ? std::min(pageSize, count - pageStart) : 0;
    std::wstring line;
    for (int row = 0; row < rows; ++row)
    {
        const DWORD offset = list->dwOffset[pageStart + row];
        std::wstring candidate;
        // An offset pointing outside the buffer leaves the candidate empty, and the text is read
        // no further than the buffer's end even without a terminator.
        if (offset >= header && offset < size)
        {
            const wchar_t* text = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(list) + offset);
            const size_t room = (size - offset) / sizeof(wchar_t);
            candidate.assign(text, wcsnlen(text, room));
        }
        // Rows are numbered from 1, and the tenth shows 0.
        const wchar_t digit = static_cast<wchar_t>(L'0' + (row + 1) % 10);
        std::wstring shown = state.m_verticalCandidates ? std::wstring(1, digit) + L" " + candidate
                                                        : std::wstring(1, digit) + candidate + L" ";
        // Cut to leave room for the terminator, as wcscpy checks no length.
        shown.resize(std::min<size_t>(shown.size(), KepGuiImeState::kCandidateLength - 1));
        wcscpy(state.m_candidates[row], shown.c_str());
        if (row == state.m_candidateSelection)
        {
            // Marks the selected entry's span within the single line, counted before the entry is
            // appended.
            state.m_horizontalSelStart = static_cast<int>(line.size());
            state.m_horizontalSelLength = static_cast<int>(shown.size());
        }
        line += shown + L" ";
    }
    state.m_candidateCount = rows;
    if (!state.m_verticalCandidates)
        state.m_horizontalLine.Assign(line.c_str());
}

void KepGuiIMEEditBox::ReadReadingString(HIMC context)
{
    KepGuiImeState& state = State();
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    // Not every IME provides this function.
    if (entries.GetReadingString == nullptr)
        return;
    INT maxLength = 0;
    BOOL vertical = FALSE;
    UINT cursor = 0;
    // Called without a buffer first, only to learn the length.
    const DWORD length = entries.GetReadingString(context, 0, nullptr, &maxLength, &vertical, &cursor);
    wchar_t reading[KepGuiImeState::kReadingLength + 1] = {};
    const DWORD kept = std::min<DWORD>(length, KepGuiImeState::kReadingLength);
    if (kept > 0)
    {
        std::vector<wchar_t> buffer(length + 1);
        entries.GetReadingString(context, length, buffer.data(), &maxLength, &vertical, &cursor);
        std::copy(buffer.begin(), buffer.begin() + kept, reading);
    }
    for (int row = 0; row < KepGuiImeState::kCandidateRows; ++row)
    {
        // One character per row; rows past the reading are blanked, which also wipes what was left
        // from earlier candidates.
        state.m_candidates[row][0] = row < static_cast<int>(kept) ? reading[row] : L'\0';
        state.m_candidates[row][1] = L'\0';
    }
    UpdateReadingOrientation();
    if (state.m_horizontalReading)
    {
        wcscpy(state.m_reading, reading);
        state.m_readingSelection = static_cast<int>(cursor);
    }
    state.m_readingShown = kept > 0;
}

bool KepGuiIMEEditBox::ClickComposition(int x, int y)
{
    KepGuiImeState& state = State();
    const int length = state.m_composition.GetLength();
    if (length == 0)
        return false;
    int width = 0;
    state.m_composition.IndexToX(length, false, &width);
    const int left = state.m_compositionAt.x;
    const int top = state.m_compositionAt.y;
    if (x < left || x >= left + width || y < top || y >= top + FontHeight(2))
        return false;
    int hit = 0;
    bool trailing = false;
    state.m_composition.XToIndex(x - left, &hit, &trailing);
    // A click on the right half of a character means the position after it: hit 2 with trailing
    // set gives 3.
    const int clicked = trailing && hit < length ? hit + 1 : hit;
    KepGuiImeEntries& entries = KepGuiImeEntries::Get();
    HWND window = GetEngineWindow();
    HIMC context = entries.ImmGetContext(window);
    if (context != nullptr)
    {
        entries.ImmNotifyIME(context, NI_CLOSECANDIDATE, 0, 0);
        entries.ImmReleaseContext(window, context);
    }
    int steps = 0;
    // Without a clause being converted, an arrow moves the IME's caret by one character. With one,
    // it moves by clause: for starts 0, 3, 5, 8, a target at 3 and a click on character 6, that is
    // one step right. For Korean the steps stay 0 and the click is merely consumed.
    if (IsChinese() || (IsJapanese() && state.m_firstTarget < 0))
        steps = clicked - state.m_compositionCaret;
    else if (IsJapanese())
        steps = ClauseOf(state, hit) - ClauseOf(state, state.m_firstTarget);
    SimulateArrow(steps > 0 ? VK_RIGHT : VK_LEFT, std::abs(steps));
    return true;
}

bool KepGuiIMEEditBox::ClickCandidates(int x, int y)
{
    KepGuiImeState& state = State();
    const POINT point = { x, y };
    if (!state.m_candidateShown || !PtInRect(&state.m_candidateRect, point))
        return false;
    const bool picksByNumber = IsChinese() || IsKorean();
    if (state.m_verticalCandidates)
    {
        // At least 1, because the next line divides by it.
        const int height = std::max(1, FontHeight(1));
        const int row = (y - state.m_candidateRect.top) / height;
        // A click below the last filled row is consumed without choosing anything.
        if (row >= state.m_candidateCount)
            return true;
        if (picksByNumber)
            SimulateArrow(static_cast<BYTE>('1' + row), 1);
        else if (IsJapanese())
        {
            // Japanese candidates are reached by moving the selection: from row 1, a click on row
            // 4 presses down three times.
            const int steps = row - state.m_candidateSelection;
            SimulateArrow(steps > 0 ? VK_DOWN : VK_UP, std::abs(steps));
            SimulateArrow(VK_RIGHT, 1);
            SimulateArrow(VK_LEFT, 1);
        }
        return true;
    }
    int hit = 0;
    bool trailing = false;
    state.m_horizontalLine.XToIndex(x - state.m_candidateRect.left, &hit, &trailing);
    int start = 0;
    for (int entry = 0; entry < state.m_candidateCount; ++entry)
    {
        // The extra 1 is the space ReadCandidates puts between entries. With "1ab " and "2cd ",
        // each 4 long, the first owns characters 0 to 4 and the second 5 to 9. Both methods must
        // keep the same spacing.
        const int end = start + static_cast<int>(wcslen(state.m_candidates[entry])) + 1;
        if (hit >= start && hit < end)
        {
            if (picksByNumber)
                SimulateArrow(static_cast<BYTE>('1' + entry), 1);
            break;
        }
        start = end;
    }
    return true;
}

bool KepGuiIMEEditBox::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    if (!m_enabled || !IsVisible())
        return false;
    // A quick second click arrives as a double-click message instead of a button-down, so both are
    // checked.
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)
        return KepGuiEditBox::HandleMouse(message, x, y, wParam, lParam);
    // The composition is tried before the candidates, and a click either one takes does not move
    // the edit box's caret.
    if (ClickComposition(x, y) || ClickCandidates(x, y))
        return true;
    return KepGuiEditBox::HandleMouse(message, x, y, wParam, lParam);
}
