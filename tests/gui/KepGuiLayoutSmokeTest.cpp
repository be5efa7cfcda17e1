/*
 * Draws a button, a gauge and a label with the sample tree's theme in a window and judges the
 * result by reading the window's pixels back. The test sets the tree's key, loads its fonts and
 * shared dialog, builds a dialog through AddControl and lets ShowFrames draw until a pixel
 * condition holds. That happens twice: first for the resting look, then for the highlighted button
 * after a mouse move. The probes take black as "nothing drawn", so they depend on the black that
 * ShowFrames clears to.
 */
#include "GuiFixtures.h"
#include "IKepEngine.h"
#include "IKepIniParser.h"
#include "IKepState.h"
#include "KepExports.h"
#include "KepFactories.h"
#include "KepGuiButton.h"
#include "KepGuiControlTemplate.h"
#include "KepGuiDialog.h"
#include "KepGuiGauge.h"
#include "KepGuiResManager.h"
#include "KepGuiStatic.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

namespace
{

// A control of the dialog at (x, y, w, h) showing the shared image in every state, Over on its own.
template <class Control>
Control* AddControl(KepGuiDialog* dialog, const char* name, int x, int y, int w, int h, const char* image, const char* overImage)
{
    Control* control = new Control(dialog);
    dialog->InitControl(control);
    KepGuiControlTemplate layout;
    layout.m_x = x;
    layout.m_y = y;
    layout.m_w = w;
    layout.m_h = h;
    if (image != nullptr)
        layout.SetImage(0, dialog->FindImage(image), KEPGUI_STATE_ALL);
    // Set after the image for all states, since that call covers Over as well and would replace
    // this one if it came later.
    if (overImage != nullptr)
        layout.SetImage(0, dialog->FindImage(overImage), KEPGUI_STATE_OVER);
    control->LoadFromXml(name, nullptr, &layout);
    dialog->AddControl(control);
    return control;
}

int InkIn(const ScreenCapture& capture, const RECT& box)
{
    // The right and bottom edges are excluded, so the label's box of 20..220 by 140..170 looks at
    // 200 * 30 = 6000 pixels.
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, 0x000000, 48) ? 0 : 1;
    }
    return ink;
}

bool ShowFrames(IKepEngine* engine, KepGuiDialog* dialog, ScreenCapture* capture, bool (*ready)(const ScreenCapture&))
{
    // At most 50 tries with a 50 ms sleep in each, so a look that does not appear fails after some
    // 2.5 seconds. The 0.05 passed to Update matches that sleep.
    for (int frame = 0; frame < 50; ++frame)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        // Zero means the frame may be drawn. On another answer this try draws nothing, but it
        // still sleeps and captures.
        if (engine->BeginFrame() == 0)
        {
            engine->Clear(0xFF000000);
            dialog->Update(0.05f);
            dialog->Render();
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
        }
        Sleep(50);
        // The capture belongs to the caller, so after a failure it still holds the last picture
        // taken for the test's message.
        if (capture->CaptureClientArea(engine->GetWindowHandle()) && ready(*capture))
            return true;
    }
    return false;
}

// Button at (20, 20, 100, 40); its inside is the theme's normal or over colour.
const int kButtonX = 70;
const int kButtonY = 40;
// Gauge at (20, 100, 200, 16) at half: the bar ends at x 120.
const int kGaugeEnd = 120;
// The middle of the gauge's height, 100 + 16 / 2.
const int kGaugeY = 108;

}

TEST(KepGuiLayoutSmoke, DrawsTheThemesButtonGaugeAndLabelAndHighlightsTheButtonUnderTheMouse)
{
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
    KepSetDataKey(config->FindValue("DataKey"));

    GuiSmokeEngine smoke(640, 480, L"Korvel layout smoke");
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    ASSERT_TRUE(KepGuiResManager::GetInstance()->LoadFontList("Res/Script/Font/TTF.xml"));
    ASSERT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));
    EXPECT_TRUE(reports.Reports().empty());

    KepGuiDialog* dialog = new KepGuiDialog();
    dialog->Init(nullptr, nullptr);
    AddControl<KepGuiButton>(dialog, "Button", 20, 20, 100, 40, "Button_Normal", "Button_Over");
    KepGuiGauge* gauge = AddControl<KepGuiGauge>(dialog, "Gauge", 20, 100, 200, 16, "Gauge_Bar", nullptr);
    gauge->SetValue(50);
    KepGuiStatic* label = AddControl<KepGuiStatic>(dialog, "Label", 20, 140, 200, 30, nullptr, nullptr);
    label->SetText(L"Label");

    ScreenCapture capture;
    // The point (20, 40) lies on the button's left edge and shows its frame. The gauge is probed 3
    // pixels to either side of its end, at x 117 and 123, which leaves room for a soft edge.
    const bool shown = ShowFrames(engine, dialog, &capture, [](const ScreenCapture& c) {
        return c.IsNear(kButtonX, kButtonY, 0x5C82C0, 24) && c.IsNear(20, kButtonY, 0x3A5A8C, 24) &&
               !c.IsNear(kGaugeEnd - 3, kGaugeY, 0x000000, 48) && c.IsNear(kGaugeEnd + 3, kGaugeY, 0x000000, 16) &&
               InkIn(c, RECT{20, 140, 220, 170}) > 10;
    });
    EXPECT_TRUE(shown) << "button 0x" << std::hex << capture.Pixel(kButtonX, kButtonY) << ", frame 0x" << capture.Pixel(20, kButtonY)
                       << ", bar 0x" << capture.Pixel(kGaugeEnd - 3, kGaugeY) << ", past the bar 0x"
                       << capture.Pixel(kGaugeEnd + 3, kGaugeY) << std::dec << ", label ink " << InkIn(capture, RECT{20, 140, 220, 170});

    // Sent straight to the dialog at the point the next condition reads, so the button has to
    // change from its resting colour to the Over image's.
    dialog->MsgProc(engine->GetWindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(kButtonX, kButtonY));
    const bool highlighted = ShowFrames(engine, dialog, &capture, [](const ScreenCapture& c) {
        return c.IsNear(kButtonX, kButtonY, 0x86AAE6, 24);
    });
    EXPECT_TRUE(highlighted) << "button 0x" << std::hex << capture.Pixel(kButtonX, kButtonY);

    dialog->Release();
}
