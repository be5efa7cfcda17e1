/*
 * Checks how elements turn an image, a state and a rectangle into drawing calls, and how controls
 * choose the state or stage to show. Most tests register an image with the dialog, draw an element
 * directly or through a frame, and compare the recorded quads, primitives and viewports. An
 * element draws the look of its m_currentState, so a test that bypasses the control's own update
 * has to set that field itself. Plain images appear as sprite quads, whereas clipped or tiled ones
 * go through DrawPrimitiveUP and are looked for there.
 */
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/gui/widgets/GuiDialogFixture.h"

#include <gtest/gtest.h>

namespace
{

class GuiElement : public GuiDialogTest
{
protected:
    // An element showing the named image of the dialog in state Normal.
    KepGuiElement ElementOf(const char* image)
    {
        KepGuiElement element;
        element.SetStateImage(dialog->FindImage(image), KEPGUI_STATE_NORMAL);
        element.m_currentState = KEPGUI_STATE_NORMAL;
        return element;
    }

    // Keeps the order of drawing, so comparing the result also checks which piece comes first.
    std::vector<RECT> Destinations() const
    {
        std::vector<RECT> rects;
        for (const DrawnQuad& quad : Quads())
            rects.push_back(quad.destination);
        return rects;
    }
};

}

// The border gives a thickness per side, not a rectangle: 3 on each side of a 16 x 16 image leaves
// the source centre 3 to 13. In the 100 x 40 target the corners stay 3 x 3, the edges stretch
// along one axis and the centre along both.
TEST_F(GuiElement, NineSliceKeepsCornersAndStretchesEdgesAndCentre)
{
    const RECT xywh = { 0, 0, 16, 16 };
    const RECT border = { 3, 3, 3, 3 };
    ASSERT_TRUE(dialog->AddImage("Frame", 0, &xywh, &border));
    KepGuiElement element = ElementOf("Frame");
    const RECT rect = { 0, 0, 100, 40 };
    ASSERT_EQ(S_OK, dialog->DrawElement(&element, &rect, nullptr));

    const std::vector<RECT> expected = {
        { 3, 3, 97, 37 },                                          // centre
        { 0, 0, 3, 3 },   { 3, 0, 97, 3 },    { 97, 0, 100, 3 },   // top row
        { 0, 3, 3, 37 },  { 97, 3, 100, 37 },                      // sides
        { 0, 37, 3, 40 }, { 3, 37, 97, 40 },  { 97, 37, 100, 40 }, // bottom row
    };
    EXPECT_EQ(expected, Destinations());
    const std::vector<DrawnQuad> quads = Quads();
    ASSERT_EQ(9u, quads.size());
    EXPECT_EQ((RECT{ 3, 3, 13, 13 }), quads[0].source);
    EXPECT_EQ((RECT{ 0, 0, 3, 3 }), quads[1].source);
    // The last quad is the bottom right corner; together with the first two it ties the order of
    // the sources to that of the destinations.
    EXPECT_EQ((RECT{ 13, 13, 16, 16 }), quads[8].source);
}

// Left is 100 + 10 + 4 = 114 and top 50 + 10 + 2 = 62, from the dialog's position, the rectangle's
// corner and the offset. The size stays 20 x 10, although the rectangle is 100 x 40.
TEST_F(GuiElement, WithoutScaleTheImageKeepsItsSizeAtTheCornerPlusItsOffset)
{
    const RECT xywh = { 0, 0, 20, 10 };
    ASSERT_TRUE(dialog->AddImage("Icon", 0, &xywh, nullptr));
    KepGuiElement element;
    element.SetStateTexture(dialog, 0, &dialog->FindImage("Icon")->m_source, nullptr, 4, 2, KEPGUI_STATE_NORMAL);
    element.SetScale(KEPGUI_STATE_NORMAL, false);
    element.m_currentState = KEPGUI_STATE_NORMAL;
    dialog->SetPosition(100, 50);
    const RECT rect = { 10, 10, 110, 50 };
    dialog->DrawElement(&element, &rect, nullptr);
    EXPECT_EQ(std::vector<RECT>({ { 114, 62, 134, 72 } }), Destinations());
}

