/*
 * Tests an IME edit box against a scripted IME that supplies the strings, key states, file names
 * and versions and records what the box does in return. A test usually fills the script, sends a
 * message through the dialog and then compares the box's text, the shared IME state, the recorded
 * notifications and keys, or the texts drawn in a frame. The IME state is static and shared by the
 * boxes, so several tests reset it or drop the focus between cases. Messages sent by the box
 * return through the dialog, which is how composed syllables end up as typed characters.
 */
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/gui/widgets/base/KepGuiTimer.h"
#include "client/gui/widgets/resources/KepGuiFontNode.h"
#include "tests/gui/widgets/GuiDialogFixture.h"
#include "tests/support/platform/FixedTextServices.h"
#include "tests/support/platform/ScriptedIme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Holds the time still, so that nothing driven by the clock changes between frames.
double FixedNow()
{
    return 100.0;
}

// Stands in for LoadLibraryA and reports each library as not found.
HMODULE WINAPI NoLibrary(const char*)
{
    return nullptr;
}

// Makes a layout handle from a number, so no keyboard layout has to be installed.
HKL Layout(UINT_PTR value)
{
    return reinterpret_cast<HKL>(value);
}

// The low word of a layout handle is the language identifier, here 0x0412 for Korean.
const HKL kKorean = Layout(0x04120412);
const HKL kJapanese = Layout(0x04110411);
const HKL kSimplified = Layout(0x08040804);
const HKL kTraditional = Layout(0x04040404);
// Shares its low word, 0x0404, with kTraditional and differs in the high word alone. Code that
// needs the language looks at the low word; code that identifies an IME needs the whole handle.
const HKL kPhonetic = Layout(0xE0080404);

const wchar_t kHieut = 0x314E; // the consonant h
const wchar_t kHa = 0xD558;
const wchar_t kHan = 0xD55C;
const wchar_t kNa = 0xB098;

// IME edit boxes in the scripted dialog over the scripted IME, measured 8 pixels a character;
// every message the box sends to the engine window comes back through the dialog, as the
// window procedure would route it.
class GuiIMEEditBox : public GuiDialogTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, since it provides the dialog used below.
        GuiDialogTest::SetUp();
        KepGuiTimer::SetSource(FixedNow);
        dialog->SetSize(640, 480);
        ime.sendTo = [this](UINT message, WPARAM wParam, LPARAM lParam)
        { dialog->MsgProc(nullptr, message, wParam, lParam); };
    }

    void TearDown() override
    {
        // The base is torn down before the clock is put back, so its cleanup still runs on the
        // fixed time.
        GuiDialogTest::TearDown();
        KepGuiTimer::SetSource(nullptr);
    }

    // A focused box at (x, y) whose text rectangle is (inner) pixels wide.
    KepGuiIMEEditBox* Box(int inner, int x = 10, int y = 10)
    {
        // The control is 4 pixels wider than its text rectangle: an inner width of 80 needs a
        // control of 84.
        KepGuiIMEEditBox* box = Add<KepGuiIMEEditBox>("Ime", x, y, inner + 4, 24);
        // Takes the focus from the box that had it, so a test that makes two boxes goes on with
        // the later one.
        KepGuiDialog::RequestFocus(box);
        Frame(0.0f);
        return box;
    }

    // Goes straight to the static handler for system IME messages, whereas Message below travels
    // through the dialog to the control.
    void System(UINT message) { KepGuiIMEEditBox::HandleImeSystemMessage(message, 0, 0); }
    bool Message(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return dialog->MsgProc(nullptr, message, wParam, lParam);
    }

    // One composition message carrying the composition, the result or both.
    void Compose(const std::wstring& composition, const std::wstring& result = L"")
    {
        ime.composition = composition;
        ime.result = result;
        // The flags tell the box which strings to fetch. A composition alone sends COMPSTR and
        // CURSORPOS, both strings add RESULTSTR, and a result alone sends nothing but RESULTSTR.
        // Two empty strings still send COMPSTR, which tells the box that the composition has
        // become empty.
        LPARAM flags = GCS_COMPSTR | GCS_CURSORPOS;
        if (!result.empty())
            flags |= GCS_RESULTSTR;
        if (composition.empty() && !result.empty())
            flags = GCS_RESULTSTR;
        Message(WM_IME_COMPOSITION, 0, flags);
    }

    int BackspacePairs() const
    {
        // Counts key-down messages of Backspace directly followed by its character message, one
        // pair for each character taken back. The bound is written as index + 1 because size() - 1
        // would wrap around on an empty list.
        int pairs = 0;
        for (size_t index = 0; index + 1 < ime.sent.size(); ++index)
            pairs += ime.sent[index] == ScriptedIme::Message{ WM_KEYDOWN, VK_BACK, 0 } &&
                     ime.sent[index + 1] == ScriptedIme::Message{ WM_CHAR, 8, 0 };
        return pairs;
    }

    std::vector<DrawLogEntry> TextsDrawn(const std::wstring& text) const
    {
        // Matches the whole text of a draw call and not a part of it. Tests clear the log just
        // before the frame they look at, otherwise earlier frames would be counted too.
        std::vector<DrawLogEntry> found;
        for (const DrawLogEntry& entry : d3dx.log.Of("font.DrawTextW"))
            if (entry.text == text)
                found.push_back(entry);
        return found;
    }

    ScriptedIme ime;
    FixedTextServices services;
};

}

