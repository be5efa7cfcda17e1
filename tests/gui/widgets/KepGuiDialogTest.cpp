/*
 * Drives a dialog with scripted mouse and keyboard messages and checks which control answers,
 * which events come out, who holds the focus and what gets drawn. Controls are created through
 * Add, input goes in through Send and Key, time passes through Frame, and the results are read
 * back from the events list and the drawing log. The focus is reached through static functions of
 * KepGuiDialog, and events keeps growing until it is cleared, so a table-driven test has to reset
 * whatever one case could hand on to the next.
 */
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/gui/widgets/GuiDialogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using GuiDialog = GuiDialogTest;

// Maps "no control has the focus" to an empty name, so a step can state its expected focus as a
// plain string and a failed check prints names instead of pointers.
std::string FocusName()
{
    KepGuiControl* focus = KepGuiDialog::GetFocusControl();
    return focus != nullptr ? focus->GetName() : "";
}

}

// Every case plays its steps in order on a freshly built set of controls. Lower covers x 0 to 50
// and y 0 to 30, Upper x 40 to 90 and y 10 to 40, so (45, 15) lies in both while (5, 5) lies in
// Lower alone.
TEST_F(GuiDialog, RoutesScriptedMessagesToTheRightControl)
{
    struct Step
    {
        UINT message;
        int x, y; // for mouse messages; the key for keyboard ones in x
        bool handled;
        // Only what this step itself raises, in order, because the list is emptied after each
        // step.
        std::vector<GuiEvent> events;
        std::string focus;
    };
    struct Case
    {
        const char* why;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "overlap: the later control takes the click",
          { { WM_LBUTTONDOWN, 45, 15, true, {}, "Upper" },
            { WM_LBUTTONUP, 45, 15, true, { { 0x101, "Upper" } }, "" } } },
        { "a press outside every control clears nothing it does not have",
          { { WM_LBUTTONDOWN, 500, 500, false, {}, "" } } },
        { "press inside, release outside: no click, the focus still goes",
          { { WM_LBUTTONDOWN, 5, 5, true, {}, "Lower" }, { WM_LBUTTONUP, 300, 300, true, {}, "" } } },
        { "the hotkey clicks the button", { { WM_KEYDOWN, 'A', 0, true, { { 0x101, "Upper" } }, "" } } },
        { "Space down and up on the focused button clicks it",
          { { WM_MOUSEMOVE, 5, 5, false, { { 0x102, "Lower" } }, "" },
            { WM_LBUTTONDOWN, 5, 5, true, {}, "Lower" },
            { WM_KEYDOWN, VK_SPACE, 0, true, {}, "Lower" },
            { WM_KEYUP, VK_SPACE, 0, true, { { 0x101, "Lower" } }, "Lower" } } },
        { "a check box keeps the focus after its click; a click on empty space clears it",
          { { WM_LBUTTONDOWN, 205, 5, true, {}, "Check" },
            { WM_LBUTTONUP, 205, 5, true, { { 0x401, "Check" } }, "Check" },
            { WM_LBUTTONDOWN, 600, 600, false, {}, "" } } },
        { "a radio click checks it again and again",
          { { WM_LBUTTONDOWN, 305, 5, true, {}, "Radio2" },
            { WM_LBUTTONUP, 305, 5, true, { { 0x301, "Radio2" } }, "Radio2" },
            { WM_LBUTTONDOWN, 305, 5, true, {}, "Radio2" },
            { WM_LBUTTONUP, 305, 5, true, { { 0x301, "Radio2" } }, "Radio2" } } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.why);
        dialog->RemoveAllControls();
        // The case with the Space key ends with Lower focused. Clearing here makes the start of
        // the next case independent of what removing the controls does to the focus.
        KepGuiDialog::ClearFocus();
        events.clear();
        Add<KepGuiButton>("Lower", 0, 0, 50, 30);
        Add<KepGuiButton>("Upper", 40, 10, 50, 30)->SetHotkey('A');
        Add<KepGuiCheckBox>("Check", 200, 0, 20, 20);
        KepGuiRadioButton* first = Add<KepGuiRadioButton>("Radio1", 280, 0, 20, 20);
        Add<KepGuiRadioButton>("Radio2", 300, 0, 20, 20);
        // Radio1 starts checked, so the first click on Radio2 changes the group and the second
        // hits a button that is already checked; both have to report. The call comes after
        // events.clear(), so an event raised here would fail the first step.
        first->SetCheckedInGroup(true, true, false);
        for (const Step& step : test.steps)
        {
            // Selects the helper by message range: a keyboard step carries its key in x and its y
            // is not used.
            const bool key = step.message >= WM_KEYFIRST && step.message <= WM_KEYLAST;
            const bool handled = key ? Key(step.message, step.x) : Send(step.message, step.x, step.y);
            EXPECT_EQ(step.handled, handled) << "message 0x" << std::hex << step.message;
            // The whole list is compared, so a surplus event fails the step just as a missing one
            // does.
            EXPECT_EQ(step.events, events) << "message 0x" << std::hex << step.message;
            EXPECT_EQ(step.focus, FocusName()) << "message 0x" << std::hex << step.message;
            events.clear();
        }
    }
}

