/*
 * Drives the list box of the shared fixture with keys, clicks, drags and the wheel, and compares
 * its selection, anchor, scroll position and sent events with tables of expected values. The rows
 * of a table run in order on one list, so each starts from the state the one before left behind.
 * The event record is cleared before each step to show only what that step sent. Many numbers
 * follow from eight items, rows 14 pixels high and a page of five.
 */
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "tests/gui/widgets/GuiListsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{

using GuiListBox = GuiListsTest;

// Inside the selection rectangle, which runs from x 406 to 528, and clear of the scroll bar that
// starts at 534.
const int kRowX = 450;

// The middle of a row on screen: rows start at y 16 and are 14 high, so row 0 is at 16 + 7 = 23
// and row 2 at 51. It counts from the top of the view, so it equals the item index only while the
// list is not scrolled.
int RowY(int row)
{
    return 23 + 14 * row;
}

// Reads the flag of each item, since with multiple selection the selected index names just one
// row.
std::set<int> Selected(const KepGuiListBox* list)
{
    std::set<int> selected;
    for (int index = 0; index < list->GetItemCount(); ++index)
    {
        if (list->GetItem(index)->m_selected)
            selected.insert(index);
    }
    return selected;
}

}

TEST_F(GuiListBox, LoadsTheLayoutsItemsAndSizesItsPageFromTheFont)
{
    ASSERT_EQ(8, list->GetItemCount());
    EXPECT_EQ(std::wstring(L"L3"), list->GetItem(3)->m_text);
    EXPECT_EQ(0, list->GetItem(3)->m_data);
    EXPECT_EQ(list->GetElement(0)->Current().m_color, list->GetItem(3)->m_color)
        << "the list's tint when none is given";
    EXPECT_EQ(-1, list->GetSelectedIndex());
    // The bar starts at 534, so the right edge is 534 - 6 = 528; top and bottom are 10 + 6 = 16
    // and 90 - 6 = 84.
    EXPECT_EQ((RECT{ 406, 16, 528, 84 }), list->GetSelectionRect()) << "less the bar and a border of 6";
    EXPECT_EQ((RECT{ 411, 16, 523, 84 }), list->GetTextRect()) << "less a margin of 5";
    KepGuiScrollBar* bar = list->GetScrollBar();
    EXPECT_EQ((RECT{ 534, 10, 550, 90 }), *bar->GetBoundingRect());
    // The 68 pixels of height hold four whole rows of 14 and part of a fifth, which counts. With a
    // track end of 8, the furthest scroll position is 8 - 5 = 3.
    EXPECT_EQ(5, bar->GetPageSize());
    EXPECT_EQ(8, bar->GetTrackEnd());
    EXPECT_EQ(bar->GetElement(0), list->GetElement(2)) << "elements from 2 on are the bar's";
    EXPECT_EQ(bar->GetElement(3), list->GetElement(5));

    ASSERT_EQ(S_OK, list->AddItem(L"Red", 4, 0xFFFF0000));
    EXPECT_EQ(0xFFFF0000u, list->GetItem(8)->m_color);
    EXPECT_EQ(9, bar->GetTrackEnd());
    EXPECT_EQ(E_INVALIDARG, list->AddItem(nullptr, 0, 0));
}

TEST_F(GuiListBox, KeysMoveTheSelectionByRowsAndPagesWithinTheList)
{
    struct Step
    {
        WPARAM key;
        bool handled;
        std::vector<UINT> events;
        int selected;
        int position;
    };
    const std::vector<UINT> moved = { KEPGUI_EVENT_LISTBOX_SELECTION };
    // A page key moves by the page less one row: 0 to 4, then 4 + 4 = 8 is held at 7. The view
    // scrolls only as far as needed, so item 7 gives position 7 - 4 = 3. Keys that cannot move
    // further are still handled but send no event, while Left is not handled at all.
    const Step steps[] = {
        { VK_HOME, true, moved, 0, 0 },
        { VK_NEXT, true, moved, 4, 0 },
        { VK_NEXT, true, moved, 7, 3 },
        { VK_NEXT, true, {}, 7, 3 },
        { VK_PRIOR, true, moved, 3, 3 },
        { VK_UP, true, moved, 2, 2 },
        { VK_DOWN, true, moved, 3, 2 },
        { VK_END, true, moved, 7, 3 },
        { VK_DOWN, true, {}, 7, 3 },
        { VK_HOME, true, moved, 0, 0 },
        { VK_UP, true, {}, 0, 0 },
        { VK_LEFT, false, {}, 0, 0 },
        { VK_SPACE, true, { KEPGUI_EVENT_LISTBOX_ITEM_DBLCLK }, 0, 0 },
    };
    KepGuiDialog::RequestFocus(list);
    for (const Step& step : steps)
    {
        events.clear();
        EXPECT_EQ(step.handled, Key(WM_KEYDOWN, step.key)) << step.key;
        std::vector<UINT> sent;
        for (const GuiEvent& event : events)
            sent.push_back(event.event);
        EXPECT_EQ(step.events, sent) << step.key;
        EXPECT_EQ(step.selected, list->GetSelectedIndex()) << step.key;
        EXPECT_EQ(step.position, list->GetScrollBar()->GetTrackPos()) << step.key;
    }

    // With no items the key still counts as handled, though there is nothing to select.
    list->RemoveAllItems();
    events.clear();
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));
    EXPECT_TRUE(events.empty()) << "an empty list does nothing";
}