// Korean text is shown by typing the unfinished syllable into the field and taking it back with a
// Backspace when the next form arrives. The test follows two syllables through that cycle and
// counts the Backspaces, since one too many or too few would damage the text.
TEST_F(GuiIMEEditBox, KoreanSyllablesShowInTheFieldWhileComposedAndTheResultIsTypedOnce)
{
    ime.layout = kKorean;
    KepGuiIMEEditBox* box = Box(400);
    System(WM_IME_STARTCOMPOSITION);

    Compose(std::wstring(1, kHieut));
    EXPECT_EQ(std::wstring(1, kHieut), box->GetText());
    EXPECT_EQ(0, box->GetCaret()) << "the field's caret stands before the composing syllable";

    // The first syllable had nothing to replace, so this second form causes the first Backspace
    // pair.
    Compose(std::wstring(1, kHa));
    EXPECT_EQ(std::wstring(1, kHa), box->GetText());
    EXPECT_EQ(1, BackspacePairs());
    // Two messages follow the key-up, which puts it third from the end.
    EXPECT_EQ((ScriptedIme::Message{ WM_KEYUP, VK_BACK, 0 }), ime.sent[ime.sent.size() - 3])
        << "the run of Backspaces ends with its key-up";

    Compose(std::wstring(1, kHan));
    // Result and new composition arrive together: the provisional syllable is taken back, the
    // result is typed for good and the next syllable is shown after it. This is the third
    // Backspace pair.
    Compose(std::wstring(1, kNa), std::wstring(1, kHa));
    EXPECT_EQ(std::wstring({ kHa, kNa }), box->GetText());
    // The last result replaces its own provisional form, giving the fourth pair and no second copy
    // of the syllable.
    Compose(L"", std::wstring(1, kNa));
    Message(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(std::wstring({ kHa, kNa }), box->GetText()) << "each syllable committed exactly once";
    EXPECT_EQ(2, box->GetCaret());
    EXPECT_EQ(4, BackspacePairs());
}

// A syllable that does not fit by width or by length is refused. The box must remember the
// refusal, because the next form would otherwise send a Backspace for a character that was not
// inserted.
TEST_F(GuiIMEEditBox, KoreanCompositionInAFullFieldIsCancelledAndNeverEatsTheFieldsText)
{
    ime.layout = kKorean;
    KepGuiIMEEditBox* box = Box(80);
    box->SetText(L"abcdefghi", false);
    Compose(std::wstring(1, kHieut));
    EXPECT_EQ(std::wstring(L"abcdefghi"), box->GetText()) << "72 + 8 pixels reach the 80 of the field";
    EXPECT_EQ(std::vector<ScriptedIme::Notify>({ { NI_COMPOSITIONSTR, CPS_CANCEL } }), ime.notifies);

    // Eight characters take 64 pixels and the syllable makes 72, which stays below 80, so it is
    // accepted and nothing is cancelled.
    box->SetText(L"abcdefgh", false);
    ime.notifies.clear();
    Compose(std::wstring(1, kHieut));
    EXPECT_EQ(std::wstring(L"abcdefgh") + kHieut, box->GetText());
    EXPECT_TRUE(ime.notifies.empty());

    KepGuiIMEEditBox* limited = Box(400, 10, 60);
    limited->SetText(L"abc", false);
    limited->SetMaxLength(3);
    // The field already holds its three characters. If this refused syllable were counted as
    // shown, the next Compose would delete the "c".
    Compose(std::wstring(1, kHieut));
    Compose(std::wstring(1, kHa));
    Message(WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(std::wstring(L"abc"), limited->GetText())
        << "a syllable the field refused is not taken back from its text";
}

TEST_F(GuiIMEEditBox, TheIndicatorShowsHangulModeAndEnglishModeBesideTheField)
{
    ime.layout = kKorean;
    KepGuiIMEEditBox* box = Box(100);
    box->SetShowIndicator(true);
    d3dx.log.Clear();
    Frame(0.0f);
    std::vector<DrawLogEntry> hangul = TextsDrawn(L"\xAC00");
    ASSERT_EQ(1u, hangul.size());
    EXPECT_EQ(KepGuiIMEEditBox::kIndicatorOnColor, hangul[0].colour);
    EXPECT_GE(hangul[0].rect.left, box->GetBoundingRect()->right) << "the box stands to the right of the field";

    // The notification carries no mode; the box has to ask the IME again, so the script is changed
    // before the message is sent.
    ime.open = false;
    Message(WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
    d3dx.log.Clear();
    Frame(0.0f);
    // The Hangul symbol must be gone and the full-width A drawn once in its place.
    EXPECT_TRUE(TextsDrawn(L"\xAC00").empty());
    EXPECT_EQ(1u, TextsDrawn(L"\xFF21").size());
}

// With entry 10 of 25 selected and pages of ten, the page runs from c10 to c19. The rows are
// numbered 1 to 9 and then 0, and the selection is stored relative to the page, here 10 - 10 = 0.
TEST_F(GuiIMEEditBox, JapaneseCandidatesAreNumberedOnTheSelectionsPageAndAClickPressesTheArrows)
{
    ime.layout = kJapanese;
    KepGuiIMEEditBox* box = Box(200);
    std::vector<std::wstring> texts;
    for (int index = 0; index < 25; ++index)
        texts.push_back(L"c" + std::to_wstring(index));
    ime.SetCandidates(texts, 10, 0, 10);
    EXPECT_TRUE(Message(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0));
    const KepGuiImeState& state = KepGuiIMEEditBox::State();
    ASSERT_EQ(10, state.m_candidateCount);
    EXPECT_EQ(std::wstring(L"1 c10"), state.m_candidates[0]);
    EXPECT_EQ(std::wstring(L"9 c18"), state.m_candidates[8]);
    EXPECT_EQ(std::wstring(L"0 c19"), state.m_candidates[9]);
    EXPECT_EQ(0, state.m_candidateSelection);
    EXPECT_TRUE(state.m_verticalCandidates);

    Frame(0.0f);
    const RECT window = state.m_candidateRect;
    ASSERT_GT(window.bottom, window.top);
    // Two rows of 16 pixels plus 3 lands inside the third row. From selection 0 that takes two
    // presses of Down, after which the box sends Right and Left.
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, window.left + 4, window.top + 2 * 16 + 3));
    const std::vector<ScriptedIme::KeyEvent> expected = { { VK_DOWN, false }, { VK_DOWN, true },   { VK_DOWN, false },
                                                          { VK_DOWN, true },  { VK_RIGHT, false }, { VK_RIGHT, true },
                                                          { VK_LEFT, false }, { VK_LEFT, true } };
    EXPECT_EQ(expected, ime.keyEvents);
    (void)box;
}

// Feeds the box candidate lists whose header values disagree with their contents. Page size, count
// and offsets come from the IME, so each has to be limited to the data that was really returned.
TEST_F(GuiIMEEditBox, CandidateValuesFromTheImeAreCheckedBeforeTheyAreUsed)
{
    ime.layout = kJapanese;
    Box(200);
    const KepGuiImeState& state = KepGuiIMEEditBox::State();
    struct Case
    {
        const char* why;
        DWORD pageSize;
        DWORD selection;
        DWORD count;
        int expectedRows;
        bool corruptOffset;
    };
    // In the third case entry 11 of 12 is selected, so the page starts at 10 and has just two
    // rows. In the fourth the page starts at 490, far beyond the 12 entries present, and no row is
    // left.
    const Case cases[] = {
        { "a page size of 0 counts as 10", 0, 0, 0, 10, false },
        { "a page size above 10 is cut to 10", 40, 0, 0, 10, false },
        { "rows stop at the count", 10, 11, 0, 2, false },
        { "a count past the returned offsets is cut to them", 10, 490, 500, 0, false },
        { "an offset outside the list leaves its row without text", 10, 0, 0, 10, true },
    };
    for (const Case& test : cases)
    {
        std::vector<std::wstring> texts;
        for (int index = 0; index < 12; ++index)
            texts.push_back(L"k" + std::to_wstring(index));
        ime.SetCandidates(texts, test.selection, 0, test.pageSize);
        // A count of 0 in the table means that the count built by the script stays as it is.
        if (test.count != 0)
            ime.Candidates()->dwCount = test.count;
        // The header and offsets are changed after SetCandidates, which builds the list they
        // belong to. The row of the bad offset keeps its number "2 " but gets no text.
        if (test.corruptOffset)
            ime.CandidateOffsets()[1] = 0x7FFFFFF0;
        Message(WM_IME_NOTIFY, IMN_CHANGECANDIDATE, 0);
        EXPECT_EQ(test.expectedRows, state.m_candidateCount) << test.why;
        if (test.corruptOffset)
        {
            EXPECT_EQ(std::wstring(L"2 "), state.m_candidates[1]) << test.why;
        }
    }
}

// The box sits at y 440 in a layout 480 high. A window of 160 pixels placed below would end near
// 600, so it has to end where the composition begins. Its height is that of ten rows even though
// there are three candidates.
TEST_F(GuiIMEEditBox, ACandidateWindowThatWouldLeaveTheLayoutAtTheBottomGoesAboveTheComposition)
{
    ime.layout = kJapanese;
    Box(200, 10, 440);
    Compose(L"kana");
    ime.SetCandidates({ L"a", L"b", L"c" }, 0, 0, 10);
    Message(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
    Frame(0.0f);
    const KepGuiImeState& state = KepGuiIMEEditBox::State();
    EXPECT_EQ(state.m_compositionAt.y, state.m_candidateRect.bottom);
    EXPECT_EQ(160, state.m_candidateRect.bottom - state.m_candidateRect.top) << "ten rows of 16 pixels";
    EXPECT_LE(state.m_candidateRect.bottom, 480);
}

// Covers what the loss of focus has to undo: the pending composition, the candidate list, the
// stored text and the window's input context.
TEST_F(GuiIMEEditBox, LosingTheFocusInMidCompositionTypesNothingAndCancelsIt)
{
    ime.layout = kJapanese;
    KepGuiIMEEditBox* box = Box(200);
    EXPECT_EQ(ScriptedIme::DefaultContext(), ime.associated) << "focus in gives the window the default context";
    System(WM_IME_STARTCOMPOSITION);
    Compose(L"kana");
    EXPECT_EQ(std::wstring(L""), box->GetText());
    // Drops what was recorded while composing, so the comparison below sees the effects of losing
    // the focus alone.
    ime.notifies.clear();
    KepGuiDialog::ClearFocus();
    EXPECT_EQ(std::wstring(L""), box->GetText());
    // The order matters to this comparison: the composition is cancelled first and the candidate
    // list closed after it.
    EXPECT_EQ(std::vector<ScriptedIme::Notify>({ { NI_COMPOSITIONSTR, CPS_CANCEL }, { NI_CLOSECANDIDATE, 0 } }),
              ime.notifies);
    EXPECT_EQ(nullptr, ime.associated) << "no IME without a focused IME edit box";
    EXPECT_EQ(0, KepGuiIMEEditBox::State().m_composition.GetLength());

    // Sent directly to the box, because it no longer has the focus in the dialog.
    box->MsgProc(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_EQ(std::wstring(L""), box->GetText()) << "without a context no result arrives";
}

// An IME can swallow the release of Alt, which would leave the program believing that the key is
// held. The box remembers the key-down and, at a later key message, compares it with the real key
// state.
TEST_F(GuiIMEEditBox, AltReleasedUnderTheImeIsReportedWithASyntheticKeyUp)
{
    ime.layout = kJapanese;
    Box(200);
    ime.keysDown = { VK_MENU };
    // The low word holds the repeat count 1, and the next byte is the scan code of Alt, 0x38. Bit
    // 29 marks that Alt is down.
    Message(WM_SYSKEYDOWN, VK_MENU, 0x20380001);
    Message(WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001));
    EXPECT_TRUE(ime.posted.empty()) << "Alt is still held";

    ime.keysDown.clear();
    Message(WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001));
    // The posted message keeps the scan code and repeat count of the key-down, 0x00380001, and
    // sets bits 30 and 31, as a real key-up has them: 0xC0380001.
    EXPECT_EQ(std::vector<ScriptedIme::Message>({ { WM_KEYUP, VK_MENU, static_cast<LPARAM>(0xC0380001) } }),
              ime.posted);
    Message(WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001));
    EXPECT_EQ(1u, ime.posted.size()) << "once released, Alt is not reported again";
}

