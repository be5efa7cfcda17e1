/*
 * Drives a dialog window through layout loading, control events, window messages and popups, and
 * checks which hooks run and in what order. The windows under test write their hook calls and the
 * sounds played so far into one shared log, so a test can compare the order across owner and
 * popup. The fixture hangs a closed popup under an owner window, which itself hangs under a root.
 * Tests then load a layout or open the popup, clear the log where setup has written to it, send
 * the stimulus and compare the whole log.
 */
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiRoot.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/gui/windows/GuiWindowFixture.h"

#include <gtest/gtest.h>

namespace
{

// A row holds the id that GetControl and the hooks use, the control's name in the layout, and the
// type the control must have. Type 1 matches the buttons here and type 2 the check box; a row
// whose type does not match its control makes the load fail.
const GuiControlBinding kExitPopupTable[] = {
    { 0, "btCharSelect", 1 }, { 1, "btQuitGame", 1 }, { 2, "btCancel", 1 }, { 3, "ckRemember", 2 }
};

// Writes what the dialog-window hooks receive, with the sounds played so far, into one log.
class RecordingDialogWindow : public CGuiDialogWindow
{
public:
    // Both pointers are kept, not owned, and Note dereferences them without a check, so the log
    // and the sound list must outlive the window.
    RecordingDialogWindow(const char* name, std::vector<std::string>* log, std::vector<int>* sounds)
        : m_log(log), m_sounds(sounds)
    {
        SetName(name);
    }

    // The entry is written before the base class runs, so the log shows the call ahead of whatever
    // the base does while taking the window down.
    void Destroy() override
    {
        Note("Destroy");
        CGuiDialogWindow::Destroy();
    }
    void OnCommand(int id) override { Note("OnCommand " + std::to_string(id)); }
    void OnEditEnter(int id) override { Note("OnEditEnter " + std::to_string(id)); }
    void OnEditEscape(int id) override { Note("OnEditEscape " + std::to_string(id)); }
    void OnEnterKey() override { Note("OnEnterKey"); }
    void OnMenuCommand(int menuId, int itemIndex, KepGuiContextMenu* menu, KepGuiControl* ownerControl) override
    {
        Note("OnMenuCommand " + std::to_string(menuId) + " " + std::to_string(itemIndex) + " " +
             (menu != nullptr ? menu->GetName() : "-") + " " +
             (ownerControl != nullptr ? ownerControl->GetName() : "-"));
    }
    void Refresh() override { Note("Refresh"); }
    bool OnOpen() override { return m_openAnswer; }
    // Logging before forwarding puts the outer window ahead of the inner one: a message passed
    // from owner to popup reads owner.MsgProc, then popup.MsgProc.
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Note("MsgProc");
        return CGuiDialogWindow::MsgProc(message, wParam, lParam);
    }
    void OnNotify(int code, void* object, int value) override
    {
        Note("OnNotify " + std::to_string(code));
        CGuiDialogWindow::OnNotify(code, object, value);
    }

    // The answer OnOpen gives; set it to false to make the window refuse to be opened as a popup.
    bool m_openAnswer = true;

private:
    // Moves the pending sounds into the log ahead of the new entry, so a sound played before a
    // hook stands before it. Clearing the list keeps a sound from being logged twice. A sound that
    // no hook follows stays pending and does not show in the log.
    void Note(const std::string& what)
    {
        for (int sound : *m_sounds)
            m_log->push_back("sound " + std::to_string(sound));
        m_sounds->clear();
        m_log->push_back(std::string(GetName()) + "." + what);
    }

    std::vector<std::string>* m_log;
    std::vector<int>* m_sounds;
};

// Owner and popup share one log and one sound list, so entries from both windows form a single
// sequence.
class GuiDialogWindowTest : public GuiFixtureTreeTest
{
protected:
    void SetUp() override
    {
        GuiFixtureTreeTest::SetUp();
        KepGuiDialog::ResetForTests();
        ASSERT_TRUE(KepGuiResManager::CreateDevice(&seam.engine.engine));
        root.Create(nullptr, &seam.engine.engine, 0, "Res/GuiRes/ETC/", "Cursor_Loading", "Cursor_Normal");
        root.SetRect(CGuiRect(0, 0, 1024, 768));
        owner.CreateWithId(&root, 3);
        popup.CreateInParent(&owner);
        // OpenPopup refuses a popup that is already open, so the fixture hands it over closed.
        popup.SetOpen(false);
    }

