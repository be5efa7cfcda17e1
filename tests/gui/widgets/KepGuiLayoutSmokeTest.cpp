/*
 * Draws real dialogs in a 640 by 480 engine window and checks single pixels of the captured screen
 * against the theme's colours. Each test sets the data key, starts the engine, loads the fonts and
 * the shared dialog, and only then builds its controls, because the images are looked up by name
 * while the controls are laid out. Input goes straight into the dialog's MsgProc, and ShowFrames
 * then draws until a predicate accepts the capture. The last capture stays with the caller, so a
 * failed expectation can print the colours it saw.
 */
#include "client/gui/widgets/base/KepGuiTimer.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiUniscribe.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <initializer_list>
#include <memory>

namespace
{

// A control of the dialog at (x, y, w, h) showing the shared image in every state, Over on its own.
template <class Control>
Control* AddControl(KepGuiDialog* dialog, const char* name, int x, int y, int w, int h, const char* image,
                    const char* overImage)
{
    // The control is allocated here and handed to the dialog. The tests keep the raw pointer for
    // their checks but never delete it; at the end they release only the dialog.
    Control* control = new Control(dialog);
    dialog->InitControl(control);
    KepGuiControlTemplate layout;
    layout.m_x = x;
    layout.m_y = y;
    layout.m_w = w;
    layout.m_h = h;
    // A null name leaves the template without that image, as for the label, which shows text
    // alone.
    if (image != nullptr)
        layout.SetImage(0, dialog->FindImage(image), KEPGUI_STATE_ALL);
    // This comes after the image for all states, so it replaces that image for the Over state
    // only. In the opposite order the shared image would cover it again.
    if (overImage != nullptr)
        layout.SetImage(0, dialog->FindImage(overImage), KEPGUI_STATE_OVER);
    // No XML node is passed, so position, size and images come from the template filled in above.
    control->LoadFromXml(name, nullptr, &layout);
    dialog->AddControl(control);
    return control;
}

// Counts the pixels in the box that differ from black by more than the tolerance of 48, which
// shows that text was drawn without depending on glyph shapes. Right and bottom are exclusive, as
// usual for a RECT. The count means something only on a black ground, the default of ShowFrames.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, 0x000000, 48) ? 0 : 1;
    }
    return ink;
}

bool ShowFrames(IKepEngine* engine, KepGuiDialog* dialog, ScreenCapture* capture,
                const std::function<bool(const ScreenCapture&)>& ready, D3DCOLOR ground = 0xFF000000)
{
    for (int frame = 0; frame < 50; ++frame)
    {
        MSG message;
        // Pending window messages are drained each round, since no other message loop runs during
        // the test and the window would otherwise stop responding.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        // Zero means the frame has begun. On any other result nothing is drawn or presented, but
        // the round still sleeps and captures, so a passing failure costs one attempt and not the
        // test.
        if (engine->BeginFrame() == 0)
        {
            engine->Clear(ground);
            // The step of 0.05 seconds matches the 50 ms sleep below, so dialog time runs at about
            // the pace of real time.
            dialog->Update(0.05f);
            dialog->Render();
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
        }
        // The pause lies between presenting and capturing because the capture reads the screen,
        // which may show the new frame a little later.
        Sleep(50);
        if (capture->CaptureClientArea(engine->GetWindowHandle()) && ready(*capture))
            return true;
    }
    return false;
}

// Two readings of this clock always differ by zero, so nothing timed by it makes progress.
double StillClock()
{
    return 50.0;
}

// Replaces the calling thread's whole keyboard table: the listed keys are down, every other key is
// up, and an empty list releases all. Messages passed directly to MsgProc do not change this
// table, so modifiers must be set here before the key message is sent. Key codes must be below
// 256.
void HoldKeys(std::initializer_list<int> keys)
{
    BYTE state[256] = {};
    // The high bit of an entry marks the key as down; the low bit, left clear, is the toggle
    // state.
    for (int key : keys)
        state[key] = 0x80;
    SetKeyboardState(state);
}

