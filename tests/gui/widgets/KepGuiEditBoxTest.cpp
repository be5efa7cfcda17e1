/*
 * Tests the edit box from the keyboard, the mouse and the clipboard, checking its text, caret,
 * selection, scrolling, events and drawing. Input mostly passes through the dialog's MsgProc to
 * the focused box, so Box must have given it the focus before Type or Press is used. Characters
 * measure 8 pixels and the text begins at x = 12, which is what the pixel values in the tests are
 * built from. Modifier keys, clipboard and clock are replaced by values the tests control; the
 * modifiers stay held until the next call of Hold.
 */
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/base/KepGuiTimer.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "tests/gui/widgets/GuiDialogFixture.h"
#include "tests/support/platform/FixedTextServices.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{

// A constant time source: no time passes between two readings, so nothing that depends on the
// clock can change during a test.
double FixedNow()
{
    return 100.0;
}

// An edit box with the focus in the scripted dialog, its text measured 8 pixels a character;
// the modifier keys are the thread's keyboard state, released after every test; the caret's
// blink clock stands still, so the caret stays on.
class GuiEditBox : public GuiDialogTest
{
protected:
    // The base fixture comes first; the clock and the released keys are then in place before a
    // test creates its box.
    void SetUp() override
    {
        GuiDialogTest::SetUp();
        KepGuiTimer::SetSource(FixedNow);
        Hold({});
    }

    void TearDown() override
    {
        Hold({});
        GuiDialogTest::TearDown();
        // Done after the base class has torn down, so the fixed clock remains the source for the
        // whole teardown.
        KepGuiTimer::SetSource(nullptr);
    }

    // A box whose text rectangle is (inner) pixels wide: border and spacing take 2 on each side.
    KepGuiEditBox* Box(int inner)
    {
        KepGuiEditBox* box = Add<KepGuiEditBox>("Edit", 10, 10, inner + 4, 24);
        KepGuiDialog::RequestFocus(box);
        Frame(0.0f);
        // Drops whatever adding and focusing the box raised, so a test sees only the events of its
        // own input.
        events.clear();
        return box;
    }

    // Writes the complete table of 256 keys, so each call replaces the previous one: Hold({
    // VK_SHIFT }) also releases Ctrl, and an empty list releases everything. The high bit 0x80
    // marks a key as down.
    static void Hold(std::initializer_list<int> keys)
    {
        BYTE state[256] = {};
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }

    // Sends WM_CHAR alone, without key-down or key-up. Ctrl combinations travel the same way as
    // control characters, for instance Ctrl+V as 0x16, and need no held Ctrl key.
    void Type(const std::wstring& text)
    {
        for (wchar_t ch : text)
            dialog->MsgProc(nullptr, WM_CHAR, ch, 0);
    }

    void Press(WPARAM key) { dialog->MsgProc(nullptr, WM_KEYDOWN, key, 0); }

    // Counts the change events since the list was last cleared, leaving out other kinds.
    int Changes() const
    {
        int count = 0;
        for (const GuiEvent& event : events)
            count += event.event == KEPGUI_EVENT_EDITBOX_CHANGE ? 1 : 0;
        return count;
    }

    FixedTextServices services;
};

const GuiEvent kChange = { KEPGUI_EVENT_EDITBOX_CHANGE, "Edit" };

}

