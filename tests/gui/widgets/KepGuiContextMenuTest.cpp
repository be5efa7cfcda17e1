/*
 * Checks the fixture's context menu: loading, placement, mouse and key handling, and drawing. The
 * menu opens either directly at a point or by a right click on the control that names it, and it
 * closes on a choice, a press outside, a printable key's release or a loss of focus. The hovered
 * row comes from mouse moves and stays stored between messages, so the order of steps matters.
 * Expected rectangles are built from the size constants, so a change of row metrics carries
 * through the tests.
 */
#include "tests/gui/widgets/GuiListsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using GuiContextMenu = GuiListsTest;

// "Looked up" is the widest text: 9 characters of 8 pixels.
const int kMenuWidth = 72 + 2 * 3 + 2 * 5;
// 12 for the text plus 3 above and 3 below make a row of 18. Three rows and a border of 5 at each
// edge make the menu 64 tall, and 72 + 6 + 10 make it 88 wide.
const int kRowHeight = 12 + 2 * 3;
const int kMenuHeight = 3 * kRowHeight + 2 * 5;

std::vector<std::wstring> ItemTexts(const KepGuiContextMenu* menu)
{
    std::vector<std::wstring> texts;
    for (int index = 0; index < menu->GetItemCount(); ++index)
        texts.push_back(menu->GetItem(index)->m_text);
    return texts;
}

}

TEST_F(GuiContextMenu, LoadsItsItemsHiddenAndIsLinkedToTheControlNamingIt)
{
    EXPECT_EQ((std::vector<std::wstring>{ L"Open", L"Looked up", L"Close" }), ItemTexts(menu))
        << "items with an empty key or neither attribute are skipped";
    EXPECT_FALSE(menu->IsActive());
    EXPECT_EQ(menu, owner->GetContextMenu()) << "found without regard to case";
    EXPECT_EQ(nullptr, combo->GetContextMenu());
    EXPECT_EQ(kMenuWidth, menu->GetWidth());
    EXPECT_EQ(kMenuHeight, menu->GetHeight());
    // A null text is refused without adding an item, so the count stays at 3.
    EXPECT_EQ(0, menu->AddItem(nullptr, 0));
    EXPECT_EQ(3, menu->GetItemCount());
}

TEST_F(GuiContextMenu, OpensLeftOfThePointAndStaysOnTheScreen)
{
    struct Case
    {
        int x, y;
        RECT box;
    };
    // The point is the menu's top right corner, so x 500 gives a box from 412 to 500. A box that
    // would leave the 1024 by 768 screen is shifted, not shrunk: x 40 would start it at -48, so it
    // moves to 0, and y 740 would end it at 804, so its top goes up to 704.
    const Case cases[] = {
        { 500, 100, { 500 - kMenuWidth, 100, 500, 100 + kMenuHeight } },
        { 1100, 100, { 1024 - kMenuWidth, 100, 1024, 100 + kMenuHeight } },
        { 1024, 100, { 1024 - kMenuWidth, 100, 1024, 100 + kMenuHeight } },
        { 40, 100, { 0, 100, kMenuWidth, 100 + kMenuHeight } },
        { 500, 740, { 500 - kMenuWidth, 768 - kMenuHeight, 500, 768 } },
        { 500, -20, { 500 - kMenuWidth, 0, 500, kMenuHeight } },
    };
    for (const Case& test : cases)
    {
        KepGuiDialog::OpenContextMenu(menu, test.x, test.y);
        EXPECT_TRUE(menu->IsActive());
        EXPECT_EQ(test.box, *menu->GetBoundingRect()) << test.x << ", " << test.y;
        RECT area = test.box;
        InflateRect(&area, -5, -5);
        EXPECT_EQ(area, menu->GetItemArea());
        KepGuiDialog::CloseContextMenu();
        EXPECT_FALSE(menu->IsActive());
    }
}