// AddImage takes left, top, width and height, while a drawn quad reports edges: { 16, 0, 16, 16 }
// comes back as { 16, 0, 32, 16 }. The two source rectangles tell the labels apart, and Lower's
// quad must come first for Upper to end up on top.
TEST_F(GuiDialog, TheLaterOfTwoOverlappingControlsIsDrawnAbove)
{
    const RECT xywh = { 0, 0, 16, 16 };
    ASSERT_TRUE(dialog->AddImage("A", 0, &xywh, nullptr));
    const RECT other = { 16, 0, 16, 16 };
    ASSERT_TRUE(dialog->AddImage("B", 0, &other, nullptr));
    Add<KepGuiStatic>("Lower", 0, 0, 50, 30)->SetElementImage("A", 0);
    Add<KepGuiStatic>("Upper", 40, 10, 50, 30)->SetElementImage("B", 0);
    Frame(0.0f);
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(2u, quads.size());
    EXPECT_EQ((RECT{ 0, 0, 16, 16 }), quads[0].source);
    EXPECT_EQ((RECT{ 16, 0, 32, 16 }), quads[1].source);
}

// A check box switches the controls whose group ids stand in its m_subGroupId, and the list ends
// at the first zero. { 3, 4, 0 } therefore binds both labels, while { 3, 0, 4 } binds only the
// first, since the 4 lies behind the zero.
TEST_F(GuiDialog, CheckBoxGroupsFollowTheCheckedStateUpToTheFirstZero)
{
    struct Case
    {
        const char* subGroups;
        int values[3];
        bool fourBound;
    };
    const Case cases[] = { { "3,4", { 3, 4, 0 }, true }, { "3,0,4", { 3, 0, 4 }, false } };
    for (const Case& test : cases)
    {
        dialog->RemoveAllControls();
        KepGuiCheckBox* box = Add<KepGuiCheckBox>("Check", 0, 0, 20, 20);
        KepGuiStatic* three = Add<KepGuiStatic>("Three", 0, 30, 20, 20);
        KepGuiStatic* four = Add<KepGuiStatic>("Four", 0, 60, 20, 20);
        KepGuiControlTemplate groups;
        // One template serves both labels; only the group id changes between the two loads.
        groups.m_groupId = 3;
        three->LoadFromXml("Three", nullptr, &groups);
        groups.m_groupId = 4;
        four->LoadFromXml("Four", nullptr, &groups);
        KepGuiControlTemplate boxTemplate;
        boxTemplate.m_w = boxTemplate.m_h = 20;
        std::copy(test.values, test.values + 3, boxTemplate.m_subGroupId);
        ASSERT_TRUE(box->LoadFromXml("Check", nullptr, &boxTemplate));
        box->SetChecked(true, false);
        EXPECT_TRUE(three->IsActive()) << test.subGroups;
        box->SetChecked(false, false);
        EXPECT_FALSE(three->IsActive()) << test.subGroups;
        // A label outside the box's groups stays active when the box is unchecked, so the
        // expectation is the inverse of IsActive.
        EXPECT_EQ(test.fourBound, !four->IsActive()) << test.subGroups;
        // The second argument decides whether the change counts as the user's. It is true only
        // here, which makes this the one call per case that raises an event.
        box->SetChecked(true, true);
        EXPECT_TRUE(three->IsActive() && four->IsActive()) << test.subGroups;
    }
    // The list is not cleared between the cases, so the two entries are one from each pass of the
    // loop.
    EXPECT_EQ(std::vector<GuiEvent>({ { 0x401, "Check" }, { 0x401, "Check" } }), events)
        << "only the change by the user";
}

// The radio buttons are never given a group, yet they act together as group 0, and their index
// counts from 0 in the order they were added.
TEST_F(GuiDialog, ProgramCodeChangesControlsWithoutEvents)
{
    KepGuiCheckBox* box = Add<KepGuiCheckBox>("Check", 0, 0, 20, 20);
    KepGuiRadioButton* first = Add<KepGuiRadioButton>("Radio1", 0, 30, 20, 20);
    KepGuiRadioButton* second = Add<KepGuiRadioButton>("Radio2", 0, 60, 20, 20);
    KepGuiRadioButton* third = Add<KepGuiRadioButton>("Radio3", 0, 90, 20, 20);
    box->SetChecked(true, false);
    EXPECT_TRUE(box->GetChecked());
    first->SetCheckedInGroup(true, true, false);
    EXPECT_TRUE(events.empty());

    // y = 65 falls inside Radio2, which spans 60 to 80. Unlike the calls above, a real click
    // reports its change and unchecks the others in the group.
    Send(WM_LBUTTONDOWN, 5, 65);
    Send(WM_LBUTTONUP, 5, 65);
    EXPECT_EQ(std::vector<GuiEvent>({ { 0x301, "Radio2" } }), events);
    EXPECT_FALSE(first->GetChecked());
    EXPECT_TRUE(second->GetChecked());
    EXPECT_FALSE(third->GetChecked());
    EXPECT_EQ(1, dialog->GetCheckedRadioIndex(0));
    EXPECT_TRUE(dialog->SetCheckedRadioIndex(0, 2));
    // Three buttons allow the indices 0 to 2. Index 3 is refused and leaves the third button
    // checked.
    EXPECT_FALSE(dialog->SetCheckedRadioIndex(0, 3));
    EXPECT_EQ(2, dialog->GetCheckedRadioIndex(0));
    // Still just the event of the click: setting the index from code added none.
    EXPECT_EQ(1u, events.size());
}