// Typing and pasting obey different limits. Six characters take 48 of the 56 pixels and a seventh
// is refused, but a paste may exceed the width and scrolls instead.
TEST_F(GuiEditBox, TypingStopsAtTheMaximumLengthAndAtTheVisibleWidthWhilePastingScrolls)
{
    KepGuiEditBox* wide = Box(400);
    wide->SetMaxLength(12);
    Type(L"abcdefghijklmn");
    EXPECT_EQ(std::wstring(L"abcdefghijkl"), wide->GetText());
    EXPECT_EQ(14, Changes()) << "refused characters still report a change";

    KepGuiEditBox* narrow = Box(56);
    // Pasting needs selection to be enabled; without it Ctrl+V leaves the text alone.
    narrow->SetSelectionEnabled(true);
    Type(L"abcdefgh");
    EXPECT_EQ(std::wstring(L"abcdef"), narrow->GetText()) << "a seventh character would fill the 56 pixels";
    EXPECT_EQ(0, narrow->GetFirstVisible());
    services.clipboard = L"0123456789";
    Type(L"\x16");
    EXPECT_EQ(std::wstring(L"abcdef0123456789"), narrow->GetText());
    EXPECT_EQ(16, narrow->GetCaret());
    // 16 characters put the caret at 128, and 128 - 56 = 72 pixels, or 9 characters, have to
    // scroll out on the left.
    EXPECT_EQ(9, narrow->GetFirstVisible()) << "the caret at 128 pixels stays in the 56 visible";
    narrow->MoveCaretTo(2);
    // Position 2 lies left of the first visible character 9, so the view scrolls back just far
    // enough to begin at the caret.
    EXPECT_EQ(2, narrow->GetFirstVisible());
}

TEST_F(GuiEditBox, NumbersOnlyDropsOtherCharactersTypedOrPasted)
{
    KepGuiEditBox* box = Box(400);
    box->SetNumbersOnly();
    box->SetSelectionEnabled(true);
    Type(L"a");
    EXPECT_EQ(std::wstring(L""), box->GetText());
    // The letter is dropped, yet the attempt still reports a change.
    EXPECT_EQ(std::vector<GuiEvent>({ kChange }), events);
    Type(L"7");
    services.clipboard = L"1a2";
    Type(L"\x16");
    // The paste is filtered character by character and not refused as a whole: "1a2" adds 1 and 2
    // behind the 7.
    EXPECT_EQ(std::wstring(L"712"), box->GetText());
    EXPECT_EQ(3, box->GetCaret());
    EXPECT_EQ(712, box->GetTextAsInt());
}

// The steps form one continuous session: each starts from the text, caret and selection the
// previous one left, so inserting or reordering a row shifts the expectations below it. A
// selection start equal to the caret means nothing is selected.
TEST_F(GuiEditBox, SelectAllHomeEndAndTheEditingKeys)
{
    KepGuiEditBox* box = Box(400);
    box->SetText(L"hello world", false);
    struct Step
    {
        const char* what;
        // The list only refers to an array that lives as long as steps does, so a Step must not be
        // copied to somewhere that outlives the table.
        std::initializer_list<int> held;
        UINT message;
        WPARAM key;
        int caret;
        int selectionStart;
        const wchar_t* text;
        int changes;
    };
    const Step steps[] = {
        { "Ctrl+A selects everything", {}, WM_CHAR, 1, 11, 0, L"hello world", 0 },
        { "Ctrl+A with a selection does nothing", {}, WM_CHAR, 1, 11, 0, L"hello world", 0 },
        { "End alone collapses", {}, WM_KEYDOWN, VK_END, 11, 11, L"hello world", 0 },
        { "Delete at the end", {}, WM_KEYDOWN, VK_DELETE, 11, 11, L"hello world", 0 },
        { "Ctrl+Left", { VK_CONTROL }, WM_KEYDOWN, VK_LEFT, 6, 6, L"hello world", 0 },
        { "Shift+Left", { VK_SHIFT }, WM_KEYDOWN, VK_LEFT, 5, 6, L"hello world", 0 },
        { "Left collapses", {}, WM_KEYDOWN, VK_LEFT, 4, 4, L"hello world", 0 },
        { "Right", {}, WM_KEYDOWN, VK_RIGHT, 5, 5, L"hello world", 0 },
        { "Shift+Home selects 0 to 4", { VK_SHIFT }, WM_KEYDOWN, VK_HOME, 0, 5, L"hello world", 0 },
        { "Delete removes the selection", {}, WM_KEYDOWN, VK_DELETE, 0, 0, L" world", 1 },
        { "Backspace at 0", {}, WM_CHAR, 8, 0, 0, L" world", 0 },
        { "Ctrl+Right", { VK_CONTROL }, WM_KEYDOWN, VK_RIGHT, 1, 1, L" world", 0 },
        { "Delete", {}, WM_KEYDOWN, VK_DELETE, 1, 1, L" orld", 1 },
        { "Backspace", {}, WM_CHAR, 8, 0, 0, L"orld", 1 },
        { "Shift+End", { VK_SHIFT }, WM_KEYDOWN, VK_END, 4, 0, L"orld", 0 },
        { "typing replaces the selection", {}, WM_CHAR, L'W', 1, 1, L"W", 1 },
    };
    for (const Step& step : steps)
    {
        Hold(step.held);
        // Makes the number of changes count for this step alone.
        events.clear();
        dialog->MsgProc(nullptr, step.message, step.key, 0);
        EXPECT_EQ(step.caret, box->GetCaret()) << step.what;
        EXPECT_EQ(step.selectionStart, box->GetSelectionStart()) << step.what;
        EXPECT_EQ(std::wstring(step.text), box->GetText()) << step.what;
        EXPECT_EQ(step.changes, Changes()) << step.what;
    }
}