// Checks what is derived from a layout alone: the symbol for the language box, the ANSI code page
// and the direction of the candidate list.
TEST_F(GuiIMEEditBox, EachLayoutHasItsSymbolCodePageAndCandidateOrientation)
{
    struct Case
    {
        UINT_PTR layout;
        const wchar_t* locale;
        std::wstring symbol;
        WORD codePage;
        bool vertical;
    };
    // Four layouts have a symbol of their own. For the others it is made from the first two
    // letters of the locale name, the second in lower case, so "THA" becomes "Th". The layout
    // 0x0C040C04 falls in this second group, with code page 1252 and a horizontal list, although
    // its language is Chinese.
    const Case cases[] = {
        { 0x04120412, L"KOR", L"\xAC00", 949, false }, { 0x04110411, L"JPN", L"\x3042", 932, true },
        { 0x08040804, L"CHS", L"\x7B80", 936, true },  { 0x04040404, L"CHT", L"\x7E41", 950, true },
        { 0x0C040C04, L"ZHH", L"Zh", 1252, false },    { 0x04090409, L"ENU", L"En", 1252, false },
        { 0x041E041E, L"THA", L"Th", 874, false },     { 0x04190419, L"RUS", L"Ru", 1251, false },
        { 0x04150415, L"PLK", L"Pl", 1250, false },    { 0x04250425, L"ETI", L"Et", 1257, false },
    };
    for (const Case& test : cases)
    {
        // The flag is shared state, so it is cleared to make sure that a true value comes from
        // this update and not from the previous case.
        KepGuiIMEEditBox::State().m_verticalCandidates = false;
        ime.layout = Layout(test.layout);
        ime.localeName = test.locale;
        KepGuiIMEEditBox::UpdateInputLanguage();
        EXPECT_EQ(test.symbol, KepGuiIMEEditBox::IndicatorSymbol()) << std::hex << test.layout;
        EXPECT_EQ(test.codePage, KepGuiIMEEditBox::State().m_codePage) << std::hex << test.layout;
        EXPECT_EQ(test.vertical, KepGuiIMEEditBox::State().m_verticalCandidates) << std::hex << test.layout;
    }
}

