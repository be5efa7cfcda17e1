/*
 * Draws a layout with a button, the cursor and a text bubble on a real device and checks the
 * result by reading pixels from the window. Shared state comes first: the working directory, the
 * data key, the engine, the scripted cursor, then the fonts and the shared dialog. The loop then
 * draws and captures frames until one shows all the expected colours or the tries run out. The
 * windows live in an inner scope, so they are gone before the font cache, the context and the
 * engine are released.
 */
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/CGuiTextLabel.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// The cursor is pinned here, so the capture can look for its frame.
const int kCursorX = 300;
const int kCursorY = 200;
// The bubble's text starts here; its frame cells lie 10 pixels around the text.
const int kBubbleX = 400;
const int kBubbleY = 300;
// The frame is cleared to this colour, and the probe outside the bubble looks for it again as
// 0x404040.
const D3DCOLOR kGround = 0xFF404040;

// Counts the pixels in the box that are not close to the bubble's light background; right and
// bottom edges are excluded, and an empty box gives 0. Pixels of other colours count too, bare
// ground included, so the result means text only together with the check that the bubble's frame
// was drawn.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, 0xF4F4F4, 64) ? 0 : 1;
    }
    return ink;
}

}

TEST(GuiWindowSmoke, DrawsTheLayoutTheCursorAndABubbleOnARealDevice)
{
    // The paths below are relative and resolve against this sample folder, so it must be current
    // before the first file is opened.
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    // The order matters: the parser is checked for null first, and the section is selected before
    // the key is looked up in it.
    ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
    KepSetDataKey(config->FindValue("DataKey"));

    GuiSmokeEngine smoke(640, 480, L"Korvel window smoke");
    // The context's font, the font cache and the hooks go before the engine.
    ScopedReset context([] { g_clientContext.Reset(); });
    ScopedReset fonts([] { CGuiFontCache::GetInstance()->Clear(); });
    ScriptedGuiSystem system;
    system.cursor = CGuiPoint(kCursorX, kCursorY);
    // Declared after the system it hands out, so it is undone before that system is destroyed.
    ScopedGuiSystem handed(&system);
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    ASSERT_TRUE(manager->LoadFontList("Res/Script/Font/TTF.xml"));
    ASSERT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));
    // Face and height come from the manager, so the font list has to be loaded first.
    g_clientContext.SetDefaultFont(manager->GetDefaultFontFace(), manager->GetDefaultFontHeight());

    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        CGuiDialogWindow screen;
        screen.CreateWithId(&root, 1);
        // With a null table and a count of 0 no control is bound; the only button this test adds
        // is built by hand below.
        ASSERT_TRUE(screen.LoadLayout("Gui_Common.xml", nullptr, 0, nullptr, false));
        KepGuiDialog* layout = screen.GetLayout();
        KepGuiButton* button = new KepGuiButton(layout);
        layout->InitControl(button);
        KepGuiControlTemplate controlTemplate;
        // The button spans x 20 to 120 and y 20 to 60, so the probe at (70, 40) hits its centre.
        controlTemplate.m_x = 20;
        controlTemplate.m_y = 20;
        controlTemplate.m_w = 100;
        controlTemplate.m_h = 40;
        // One image serves all the states, so the probed colour does not depend on the state the
        // button is in.
        controlTemplate.SetImage(0, layout->FindImage("Button_Normal"), KEPGUI_STATE_ALL);
        ASSERT_TRUE(button->LoadFromXml("Button", nullptr, &controlTemplate));
        layout->AddControl(button);
        layout->SetSize(200, 100);
        screen.SetRect(CGuiRect(0, 0, 200, 100));

        CGuiTextLabel bubble;
        bubble.SetImage("BubbleBox_Back");
        bubble.SetTextColor(0xFF000000);

        ScreenCapture capture;
        bool shown = false;
        // At most 50 tries with a 50 ms wait in each, so a failing run takes at least 2.5 seconds,
        // while a good one stops at the first matching frame.
        for (int frame = 0; frame < 50 && !shown; ++frame)
        {
            MSG message;
            // The window's messages are handled between frames so that it stays responsive while
            // the loop runs.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            // Zero means the frame has begun. Otherwise drawing is skipped, but the wait and the
            // capture still run and the loop tries again.
            if (engine->BeginFrame() == 0)
            {
                engine->Clear(kGround);
                root.Render();
                // The bubble is not a child of the root, and the root's own custom state has ended
                // by now, so the bubble needs its own state block with the 2D states set inside
                // it.
                engine->BeginCustomState();
                root.SetRenderStates2D();
                bubble.Render(CGuiPoint(kBubbleX, kBubbleY), L"Hi there", 255);
                engine->EndCustomState();
                engine->EndFrame();
                engine->Present(nullptr, nullptr);
            }
            // Gives the presented frame time to reach the screen before it is captured.
            Sleep(50);
            if (!capture.CaptureClientArea(engine->GetWindowHandle()))
                continue;
            // With the text at (400, 300) and a 10 pixel frame, 5 pixels above the text is still
            // frame, while 15 pixels up and left of it is bare ground.
            const CGuiRect text = bubble.GetTextRect();
            // Layout: the button's inside in the theme's normal colour. Cursor: the arrow's light
            // fill just inside its tip, its dark edge at the tip. Bubble: the white frame above the
            // text, the ground beyond the frame's corner, and ink inside the text.
            shown = capture.IsNear(70, 40, 0x5C82C0, 24) && capture.IsNear(kCursorX + 3, kCursorY + 7, 0xE0E8FF, 48) &&
                    capture.IsNear(kCursorX, kCursorY, 0x101010, 32) &&
                    capture.IsNear(text.left + 3, text.top - 5, 0xFFFFFF, 24) &&
                    capture.IsNear(text.left - 15, text.top - 15, 0x404040, 16) &&
                    InkIn(capture, RECT{ text.left, text.top, text.right, text.bottom }) > 5;
        }
        // Read again because the loop's copy is out of scope; the failure message needs it to
        // report the probed points from the last capture.
        const CGuiRect text = bubble.GetTextRect();
        EXPECT_TRUE(shown) << std::hex << "button 0x" << capture.Pixel(70, 40) << ", cursor fill 0x"
                           << capture.Pixel(kCursorX + 3, kCursorY + 7) << ", cursor tip 0x"
                           << capture.Pixel(kCursorX, kCursorY) << ", bubble edge 0x"
                           << capture.Pixel(text.left + 3, text.top - 5) << ", outside 0x"
                           << capture.Pixel(text.left - 15, text.top - 15) << std::dec << ", ink "
                           << InkIn(capture, RECT{ text.left, text.top, text.right, text.bottom }) << ", text ("
                           << text.left << ", " << text.top << ", " << text.right << ", " << text.bottom << ")";
        EXPECT_GT(text.right, text.left);

        // The screen goes before the root that is its parent, and the bubble gives up its texture
        // while the engine still exists.
        screen.Destroy();
        root.Destroy();
        bubble.ReleaseTexture();
    }
}
