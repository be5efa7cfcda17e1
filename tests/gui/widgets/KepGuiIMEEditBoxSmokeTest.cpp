/*
 * Draws an IME edit box on a real device while a scripted IME plays the input, then judges the
 * result by pixels captured from the window. The helpers count pixels in a rectangle and repeat
 * frames until a condition holds or the tries run out. The test first shows a Korean composition
 * with the language box, then ends it, switches the layout to Japanese and opens a candidate list.
 * The data key, the fixed clock and the IME script are set up before the engine starts and the
 * theme is loaded.
 */
#include "client/gui/widgets/base/KepGuiTimer.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/platform/ScriptedIme.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

// A clock that stands still keeps the caret in one blink phase, so the pixel counts do not depend
// on when a frame was captured.
double StillClock()
{
    return 50.0;
}

// Pixels of the box away from the black the IME windows and the symbol's box are filled with.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    // Right and bottom are exclusive, as usual for a RECT, so an empty or inverted rectangle gives
    // 0.
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, 0x000000, 48) ? 0 : 1;
    }
    return ink;
}

// Used with black and a tolerance of 16 this is stricter than the 48 used for ink, so a dark pixel
// between the two limits, such as a smoothed glyph edge, counts as neither.
int PixelsNear(const ScreenCapture& capture, const RECT& box, uint32_t colour, int tolerance)
{
    int count = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            count += capture.IsNear(x, y, colour, tolerance) ? 1 : 0;
    }
    return count;
}

// Repeats up to 50 frames with a pause of 50 ms, which allows at least 2.5 seconds, and returns at
// the first capture that satisfies the condition. After a failure the caller's capture is still
// there for the numbers in the message.
bool ShowFrames(IKepEngine* engine, KepGuiDialog* dialog, ScreenCapture* capture,
                const std::function<bool(const ScreenCapture&)>& ready)
{
    for (int frame = 0; frame < 50; ++frame)
    {
        MSG message;
        // Empties the window's queue before each frame, since no other message loop runs during
        // the test.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        // When no frame can begin, drawing is skipped but the pause and the capture still take
        // place, and the next round tries again.
        if (engine->BeginFrame() == 0)
        {
            engine->Clear(0xFF000000);
            dialog->Update(0.05f);
            dialog->Render();
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
        }
        Sleep(50);
        // The condition is evaluated only after a successful capture, so it does not judge a
        // failed one.
        if (capture->CaptureClientArea(engine->GetWindowHandle()) && ready(*capture))
            return true;
    }
    return false;
}

}