// Button at (20, 20, 100, 40); its inside is the theme's normal or over colour.
const int kButtonX = 70;
// With kButtonX this is the centre of the button: 20 + 100 / 2 = 70 and 20 + 40 / 2 = 40.
const int kButtonY = 40;
// Gauge at (20, 100, 200, 16) at half: the bar ends at x 120.
const int kGaugeEnd = 120;
// The middle row of the gauge, 100 + 16 / 2 = 108, away from its upper and lower edges.
const int kGaugeY = 108;

}

// Checks the resting look of three controls in one frame, then sends a mouse move and waits for
// the button's Over image.
TEST(KepGuiLayoutSmoke, DrawsTheThemesButtonGaugeAndLabelAndHighlightsTheButtonUnderTheMouse)
{
    // The relative paths below, from Save/Config.ini to the Res files, resolve against this
    // directory, so it is set before anything is opened.
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    // The section is selected before the value is looked up, and the && chain stops at the first
    // failure, so a missing file ends the test here and not in a null pointer.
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
    // All five conditions must hold in the same capture. The gauge is probed 3 pixels to each side
    // of its computed end, at x 117 and x 123, so an end that is slightly blended does not matter,
    // yet a bar of the wrong length fails.
    const bool shown = ShowFrames(engine, dialog, &capture,
                                  [](const ScreenCapture& c)
                                  {
                                      return c.IsNear(kButtonX, kButtonY, 0x5C82C0, 24) &&
                                             c.IsNear(20, kButtonY, 0x3A5A8C, 24) &&
                                             !c.IsNear(kGaugeEnd - 3, kGaugeY, 0x000000, 48) &&
                                             c.IsNear(kGaugeEnd + 3, kGaugeY, 0x000000, 16) &&
                                             InkIn(c, RECT{ 20, 140, 220, 170 }) > 10;
                                  });
    EXPECT_TRUE(shown) << "button 0x" << std::hex << capture.Pixel(kButtonX, kButtonY) << ", frame 0x"
                       << capture.Pixel(20, kButtonY) << ", bar 0x" << capture.Pixel(kGaugeEnd - 3, kGaugeY)
                       << ", past the bar 0x" << capture.Pixel(kGaugeEnd + 3, kGaugeY) << std::dec << ", label ink "
                       << InkIn(capture, RECT{ 20, 140, 220, 170 });

    // The point is the same one probed for the normal colour, so the change to the Over colour at
    // that pixel can be put down to this message.
    dialog->MsgProc(engine->GetWindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(kButtonX, kButtonY));
    const bool highlighted = ShowFrames(
        engine, dialog, &capture, [](const ScreenCapture& c) { return c.IsNear(kButtonX, kButtonY, 0x86AAE6, 24); });
    EXPECT_TRUE(highlighted) << "button 0x" << std::hex << capture.Pixel(kButtonX, kButtonY);

    dialog->Release();
}