// Enter and Escape arrive as characters and Tab as a key-down; each raises its own event and none
// enters the text. The key 'A' is reported as handled, although no text results, and the button
// with that hotkey stays silent.
TEST_F(GuiEditBox, EnterTabAndEscapeGoToTheLayoutAndKeysNeverReachHotkeys)
{
    KepGuiEditBox* box = Box(400);
    KepGuiControl* hotkeyed = Add<KepGuiButton>("Hot", 200, 200, 20, 20);
    hotkeyed->SetHotkey('A');
    Type(L"\r\x1B");
    Press(VK_TAB);
    EXPECT_TRUE(dialog->MsgProc(nullptr, WM_KEYDOWN, 'A', 0));
    EXPECT_TRUE(dialog->MsgProc(nullptr, WM_KEYUP, 'A', 0));
    EXPECT_EQ(std::vector<GuiEvent>({ { KEPGUI_EVENT_EDITBOX_ENTER, "Edit" },
                                      { KEPGUI_EVENT_EDITBOX_ESCAPE, "Edit" },
                                      { KEPGUI_EVENT_EDITBOX_TAB, "Edit" } }),
              events);
    EXPECT_EQ(std::wstring(L""), box->GetText());
}

TEST_F(GuiEditBox, TheClipboardWorksOnlyWhereAnOwnerAllowsSelection)
{
    KepGuiEditBox* box = Box(400);
    // The true selects the whole text, so the copy and paste that follow would have something to
    // act on if they were allowed.
    box->SetText(L"copy me", true);
    services.clipboard = L"before";
    Type(L"\x03");
    EXPECT_EQ(std::wstring(L"before"), services.clipboard);
    Type(L"\x16");
    EXPECT_EQ(std::wstring(L"copy me"), box->GetText());

    box->SetSelectionEnabled(true);
    // This copies the full text, which shows that the refused attempts above left the selection
    // intact.
    Type(L"\x03");
    EXPECT_EQ(std::wstring(L"copy me"), services.clipboard);
    Type(L"\x18");
    EXPECT_EQ(std::wstring(L""), box->GetText());
    // Cutting filled the clipboard, and a paste does not use it up: two pastes give 2 * 7 = 14
    // characters with the caret behind them.
    Type(L"\x16\x16");
    EXPECT_EQ(std::wstring(L"copy mecopy me"), box->GetText());
    EXPECT_EQ(14, box->GetCaret());
    EXPECT_EQ(14, box->GetSelectionStart());
}

