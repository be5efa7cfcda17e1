/*
 * Drives scroll bars through window messages and frames in a scripted dialog, and checks the
 * position, the thumb's rectangle and the events that result. A bar's range, page and position
 * together decide its thumb, and mouse input on arrows, track or thumb changes the position back
 * through the same geometry. The repeat of a held arrow runs on a clock the fixture replaces, so
 * no test waits for real time. Most bars are built in code; the last tests read theirs from layout
 * files.
 */
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/base/KepGuiClock.h"
#include "tests/gui/widgets/GuiDialogFixture.h"

#include <gtest/gtest.h>

namespace
{

// Time in seconds as the bars see it; it stands still until a test assigns it.
double g_now = 0.0;

double ManualNow()
{
    return g_now;
}

// Bars 16 pixels wide in the scripted dialog, their arrows 16 high, on a clock moved by hand.
class GuiScrollBar : public GuiDialogTest
{
protected:
    void SetUp() override
    {
        GuiDialogTest::SetUp();
        // Clears state the class shares between bars, so that nothing carries over from an earlier
        // test.
        KepGuiScrollBar::ResetForTests();
        g_now = 10.0;
        KepGuiClock::SetSource(ManualNow);
    }

    void TearDown() override
    {
        GuiDialogTest::TearDown();
        KepGuiClock::SetSource(nullptr);
    }

    // A bar at (100, 0) whose track is trackHeight pixels high, with a range and page.
    KepGuiScrollBar* Bar(const char* name, int trackHeight, int start, int end, int page)
    {
        // The extra 32 pixels are the two arrows. A track of 200 makes a bar 232 high, with the up
        // arrow at 0 to 16, the track at 16 to 216 and the down arrow at 216 to 232.
        KepGuiScrollBar* bar = Add<KepGuiScrollBar>(name, 100, 0, 16, trackHeight + 32);
        bar->SetTrackRange(start, end);
        bar->SetVisibleCount(page);
        return bar;
    }
};

}

// With a track of 200, a range of 100 and a page of 10, the thumb is 200 * 10 / 100 = 20 high.
// That leaves 180 pixels for 90 positions, so position 45 puts its top at 16 + 90 = 106. A page of
// 1 in 1000 would give no visible height on a track of 100, so the minimum of 8 applies and 92
// pixels are left to travel.
TEST_F(GuiScrollBar, TheThumbIsThePagesShareOfTheTrackAndAtLeastEightPixels)
{
    struct Case
    {
        int track;
        int start;
        int end;
        int page;
        int position;
        int top;
        int bottom;
    };
    // Position 500 lies past the last one, 100 - 10 = 90, and gives the same thumb as 90. The
    // range starting at 50 shows that the offset counts from its start: 95 is drawn like 45 in a
    // range from 0.
    const Case cases[] = {
        { 200, 0, 100, 10, 0, 16, 36 },     { 200, 0, 100, 10, 90, 196, 216 },  { 200, 0, 100, 10, 45, 106, 126 },
        { 100, 0, 1000, 1, 0, 16, 24 },     { 100, 0, 1000, 1, 999, 108, 116 }, { 200, 50, 150, 10, 95, 106, 126 },
        { 200, 0, 100, 10, 500, 196, 216 },
    };
    for (const Case& test : cases)
    {
        KepGuiScrollBar* bar = Bar("Bar", test.track, test.start, test.end, test.page);
        bar->SetTrackPos(test.position, true, false);
        EXPECT_TRUE(bar->IsShown());
        EXPECT_EQ(test.top, bar->GetThumbRect().top) << test.end << " at " << test.position;
        EXPECT_EQ(test.bottom, bar->GetThumbRect().bottom) << test.end << " at " << test.position;
    }
}