TEST_F(GuiListBox, MultipleSelectionClicksFollowShiftAndCtrl)
{
    list->SetStyle(KepGuiListBox::MultiSelection);
    struct Click
    {
        const char* why;
        int row;
        WPARAM modifiers;
        std::set<int> selected;
        int anchor;
        std::vector<UINT> events;
    };
    const UINT moved = KEPGUI_EVENT_LISTBOX_SELECTION;
    const UINT ended = KEPGUI_EVENT_LISTBOX_SELECTION_END;
    // Shift keeps the anchor, while the other clicks move it to the clicked row. In the Shift and
    // Ctrl step the anchor, row 3, is off, so rows 1 and 2 go off, row 0 stays on and row 4 lies
    // outside the range. The Shift click alone expects two selection events; it is the one step
    // whose row, 4, differs from its anchor, 1.
    const Click clicks[] = {
        { "a plain click selects only its row", 1, 0, { 1 }, 1, { moved, ended } },
        { "Shift selects anchor to row and clears the rest", 4, MK_SHIFT, { 1, 2, 3, 4 }, 1, { moved, moved, ended } },
        { "Ctrl toggles one row and keeps the others", 2, MK_CONTROL, { 1, 3, 4 }, 2, { moved, ended } },
        { "Ctrl adds a row", 0, MK_CONTROL, { 0, 1, 3, 4 }, 0, { moved, ended } },
        { "Ctrl toggles the anchor row off", 3, MK_CONTROL, { 0, 1, 4 }, 3, { moved, ended } },
        { "Shift and Ctrl give the rows between the anchor's state",
          0,
          MK_SHIFT | MK_CONTROL,
          { 0, 4 },
          0,
          { moved, ended } },
        { "a plain click again", 2, 0, { 2 }, 2, { moved, ended } },
    };
    // Each release inside the list reaches it twice (as the focus and as the control under the
    // mouse) yet ends the selection once.
    for (const Click& click : clicks)
    {
        events.clear();
        EXPECT_TRUE(Send(WM_LBUTTONDOWN, kRowX, RowY(click.row), click.modifiers)) << click.why;
        EXPECT_TRUE(list->IsDragging()) << click.why;
        EXPECT_FALSE(Send(WM_LBUTTONUP, kRowX, RowY(click.row), click.modifiers)) << click.why;
        EXPECT_EQ(click.selected, Selected(list)) << click.why;
        // The selected index follows the click even when Ctrl has just switched that row off, as
        // with rows 2 and 3.
        EXPECT_EQ(click.row, list->GetSelectedIndex()) << click.why;
        EXPECT_EQ(click.anchor, list->GetAnchor()) << click.why;
        std::vector<UINT> sent;
        for (const GuiEvent& event : events)
            sent.push_back(event.event);
        EXPECT_EQ(click.events, sent) << click.why;
    }
    EXPECT_EQ("List", FocusName()) << "the first press took the focus";

    events.clear();
    EXPECT_TRUE(Send(WM_LBUTTONDBLCLK, kRowX, RowY(3)));
    EXPECT_EQ((std::vector<GuiEvent>{ { KEPGUI_EVENT_LISTBOX_ITEM_DBLCLK, "List" } }), events);
    EXPECT_EQ(2, list->GetSelectedIndex()) << "a double click does not select";
    Send(WM_LBUTTONUP, kRowX, RowY(3));
}