TEST_F(GuiEditBox, OverwriteModeReplacesAndWidensTheCaretPasswordModeMasksIt)
{
    KepGuiEditBox* box = Box(400);
    box->SetText(L"abcd", false);
    Press(VK_HOME);
    Press(VK_RIGHT);
    // The caret stands after one character, at 12 + 8 = 20, and reaches one pixel to each side.
    EXPECT_EQ((RECT{ 12 + 8 - 1, 12, 12 + 8 + 1, 32 }), box->CaretRect());
    box->HandleKeyboard(WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_FALSE(box->IsInsertMode());
    EXPECT_EQ((RECT{ 12 + 8 - 1, 12, 12 + 16, 32 }), box->CaretRect()) << "as wide as the character under it";
    // X and Y replace b and c, and the caret advances with them to position 3, which the last
    // check relies on.
    Type(L"XY");
    EXPECT_EQ(std::wstring(L"aXYd"), box->GetText());
    box->HandleKeyboard(WM_KEYDOWN, VK_INSERT, 0);
    EXPECT_TRUE(box->IsInsertMode());

    box->SetPasswordMode(true);
    d3dx.log.Clear();
    Frame(0.0f);
    EXPECT_EQ(std::vector<std::wstring>({ std::wstring(4, wchar_t(0x25CF)) }), Texts());
    // The mask has one mark per character, each 8 pixels wide like the text, so position 3 gives
    // 12 + 24 - 1 = 35.
    EXPECT_EQ(12 + 3 * 8 - 1, box->CaretRect().left);
}

// The press at 29 is 17 pixels into the text, nearest to position 2. The release at 58 is 46
// pixels in, nearer to 6 than to 5. Without permission the drag moves neither end, and both stay
// at 2.
TEST_F(GuiEditBox, ClicksPlaceTheCaretAndDragsSelectOnlyWhereAllowed)
{
    KepGuiEditBox* box = Box(400);
    box->SetText(L"0123456789", false);
    Frame(0.0f);
    struct Case
    {
        bool allowed;
        int selectionStart;
        int caret;
    };
    const Case cases[] = { { false, 2, 2 }, { true, 2, 6 } };
    for (const Case& test : cases)
    {
        box->SetSelectionEnabled(test.allowed);
        Send(WM_LBUTTONDOWN, 12 + 2 * 8 + 1, 20);
        Send(WM_MOUSEMOVE, 12 + 6 * 8 - 2, 20);
        Send(WM_LBUTTONUP, 12 + 6 * 8 - 2, 20);
        EXPECT_EQ(test.selectionStart, box->GetSelectionStart()) << test.allowed;
        EXPECT_EQ(test.caret, box->GetCaret()) << test.allowed;
    }
}

TEST_F(GuiEditBox, DrawsTheSelectionTextInItsColourOverTheBackground)
{
    KepGuiEditBox* box = Box(400);
    box->SetText(L"hello world", false);
    Hold({ VK_CONTROL });
    Press(VK_LEFT);
    // Replaces Ctrl with Shift, so that End extends the selection from position 6, the start of
    // "world", to the end.
    Hold({ VK_SHIFT });
    Press(VK_END);
    d3dx.log.Clear();
    Frame(0.0f);
    std::vector<std::wstring> texts;
    std::vector<D3DCOLOR> colours;
    for (const DrawLogEntry& entry : d3dx.log.Of("font.DrawTextW"))
    {
        texts.push_back(entry.text);
        colours.push_back(entry.colour);
    }
    // The full text is drawn first, then the selected part once more on top in its own colour.
    EXPECT_EQ(std::vector<std::wstring>({ L"hello world", L"world" }), texts);
    EXPECT_EQ(std::vector<D3DCOLOR>({ KepGuiEditBox::kTextColor, KepGuiEditBox::kSelectedTextColor }), colours);
    EXPECT_EQ(2u, d3dx.log.Of("device.DrawPrimitiveUP").size()) << "the selection's background and the caret";
}

// Loads the box from a layout instead of building it in code: the caret and the selection start
// both equal the length of "initial", so nothing is selected.
TEST_F(GuiEditBox, ALayoutsTextIsTheInitialTextWithTheCaretAtItsEnd)
{
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Values.xml", "set"));
    KepGuiEditBox* field = dialog->GetControlByName("Field", KEPGUI_CONTROL_EDITBOX)->AsEditBox();
    EXPECT_EQ(std::wstring(L"initial"), field->GetText());
    EXPECT_EQ(7, field->GetCaret());
    EXPECT_EQ(7, field->GetSelectionStart());
    EXPECT_EQ((RECT{ 12, 12, 212, 32 }), field->GetTextRect());
    EXPECT_EQ(static_cast<DWORD>(DT_LEFT | DT_VCENTER), field->GetElement(0)->m_textFormat);
}
