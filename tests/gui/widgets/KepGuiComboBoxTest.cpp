/*
 * Drives the list fixture's combo boxes through direct calls, window messages and drawn frames,
 * then checks selection, open state, focus, events and draw order. A selection made by the program
 * is silent while user input is recorded in the fixture's events, so tests clear that list before
 * the input they judge. Rows of an open list get their positions when a frame is drawn, so a test
 * that clicks or hovers a row draws one first. The large key and mouse test is a table: each case
 * starts from a known state and its steps build on one another.
 */
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "tests/gui/widgets/GuiListsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using GuiComboBox = GuiListsTest;

// Zero is WM_NULL in Windows, so the marker cannot be mistaken for one of the real messages in the
// table.
const UINT kFrame = 0;
// Bit 30 of a key message's lParam says that the key was already down, which is how Windows marks
// auto-repeat.
const LPARAM kRepeat = 1 << 30;

// Copies the texts in index order, so that one comparison checks count, order and content
// together.
std::vector<std::wstring> ItemTexts(const KepGuiComboBox* combo)
{
    std::vector<std::wstring> texts;
    for (int index = 0; index < combo->GetItemCount(); ++index)
        texts.push_back(combo->GetItem(index)->m_text);
    return texts;
}

}

TEST_F(GuiComboBox, TheLayoutsItemsLoadAndTheFirstIsSelectedSilently)
{
    EXPECT_EQ((std::vector<std::wstring>{ L"First", L"Looked up", L"Third" }), ItemTexts(combo))
        << "an item with neither is skipped";
    EXPECT_EQ(0, combo->GetSelectedIndex());
    EXPECT_EQ(0, combo->GetFocusedIndex());
    EXPECT_EQ('C', combo->GetHotkey());

    combo->RemoveAllItems();
    EXPECT_EQ(-1, combo->GetSelectedIndex());
    EXPECT_EQ(E_INVALIDARG, combo->AddItem(nullptr, 0));
    EXPECT_EQ(S_OK, combo->AddItem(L"a", 7));
    // The first item added to an empty list becomes the selection, so the index goes from -1 to 0
    // without a call to select it.
    EXPECT_EQ(0, combo->GetSelectedIndex());
    // The 300-character text is accepted with S_OK but kept as 255 units; the item's data is not
    // affected.
    EXPECT_EQ(S_OK, combo->AddItem(std::wstring(300, L'x').c_str(), 8));
    EXPECT_EQ(0, combo->GetSelectedIndex()) << "later items keep the selection";
    EXPECT_EQ(255u, std::wstring(combo->GetItem(1)->m_text).size());
    EXPECT_EQ(8, combo->GetItem(1)->m_data);
    EXPECT_TRUE(events.empty());
}

TEST_F(GuiComboBox, SetSelectedByIndexRefusesIndicesOutsideTheItems)
{
    struct Case
    {
        int index;
        HRESULT result;
        int selected;
    };
    // With three items, index 3 is the first one past the end. The refused calls run first and
    // must leave the initial 0 alone. Index 2 then moves the selection, so the last row shows that
    // 0 was really set and is not left over.
    const Case cases[] = {
        { -1, E_INVALIDARG, 0 }, { -100, E_INVALIDARG, 0 }, { 3, E_INVALIDARG, 0 }, { 2, S_OK, 2 }, { 0, S_OK, 0 }
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.result, combo->SetSelectedByIndex(test.index)) << test.index;
        EXPECT_EQ(test.selected, combo->GetSelectedIndex()) << test.index;
        EXPECT_EQ(test.selected, combo->GetFocusedIndex()) << test.index;
    }
    EXPECT_TRUE(events.empty()) << "the program's choice is no user event";
}