// The clip is shifted to the rectangle's corner and then cut to the screen. At x = 1000 a clip
// 5000 wide keeps 1024 - 1000 = 24 pixels. When nothing remains, neither a viewport is set nor a
// primitive drawn.
TEST_F(GuiElement, ClipSetsTheViewportCutToTheScreenOrDrawsNothing)
{
    struct Case
    {
        const char* why;
        RECT rect; // dialog at (0, 0)
        RECT clip; // relative to the rect's corner
        bool drawn;
        // Left empty in rows that draw nothing, since the loop moves on before it is compared.
        D3DVIEWPORT9 viewport; // while drawing
    };
    const Case cases[] = {
        { "a clip of width 0 draws nothing", { 10, 10, 110, 30 }, { 0, 0, 0, 20 }, false, {} },
        { "a clip inside the screen is the viewport",
          { 10, 10, 110, 30 },
          { 0, 0, 60, 20 },
          true,
          { 10, 10, 60, 20, 0.0f, 1.0f } },
        { "a clip wider than the screen is cut to it",
          { 1000, 700, 1100, 720 },
          { 0, 0, 5000, 20 },
          true,
          { 1000, 700, 24, 20, 0.0f, 1.0f } },
        { "a clip left of the screen draws nothing", { -200, 10, -100, 30 }, { 0, 0, 100, 20 }, false, {} },
        { "a clip below the screen draws nothing", { 10, 800, 110, 820 }, { 0, 0, 100, 20 }, false, {} },
    };
    const RECT xywh = { 0, 0, 16, 16 };
    ASSERT_TRUE(dialog->AddImage("Bar", 0, &xywh, nullptr));
    for (const Case& test : cases)
    {
        d3dx.log.Clear();
        KepGuiElement element = ElementOf("Bar");
        dialog->DrawElement(&element, &test.rect, &test.clip);
        const std::vector<DrawLogEntry> draws = d3dx.log.Of("device.DrawPrimitiveUP");
        const std::vector<DrawLogEntry> viewports = d3dx.log.Of("device.SetViewport");
        // A clipped element does not use the sprite at all, so this must hold for rows that draw
        // as well.
        EXPECT_TRUE(d3dx.log.Of("sprite.Draw").empty()) << test.why;
        EXPECT_EQ(test.drawn ? 1u : 0u, draws.size()) << test.why;
        if (!test.drawn)
        {
            EXPECT_TRUE(viewports.empty()) << test.why;
            continue;
        }
        // Each clipped draw sets the viewport twice; the first is the one in force while drawing
        // and the one the row describes.
        ASSERT_EQ(2u, viewports.size()) << test.why;
        EXPECT_EQ(test.viewport.X, viewports[0].viewport.X) << test.why;
        EXPECT_EQ(test.viewport.Y, viewports[0].viewport.Y) << test.why;
        EXPECT_EQ(test.viewport.Width, viewports[0].viewport.Width) << test.why;
        EXPECT_EQ(test.viewport.Height, viewports[0].viewport.Height) << test.why;
    }
}

// An image of width 0 has nothing to show. In the 6 x 6 image the borders of 3 use up 3 + 3
// pixels, leaving a centre and edges without length, but the corners still have an area.
TEST_F(GuiElement, ASourceOrCentreOfNoAreaDrawsNothing)
{
    const RECT flat = { 0, 0, 0, 16 };
    const RECT allBorder = { 0, 0, 6, 6 };
    const RECT border = { 3, 3, 3, 3 };
    ASSERT_TRUE(dialog->AddImage("Flat", 0, &flat, nullptr));
    ASSERT_TRUE(dialog->AddImage("AllBorder", 0, &allBorder, &border));
    const RECT rect = { 0, 0, 100, 40 };
    KepGuiElement flatElement = ElementOf("Flat");
    dialog->DrawElement(&flatElement, &rect, nullptr);
    EXPECT_TRUE(Quads().empty());

    KepGuiElement tiled = ElementOf("AllBorder");
    tiled.SetTiling(KEPGUI_STATE_NORMAL, -30.0f, 30.0f);
    // One second passes, so the offset would have a reason to move if the centre had a size.
    dialog->Update(1.0f);
    dialog->DrawElement(&tiled, &rect, nullptr);
    EXPECT_TRUE(d3dx.log.Of("device.DrawPrimitiveUP").empty());
    EXPECT_EQ(4u, Quads().size()) << "only the corners: the edges have no length either";
    // The drift is divided by the centre size, which is 0 here; the offset has to stay at 0
    // instead of becoming infinite or not a number.
    EXPECT_EQ(0.0f, tiled.State(KEPGUI_STATE_NORMAL).m_tilingOffsetU);
}