// Types into an edit box, selects a word by keyboard and compares the drawn caret and selection
// with the positions the text buffer measures. A click on a slider is then checked by value and by
// pixels.
TEST(KepGuiLayoutSmoke, AnEditBoxPlacesItsCaretAndSelectionWhereUniscribeAndTheFontMeasureAndASliderFollowsAClick)
{
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
    KepSetDataKey(config->FindValue("DataKey"));
    // The caret stays on: its blink clock stands still.
    ScopedSetting stillCaret(KepGuiTimer::SetSource, &StillClock, nullptr);

    GuiSmokeEngine smoke(640, 480, L"Korvel edit smoke");
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    HWND window = engine->GetWindowHandle();
    ASSERT_TRUE(KepGuiResManager::GetInstance()->LoadFontList("Res/Script/Font/TTF.xml"));
    ASSERT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));

    KepGuiDialog* dialog = new KepGuiDialog();
    dialog->Init(nullptr, nullptr);
    KepGuiEditBox* edit = AddControl<KepGuiEditBox>(dialog, "Edit", 20, 20, 300, 30, "Edit_Frame", nullptr);
    // The slider is built by hand because it needs two images, the track as element 0 and the
    // button as element 1, while AddControl fills element 0 only.
    KepGuiSlider* slider = new KepGuiSlider(dialog);
    dialog->InitControl(slider);
    KepGuiControlTemplate layout;
    layout.m_x = 20;
    layout.m_y = 100;
    layout.m_w = 200;
    layout.m_h = 20;
    layout.SetImage(0, dialog->FindImage("Slider_Track"), KEPGUI_STATE_ALL);
    layout.SetImage(1, dialog->FindImage("Slider_Button"), KEPGUI_STATE_ALL);
    slider->LoadFromXml("Slider", nullptr, &layout);
    dialog->AddControl(slider);
    EXPECT_TRUE(KepGuiUniscribe::IsLoaded());

    // Character and key messages carry no position, so the focus decides which control receives
    // them.
    KepGuiDialog::RequestFocus(edit);
    ScreenCapture capture;
    // A first frame hands the edit box its font, which measures.
    ShowFrames(engine, dialog, &capture, [](const ScreenCapture&) { return true; });
    for (wchar_t ch : std::wstring(L"hello world"))
        dialog->MsgProc(window, WM_CHAR, ch, 0);
    // "hello world" has 11 characters and the caret stands at 11 after typing. The word to its
    // left starts after five letters and a space, at index 6.
    HoldKeys({ VK_CONTROL });
    dialog->MsgProc(window, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(6, edit->GetCaret()) << "Ctrl+Left lands on \"world\"";
    // This also lets go of Ctrl, as HoldKeys replaces the whole table. Shift with End then extends
    // from index 6 to 11 and leaves the caret at the far end.
    HoldKeys({ VK_SHIFT });
    dialog->MsgProc(window, WM_KEYDOWN, VK_END, 0);
    // The modifiers are released so that they do not affect the input that follows.
    HoldKeys({});
    EXPECT_EQ(6, edit->GetSelectionStart());
    EXPECT_EQ(11, edit->GetCaret());

    int worldX = 0;
    int endX = 0;
    // The expected places come from the buffer's own measurement and not from fixed numbers, so
    // the test holds for whatever widths the loaded font has. The results are offsets from the
    // left of the text, which is why textLeft is added to each probe.
    edit->GetBuffer()->IndexToX(6, false, &worldX);
    edit->GetBuffer()->IndexToX(11, false, &endX);
    // Both offsets start at 0, so a measurement that fills in neither stops the test here, before
    // probes that would fall on top of each other.
    ASSERT_LT(worldX, endX);
    const int textLeft = edit->GetTextRect().left;
    const int rowY = edit->GetTextRect().top + 1;
    struct Probe
    {
        int x;
        uint32_t colour;
    };
    // Selection from "world"'s start to the caret, the caret 2 pixels wide, the field after it.
    const Probe probes[4] = { { textLeft + worldX + 1, 0x28325C },
                              { textLeft + endX - 3, 0x28325C },
                              { textLeft + endX, 0x000000 },
                              { textLeft + endX + 4, 0xF8F8F8 } };
    // All four probes must match in one capture. The lambda may hold the array by reference
    // because ShowFrames calls it only before returning.
    const bool placed = ShowFrames(engine, dialog, &capture,
                                   [&probes, rowY](const ScreenCapture& c)
                                   {
                                       for (const Probe& probe : probes)
                                       {
                                           if (!c.IsNear(probe.x, rowY, probe.colour, 24))
                                               return false;
                                       }
                                       return true;
                                   });
    EXPECT_TRUE(placed) << std::hex << "selection 0x" << capture.Pixel(probes[0].x, rowY) << " and 0x"
                        << capture.Pixel(probes[1].x, rowY) << ", caret 0x" << capture.Pixel(probes[2].x, rowY)
                        << ", field 0x" << capture.Pixel(probes[3].x, rowY) << std::dec << " (text from x " << textLeft
                        << ", \"world\" at " << worldX << ", end at " << endX << ")";

    // The button, 20 pixels square, moves from the middle to three quarters of the track.
    dialog->MsgProc(window, WM_LBUTTONDOWN, 0, MAKELPARAM(170, 110));
    dialog->MsgProc(window, WM_LBUTTONUP, 0, MAKELPARAM(170, 110));
    // The click at x 170 lies 150 pixels into a track that starts at x 20 and is 200 wide, and 150
    // / 200 gives 75 on a scale of 100.
    EXPECT_EQ(75, slider->GetValue());
    // The old place must have lost the button's colour too; otherwise a button drawn at both
    // places would pass. The button was centred on x 120, the middle of the track.
    const bool moved = ShowFrames(engine, dialog, &capture,
                                  [](const ScreenCapture& c)
                                  { return c.IsNear(170, 110, 0x86AAE6, 24) && !c.IsNear(120, 104, 0x86AAE6, 24); });
    EXPECT_TRUE(moved) << std::hex << "button 0x" << capture.Pixel(170, 110) << ", old place 0x"
                       << capture.Pixel(120, 104);

    dialog->Release();
}