    // The popup goes before the owner it is a child of, and both go before the base fixture is
    // torn down.
    void TearDown() override
    {
        popup.Destroy();
        owner.Destroy();
        KepGuiDialog::ResetForTests();
        GuiFixtureTreeTest::TearDown();
    }

    // The windows take addresses inside seam and log, so these two are declared first: members are
    // destroyed in reverse order, and the windows go before what they point to.
    GuiWindowDriver seam;
    std::vector<std::string> log;
    CGuiRoot root;
    RecordingDialogWindow owner{ "owner", &log, &seam.system.sounds };
    RecordingDialogWindow popup{ "popup", &log, &seam.system.sounds };
    CGuiWindow ownerChild;
};

}

// The popup has no rectangle of its own yet, so it takes the layout's, 300 by 201 at (40, 30). No
// row carries id 4, so that lookup gives null.
TEST_F(GuiDialogWindowTest, BindsTheTableRowsToTheirIdsAndTakesTheLayoutsRectangle)
{
    ASSERT_TRUE(popup.LoadLayout("Gui_Popup.xml", kExitPopupTable, 4, nullptr, false));
    ASSERT_NE(nullptr, popup.GetButton(1));
    EXPECT_STREQ("btQuitGame", popup.GetControl(1)->GetName());
    EXPECT_EQ(1, popup.GetControl(1)->GetID());
    EXPECT_NE(nullptr, popup.GetControl(3));
    EXPECT_EQ(nullptr, popup.GetControl(4));
    EXPECT_TRUE(popup.GetRect() == CGuiRect(40, 30, 340, 231));
}

// The union of the two controls starts at (5, 6) and measures 130 by 70, which gives the right
// edge 5 + 130 = 135 and the bottom edge 6 + 70 = 76. The popup already has a rectangle, so it
// keeps its own even though that is far smaller than the controls.
TEST_F(GuiDialogWindowTest, LayoutWithoutSizeTakesItsControlsUnionUnlessTheWindowHasARectangle)
{
    const GuiControlBinding table[] = { { 0, "btOne", 1 }, { 1, "btTwo", 1 } };
    ASSERT_TRUE(owner.LoadLayout("Gui_NoSize.xml", table, 2, nullptr, false));
    EXPECT_EQ(130, owner.GetLayout()->GetWidth());
    EXPECT_EQ(70, owner.GetLayout()->GetHeight());
    EXPECT_TRUE(owner.GetRect() == CGuiRect(5, 6, 135, 76));

    popup.SetRect(CGuiRect(1, 2, 3, 4));
    ASSERT_TRUE(popup.LoadLayout("Gui_NoSize.xml", table, 2, nullptr, false));
    EXPECT_TRUE(popup.GetRect() == CGuiRect(1, 2, 3, 4));
}