TEST_F(GuiComboBox, KeysMouseHotkeyAndFocusFollowTheTable)
{
    // kFrame steps draw a frame, which lays the open list's rows out. Keys carry the key in x and
    // lParam in y.
    struct Step
    {
        UINT message;
        int x, y;
        bool handled;
        // The events of this one step, in order; an empty list demands silence.
        std::vector<GuiEvent> events;
        int selected;
        bool open;
        std::string focus;
    };
    struct Case
    {
        const char* why;
        // Starts the case with the keyboard focus on the combo. Cases that begin with a click or
        // the hotkey leave it false, to show whether that input brings the focus.
        bool focused;
        std::vector<Step> steps;
    };
    // Reported on closing as well as on opening, so one full open and close yields it twice.
    const GuiEvent drop = { KEPGUI_EVENT_COMBOBOX_DROPDOWN, "Combo" };
    const GuiEvent change = { KEPGUI_EVENT_COMBOBOX_SELECTION_CHANGED, "Combo" };
    // The first row starts at y 32 and rows are 14 apart, so y 50 lies in row 1 (from 46) and y 65
    // in row 2 (from 60). The order of the two closing events depends on the way out: F4 gives
    // drop before change, while a chosen row or a click outside gives change before drop.
    const Case cases[] = {
        { "closed, the arrows select and report each move; the ends hold",
          true,
          { { WM_KEYDOWN, VK_DOWN, 0, true, { change }, 1, false, "Combo" },
            { WM_KEYDOWN, VK_RIGHT, 0, true, { change }, 2, false, "Combo" },
            { WM_KEYDOWN, VK_DOWN, 0, true, {}, 2, false, "Combo" },
            { WM_KEYDOWN, VK_UP, 0, true, { change }, 1, false, "Combo" },
            { WM_KEYDOWN, VK_LEFT, 0, true, { change }, 0, false, "Combo" },
            { WM_KEYDOWN, VK_UP, 0, true, {}, 0, false, "Combo" } } },
        { "open, the arrows move silently and Enter closes without 0x202",
          true,
          { { WM_KEYDOWN, VK_F4, 0, true, { drop }, 0, true, "Combo" },
            { WM_KEYDOWN, VK_DOWN, 0, true, {}, 1, true, "Combo" },
            { WM_KEYDOWN, VK_DOWN, 0, true, {}, 2, true, "Combo" },
            { WM_KEYDOWN, VK_RETURN, 0, true, { drop }, 2, false, "" } } },
        { "Enter on a closed combo is not its key",
          true,
          { { WM_KEYDOWN, VK_RETURN, 0, false, {}, 0, false, "Combo" } } },
        { "F4 toggles, a repeat does nothing, closing reports and gives the focus up",
          true,
          { { WM_KEYDOWN, VK_F4, 0, true, { drop }, 0, true, "Combo" },
            { WM_KEYDOWN, VK_F4, kRepeat, true, {}, 0, true, "Combo" },
            { WM_KEYDOWN, VK_F4, 0, true, { drop, change }, 0, false, "" } } },
        { "a click on the box opens, a click outside closes and reports the unchanged selection",
          false,
          { { WM_LBUTTONDOWN, 50, 20, true, { drop }, 0, true, "Combo" },
            { WM_LBUTTONUP, 50, 20, true, {}, 0, true, "Combo" },
            { kFrame, 0, 0, false, {}, 0, true, "Combo" },
            { WM_MOUSEMOVE, 50, 50, true, {}, 0, true, "Combo" },
            { WM_LBUTTONDOWN, 600, 600, false, { change, drop }, 0, false, "" } } },
        { "a click on a row of the open list selects it",
          false,
          { { WM_LBUTTONDOWN, 50, 20, true, { drop }, 0, true, "Combo" },
            { WM_LBUTTONUP, 50, 20, true, {}, 0, true, "Combo" },
            { kFrame, 0, 0, false, {}, 0, true, "Combo" },
            { WM_LBUTTONDOWN, 50, 65, true, { change, drop }, 2, false, "" } } },
        { "the hovered row is chosen by Enter",
          false,
          { { WM_LBUTTONDOWN, 50, 20, true, { drop }, 0, true, "Combo" },
            { WM_LBUTTONUP, 50, 20, true, {}, 0, true, "Combo" },
            { kFrame, 0, 0, false, {}, 0, true, "Combo" },
            { WM_MOUSEMOVE, 50, 50, true, {}, 0, true, "Combo" },
            { WM_KEYDOWN, VK_RETURN, 0, true, { change, drop }, 1, false, "" } } },
        { "a second click on the box closes it silently",
          false,
          { { WM_LBUTTONDOWN, 50, 20, true, { drop }, 0, true, "Combo" },
            { WM_LBUTTONUP, 50, 20, true, {}, 0, true, "Combo" },
            { WM_LBUTTONDOWN, 50, 20, true, { drop }, 0, false, "" } } },
        { "the hotkey steps through the items and wraps",
          false,
          { { WM_KEYDOWN, 'C', 0, true, { change }, 1, false, "" },
            { WM_KEYDOWN, 'C', 0, true, { change }, 2, false, "" },
            { WM_KEYDOWN, 'C', 0, true, { change }, 0, false, "" } } },
        { "closed, the wheel moves the selection one item a message",
          true,
          { { WM_MOUSEWHEEL, 50, 20, true, { change }, 1, false, "Combo" },
            { WM_MOUSEWHEEL, 50, 20, true, { change }, 0, false, "Combo" },
            { WM_MOUSEWHEEL, 50, 20, true, {}, 0, false, "Combo" } } },
        { "losing the focus closes the list",
          true,
          { { WM_KEYDOWN, VK_F4, 0, true, { drop }, 0, true, "Combo" },
            { WM_ACTIVATEAPP, 0, 0, false, { drop }, 0, false, "Combo" } } },
    };
    // Wheel movements for the three wheel steps, taken in order. The 2 is larger than one step yet
    // still moves the selection by a single item, from 1 to 0. The last 1 finds the selection at
    // the top and reports nothing.
    const int wheel[] = { -1, 2, 1 };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.why);
        // The cases share one combo, so each first gets it back closed, unfocused and on item 0.
        // The events are cleared after this, so nothing the reset causes is counted.
        KepGuiDialog::ClearFocus();
        combo->SetDropDownOpen(false);
        combo->SetSelectedByIndex(0);
        if (test.focused)
            KepGuiDialog::RequestFocus(combo);
        events.clear();
        int notch = 0;
        for (const Step& step : test.steps)
        {
            events.clear();
            // Stays false for a frame step, which sends no message; those rows therefore expect
            // false.
            bool handled = false;
            if (step.message == kFrame)
                Frame(0.0f);
            else if (step.message == WM_MOUSEWHEEL)
                handled = Send(step.message, step.x, step.y, Wheel(wheel[notch++]));
            else if (step.message >= WM_KEYFIRST && step.message <= WM_KEYLAST)
                handled = dialog->MsgProc(nullptr, step.message, step.x, step.y);
            else if (step.message == WM_ACTIVATEAPP)
                handled = dialog->MsgProc(nullptr, step.message, step.x, 0);
            else
                handled = Send(step.message, step.x, step.y);
            const std::string where = "message 0x" + std::to_string(step.message) + " at " + std::to_string(step.x);
            EXPECT_EQ(step.handled, handled) << where;
            EXPECT_EQ(step.events, events) << where;
            EXPECT_EQ(step.selected, combo->GetSelectedIndex()) << where;
            EXPECT_EQ(step.open, combo->IsDropDownOpen()) << where;
            EXPECT_EQ(step.focus, FocusName()) << where;
        }
    }
}