// The identifier packs the version and language into one number: major in the top byte, minor in
// the next, and the language in the low word. Version 5.3 for 0x0804 gives 0x05030804, and 0 means
// that the IME was not recognised.
TEST_F(GuiIMEEditBox, OlderChineseImesAreIdentifiedByFileNameExportAndVersion)
{
    struct Case
    {
        UINT_PTR layout;
        const char* file;
        bool exportsReading;
        WORD major;
        WORD minor;
        DWORD expected;
    };
    // File name and version must match together: TINTLGNT is accepted at 5.0 but not at 4.1, and
    // MSSCIPYA at 5.3 but not at 5.0. Case does not matter in the name. An IME with an unknown
    // name is accepted when it exports GetReadingString, and the plain layout 0x04040404 is
    // refused despite a known name.
    const Case cases[] = {
        { 0xE0080404, "TINTLGNT.IME", false, 5, 0, 0x05000404 },
        { 0xE0080404, "mstcipha.ime", false, 6, 0, 0x06000404 },
        { 0xE0080404, "TINTLGNT.IME", false, 4, 1, 0 },
        { 0xE00E0804, "MSSCIPYA.IME", false, 5, 3, 0x05030804 },
        { 0xE00E0804, "PINTLGNT.IME", false, 4, 1, 0x04010804 },
        { 0xE00E0804, "MSSCIPYA.IME", false, 5, 0, 0 },
        { 0xE0080404, "OTHER.IME", false, 5, 0, 0 },
        { 0xE0080404, "OTHER.IME", true, 7, 1, 0x07010404 },
        { 0x04040404, "TINTLGNT.IME", false, 5, 0, 0 },
    };
    for (const Case& test : cases)
    {
        // Drops what the previous case left in the shared state before the script describes the
        // next IME.
        KepGuiIMEEditBox::ResetForTests();
        ime.layout = Layout(test.layout);
        ime.imeFileName = test.file;
        ime.exports.clear();
        if (test.exportsReading)
            ime.exports.insert("GetReadingString");
        ime.versionMajor = test.major;
        ime.versionMinor = test.minor;
        // Has to precede the identification, since one case is recognised by its export and not by
        // its name.
        KepGuiIMEEditBox::LoadImeReadingExports();
        EXPECT_EQ(test.expected, KepGuiIMEEditBox::IdentifyOldChineseIme(0))
            << test.file << " " << test.major << "." << test.minor;
    }
}