// One popup goes through all the cases, so a failed load must also leave it fit for the next
// attempt. The log must hold exactly one Destroy per case.
TEST_F(GuiDialogWindowTest, BindingFailureDestroysTheWindowAndAnswersFalse)
{
    struct Case
    {
        const char* name;
        const char* file;
        GuiControlBinding row;
    };
    // The case table keeps only the c_str pointer, so this string has to live as long as the
    // table.
    const std::string longName(300, 'x');
    const Case cases[] = {
        { "missing control", "Gui_Popup.xml", { 0, "btMissing", 1 } },
        { "wrong type", "Gui_Popup.xml", { 0, "btCancel", 2 } },
        { "missing file", "Gui_Nowhere.xml", { 0, "btCancel", 1 } },
        { "name too long for the path", longName.c_str(), { 0, "btCancel", 1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_FALSE(popup.LoadLayout(c.file, &c.row, 1, nullptr, false));
        EXPECT_EQ(std::vector<std::string>{ "popup.Destroy" }, log);
        EXPECT_EQ(nullptr, popup.GetLayout());
        EXPECT_EQ(nullptr, popup.GetControl(0));
    }
}

// Events go straight to the static callback, whose last argument is the window that receives them.
// The slider change and the check box hover must leave no trace in the log.
TEST_F(GuiDialogWindowTest, ClicksPlaySound17BeforeOnCommandAndHoversSound21ForButtonsOnly)
{
    ASSERT_TRUE(popup.LoadLayout("Gui_Popup.xml", kExitPopupTable, 4, nullptr, false));
    KepGuiControl* button = popup.GetControl(2);
    KepGuiControl* check = popup.GetControl(3);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_BUTTON_CLICKED, 2, button, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_CHECKBOX_CHANGED, 3, check, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_RADIOBUTTON_CHANGED, 3, check, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_CONTROL_HOVER, 3, check, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_EDITBOX_ENTER, 5, nullptr, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_SLIDER_VALUE_CHANGED, 5, nullptr, &popup);
    // A hover calls no hook, so sound 21 stays pending until the edit box escape below writes the
    // next entry.
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_CONTROL_HOVER, 2, button, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_EDITBOX_ESCAPE, 6, nullptr, &popup);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_BUTTON_CLICKED, 2, button, nullptr);
    EXPECT_EQ(
        (std::vector<std::string>{ "sound 17", "popup.OnCommand 2", "sound 17", "popup.OnCommand 3", "sound 17",
                                   "popup.OnCommand 3", "popup.OnEditEnter 5", "sound 21", "popup.OnEditEscape 6" }),
        log);
}

// After either refusal the owner must have no active popup, and a popup whose OnOpen said no must
// still be closed.
TEST_F(GuiDialogWindowTest, OpenPopupRefusesAnOpenPopupOrOneWhoseOnOpenSaysNo)
{
    popup.SetOpen(true);
    EXPECT_FALSE(owner.OpenPopup(&popup, false));
    EXPECT_EQ(nullptr, owner.GetActivePopup());

    popup.SetOpen(false);
    popup.m_openAnswer = false;
    EXPECT_FALSE(owner.OpenPopup(&popup, false));
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(nullptr, owner.GetActivePopup());
}

TEST_F(GuiDialogWindowTest, OwnerControlsAreDeadWhilePopupIsOpenAndAliveTheFrameAfterItCloses)
{
    ASSERT_TRUE(popup.LoadLayout("Gui_Popup.xml", kExitPopupTable, 4, nullptr, false));
    // This child covers the whole screen, so a press at (900, 700) would land on it if it still
    // took input.
    ownerChild.Create(&owner, CGuiRect(0, 0, 1024, 768), 7);
    ASSERT_TRUE(owner.OpenPopup(&popup, false));
    EXPECT_TRUE(popup.IsOpen());
    // The opened popup is moved to the end of the owner's children.
    EXPECT_EQ(&popup, owner.GetChildren().back());
    EXPECT_FALSE(ownerChild.IsInputEnabled());
    EXPECT_TRUE(popup.IsInputEnabled());

    // The root ignores a press on the owner's dead child, and the owner's messages reach only the
    // popup.
    seam.system.cursor = CGuiPoint(900, 700);
    root.MsgProc(WM_MOUSEMOVE, 0, 0);
    root.MsgProc(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(&root, root.GetFocusWindow());
    log.clear();
    // The Enter character goes through the owner to the popup, and the popup's OnEnterKey runs;
    // the owner's own OnEnterKey must not.
    EXPECT_FALSE(owner.MsgProc(WM_CHAR, 13, 0));
    EXPECT_EQ((std::vector<std::string>{ "owner.MsgProc", "popup.MsgProc", "popup.OnEnterKey" }), log);

    owner.FrameMove(16.0f);
    EXPECT_FALSE(ownerChild.IsInputEnabled());
    // Closing the popup directly does not wake the owner's controls. The owner notices it in its
    // next FrameMove, so they stay dead for the rest of this frame.
    popup.SetOpen(false);
    EXPECT_FALSE(ownerChild.IsInputEnabled());
    owner.FrameMove(16.0f);
    EXPECT_EQ(nullptr, owner.GetActivePopup());
    EXPECT_TRUE(ownerChild.IsInputEnabled());
}

// Code 36 is passed down before the owner refreshes itself, hence popup.Refresh before
// owner.Refresh. Code 9 travels the same way but refreshes neither.
TEST_F(GuiDialogWindowTest, NotificationsReachTheOpenPopupFirstAndCode36Refreshes)
{
    ASSERT_TRUE(owner.OpenPopup(&popup, false));
    owner.OnNotify(36, nullptr, 0);
    owner.OnNotify(9, nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{ "owner.OnNotify 36", "popup.OnNotify 36", "popup.Refresh", "owner.Refresh",
                                         "owner.OnNotify 9", "popup.OnNotify 9" }),
              log);
    log.clear();
    // Unlike a popup that closes itself, ClosePopup needs no FrameMove before notifications stop
    // reaching the popup.
    owner.ClosePopup();
    owner.OnNotify(36, nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{ "owner.OnNotify 36", "owner.Refresh" }), log);
}