TEST_F(GuiComboBox, TheDropHeightSizesTheListOrFitsItToTheItems)
{
    // The box is 120 by 20 at 10, 10. The square button takes 20 from the right and leaves 100 for
    // the text.
    EXPECT_EQ((RECT{ 10, 10, 110, 30 }), combo->GetTextRect());
    EXPECT_EQ((RECT{ 110, 10, 130, 30 }), combo->GetButtonRect()) << "a square at the right end";
    // 3 * 14 - 2 + 6 = 46, so the list runs from 29 to 75. It begins one pixel above the box's
    // lower edge at 30.
    EXPECT_EQ((RECT{ 10, 29, 110, 75 }), combo->GetDropDownRect()) << "three rows of 14, one spacing less, 6 around";
    EXPECT_FALSE(combo->GetScrollBar()->IsShown());

    EXPECT_EQ(100, tall->GetDropHeight());
    EXPECT_FALSE(tall->ShowsDropButton());
    EXPECT_EQ((RECT{ 320, 10, 320, 30 }), tall->GetButtonRect());
    EXPECT_EQ((RECT{ 200, 29, 320, 149 }), tall->GetDropDownRect()) << "100 pixels taller than the box";
    KepGuiScrollBar* bar = tall->GetScrollBar();
    // The list is 100 + 20 = 120 pixels tall. Less 6 of padding that leaves 114, which holds 8
    // whole rows of 14. Ten items need more than that, so the bar is shown.
    EXPECT_EQ(8, bar->GetPageSize());
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ((RECT{ 320, 31, 336, 149 }), *bar->GetBoundingRect());

    // m_visible is only up to date once a frame has laid the rows out.
    Frame(0.0f);
    for (int index = 0; index < tall->GetItemCount(); ++index)
        EXPECT_EQ(index < 8, tall->GetItem(index)->m_visible) << index;

    ASSERT_EQ(S_OK, combo->AddItem(L"Fourth", 0));
    // Four rows need 4 * 14 - 2 + 6 = 60 pixels, and 29 + 60 = 89.
    EXPECT_EQ(89, combo->GetDropDownRect().bottom) << "a list fitted to its items grows with them";
    ASSERT_EQ(S_OK, tall->AddItem(L"T10", 0));
    EXPECT_EQ(149, tall->GetDropDownRect().bottom);
}

