/*
 * Checks how a slider turns mouse positions, keys and wheel notches into a value, and how its
 * button is placed from that value. The value always stays within the range, and the button is
 * centred on the matching point of the box. Changes made by the user are reported as events, while
 * those made by code or by a layout stay silent, so several tests check the event list as well as
 * the value.
 */
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "tests/gui/widgets/GuiDialogFixture.h"

#include <gtest/gtest.h>

namespace
{

class GuiSlider : public GuiDialogTest
{
protected:
    // 0..100 over a box 200 wide and 20 high at the dialog's left edge.
    KepGuiSlider* Slider() { return Add<KepGuiSlider>("Slider", 0, 0, 200, 20); }
};

const GuiEvent kChanged = { KEPGUI_EVENT_SLIDER_VALUE_CHANGED, "Slider" };

}

// Two pixels stand for one value, and halves round up: 101 gives 50.5 and so 51, 3 gives 1.5 and
// so 2. The button is 20 wide and centred on the value, so 50 puts it at 90 to 110 and 51 at 92 to
// 112.
TEST_F(GuiSlider, AClickPicksTheValueUnderItAndTheButtonFollows)
{
    KepGuiSlider* slider = Slider();
    EXPECT_EQ(50, slider->GetValue());
    EXPECT_EQ((RECT{ 90, 0, 110, 20 }), slider->GetButtonRect());
    struct Case
    {
        int x;
        int value;
    };
    const Case cases[] = { { 101, 51 }, { 0, 0 }, { 199, 100 }, { 2, 1 }, { 3, 2 } };
    for (const Case& test : cases)
        EXPECT_EQ(test.value, slider->ValueFromPosition(test.x)) << test.x;

    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 101, 10)) << "a press is passed on";
    EXPECT_EQ(51, slider->GetValue());
    EXPECT_EQ((RECT{ 92, 0, 112, 20 }), slider->GetButtonRect());
    EXPECT_TRUE(slider->HasFocus());
    // The pointer is now 100 pixels past the right edge. The drag still follows it and the value
    // stops at the maximum.
    EXPECT_TRUE(Send(WM_MOUSEMOVE, 300, 10));
    EXPECT_EQ(100, slider->GetValue());
    EXPECT_TRUE(Send(WM_LBUTTONUP, 300, 10));
    EXPECT_EQ(std::vector<GuiEvent>({ kChanged, kChanged, kChanged }), events) << "the release reports once more";
}

TEST_F(GuiSlider, KeysStepByOneByATenthOfTheRangeAndJumpToTheEnds)
{
    KepGuiSlider* slider = Slider();
    KepGuiDialog::RequestFocus(slider);
    struct Step
    {
        WPARAM key;
        int value;
    };
    // Each step starts from the value the one before it left, beginning at the default of 50. The
    // second VK_PRIOR and the last VK_NEXT are pressed at an end and stay there, yet the key still
    // counts as handled.
    const Step steps[] = { { VK_RIGHT, 51 }, { VK_UP, 52 },     { VK_LEFT, 51 }, { VK_DOWN, 50 }, { VK_PRIOR, 60 },
                           { VK_END, 100 },  { VK_PRIOR, 100 }, { VK_NEXT, 90 }, { VK_HOME, 0 },  { VK_NEXT, 0 } };
    for (const Step& step : steps)
    {
        EXPECT_TRUE(Key(WM_KEYDOWN, step.key)) << step.key;
        EXPECT_EQ(step.value, slider->GetValue()) << step.key;
    }
    EXPECT_FALSE(Key(WM_KEYDOWN, 'A'));
    // The page step follows the range: a tenth of 1000 is 100, so 500 becomes 600.
    slider->SetRange(0, 1000);
    slider->SetValue(500, false);
    Key(WM_KEYDOWN, VK_PRIOR);
    EXPECT_EQ(600, slider->GetValue()) << "a tenth of a wide range";
}

TEST_F(GuiSlider, RollingTheWheelAwayLowersTheValue)
{
    KepGuiSlider* slider = Slider();
    // Unlike the scroll bar, the slider counts every notch: two away from the user take 50 to 48,
    // and one back gives 49.
    EXPECT_TRUE(slider->HandleMouse(WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0));
    EXPECT_EQ(48, slider->GetValue());
    slider->HandleMouse(WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(49, slider->GetValue());
}

// Neither a range nor a width of zero leaves anything to divide by. Positions then map to the
// minimum and the button is centred on the left edge, half of it outside the box.
TEST_F(GuiSlider, AnEmptyRangeOrBoxKeepsTheButtonAtTheLeftAndTheValueAtTheMinimum)
{
    KepGuiSlider* slider = Slider();
    slider->SetRange(0, 0);
    EXPECT_EQ(0, slider->GetValue());
    EXPECT_TRUE(events.empty()) << "a program's change is not the user's";
    EXPECT_EQ((RECT{ -10, 0, 10, 20 }), slider->GetButtonRect());
    Send(WM_LBUTTONDOWN, 150, 10);
    EXPECT_EQ(0, slider->GetValue());

    KepGuiSlider* thin = Add<KepGuiSlider>("Thin", 0, 40, 0, 20);
    EXPECT_EQ(0, thin->ValueFromPosition(5));
    EXPECT_EQ((RECT{ -10, 40, 10, 60 }), thin->GetButtonRect());

    // Shrinking the range to 80 keeps the value 50 but moves its point to 50 * 200 / 80 = 125, so
    // the button must be placed again although the value did not change.
    KepGuiSlider* kept = Slider();
    kept->SetRange(0, 80);
    EXPECT_EQ(50, kept->GetValue());
    EXPECT_EQ((RECT{ 115, 0, 135, 20 }), kept->GetButtonRect()) << "the button follows a range that keeps the value";
}

TEST_F(GuiSlider, LayoutSlidersReadRangeAndValue)
{
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Values.xml", "set"));
    KepGuiSlider* volume = dialog->GetControlByName("Volume", KEPGUI_CONTROL_SLIDER)->AsSlider();
    EXPECT_EQ(200, volume->GetMaximum());
    EXPECT_EQ(150, volume->GetValue());
    // A layout may give a slider an empty range; the value then rests at 0.
    KepGuiSlider* flat = dialog->GetControlByName("Flat", KEPGUI_CONTROL_SLIDER)->AsSlider();
    EXPECT_EQ(0, flat->GetMaximum());
    EXPECT_EQ(0, flat->GetValue());
    EXPECT_TRUE(events.empty()) << "values set by the layout are not the user's";
}