TEST_F(GuiContextMenu, ARightClickOpensItAndAReleaseOverAnItemChoosesIt)
{
    // Both halves of the right click come back unhandled although the menu is open afterwards, so
    // the return value does not tell whether one opened.
    EXPECT_FALSE(Send(WM_RBUTTONDOWN, 650, 310));
    EXPECT_FALSE(Send(WM_RBUTTONUP, 650, 310));
    ASSERT_TRUE(menu->IsActive());
    EXPECT_EQ(owner, menu->GetOwnerControl());
    EXPECT_EQ("Menu", FocusName());
    EXPECT_EQ((RECT{ 650 - kMenuWidth, 310, 650, 310 + kMenuHeight }), *menu->GetBoundingRect());

    // Corner of the item area: 650 - 88 + 5 = 567 and 310 + 5 = 315. The rows therefore start at y
    // 315, 333 and 351.
    const int left = 650 - kMenuWidth + 5;
    const int top = 310 + 5;
    struct Step
    {
        UINT message;
        int x, y;
        bool handled;
        int hovered;
        bool open;
    };
    // Leaving row 1 for the border resets the hover to -1. The button messages that follow do not
    // set it again, even over row 0, so neither release chooses anything. Only the last move
    // hovers row 2, ready for the release after the loop.
    const Step steps[] = {
        { WM_MOUSEMOVE, left + 10, top + kRowHeight + 4, true, 1, true },
        { WM_MOUSEMOVE, left + 10, top - 2, false, -1, true },
        { WM_LBUTTONUP, left + 10, top - 2, false, -1, true },
        { WM_LBUTTONDOWN, left + 10, top + 4, true, -1, true },
        { WM_RBUTTONUP, left + 10, top + 4, false, -1, true },
        { WM_MOUSEMOVE, left + 10, top + 2 * kRowHeight + 1, true, 2, true },
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.handled, Send(step.message, step.x, step.y)) << step.message << " at " << step.y;
        EXPECT_EQ(step.hovered, menu->GetHoveredIndex()) << step.message << " at " << step.y;
        EXPECT_EQ(step.open, menu->IsActive()) << step.message << " at " << step.y;
    }
    EXPECT_EQ(0, std::count_if(events.begin(), events.end(),
                               [](const GuiEvent& event) { return event.event == KEPGUI_EVENT_CONTEXTMENU_SELECT; }))
        << "a release over no item chooses nothing";

    events.clear();
    EXPECT_TRUE(Send(WM_LBUTTONUP, left + 10, top + 2 * kRowHeight + 1));
    EXPECT_EQ((std::vector<GuiEvent>{ { KEPGUI_EVENT_CONTEXTMENU_SELECT, "Menu" } }), events);
    EXPECT_EQ(2, menu->GetHoveredIndex()) << "the chosen item stays readable";
    EXPECT_FALSE(menu->IsActive());
    EXPECT_EQ(nullptr, KepGuiDialog::GetOpenContextMenu());
}

TEST_F(GuiContextMenu, APrintableKeyReleaseAPressOutsideOrLostFocusClosesIt)
{
    struct Case
    {
        const char* why;
        UINT message;
        WPARAM key;
        bool closes;
    };
    // WM_NULL marks the row that sends no message and moves the focus instead. The press outside
    // ignores its key.
    const Case cases[] = {
        { "Shift is not printable", WM_KEYUP, VK_SHIFT, false },
        { "a key going down does not close", WM_KEYDOWN, 'A', false },
        { "A released", WM_KEYUP, 'A', true },
        { "Space released", WM_KEYUP, VK_SPACE, true },
        { "a press outside", WM_LBUTTONDOWN, 0, true },
        { "a focus lost to the combo", WM_NULL, 0, true },
    };
    for (const Case& test : cases)
    {
        Send(WM_RBUTTONDOWN, 650, 310);
        Send(WM_RBUTTONUP, 650, 310);
        ASSERT_TRUE(menu->IsActive()) << test.why;
        if (test.message == WM_LBUTTONDOWN)
            Send(test.message, 900, 600);
        else if (test.message == WM_NULL)
            KepGuiDialog::RequestFocus(combo);
        else
            EXPECT_FALSE(Key(test.message, test.key)) << test.why;
        EXPECT_EQ(!test.closes, menu->IsActive()) << test.why;
        // Rows that expect the menu to survive leave it open, and the next right click has to
        // start from a closed one.
        KepGuiDialog::CloseContextMenu();
        KepGuiDialog::ClearFocus();
    }
    // Checked once for the whole table: none of these ways of closing reports an event.
    EXPECT_TRUE(events.empty());
}

TEST_F(GuiContextMenu, DrawsAShadowTheFrameTheHoveredRowAndEveryText)
{
    KepGuiDialog::OpenContextMenu(menu, 500, 100);
    // Row 1 starts at y 123 and is 18 tall, so a move to y 125 hovers it.
    Send(WM_MOUSEMOVE, 450, 100 + 5 + kRowHeight + 2);
    d3dx.log.Clear();
    Frame(0.0f);
    const std::vector<std::wstring> texts = Texts();
    // Taking the last three texts needs at least three, so a shorter list must stop the test here.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ((std::vector<std::wstring>{ L"Open", L"Looked up", L"Close" }),
              std::vector<std::wstring>(texts.end() - 3, texts.end()))
        << "the menu draws after every control";
    const std::vector<DrawnQuad> quads = Quads();
    const int left = 500 - kMenuWidth + 5;
    const int top = 100 + 5 + kRowHeight;
    bool highlighted = false;
    // One quad has to match in both tint and top left corner (417, 123); the same tint elsewhere
    // does not count.
    for (const DrawnQuad& quad : quads)
        highlighted =
            highlighted || (quad.colour == 0x80638CFD && quad.destination.left == left && quad.destination.top == top);
    EXPECT_TRUE(highlighted) << "row 1 under the mouse, in the highlight's tint";
    EXPECT_FALSE(d3dx.log.Of("device.DrawPrimitiveUP").empty()) << "the shadow";
}