// The image has no border, so its centre is the full 32 pixels. One second at 30 pixels gives 30 /
// 32 = 0.9375 of the image, forwards along U and backwards along V.
TEST_F(GuiElement, TilingDriftsByTheSpeedOverTheCentreSize)
{
    const RECT xywh = { 0, 0, 32, 32 };
    ASSERT_TRUE(dialog->AddImage("Cell", 0, &xywh, nullptr));
    KepGuiStatic* label = Add<KepGuiStatic>("Label", 0, 0, 64, 64);
    label->SetElementImage("Cell", 0);
    // Speeds of zero do not mean standing still: the expected drift below is 30 pixels a second on
    // both axes.
    label->SetElementTiling(KEPGUI_STATE_NORMAL, 0.0f, 0.0f, 0);
    KepGuiElement* element = label->GetElement(0);
    element->m_currentState = KEPGUI_STATE_NORMAL;
    const RECT rect = { 0, 0, 64, 64 };
    dialog->Update(1.0f);
    dialog->DrawElement(element, &rect, nullptr);
    EXPECT_FLOAT_EQ(30.0f / 32.0f, element->State(KEPGUI_STATE_NORMAL).m_tilingOffsetU);
    EXPECT_FLOAT_EQ(-30.0f / 32.0f, element->State(KEPGUI_STATE_NORMAL).m_tilingOffsetV);
    EXPECT_EQ(1u, d3dx.log.Of("device.DrawPrimitiveUP").size());
}

// Each row turns on one more condition than the row before while the earlier ones mostly remain,
// which shows the precedence: Hidden, Disabled, Pressed, Over, Focus, Normal.
TEST_F(GuiElement, UpdateStatePicksTheFirstMatchingFlag)
{
    struct Case
    {
        bool visible, enabled, pressed, over, focus;
        int state;
    };
    const Case cases[] = {
        { true, true, false, false, false, KEPGUI_STATE_NORMAL },
        { true, true, false, false, true, KEPGUI_STATE_FOCUS },
        { true, true, false, true, true, KEPGUI_STATE_OVER },
        { true, true, true, true, true, KEPGUI_STATE_PRESSED },
        { true, false, true, true, true, KEPGUI_STATE_DISABLED },
        { false, false, true, true, true, KEPGUI_STATE_HIDDEN },
    };
    KepGuiButton* button = Add<KepGuiButton>("Button", 0, 0, 10, 10);
    for (const Case& test : cases)
    {
        button->SetVisible(test.visible);
        button->SetEnabled(test.enabled);
        // The handlers are called directly, past the dialog's routing, so hover and focus can be
        // combined freely.
        test.over ? button->OnMouseEnter() : button->OnMouseLeave();
        test.focus ? button->OnFocusIn() : button->OnFocusOut();
        // The point (5, 5) is inside the 10 x 10 button. A press left over from an earlier row
        // would hide Over and Focus, so a row without one ends it with the release of Space.
        if (test.pressed)
            button->HandleMouse(WM_LBUTTONDOWN, 5, 5, 0, 0);
        else if (button->IsPressed())
            button->HandleKeyboard(WM_KEYUP, VK_SPACE, 0);
        EXPECT_EQ(test.state, button->UpdateState()) << "row with state " << test.state;
    }
}

