/*
 * Checks how the root window routes mouse and key messages, tracks focus and dragging, loads
 * textures and sets up the device for a frame. The scripted system supplies the cursor position
 * and button state, and two recording child windows log the calls they receive. The root remembers
 * the position of the last move and uses it for later presses and releases, so tests move the
 * cursor first and then send the button message. Presses choose the focus window, and key messages
 * go to that window.
 */
#include "client/gui/windows/CGuiRoot.h"
#include "tests/gui/windows/GuiWindowFixture.h"

#include <gtest/gtest.h>

namespace
{

// Window a covers the screen centre, where the cursor starts, and b sits in the top left corner.
// They do not overlap, so a position hits at most one of them.
class GuiRootTest : public testing::Test
{
protected:
    GuiRootTest() : a("a", &log), b("b", &log)
    {
        root.Create(nullptr, &seam.engine.engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        root.SetRect(CGuiRect(0, 0, 1024, 768));
        a.Create(&root, CGuiRect(500, 370, 600, 470), 1);
        b.Create(&root, CGuiRect(0, 0, 100, 100), 2);
    }

    // The root reads the position from the system and not from the message, so the scripted cursor
    // has to be set before the move is sent.
    void MoveTo(int x, int y)
    {
        seam.system.cursor = CGuiPoint(x, y);
        EXPECT_FALSE(root.MsgProc(WM_MOUSEMOVE, 0, 0));
    }

    GuiWindowDriver seam;
    std::vector<std::string> log;
    CGuiRoot root;
    RecordingWindow a;
    RecordingWindow b;
};

}

// The centre of the 1024 by 768 screen is (512, 384). The cursor is placed there exactly once
// during setup.
TEST_F(GuiRootTest, StartsWithTheCursorAtTheScreenCentreAndItselfAsFocus)
{
    EXPECT_EQ(1u, seam.system.cursorMoves.size());
    EXPECT_EQ(512, root.GetCursorPosition().x);
    EXPECT_EQ(384, root.GetCursorPosition().y);
    EXPECT_EQ(&root, root.GetFocusWindow());
    EXPECT_STREQ("IBASE", root.GetName());
    EXPECT_EQ(&root, GetGuiRoot());
}

TEST_F(GuiRootTest, PressesAreHitTestedAtTheLastMovePosition)
{
    // No move yet: (512, 384) lies in a, whatever the message's own coordinates say.
    EXPECT_FALSE(root.MsgProc(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10)));
    EXPECT_EQ(&a, root.GetFocusWindow());
    EXPECT_EQ((std::vector<std::string>{ "a.OnFocusIn", "a.OnLButtonDown" }), log);

    // The move out of a and into b writes its own entries, so the log is cleared again before the
    // release.
    log.clear();
    MoveTo(50, 50);
    log.clear();
    // The message's coordinates lie in a, but the last move was to (50, 50), so b gets the
    // release.
    EXPECT_FALSE(root.MsgProc(WM_LBUTTONUP, 0, MAKELPARAM(550, 400)));
    EXPECT_EQ(std::vector<std::string>{ "b.OnLButtonUp" }, log);
}

