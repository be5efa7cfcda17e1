#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "engine/include/IKepEngine.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <new>

namespace
{

const D3DCOLOR kGround = 0xFF000000;
const GuiControlBinding kHostTable[] = { { 0, "btHost", 1 }, { 1, "ctTest", 12 } };

// Pixels of the box that differ from the black ground.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, 0x000000, 8) ? 0 : 1;
    }
    return ink;
}

// Every custom type a plain control: the host's other custom controls are game classes whose own
// layouts this fixture tree does not hold, and only the frame is shown here.
KepGuiControl* CreatePlain(KepGuiDialog* owningLayout, int typeId)
{
    if (typeId < CGuiCustomControl::FirstTypeId || typeId > CGuiCustomControl::LastTypeId)
        return nullptr;
    return new (std::nothrow) CGuiCustomControl(owningLayout, typeId);
}

}

TEST(GuiCustomControlSmoke, TheInnerLayoutIsDrawnAtTheHostsOriginOnARealDevice)
{
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Install");
    GuiReportRecorder reports;
    KepSetDataKey(kGuiFixturesKey);
    GuiSmokeEngine smoke(400, 300, L"Korvel custom control smoke");
    // The shared dialog and the hooks go before the engine and its resource manager.
    ScopedReset dialogs(&KepGuiDialog::ResetForTests);
    ScriptedGuiSystem system;
    ScopedGuiSystem handed(&system);
    ASSERT_TRUE(smoke.IsReady());
    IKepEngine* engine = smoke.Get();
    system.engine = engine;
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();
    KepGuiDialog::SetCustomControlFactory(&CreatePlain);

    {
        CGuiDialogWindow host;
        ASSERT_TRUE(host.LoadLayout("Gui_CustomHost.xml", kHostTable, 2, nullptr, false));
        // Host (40, 30) + control (100, 50) + the inner button (10, 30, 50 x 20).
        const RECT innerButton = { 152, 112, 198, 128 };
        // Where the button would land if the inner layout ignored the host's place.
        const RECT withoutHost = { 112, 82, 148, 98 };
        ScreenCapture capture;
        bool shown = false;
        for (int frame = 0; frame < 50 && !shown; ++frame)
        {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            if (engine->BeginFrame() == 0)
            {
                engine->Clear(kGround);
                host.GetLayout()->Render();
                engine->EndFrame();
                engine->Present(nullptr, nullptr);
            }
            Sleep(50);
            shown = capture.CaptureClientArea(engine->GetWindowHandle()) &&
                    InkIn(capture, innerButton) ==
                        (innerButton.right - innerButton.left) * (innerButton.bottom - innerButton.top);
        }
        EXPECT_TRUE(shown) << "inner button ink " << InkIn(capture, innerButton) << ", centre 0x" << std::hex
                           << capture.Pixel(175, 120);
        EXPECT_EQ(0, InkIn(capture, withoutHost));
        host.Destroy();
    }
}