// Stage 2 is the highest that exists here. Requests for -1 and 3 leave the stage unchanged;
// stepping past 2 fails without wrapping and returns to 0 with it.
TEST_F(GuiElement, StagesIgnoreNegativeAndMissingIndicesAndWrapOnRequest)
{
    KepGuiStatic* label = Add<KepGuiStatic>("Label", 0, 0, 10, 10);
    KepGuiElement element;
    ASSERT_EQ(S_OK, label->SetElement(2, &element));
    label->SetStage(-1);
    EXPECT_EQ(0, label->GetStage());
    label->SetStage(3);
    EXPECT_EQ(0, label->GetStage());
    label->SetStage(2);
    EXPECT_FALSE(label->NextStage(false));
    EXPECT_EQ(2, label->GetStage());
    EXPECT_TRUE(label->NextStage(true));
    EXPECT_EQ(0, label->GetStage());
}

TEST_F(GuiElement, BlinkShowsTheStateForOnePeriodThenHidesIt)
{
    const RECT xywh = { 0, 0, 16, 16 };
    ASSERT_TRUE(dialog->AddImage("Lamp", 0, &xywh, nullptr));
    KepGuiStatic* lamp = Add<KepGuiStatic>("Lamp", 0, 0, 16, 16);
    lamp->SetElementImage("Lamp", 0);
    // A period of 0 and an alternate state of -1 ask for the defaults, which are half a second and
    // Over.
    lamp->SetStateBlink(KEPGUI_STATE_NORMAL, true, 0.0f, -1);
    EXPECT_EQ(5, lamp->GetStateEffect(KEPGUI_STATE_NORMAL).m_type);
    EXPECT_EQ(0.5f, lamp->GetStateEffect(KEPGUI_STATE_NORMAL).m_period);
    EXPECT_EQ(KEPGUI_STATE_OVER, lamp->GetStateEffect(KEPGUI_STATE_NORMAL).m_alternateState)
        << "Normal alternates with Over";
    // The Hidden look is fully transparent, so the lamp is off in the second half.
    lamp->SetStateBlink(KEPGUI_STATE_NORMAL, true, 0.5f, KEPGUI_STATE_HIDDEN);
    std::vector<size_t> drawn;
    for (int frame = 0; frame < 8; ++frame)
    {
        d3dx.log.Clear();
        Frame(0.25f);
        drawn.push_back(Quads().size());
    }
    // After 0.25 seconds the lamp is lit, at 0.5 and 0.75 dark, at 1.0 and 1.25 lit again, at 1.5
    // and 1.75 dark, and at 2.0 lit. A moment exactly on a boundary belongs to the phase that
    // begins there.
    EXPECT_EQ(std::vector<size_t>({ 1, 0, 0, 1, 1, 0, 0, 1 }), drawn);
}

// The bar is clipped by the viewport: 30 of 100 in a box 200 wide gives 60 pixels. Values are
// limited to 0 up to the range, so 150 fills the box and -5 becomes 0; a range of 0 or less leaves
// the value at 0 and draws no bar.
TEST_F(GuiElement, GaugeDrawsThePartOfItsBoxItsValueIsOfTheRange)
{
    struct Case
    {
        int range;
        int value;
        int storedValue;
        DWORD viewportWidth; // 0: no bar
    };
    const Case cases[] = {
        { 100, 30, 30, 60 }, { 100, 150, 100, 200 }, { 100, -5, 0, 0 }, { 0, 30, 0, 0 }, { -10, 30, 0, 0 },
    };
    KepGuiGauge* gauge = Add<KepGuiGauge>("Gauge", 0, 0, 200, 16);
    for (const Case& test : cases)
    {
        // The range goes first, because the value is limited against it.
        gauge->SetRange(test.range);
        gauge->SetValue(test.value);
        EXPECT_EQ(test.storedValue, gauge->GetValue()) << test.range << " " << test.value;
        d3dx.log.Clear();
        Frame(0.0f);
        const std::vector<DrawLogEntry> viewports = d3dx.log.Of("device.SetViewport");
        if (test.viewportWidth == 0)
        {
            EXPECT_TRUE(viewports.empty()) << test.range << " " << test.value;
            continue;
        }
        ASSERT_FALSE(viewports.empty());
        EXPECT_EQ(test.viewportWidth, viewports[0].viewport.Width) << test.range << " " << test.value;
    }
}