TEST_F(GuiIMEEditBox, TraditionalReadingOrientationComesFromTheKeyboardMappingByte)
{
    struct Case
    {
        UINT_PTR layout;
        WORD major;
        WORD minor;
        BYTE mapping;
        const char* key;
        bool horizontal;
    };
    // In these cases 0x22 and 0x23 mean horizontal at 5.0 and 4.2, but 0x22 is vertical at 6.0.
    // The value 0x24 is vertical at 5.0 and horizontal at 5.1, while 0x25 is vertical at 5.2. The
    // last layout is horizontal without any key being opened.
    const Case cases[] = {
        { 0xE0080404, 5, 0, 0x22, "software\\microsoft\\windows\\currentversion\\TINTLGNT", true },
        { 0xE0080404, 4, 2, 0x23, "software\\microsoft\\windows\\currentversion\\TINTLGNT", true },
        { 0xE0080404, 5, 0, 0x24, "software\\microsoft\\windows\\currentversion\\TINTLGNT", false },
        { 0xE0080404, 5, 1, 0x24, "software\\microsoft\\windows\\currentversion\\MSTCIPH", true },
        { 0xE0080404, 5, 2, 0x25, "software\\microsoft\\windows\\currentversion\\MSTCIPH", false },
        { 0xE0080404, 6, 0, 0x22, "software\\microsoft\\windows\\currentversion\\MSTCIPH", false },
        { 0xE0090404, 5, 0, 0x25, nullptr, true },
    };
    for (const Case& test : cases)
    {
        KepGuiIMEEditBox::ResetForTests();
        ime.layout = Layout(test.layout);
        ime.imeFileName = "TINTLGNT.IME";
        ime.versionMajor = test.major;
        ime.versionMinor = test.minor;
        // The tested value is the first of the four bytes; the others stay zero.
        ime.keyboardMapping = { test.mapping, 0, 0, 0 };
        ime.openedKeys.clear();
        KepGuiIMEEditBox::UpdateInputLanguage();
        KepGuiIMEEditBox::UpdateReadingOrientation();
        EXPECT_EQ(test.horizontal, KepGuiIMEEditBox::State().m_horizontalReading)
            << test.major << "." << test.minor << " " << int(test.mapping);
        // A null key in the table stands for an empty list, meaning that the registry must not be
        // touched.
        const std::vector<std::string> expectedKeys =
            test.key != nullptr ? std::vector<std::string>({ test.key }) : std::vector<std::string>();
        EXPECT_EQ(expectedKeys, ime.openedKeys);
    }
}