TEST_F(GuiDialogWindowTest, CenterInParentPlacesTheLayoutOnTheScreen)
{
    ASSERT_TRUE(popup.LoadLayout("Gui_Popup.xml", kExitPopupTable, 4, nullptr, false));
    ASSERT_TRUE(owner.OpenPopup(&popup, true));
    // The screen is 1024 by 768 and the layout 300 by 201: x is (1024 - 300) / 2 = 362, and y is
    // (768 - 201) / 2 = 283 after integer division. The layout's own origin must follow the
    // window.
    EXPECT_TRUE(popup.GetRect() == CGuiRect(362, 283, 662, 484));
    EXPECT_EQ(362, popup.GetLayout()->GetX());
    EXPECT_EQ(283, popup.GetLayout()->GetY());
}

// The message still counts as unhandled although the hook has run.
TEST_F(GuiDialogWindowTest, EnterThatNoControlTakesCallsOnEnterKey)
{
    ASSERT_TRUE(owner.LoadLayout("Gui_Popup.xml", kExitPopupTable, 4, nullptr, false));
    log.clear();
    EXPECT_FALSE(owner.MsgProc(WM_CHAR, 13, 0));
    EXPECT_FALSE(owner.WasMessageHandled());
    EXPECT_EQ((std::vector<std::string>{ "owner.MsgProc", "owner.OnEnterKey" }), log);
}

// A right press and release on the player button opens the menu, and the left release over a row
// chooses it. The entry reads menu id 1, item index 2, then the names of the menu and of the
// button that opened it.
TEST_F(GuiDialogWindowTest, AChosenMenuItemReachesOnMenuCommandWithTheMenuAndTheControlThatOpenedIt)
{
    const GuiControlBinding table[] = { { 0, "btPlayer", 1 }, { 1, "cmActions", 11 } };
    ASSERT_TRUE(owner.LoadLayout("Gui_Menu.xml", table, 2, nullptr, false));
    KepGuiDialog* layout = owner.GetLayout();
    KepGuiContextMenu* menu = owner.GetControl(1)->AsContextMenu();
    ASSERT_NE(nullptr, menu);
    layout->MsgProc(nullptr, WM_RBUTTONDOWN, 0, MAKELPARAM(350, 210));
    layout->MsgProc(nullptr, WM_RBUTTONUP, 0, MAKELPARAM(350, 210));
    ASSERT_TRUE(menu->IsActive());
    const RECT& area = menu->GetItemArea();
    // Two item heights below the top of the item area is where the third row starts, index 2; the
    // few extra pixels put the point inside the row.
    const LPARAM thirdRow = MAKELPARAM(area.left + 4, area.top + 2 * menu->GetItemHeight() + 3);
    layout->MsgProc(nullptr, WM_MOUSEMOVE, 0, thirdRow);
    log.clear();
    layout->MsgProc(nullptr, WM_LBUTTONUP, 0, thirdRow);
    EXPECT_EQ((std::vector<std::string>{ "owner.OnMenuCommand 1 2 cmActions btPlayer" }), log);
    EXPECT_FALSE(menu->IsActive());

    // A select event without a control, or with a control that is not a context menu, must be
    // dropped, so the log still holds only the one entry from above.
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_CONTEXTMENU_SELECT, 1, nullptr, &owner);
    CGuiDialogWindow::DialogEventCallback(KEPGUI_EVENT_CONTEXTMENU_SELECT, 0, owner.GetControl(0), &owner);
    EXPECT_EQ(1u, log.size()) << "no menu, no command";
}