// Each property is restored before the next one is taken away, so every refusal has exactly one
// cause.
TEST_F(GuiDialog, AHotkeyIsIgnoredWhileDisabledHiddenOrInactive)
{
    KepGuiButton* button = Add<KepGuiButton>("Button", 0, 0, 20, 20);
    button->SetHotkey(VK_F1);
    button->SetEnabled(false);
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_F1));
    button->SetEnabled(true);
    button->SetVisible(false);
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_F1));
    button->SetVisible(true);
    button->SetActive(false);
    EXPECT_FALSE(Key(WM_KEYDOWN, VK_F1));
    button->SetActive(true);
    // The hotkey acts on the key going down; the release is not handled even though the button is
    // available again.
    EXPECT_FALSE(Key(WM_KEYUP, VK_F1));
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_F1));
    EXPECT_EQ(std::vector<GuiEvent>({ { 0x101, "Button" } }), events);
}

// The control under the mouse serves as the probe. Setting the tooltip is followed by a second
// move, and only after that move is the label expected to be found.
TEST_F(GuiDialog, APlainLabelIsTransparentToTheMouseButOneWithATooltipIsNot)
{
    KepGuiStatic* label = Add<KepGuiStatic>("Label", 0, 0, 100, 20);
    Send(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(nullptr, dialog->GetMouseOverControl());
    label->SetTooltip(L"Tip");
    Send(WM_MOUSEMOVE, 11, 10);
    EXPECT_EQ(label, dialog->GetMouseOverControl());
}

TEST_F(GuiDialog, ATooltipAppearsAfterHalfASecondBelowTheMouseAndStaysOnTheScreen)
{
    struct Case
    {
        const char* why;
        RECT control;
        POINT mouse;
        // At the right edge, 1020 - 4 + 32 would reach 1048 on a screen 1024 wide, so the text is
        // shifted to end at 1021, leaving three pixels for the border. At the bottom it ends at
        // 737, three pixels above the control's top at 740.
        RECT text; // where the tooltip's text is drawn
    };
    // "Tip!" is 32 x 16 with the recording font: left = mouse x - 32 / 8, top = mouse y + 50.
    const Case cases[] = {
        { "in the open", { 100, 100, 200, 120 }, { 150, 110 }, { 146, 160, 178, 176 } },
        { "at the right edge the border ends at the screen",
          { 980, 100, 1024, 120 },
          { 1020, 110 },
          { 989, 160, 1021, 176 } },
        { "at the bottom the border's bottom meets the control's top",
          { 100, 740, 200, 760 },
          { 150, 750 },
          { 146, 721, 178, 737 } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.why);
        dialog->RemoveAllControls();
        // The table holds edges but Add wants a size, hence the subtractions.
        KepGuiButton* button =
            Add<KepGuiButton>("Button", test.control.left, test.control.top, test.control.right - test.control.left,
                              test.control.bottom - test.control.top);
        button->SetTooltip(L"Tip!");
        Send(WM_MOUSEMOVE, test.mouse.x, test.mouse.y);
        d3dx.log.Clear();
        Frame(0.3f);
        // The two frames add up to 0.6 seconds and still draw no text. The tooltip appears with
        // the frame after the one that passes the half second.
        Frame(0.3f);
        EXPECT_EQ(std::vector<std::wstring>(), Texts()) << "not before half a second";
        Frame(0.1f);
        const std::vector<DrawLogEntry> texts = d3dx.log.Of("font.DrawTextW");
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(L"Tip!", texts[0].text);
        EXPECT_EQ(test.text, texts[0].rect);
        EXPECT_EQ(2u, d3dx.log.Of("device.DrawPrimitiveUP").size()) << "the background, then the border";
        Send(WM_LBUTTONDOWN, test.mouse.x, test.mouse.y);
        Send(WM_LBUTTONUP, test.mouse.x, test.mouse.y);
        d3dx.log.Clear();
        Frame(0.1f);
        EXPECT_TRUE(Texts().empty()) << "a click resets the timer";
        // A point outside every control ends the hover before the next pass removes this button.
        dialog->UpdateMouseOver(-1, -1);
    }
}