TEST_F(GuiComboBox, AnOpenListScrollsByTheSystemsWheelLinesAndRowsFollowTheScroll)
{
    for (int index = 10; index < 30; ++index)
        ASSERT_EQ(S_OK, tall->AddItem((L"T" + std::to_wstring(index)).c_str(), index));
    Send(WM_LBUTTONDOWN, 250, 20);
    Send(WM_LBUTTONUP, 250, 20);
    ASSERT_TRUE(tall->IsDropDownOpen());
    events.clear();
    // Thirty items at 8 to a page leave 22 as the last scroll position, so a larger system setting
    // is capped there. With a setting of 3, items 0 to 2 scroll off and T3 becomes the top row.
    const int lines = std::min(WheelLines(), 22);
    EXPECT_TRUE(Send(WM_MOUSEWHEEL, 250, 20, Wheel(-1)));
    EXPECT_EQ(lines, tall->GetScrollBar()->GetTrackPos());
    // An open list only scrolls under the wheel; it is the closed box whose selection the wheel
    // moves.
    EXPECT_EQ(0, tall->GetSelectedIndex());
    EXPECT_TRUE(events.empty()) << "the owned bar is silent";

    Frame(0.0f);
    EXPECT_FALSE(tall->GetItem(lines - 1)->m_visible) << "rows above the scroll position are not hit";
    EXPECT_TRUE(tall->GetItem(lines)->m_visible);
    // The first shown row sits 3 pixels below the list's top of 29. The click at y 40 falls inside
    // it and must select the item at the scroll position, not item 0.
    EXPECT_EQ(32, tall->GetItem(lines)->m_hit.top);
    Send(WM_LBUTTONDOWN, 250, 40);
    EXPECT_EQ(lines, tall->GetSelectedIndex());
}

TEST_F(GuiComboBox, AFocusedOpenComboIsDrawnOverTheControlsAfterIt)
{
    Frame(0.0f);
    EXPECT_EQ((std::vector<std::wstring>{ L"First", L"Below", L"T0", L"L0", L"L1", L"L2", L"L3", L"L4" }), Texts())
        << "closed, only the selections show";

    Send(WM_LBUTTONDOWN, 50, 20);
    Send(WM_LBUTTONUP, 50, 20);
    // Drops what was drawn while the list was closed, so that the texts below come from one frame.
    d3dx.log.Clear();
    Frame(0.0f);
    // "First" no longer leads: the focused combo is passed over in its usual place and drawn after
    // the others, its three rows first and then the selection in its box.
    EXPECT_EQ((std::vector<std::wstring>{ L"Below", L"T0", L"L0", L"L1", L"L2", L"L3", L"L4", L"First", L"Looked up",
                                          L"Third", L"First" }),
              Texts())
        << "the open list and its box last";
}