// Five items in a page of ten leave nothing to scroll. The press lands where the down arrow would
// be and is not taken.
TEST_F(GuiScrollBar, ABarWhoseItemsAllFitIsHiddenAndInertUnlessAutoHideIsOff)
{
    KepGuiScrollBar* bar = Bar("Bar", 200, 0, 5, 10);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 108, 220));
    bar->SetTrackPos(3, true, true);
    EXPECT_EQ(0, bar->GetTrackPos()) << "a range within the page stays at its start";
    bar->SetAutoHideThumb(false);
    EXPECT_TRUE(bar->IsShown());
    // Recomputing the thumb must not hide the bar again; with nothing to scroll, the thumb fills
    // the whole track.
    bar->UpdateThumbRect();
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetTrackRect(), bar->GetThumbRect());
}

TEST_F(GuiScrollBar, AHeldArrowStepsAtOnceThenAfterAThirdOfASecondThenEveryTwentiethHeld)
{
    KepGuiScrollBar* bar = Bar("Bar", 200, 0, 100, 10);
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 108, 220));
    struct Step
    {
        double at;
        int position;
    };
    // The press itself makes the first step at 10.0. The next is due a third of a second later, so
    // 10.30 is too early and 10.34 counts. From there each step needs a twentieth of a second
    // since the last: 10.38 is only 0.04 on, 10.40 is 0.06 on.
    const Step steps[] = { { 10.0, 1 }, { 10.30, 1 }, { 10.34, 2 }, { 10.38, 2 }, { 10.40, 3 }, { 10.46, 4 } };
    for (const Step& step : steps)
    {
        g_now = step.at;
        // The frame is told that no time has passed, so the repeat can come only from the clock.
        Frame(0.0f);
        EXPECT_EQ(step.position, bar->GetTrackPos()) << step.at;
    }
    Send(WM_MOUSEMOVE, 108, 100);
    g_now = 11.0;
    Frame(0.0f);
    EXPECT_EQ(4, bar->GetTrackPos()) << "off the arrow the repeat pauses";
    Send(WM_LBUTTONUP, 108, 220);
    Send(WM_MOUSEMOVE, 108, 220);
    g_now = 12.0;
    Frame(0.0f);
    EXPECT_EQ(4, bar->GetTrackPos()) << "released, it stops";
    Send(WM_LBUTTONDOWN, 108, 8);
    EXPECT_EQ(3, bar->GetTrackPos()) << "the up arrow steps back";
}

// The thumb starts at 16 to 36, so a press at 100 is below it and moves a page on, to 10. The
// thumb then covers 36 to 56, which puts the press at 20 above it.
TEST_F(GuiScrollBar, TheTrackJumpsAPageAndTheDraggedThumbMapsToAPosition)
{
    KepGuiScrollBar* bar = Bar("Bar", 200, 0, 100, 10);
    Send(WM_LBUTTONDOWN, 108, 100);
    EXPECT_EQ(10, bar->GetTrackPos());
    Send(WM_LBUTTONUP, 108, 100);
    Send(WM_LBUTTONDOWN, 108, 20);
    EXPECT_EQ(0, bar->GetTrackPos()) << "above the thumb a page back";
    Send(WM_LBUTTONUP, 108, 20);

    const int grab = bar->GetThumbRect().top + 5;
    EXPECT_TRUE(Send(WM_LBUTTONDOWN, 108, grab));
    struct Move
    {
        int dy;
        int position;
    };
    // Distances from the point where the thumb was grabbed, at two pixels a position: 90 gives 45.
    // They do not add up from one move to the next, and both ends clamp, as 400 and -50 show.
    const Move moves[] = { { 90, 45 }, { 180, 90 }, { 400, 90 }, { -50, 0 }, { 2, 1 } };
    for (const Move& move : moves)
    {
        EXPECT_TRUE(Send(WM_MOUSEMOVE, 300, grab + move.dy)) << "dragging holds the mouse anywhere";
        EXPECT_EQ(move.position, bar->GetTrackPos()) << move.dy;
    }
    Send(WM_LBUTTONUP, 108, grab);
    // With the button up, the bar is back to its own rectangle and no longer claims a point far to
    // its right.
    EXPECT_FALSE(bar->ContainsPoint(300, grab));
}