// The name of the IME module is reported by the system and is joined to the system folder before
// loading. A name that contains a folder part is not loaded at all, which leaves GetReadingString
// null.
TEST_F(GuiIMEEditBox, TheImesOwnModuleLoadsOnlyFromTheSystemFolder)
{
    // Checks the libraries loaded while the fixture was set up, before the cases clear the list.
    for (const std::string& path : ime.loaded)
        EXPECT_EQ(0u, path.find("C:\\windows\\system32\\")) << path;
    EXPECT_NE(ime.loaded.end(), std::find(ime.loaded.begin(), ime.loaded.end(), "C:\\windows\\system32\\imm32.dll"));

    struct Case
    {
        const char* reported;
        std::vector<std::string> loads;
    };
    const Case cases[] = {
        { "PLANTED.IME", { "C:\\windows\\system32\\PLANTED.IME" } },
        { "..\\PLANTED.IME", {} },
        { "C:\\game\\PLANTED.IME", {} },
        { "sub/PLANTED.IME", {} },
    };
    for (const Case& test : cases)
    {
        ime.imeFileName = test.reported;
        ime.exports = { "GetReadingString" };
        ime.loaded.clear();
        KepGuiIMEEditBox::LoadImeReadingExports();
        EXPECT_EQ(test.loads, ime.loaded) << test.reported;
        EXPECT_EQ(!test.loads.empty(), KepGuiImeEntries::Get().GetReadingString != nullptr) << test.reported;
    }
}

// Keeps the default entry points but makes loading a library fail. Focus and composition messages
// must then do no harm, and ordinary characters must still reach the field.
TEST_F(GuiIMEEditBox, WithoutImm32TheBoxIsAPlainEditBox)
{
    // The scripted entries and the state built on them have to go first; the replacement starts
    // from the defaults and changes a single function.
    KepGuiImeEntries::Reset();
    KepGuiIMEEditBox::ResetForTests();
    KepGuiImeEntries entries = KepGuiImeEntries::Defaults();
    entries.LoadLibraryA = NoLibrary;
    KepGuiImeEntries::Install(entries);
    KepGuiIMEEditBox* box = Box(200);
    EXPECT_EQ(KepGuiIMEEditBox::kImeOff, KepGuiIMEEditBox::ImeState());
    // The message counts as handled although there is no text to fetch, so the field still holds
    // just the typed "x" below.
    EXPECT_TRUE(Message(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_RESULTSTR));
    Message(WM_CHAR, L'x', 0);
    EXPECT_EQ(std::wstring(L"x"), box->GetText());
}