// Checks drawing order and popups: an open combo list must cover a button added after it, and a
// context menu must show its hovered row and its shadow.
TEST(KepGuiLayoutSmoke, DrawsAnOpenComboListOverTheControlsAfterItAndAContextMenuWithItsShadow)
{
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
    KepSetDataKey(config->FindValue("DataKey"));

    GuiSmokeEngine smoke(640, 480, L"Korvel lists smoke");
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    HWND window = engine->GetWindowHandle();
    ASSERT_TRUE(KepGuiResManager::GetInstance()->LoadFontList("Res/Script/Font/TTF.xml"));
    ASSERT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));

    KepGuiDialog* dialog = new KepGuiDialog();
    dialog->Init(nullptr, nullptr);
    KepGuiComboBox* combo = new KepGuiComboBox(dialog);
    dialog->InitControl(combo);
    KepGuiControlTemplate comboLayout;
    comboLayout.m_x = 20;
    comboLayout.m_y = 20;
    comboLayout.m_w = 200;
    comboLayout.m_h = 24;
    // The order matters, since the position of a name is the element it fills: box, button,
    // drop-down, then highlight.
    const char* const comboImages[] = { "Combo_Box", "Combo_Button", "Combo_DropDown", "Highlight" };
    for (int row = 0; row < 4; ++row)
        comboLayout.SetImage(row, dialog->FindImage(comboImages[row]), KEPGUI_STATE_ALL);
    ASSERT_TRUE(combo->LoadFromXml("Combo", nullptr, &comboLayout));
    for (const wchar_t* item : { L"One", L"Two", L"Three" })
        combo->AddItem(item, 0);
    dialog->AddControl(combo);
    // Later in the layout and under the open list.
    AddControl<KepGuiButton>(dialog, "Below", 20, 50, 200, 60, "Button_Normal", nullptr);

    // The menu's template sets no position or size; the test reads its rectangle only after the
    // right click has opened it.
    KepGuiContextMenu* menu = new KepGuiContextMenu(dialog);
    dialog->InitControl(menu);
    KepGuiControlTemplate menuLayout;
    menuLayout.SetImage(0, dialog->FindImage("Menu_Box"), KEPGUI_STATE_ALL);
    menuLayout.SetImage(1, dialog->FindImage("Menu_Highlight"), KEPGUI_STATE_ALL);
    ASSERT_TRUE(menu->LoadFromXml("Menu", nullptr, &menuLayout));
    menu->AddItem(L"Invite", 0);
    menu->AddItem(L"Whisper to a friend", 1);
    menu->AddItem(L"Block", 2);
    // The menu starts inactive, so the later check that it is active can only pass through the
    // right click.
    menu->SetActive(false);
    dialog->AddControl(menu);
    KepGuiButton* owner = new KepGuiButton(dialog);
    dialog->InitControl(owner);
    KepGuiControlTemplate ownerLayout;
    ownerLayout.m_x = 400;
    ownerLayout.m_y = 200;
    ownerLayout.m_w = 100;
    ownerLayout.m_h = 30;
    ownerLayout.SetImage(0, dialog->FindImage("Button_Normal"), KEPGUI_STATE_ALL);
    ownerLayout.SetMenu("Menu");
    ASSERT_TRUE(owner->LoadFromXml("Owner", nullptr, &ownerLayout));
    dialog->AddControl(owner);
    // The controls are added one by one, so the test makes this call itself. It comes after the
    // menu is in the dialog, because SetMenu gave the owner only the menu's name.
    owner->OnDialogLoaded();
    EXPECT_TRUE(reports.Reports().empty());

    // The list opens under the box and over the button. The probes keep away from the edges of the
    // stretched images, which the filter blends, and from the centred texts.
    dialog->MsgProc(window, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 30));
    dialog->MsgProc(window, WM_LBUTTONUP, 0, MAKELPARAM(100, 30));
    ASSERT_TRUE(combo->IsDropDownOpen());
    const RECT drop = combo->GetDropDownRect();
    // The button below starts at y 50. A list ending beyond 60 puts the probe 10 pixels above its
    // end inside the button's area too, where the list's colour proves that it is drawn on top.
    ASSERT_GT(drop.bottom, 60);
    const POINT inList = { drop.right - 12, drop.bottom - 10 };
    // This point must still hit the button, which ends at y 110, so it shows that the list covers
    // only part of it.
    const POINT belowList = { 100, drop.bottom + 8 };
    ScreenCapture capture;
    // Both colours are required in the same capture: the list over the button, and the button
    // itself just past the list.
    const bool opened = ShowFrames(engine, dialog, &capture,
                                   [&](const ScreenCapture& c) {
                                       return c.IsNear(inList.x, inList.y, 0xE0F0E0, 24) &&
                                              c.IsNear(belowList.x, belowList.y, 0x5C82C0, 24);
                                   });
    EXPECT_TRUE(opened) << std::hex << "list 0x" << capture.Pixel(inList.x, inList.y) << ", button below it 0x"
                        << capture.Pixel(belowList.x, belowList.y);

    // A right click on the owner closes the list and opens the menu left of the point, its last
    // row under the mouse; the probes lie left of the short texts.
    dialog->MsgProc(window, WM_RBUTTONDOWN, 0, MAKELPARAM(480, 210));
    dialog->MsgProc(window, WM_RBUTTONUP, 0, MAKELPARAM(480, 210));
    EXPECT_FALSE(combo->IsDropDownOpen());
    ASSERT_TRUE(menu->IsActive());
    // The rectangle is copied, so the probes below do not depend on the menu's own storage.
    const RECT box = *menu->GetBoundingRect();
    const RECT area = menu->GetItemArea();
    const int rowHeight = menu->GetItemHeight();
    // Two whole rows plus 2 pixels below the top of the item area is just inside the third row,
    // which has index 2.
    dialog->MsgProc(window, WM_MOUSEMOVE, 0, MAKELPARAM(area.left + 2, area.top + 2 * rowHeight + 2));
    ASSERT_EQ(2, menu->GetHoveredIndex());
    const POINT hovered = { area.left + 12, area.top + 2 * rowHeight + rowHeight / 2 };
    const POINT plain = { area.left + 12, area.top + rowHeight / 2 };
    // Below the owner, the ground right of the menu is darkened three pixels wide.
    const int shadowY = box.bottom - 5;
    // The owner covers y 200 to 229 and may reach past the menu's right edge. Only below it does
    // the probe for the shadow see plain ground.
    ASSERT_GT(shadowY, 230);
    // The ground is grey here because a shadow cannot be seen on black. The shadow halves 0x40 to
    // 0x20 in each channel, a difference of 32, so the tolerance of 12 keeps the two apart. The
    // probe at right + 5 lies past the shadow's three pixels and must show the bare ground.
    const bool menuShown = ShowFrames(
        engine, dialog, &capture,
        [&](const ScreenCapture& c)
        {
            return c.IsNear(plain.x, plain.y, 0xFFE8B0, 24) && c.IsNear(hovered.x, hovered.y, 0xF0A020, 24) &&
                   c.IsNear(box.right + 1, shadowY, 0x202020, 12) && c.IsNear(box.right + 5, shadowY, 0x404040, 12) &&
                   c.IsNear(box.left + 10, box.bottom + 1, 0x202020, 12);
        },
        0xFF404040);
    EXPECT_TRUE(menuShown) << std::hex << "menu 0x" << capture.Pixel(plain.x, plain.y) << ", hovered row 0x"
                           << capture.Pixel(hovered.x, hovered.y) << ", shadow right 0x"
                           << capture.Pixel(box.right + 1, shadowY) << ", beyond it 0x"
                           << capture.Pixel(box.right + 5, shadowY) << ", shadow below 0x"
                           << capture.Pixel(box.left + 10, box.bottom + 1);

    dialog->Release();
}