// Without the multiple selection style, a click with Ctrl selects its row as a plain one does, and
// one highlight is drawn.
TEST_F(GuiListBox, SingleSelectionHighlightsOnlyTheSelectedRow)
{
    Send(WM_LBUTTONDOWN, kRowX, RowY(2), MK_CONTROL);
    Send(WM_LBUTTONUP, kRowX, RowY(2), MK_CONTROL);
    EXPECT_EQ(2, list->GetSelectedIndex());
    Frame(0.0f);
    const std::vector<DrawnQuad> quads = Quads();
    // Row 2 starts at 16 + 2 * 14 = 44, which identifies the highlight among the drawn quads.
    const auto band = std::find_if(quads.begin(), quads.end(),
                                   [](const DrawnQuad& quad) {
                                       return quad.destination.left == 406 && quad.destination.right == 528 &&
                                              quad.destination.top == 44;
                                   });
    EXPECT_NE(quads.end(), band) << "the highlight spans the selection rectangle on row 2";
    EXPECT_EQ(1, std::count_if(quads.begin(), quads.end(),
                               [](const DrawnQuad& quad) { return quad.destination.left == 406; }));
}

TEST_F(GuiListBox, DraggingPastThePageScrollsOneRowAMove)
{
    struct Move
    {
        int y;
        int selected;
        int position;
    };
    // Below the page, each move takes the item after the last visible one, so from position 0 it
    // is item 5 at position 1. Inside the page the scroll position is added: row 2 at position 3
    // is item 5. Above it, the item before the first visible one is taken, and the distance makes
    // no difference.
    const Move moves[] = {
        { RowY(6), 5, 1 }, { RowY(6), 6, 2 }, { RowY(7), 7, 3 }, { RowY(7), 7, 3 },
        { RowY(2), 5, 3 }, { 0, 2, 2 },       { -40, 1, 1 },
    };
    ASSERT_TRUE(Send(WM_LBUTTONDOWN, kRowX, RowY(1)));
    for (const Move& move : moves)
    {
        events.clear();
        // The x of 300 is left of the list, so the drag keeps following the mouse outside it. A
        // move that changes nothing, such as the second one at row 7, still sends its event.
        EXPECT_FALSE(Send(WM_MOUSEMOVE, 300, move.y)) << move.y;
        EXPECT_EQ(move.selected, list->GetSelectedIndex()) << move.y;
        EXPECT_EQ(move.position, list->GetScrollBar()->GetTrackPos()) << move.y;
        EXPECT_EQ((std::vector<GuiEvent>{ { KEPGUI_EVENT_LISTBOX_SELECTION, "List" } }), events) << move.y;
    }
    events.clear();
    Send(WM_LBUTTONUP, 300, -40);
    EXPECT_FALSE(list->IsDragging());
    EXPECT_EQ((std::vector<GuiEvent>{ { KEPGUI_EVENT_LISTBOX_SELECTION_END, "List" } }), events)
        << "the anchor is the selection";

    events.clear();
    Send(WM_MOUSEMOVE, 300, RowY(6));
    EXPECT_TRUE(events.empty()) << "released, moves do nothing";
}

TEST_F(GuiListBox, TheWheelScrollsBySystemLinesAndAnEmptiedListForgetsItsSelection)
{
    for (int index = 8; index < 40; ++index)
        ASSERT_EQ(S_OK, list->AddItem((L"L" + std::to_wstring(index)).c_str(), index, 0));
    // With 40 items and a page of 5 the view can scroll to 35 at most, so a larger system setting
    // is capped there.
    const int lines = std::min(WheelLines(), 35);
    EXPECT_TRUE(Send(WM_MOUSEWHEEL, kRowX, RowY(1), Wheel(-1)));
    EXPECT_EQ(lines, list->GetScrollBar()->GetTrackPos());
    EXPECT_TRUE(Send(WM_MOUSEWHEEL, kRowX, RowY(1), Wheel(1)));
    EXPECT_EQ(0, list->GetScrollBar()->GetTrackPos());
    // The wheel moves the view but not the selection, so no event is sent.
    EXPECT_TRUE(events.empty());

    KepGuiDialog::RequestFocus(list);
    Key(WM_KEYDOWN, VK_END);
    EXPECT_EQ(39, list->GetSelectedIndex());
    // Item 39 is selected at this point, so the index must be reset, or it would refer to an item
    // that is gone.
    list->RemoveAllItems();
    EXPECT_EQ(-1, list->GetSelectedIndex());
    EXPECT_EQ(0, list->GetAnchor());
}
