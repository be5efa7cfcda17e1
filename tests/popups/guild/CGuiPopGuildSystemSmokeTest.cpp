/*
 * Shows the guild window through a sample engine device and judges the captured pixels, which
 * checks real drawing rather than control state. Two hand-built answers, the own guild and a list
 * of three members, are delivered to the stage, the window's owner. The test then switches to the
 * members sub-tab and draws frames until the panel and the first name appear. The character data
 * and the guild data are process-wide, so they are reset before and after. Windows are destroyed
 * before the data they show is reset.
 */
#include "client/config/CClientContext.h"
#include "client/data/CGuildData.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/guild/CGuiPopGuildSystem.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/net/ShellPackets.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/screens/SampleGuiDevice.h"

#include <gtest/gtest.h>

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <cstring>
#include <cwchar>
#include <memory>

namespace
{

// The capture has this size, so the centred window starts at x = (800 - 620) / 2 = 90 and y = (600
// - 460) / 2 = 70.
const int kWidth = 800;
const int kHeight = 600;
const D3DCOLOR kGround = 0xFF404040;
// The window (620 x 460) lies centred.
const int kWindowX = (kWidth - 620) / 2;
const int kWindowY = (kHeight - 460) / 2;

// Pixels of the box that differ from the colour at its own top-left corner: ink on a plain fill.
int InkIn(const ScreenCapture& capture, const RECT& box)
{
    // The corner must lie on plain background: if a glyph covered it, the count would turn round
    // and report the background as ink.
    const uint32_t fill = capture.Pixel(box.left, box.top);
    int ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
    {
        for (LONG x = box.left; x < box.right; ++x)
            ink += capture.IsNear(x, y, fill, 40) ? 0 : 1;
    }
    return ink;
}

void Deliver(CGuiDialogWindow* owner, const CSendPacket& sent)
{
    owner->OnPacket(Received(sent).get());
}

CSendPacket OwnGuild()
{
    CSendPacket own(8206);
    own.AddShort(0);
    own.AddInt(77);
    own.AddInt(5);
    own.AddWString(L"Lobbers", 12);
    own.AddWString(L"Ann", 12);
    // A count of zero sub-masters, so no names follow before the next bytes.
    own.AddByte(0);
    for (uint8_t value : { 12, 30, 2, 4 })
        own.AddByte(value);
    for (int32_t value : { 100, 200, 9000, 4, 5, 3, 0 })
        own.AddInt(value);
    own.AddByte(15);
    // A count of one and then that single value, the same shape as the fixture's 3, 0, 1, 3.
    own.AddByte(1);
    own.AddByte(2);
    own.AddByte(1);
    own.AddWString(L"We play on Sundays", 50);
    own.AddWString(L"Bring rackets", 30);
    own.AddInt64(0, 0);
    return own;
}

CSendPacket Members()
{
    CSendPacket members(8219);
    members.AddShort(0);
    // The count must match the grades looped over below, whose members get the ids 1, 2 and 3.
    members.AddByte(3);
    int32_t id = 1;
    for (uint8_t grade : { 3, 1, 1 })
    {
        members.AddInt(id++);
        members.AddByte(grade);
        members.AddByte(30);
        members.AddByte(2);
        members.AddWString(L"WWWWWWWWWW", 12);
        members.AddInt(500);
    }
    return members;
}

}

TEST(GuildWindowSmoke, TheMembersPageShowsItsRowsOnARealDevice)
{
    SampleGuiDevice device(kWidth, kHeight, L"Korvel guild window smoke");
    ASSERT_TRUE(device.IsReady());
    IKepEngine* engine = device.Engine();
    CGuildData::GetInstance()->ResetForTests();
    g_userInfo.ResetForTests();
    g_userInfo.AddChar(0, 7, true);
    g_userInfo.SelectChar(0);
    // The same name as the master in OwnGuild, so the current character is the guild's master.
    std::wcscpy(g_userInfo.GetCurrentChar()->m_name, L"Ann");
    ScopedCustomControlTypes customTypes;
    CGuiCustomControl::RegisterTypes();

    int rowInk = 0;
    int emptyRowInk = 0;
    bool panel = false;
    ScreenCapture capture;
    {
        CGuiRoot root;
        root.Create(engine->GetWindowHandle(), engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        CGuiDialogWindow stage;
        stage.Create(&root, CGuiRect(0, 0, kWidth, kHeight), 1);
        stage.SetOpen(true);
        CGuiPopGuildSystem window;
        window.CreateInParent(&stage);
        ASSERT_NE(nullptr, window.GetLayout());
        ASSERT_TRUE(stage.OpenPopup(&window, true));
        Deliver(&stage, OwnGuild());
        Deliver(&stage, Members());
        // Command 5 switches to the members sub-tab, number 1 of tab 0; the rows measured below
        // are drawn there.
        window.OnCommand(5);
        ASSERT_EQ(1, window.GetSubTab(0));

        // Row 0's name, and row 5's, which has no member.
        const RECT nameOfRow0 = { kWindowX + 50 + 130, kWindowY + 100 + 2, kWindowX + 50 + 330, kWindowY + 100 + 24 };
        // Row 5 starts 140 pixels below row 0, which makes 28 pixels a row.
        const RECT nameOfRow5 = { kWindowX + 50 + 130, kWindowY + 240 + 2, kWindowX + 50 + 330, kWindowY + 240 + 24 };
        // Drawing may need several frames to settle, so up to 60 are tried and the loop ends once
        // both signs are there. A failed capture keeps the values of the frame before.
        for (int frame = 0; frame < 60 && !(panel && rowInk > 20); ++frame)
        {
            SampleGuiDevice::PumpMessages();
            stage.FrameMove(50.0f);
            if (!device.ShowAndCapture(root, kGround, capture))
                continue;
            // One point lies 10 pixels inside the left edge and one 10 pixels outside. Requiring
            // ground colour outside proves the panel's position as well as its presence.
            panel = !capture.IsNear(kWindowX + 10, kWindowY + 440, 0x404040, 4) &&
                    capture.IsNear(kWindowX - 10, kWindowY + 440, 0x404040, 4);
            rowInk = InkIn(capture, nameOfRow0);
            emptyRowInk = InkIn(capture, nameOfRow5);
        }
        EXPECT_TRUE(panel) << std::hex << "inside 0x" << capture.Pixel(kWindowX + 10, kWindowY + 440) << ", outside 0x"
                           << capture.Pixel(kWindowX - 10, kWindowY + 440);
        EXPECT_GT(rowInk, 20) << "the first member's name";
        EXPECT_EQ(0, emptyRowInk) << "a row without a member is hidden";

        // Children go before their parents: the popup, then the stage that holds it, then the
        // root.
        window.Destroy();
        stage.Destroy();
        root.Destroy();
    }
    CGuildData::GetInstance()->ResetForTests();
    g_userInfo.ResetForTests();
}