TEST_F(GuiScrollBar, TheWheelScrollsOnlyTheLaterOfStackedBarsOneStepAtATime)
{
    KepGuiScrollBar* below = Bar("Below", 200, 0, 100, 10);
    KepGuiScrollBar* above = Bar("Above", 200, 0, 100, 10);
    // Three notches still move one step. The cast keeps the negative distance within the 16 bits
    // of the high word.
    Send(WM_MOUSEWHEEL, 108, 100, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)));
    EXPECT_EQ(0, below->GetTrackPos());
    EXPECT_EQ(1, above->GetTrackPos());
    Send(WM_MOUSEWHEEL, 108, 100, MAKEWPARAM(0, WHEEL_DELTA));
    EXPECT_EQ(0, above->GetTrackPos());
}

TEST_F(GuiScrollBar, ABarItsOwnerMakesWithoutALayoutIsSilent)
{
    // This bar is given the dialog but never added to it, so the test releases it itself.
    KepGuiScrollBar* owned = new KepGuiScrollBar(dialog);
    owned->SetSize(16, 232);
    owned->SetTrackRange(0, 100);
    owned->SetVisibleCount(10);
    owned->Scroll(5);
    EXPECT_EQ(5, owned->GetTrackPos());
    EXPECT_TRUE(events.empty());
    owned->Release();
}

// Each bar accepts a span of 36 pixels, checked on both edges: 80 to 115 for Left and 200 to 235
// for Right.
TEST_F(GuiScrollBar, LayoutBarsReportChangesAndTheirCheckWidthWidensTheWheelArea)
{
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Values.xml", "set"));
    EXPECT_TRUE(m_reports.Reports().empty());
    struct Case
    {
        const char* bar;
        int x;
        bool inside;
    };
    const Case cases[] = {
        { "Left", 80, true },   { "Left", 79, false },   { "Left", 115, true },  { "Left", 116, false },
        { "Right", 200, true }, { "Right", 199, false }, { "Right", 235, true }, { "Right", 236, false },
    };
    for (const Case& test : cases)
    {
        KepGuiScrollBar* bar = dialog->GetControlByName(test.bar, KEPGUI_CONTROL_SCROLLBAR)->AsScrollBar();
        EXPECT_EQ(test.inside, bar->HitAreaContainsPoint(test.x, 100)) << test.bar << " at " << test.x;
    }
    KepGuiScrollBar* under = dialog->GetControlByName("Under", KEPGUI_CONTROL_SCROLLBAR)->AsScrollBar();
    KepGuiScrollBar* over = dialog->GetControlByName("Over", KEPGUI_CONTROL_SCROLLBAR)->AsScrollBar();
    for (KepGuiScrollBar* bar : { under, over })
    {
        bar->SetTrackRange(0, 50);
        bar->SetVisibleCount(5);
    }
    // The point belongs to both bars, but only Over moves, and exactly one event reports it.
    Send(WM_MOUSEWHEEL, 408, 100, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
    EXPECT_EQ(0, under->GetTrackPos());
    EXPECT_EQ(1, over->GetTrackPos());
    EXPECT_EQ(std::vector<GuiEvent>({ { KEPGUI_EVENT_SCROLLBAR_CHANGED, "Over" } }), events);
}

TEST_F(GuiScrollBar, AnOptionWithoutCheckWidthFailsTheLoad)
{
    EXPECT_FALSE(dialog->LoadFromFile("Res/Script/Gui/Gui_NoCheckWidth.xml", "set"));
    EXPECT_EQ(std::vector<std::string>({ "kepguiscrollbar (67) : Failed to find attribute. \"CheckWidth\".\n" }),
              m_reports.Reports());
    // The failed load leaves no half-built controls in the dialog.
    EXPECT_EQ(0, dialog->GetControlCount());
}