// Uses the real input method functions, which keep a context for each window, so a real window is
// needed behind the mocked engine.
TEST_F(GuiIMEEditBox, WithTheRealImm32FocusGivesTheWindowItsDefaultContextAndFocusOutDetachesIt)
{
    KepGuiImeEntries::Reset();
    KepGuiIMEEditBox::ResetForTests();
    HWND window = CreateWindowExW(0, L"STATIC", L"ime", WS_POPUP, 0, 0, 64, 32, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    // Has to be in place before CaptureDefaultContext, so that the context is taken from this
    // window.
    ON_CALL(engine.engine, GetWindowHandle()).WillByDefault(testing::Return(window));
    KepGuiIMEEditBox::CaptureDefaultContext();
    ASSERT_NE(nullptr, KepGuiIMEEditBox::State().m_defaultContext) << "Wine gives every window a default context";

    KepGuiIMEEditBox* box = Box(200);
    HIMC attached = ImmGetContext(window);
    EXPECT_EQ(KepGuiIMEEditBox::State().m_defaultContext, attached);
    // Pairs with the ImmGetContext call above. The later call is expected to return null, which
    // needs no release.
    ImmReleaseContext(window, attached);

    KepGuiDialog::ClearFocus();
    EXPECT_EQ(nullptr, ImmGetContext(window));
    EXPECT_FALSE(box->HasFocus());
    KepGuiIMEEditBox::UnloadImeLibraries();
    // Calls the entry after unloading: it must still be callable and answer with an error code
    // instead of pointing into a library that was freed.
    EXPECT_EQ(IMM_ERROR_GENERAL, KepGuiImeEntries::Get().ImmGetCompositionStringW(nullptr, GCS_COMPSTR, nullptr, 0))
        << "unloading puts the fallbacks back";
    DestroyWindow(window);
}

// Loads the box from a layout and checks that its three elements share one font. The indicator is
// off after loading, so the test turns it on before looking for its symbol.
TEST_F(GuiIMEEditBox, ALayoutMakesTheImeEditBoxWithOneFontForFieldCompositionAndIndicator)
{
    ime.layout = kKorean;
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Ime.xml", "set"));
    KepGuiControl* control = dialog->GetControlByName("Chat", KEPGUI_CONTROL_IMEEDITBOX);
    ASSERT_NE(nullptr, control);
    KepGuiIMEEditBox* chat = control->AsIMEEditBox();
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ(std::wstring(L"chat"), chat->GetText());
    for (int element = 0; element < 3; ++element)
        EXPECT_EQ(Manager()->FindFont("Default"), chat->GetElement(element)->m_fontIndex) << element;
    EXPECT_FALSE(chat->GetShowIndicator());
    chat->SetShowIndicator(true);
    KepGuiDialog::RequestFocus(chat);
    d3dx.log.Clear();
    Frame(0.0f);
    EXPECT_EQ(1u, TextsDrawn(L"\xAC00").size());
    EXPECT_GT(chat->GetIndicatorRect().right, chat->GetIndicatorRect().left + 2);
}

// A click in the composition becomes arrow keys for the IME, since the IME owns the cursor. How
// many presses are needed depends on the language and on whether a clause is being converted.
TEST_F(GuiIMEEditBox, ClicksOnTheCompositionMoveTheImesCursorByCharacterOrByClause)
{
    struct Case
    {
        const char* why;
        HKL layout;
        std::vector<BYTE> attributes;
        std::vector<DWORD> clauses;
        int clickedCharacter;
        std::vector<ScriptedIme::KeyEvent> presses;
    };
    // The boundaries split "abcdef" into ab, cd and ef. The cursor at 2 is in the second clause,
    // the one marked 1 in the attributes, and a click on character 5 is in the third. That takes
    // one press, where counting characters would take three.
    const std::vector<DWORD> threeClauses = { 0, 2, 4, 6 };
    const Case cases[] = {
        { "Chinese: one press per character from the caret",
          kSimplified,
          {},
          {},
          4,
          { { VK_RIGHT, false }, { VK_RIGHT, true }, { VK_RIGHT, false }, { VK_RIGHT, true } } },
        { "Japanese without a target clause: per character",
          kJapanese,
          {},
          {},
          1,
          { { VK_LEFT, false }, { VK_LEFT, true } } },
        { "Japanese with a target clause: per clause",
          kJapanese,
          { 0, 0, 1, 1, 0, 0 },
          threeClauses,
          5,
          { { VK_RIGHT, false }, { VK_RIGHT, true } } },
        { "Korean only closes the candidate list", kKorean, {}, {}, 5, {} },
    };
    for (const Case& test : cases)
    {
        ime.layout = test.layout;
        ime.localeName = L"ENU";
        KepGuiIMEEditBox* box = Box(300);
        // Korean layouts turn this flag on and type the composition into the field. It is switched
        // off so that the four cases draw a composition that can be clicked.
        KepGuiIMEEditBox::State().m_insertOnType = false;
        ime.composition = L"abcdef";
        ime.cursor = 2;
        ime.attributes = test.attributes;
        ime.clauses = test.clauses;
        LPARAM flags = GCS_COMPSTR | GCS_CURSORPOS;
        // The attributes and clauses are announced just when the case has them; otherwise the box
        // has no target clause to step by.
        if (!test.attributes.empty())
            flags |= GCS_COMPATTR | GCS_COMPCLAUSE;
        Message(WM_IME_COMPOSITION, 0, flags);
        Frame(0.0f);
        ime.keyEvents.clear();
        ime.notifies.clear();
        const POINT at = KepGuiIMEEditBox::State().m_compositionAt;
        // One pixel past the character's left edge, so the click falls inside its cell. Character
        // 4 with the cursor at 2 gives two presses to the right.
        EXPECT_TRUE(Send(WM_LBUTTONDOWN, at.x + test.clickedCharacter * FixedTextServices::kAdvance + 1, at.y + 2))
            << test.why;
        EXPECT_EQ(test.presses, ime.keyEvents) << test.why;
        EXPECT_EQ(std::vector<ScriptedIme::Notify>({ { NI_CLOSECANDIDATE, 0 } }), ime.notifies) << test.why;
        // Ends the composition before the next case makes its own box with another layout.
        KepGuiDialog::ClearFocus();
        (void)box;
    }
}

// Where Japanese candidates are reached with arrow keys, these are chosen by typing the number in
// front of them. The click on the third entry must produce '3' pressed and released, in the
// vertical list as well as in the joined line.
TEST_F(GuiIMEEditBox, ChineseAndKoreanCandidatesArePickedByTheirNumberKey)
{
    struct Case
    {
        HKL layout;
        bool vertical;
    };
    const Case cases[] = { { kSimplified, true }, { kKorean, false } };
    for (const Case& test : cases)
    {
        ime.layout = test.layout;
        Box(300);
        ime.SetCandidates({ L"x", L"y", L"z" }, 1, 0, 10);
        Message(WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
        const KepGuiImeState& state = KepGuiIMEEditBox::State();
        // The script selects entry 1, but the box shows no selection for this IME.
        EXPECT_EQ(-1, state.m_candidateSelection) << "no selection shown without an identified IME";
        EXPECT_EQ(test.vertical, state.m_verticalCandidates);
        Frame(0.0f);
        ime.keyEvents.clear();
        const RECT window = state.m_candidateRect;
        // The third entry: its row, or in the joined line "1x  2y  3z  " its ninth character.
        const int x = test.vertical ? window.left + 2 : window.left + 8 * FixedTextServices::kAdvance + 2;
        const int rowHeight = Manager()->GetFont(0)->GetHeight();
        const int y = test.vertical ? window.top + 2 * rowHeight + 2 : window.top + 2;
        EXPECT_TRUE(Send(WM_LBUTTONDOWN, x, y));
        EXPECT_EQ(std::vector<ScriptedIme::KeyEvent>({ { '3', false }, { '3', true } }), ime.keyEvents);
        KepGuiDialog::ClearFocus();
    }
}

// Phonetic keys arrive in the composition string when the IME is not identified. They are moved to
// the reading window and the composition stays empty; an empty string then hides the window again.
TEST_F(GuiIMEEditBox, TraditionalPhoneticKeysWithoutAnIdentifiedImeShowInTheReadingWindow)
{
    ime.layout = kTraditional;
    Box(300);
    ime.composition = L"\x3105\x3106";
    Message(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    const KepGuiImeState& state = KepGuiIMEEditBox::State();
    EXPECT_TRUE(state.m_readingShown);
    EXPECT_EQ(std::wstring(L"\x3105\x3106"), state.m_reading);
    EXPECT_EQ(0, state.m_composition.GetLength()) << "the keys are no composition";
    d3dx.log.Clear();
    Frame(0.0f);
    const std::vector<DrawLogEntry> drawn = TextsDrawn(L"\x3105\x3106");
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(KepGuiIMEEditBox::kReadingTextColor, drawn[0].colour);

    ime.composition = L"";
    Message(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    EXPECT_FALSE(state.m_readingShown);
}

// Sends the language change through the resource manager, which has to pass it on to the IME code.
// Going from Japanese to Korean must update the typing mode, code page and symbol together.
TEST_F(GuiIMEEditBox, ALanguageChangeLoadsTheImesReadingExportsAndHidesItsOwnReadingWindow)
{
    ime.layout = kJapanese;
    Box(300);
    EXPECT_FALSE(KepGuiIMEEditBox::State().m_insertOnType);
    ime.layout = kKorean;
    ime.imeFileName = "KOREAN.IME";
    ime.exports = { "ShowReadingWindow" };
    EXPECT_TRUE(KepGuiResManager::GetInstance()->MsgProc(nullptr, WM_INPUTLANGCHANGE, 0, 0))
        << "through the manager's IME slot";
    EXPECT_TRUE(KepGuiIMEEditBox::State().m_insertOnType);
    EXPECT_EQ(949, KepGuiIMEEditBox::State().m_codePage);
    // One recorded call with false: the IME was told once to hide its own window.
    EXPECT_EQ(std::vector<bool>({ false }), ime.readingWindowShown);
    EXPECT_EQ(std::wstring(L"\xAC00"), KepGuiIMEEditBox::IndicatorSymbol());
}

// The layout, file name and version together identify the IME as in the 5.0 case above, so its
// private notifications are handled by the box. The other values of lParam are left unhandled.
TEST_F(GuiIMEEditBox, AnIdentifiedImesPrivateReadingNotificationsAreTakenAndItsReadingShown)
{
    ime.layout = kPhonetic;
    ime.imeFileName = "TINTLGNT.IME";
    ime.exports = { "GetReadingString" };
    ime.versionMajor = 5;
    ime.versionMinor = 0;
    ime.keyboardMapping = { 0x24, 0, 0, 0 };
    Box(300);
    // Makes the export for the reading available before the notifications ask for it.
    KepGuiIMEEditBox::LoadImeReadingExports();
    ime.reading = L"\x3105\x3106\x3107";
    struct Case
    {
        LPARAM lParam;
        bool handled;
    };
    // The three unhandled values come last, so the checks after the loop also show that they leave
    // the reading visible.
    const Case cases[] = { { 16, true }, { 17, true }, { 26, true }, { 27, true },
                           { 28, true }, { 1, false }, { 2, false }, { 3, false } };
    for (const Case& test : cases)
        EXPECT_EQ(test.handled, Message(WM_IME_NOTIFY, IMN_PRIVATE, test.lParam)) << test.lParam;
    const KepGuiImeState& state = KepGuiIMEEditBox::State();
    EXPECT_TRUE(state.m_readingShown);
    EXPECT_FALSE(state.m_horizontalReading) << "mapping 0x24 below version 5.1 is vertical";
    // A vertical reading is split into one row for each character, so row 1 holds the second of
    // the three.
    EXPECT_EQ(std::wstring(L"\x3106"), state.m_candidates[1]);
    d3dx.log.Clear();
    Frame(0.0f);
    EXPECT_EQ(1u, TextsDrawn(L"\x3107").size()) << "one reading character a row";
}