// A scripted Korean composition and a Japanese candidate list on a real device with the sample
// theme's font: the composition's colours over its black background at the caret, the language
// box's white symbol, and the candidate rows under the composition.
TEST(KepGuiIMEEditBoxSmoke, DrawsTheCompositionTheIndicatorAndTheCandidateList)
{
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    GuiReportRecorder reports;
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
    KepSetDataKey(config->FindValue("DataKey"));
    ScopedSetting stillCaret(KepGuiTimer::SetSource, &StillClock, nullptr);
    ScriptedIme ime;
    ime.layout = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04120412));

    GuiSmokeEngine smoke(640, 480, L"Korvel IME smoke");
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    ASSERT_TRUE(KepGuiResManager::GetInstance()->LoadFontList("Res/Script/Font/TTF.xml"));
    ASSERT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));

    KepGuiDialog* dialog = new KepGuiDialog();
    dialog->Init(nullptr, nullptr);
    dialog->SetSize(640, 480);
    // Sends the IME's messages back into the dialog. The pointer is captured by value, so the
    // dialog has to outlive the use of this callback.
    ime.sendTo = [dialog](UINT message, WPARAM wParam, LPARAM lParam)
    { dialog->MsgProc(nullptr, message, wParam, lParam); };
    KepGuiIMEEditBox* box = new KepGuiIMEEditBox(dialog);
    dialog->InitControl(box);
    KepGuiControlTemplate layout;
    layout.m_x = 20;
    layout.m_y = 20;
    layout.m_w = 300;
    layout.m_h = 30;
    layout.SetImage(0, dialog->FindImage("Edit_Frame"), KEPGUI_STATE_ALL);
    box->LoadFromXml("Chat", nullptr, &layout);
    dialog->AddControl(box);
    box->SetShowIndicator(true);
    KepGuiDialog::RequestFocus(box);
    ScreenCapture capture;
    // The condition accepts any capture, so this draws the focused box once before the composition
    // starts.
    ShowFrames(engine, dialog, &capture, [](const ScreenCapture&) { return true; });

    KepGuiIMEEditBox::HandleImeSystemMessage(WM_IME_STARTCOMPOSITION, 0, 0);
    ime.composition = L"\xD55C";
    // The message carries flags alone; the text comes from the script, which therefore has to be
    // filled first.
    dialog->MsgProc(nullptr, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    // Set by hand because the message above lacks GCS_CURSORPOS. The value 1 places the caret
    // after the single syllable.
    KepGuiIMEEditBox::State().m_compositionCaret = 1;
    // A reference, so the conditions below see the positions as the frames update them.
    const KepGuiImeState& state = KepGuiIMEEditBox::State();
    RECT indicator = box->GetIndicatorRect();
    const bool composed =
        ShowFrames(engine, dialog, &capture,
                   [&](const ScreenCapture& c)
                   {
                       // Covers 12 by 14 pixels at the composition. Asking for both ink and black
                       // rejects an empty area as well as one filled with a solid colour.
                       const RECT composition = { state.m_compositionAt.x, state.m_compositionAt.y + 2,
                                                  state.m_compositionAt.x + 12, state.m_compositionAt.y + 16 };
                       return InkIn(c, composition) > 3 && PixelsNear(c, composition, 0x000000, 16) > 10 &&
                              InkIn(c, indicator) > 3;
                   });
    const RECT composition = { state.m_compositionAt.x, state.m_compositionAt.y + 2, state.m_compositionAt.x + 12,
                               state.m_compositionAt.y + 16 };
    EXPECT_TRUE(composed) << "composition ink " << InkIn(capture, composition) << ", background "
                          << PixelsNear(capture, composition, 0x000000, 16) << ", indicator ink "
                          << InkIn(capture, indicator);

    dialog->MsgProc(nullptr, WM_IME_ENDCOMPOSITION, 0, 0);
    // The layout has to change before UpdateImeState, which then works with the Japanese one.
    ime.layout = reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x04110411));
    KepGuiIMEEditBox::UpdateImeState();
    ime.composition = L"kana";
    dialog->MsgProc(nullptr, WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    // Entry 1 is selected, so the highlight belongs on the second row.
    ime.SetCandidates({ L"\x4EEE\x540D", L"\x304B\x306A", L"\x30AB\x30CA" }, 1, 0, 10);
    dialog->MsgProc(nullptr, WM_IME_NOTIFY, IMN_OPENCANDIDATE, 0);
    const bool listed =
        ShowFrames(engine, dialog, &capture,
                   [&](const ScreenCapture& c)
                   {
                       const RECT window = state.m_candidateRect;
                       // The window has ten rows, so the second one lies between a tenth and a
                       // fifth of its height: pixels 16 to 32 of 160.
                       const RECT selected = { window.left, window.top + (window.bottom - window.top) / 10,
                                               window.right, window.top + (window.bottom - window.top) / 5 };
                       // The height test comes first because the rectangle can still be empty
                       // before the list is laid out.
                       return window.bottom > window.top && InkIn(c, window) > 10 && InkIn(c, selected) > 5;
                   });
    const RECT window = state.m_candidateRect;
    const RECT selected = { window.left, window.top + (window.bottom - window.top) / 10, window.right,
                            window.top + (window.bottom - window.top) / 5 };
    EXPECT_TRUE(listed) << "candidate ink " << InkIn(capture, window) << ", selected row ink "
                        << InkIn(capture, selected);
    EXPECT_TRUE(reports.Reports().empty());

    // Releases the dialog as the last step; the box was handed to it and is not released
    // separately.
    dialog->Release();
}