// The first press, at the centre, gives a the focus and with it the key. The second lands where no
// child is, so focus returns to the root and neither recorder sees the next key.
TEST_F(GuiRootTest, EmptySpaceMakesTheRootTheFocusAndKeysGoToTheFocusWindow)
{
    root.MsgProc(WM_LBUTTONDOWN, 0, 0);
    log.clear();
    root.MsgProc(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(std::vector<std::string>{ "a.OnKeyDown" }, log);

    MoveTo(900, 700);
    log.clear();
    root.MsgProc(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(&root, root.GetFocusWindow());
    // The root gets the lost-focus notification; a reports its own loss.
    EXPECT_EQ(std::vector<std::string>{ "a.OnFocusOut" }, log);
    log.clear();
    root.MsgProc(WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(log.empty());
}

// With a switched off, a press over it must not change the focus and must not reach its handlers.
TEST_F(GuiRootTest, InputDisabledWindowsIgnorePresses)
{
    a.SetInputEnabled(false);
    root.MsgProc(WM_LBUTTONDOWN, 0, 0);
    root.MsgProc(WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(&root, root.GetFocusWindow());
    EXPECT_TRUE(log.empty());
}

TEST_F(GuiRootTest, FocusChangeToTheSameWindowCallsNothing)
{
    root.SetFocusWindow(&b);
    log.clear();
    root.SetFocusWindow(&b);
    EXPECT_TRUE(log.empty());
    // The new focus window is drawn last.
    EXPECT_EQ(&b, root.GetChildren().back());
}

// While a is not movable, the drag from (512, 384) to (520, 390) leaves it in place. Once movable,
// it shifts by the step from the previous position and not from the press: (530, 385) less (520,
// 390) is (10, -5), so its left edge goes from 500 to 510 and its top from 370 to 365.
TEST_F(GuiRootTest, DraggingMovesOnlyAMovableFocusWindowByTheLastTwoPositions)
{
    root.MsgProc(WM_LBUTTONDOWN, 0, 0);
    // Whether a move counts as a drag depends on this button state and not on the message's
    // parameters.
    seam.system.leftButtonDown = true;
    MoveTo(520, 390);
    EXPECT_TRUE(a.GetRect() == CGuiRect(500, 370, 600, 470));

    a.SetMovable(true);
    log.clear();
    MoveTo(530, 385);
    EXPECT_TRUE(a.GetRect() == CGuiRect(510, 365, 610, 465));
    EXPECT_EQ((std::vector<std::string>{ "a.OnMoved 10,-5", "a.OnMouseMove" }), log);

    seam.system.leftButtonDown = false;
    MoveTo(560, 400);
    EXPECT_TRUE(a.GetRect() == CGuiRect(510, 365, 610, 465));
}

// Enter and leave are reported to a window whose input is off, but a further move inside b then
// calls nothing.
TEST_F(GuiRootTest, MovesReportLeavingAndEnteringWithoutAskingForInput)
{
    MoveTo(550, 400);
    log.clear();
    b.SetInputEnabled(false);
    MoveTo(50, 50);
    EXPECT_EQ((std::vector<std::string>{ "a.OnMouseLeave", "b.OnMouseEnter" }), log);
    log.clear();
    MoveTo(60, 60);
    EXPECT_TRUE(log.empty());
}

// The cursor rests over a, so the answer must be false even for the presses that a receives.
TEST_F(GuiRootTest, NeverReportsAMessageAsHandled)
{
    const UINT messages[] = { WM_MOUSEMOVE, WM_LBUTTONDOWN,   WM_LBUTTONUP,     WM_RBUTTONDOWN,
                              WM_RBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_KEYDOWN,
                              WM_KEYUP,     WM_CHAR,          WM_PAINT };
    for (UINT message : messages)
        EXPECT_FALSE(root.MsgProc(message, 0, 0)) << message;
}

TEST_F(GuiRootTest, LoadsTexturesFromItsFolderAndRefusesTooLongNames)
{
    seam.engine.files.insert("Res/GuiRes/ETC/Cursor_Normal");
    IKepTextureHandle* texture = nullptr;
    EXPECT_EQ(0, root.LoadTexture("Cursor_Normal", &texture));
    EXPECT_NE(nullptr, texture);

    const std::string longName(250, 'x');
    // The pointer still holds the first texture here, so finding null afterwards proves that a
    // refused name resets it. The engine's request count stays at one.
    EXPECT_NE(0, root.LoadTexture(longName.c_str(), &texture));
    EXPECT_EQ(nullptr, texture);
    EXPECT_EQ(1u, seam.engine.requests.size());
    EXPECT_EQ(1, seam.engine.requests[0].mipLevels);
    EXPECT_EQ(D3DFMT_A8R8G8B8, seam.engine.requests[0].format);
}

TEST_F(GuiRootTest, FrameDrawsTheTreeInsideTheCustomStateWithTheGuiStates)
{
    using testing::_;
    {
        // The expectations keep their order after this scope ends; they have to be set before
        // Render is called.
        testing::InSequence order;
        EXPECT_CALL(seam.engine.engine, BeginCustomState());
        EXPECT_CALL(seam.engine.engine, SetFVF(0x144u));
        EXPECT_CALL(seam.engine.engine, SetAlphaBlendMode(true));
        EXPECT_CALL(seam.engine.engine, EndCustomState());
    }
    root.Render();
    EXPECT_EQ((std::vector<std::string>{ "a.Render", "b.Render" }), log);
    ScriptedDirect3DDevice& device = seam.engine.direct3d.Device();
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), device.TextureStageState(0, D3DTSS_COLOROP));
    // The vertex alpha is the second argument and is subtracted, so a vertex alpha of 0 leaves the
    // other argument unchanged and 255 removes it.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SUBTRACT), device.TextureStageState(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_DIFFUSE), device.TextureStageState(0, D3DTSS_ALPHAARG2));
    // Disabling stage 1 ends the texture blending after stage 0.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), device.TextureStageState(1, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_POINT), device.SamplerState(0, D3DSAMP_MINFILTER));
    EXPECT_EQ(static_cast<DWORD>(D3DBLEND_INVSRCALPHA), device.RenderState(D3DRS_DESTBLEND));
    EXPECT_EQ(0u, device.RenderState(D3DRS_ZENABLE));
    EXPECT_EQ(0u, device.RenderState(D3DRS_FOGENABLE));
}
