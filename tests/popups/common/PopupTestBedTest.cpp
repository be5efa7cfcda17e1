/*
 * Checks the test bed itself: that simulated typing, keys and clicks reach a popup through its
 * owner, and that stage manager calls are recorded while the bed lives and reset when it goes. A
 * popup with an edit field collects the command ids it gets, and the tests compare these and the
 * bed's records with what was sent.
 */
#include "tests/support/screens/PopupTestBed.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/common/PopupServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A popup with the message box's layout and an edit field added to it, routing the edit keys
// the way popups with fields do (Enter to its OK row, Escape to its Cancel row).
class FieldPopup : public CGuiDialogWindow
{
public:
    void CreateInParent(CGuiWindow* parent) override
    {
        static const GuiControlBinding table[] = { { 0, "btYes", 1 }, { 1, "btNO", 1 } };
        CGuiDialogWindow::CreateInParent(parent);
        // A failed load leaves field null, which the test asserts before it goes on.
        if (!LoadLayout("GuiPop_MessageBox.xml", table, 2, nullptr, false))
            return;
        // The field is built in code: it is set up for the layout, takes its place and size from a
        // template without an XML node, and is added under the name that the test types into.
        field = new KepGuiEditBox(m_layout);
        m_layout->InitControl(field);
        KepGuiControlTemplate controlTemplate;
        controlTemplate.m_x = 20;
        controlTemplate.m_y = 20;
        controlTemplate.m_w = 200;
        controlTemplate.m_h = 24;
        field->LoadFromXml("edName", nullptr, &controlTemplate);
        m_layout->AddControl(field);
        SetOpen(false);
    }

    void OnCommand(int id) override { commands.push_back(id); }
    void OnEditEnter(int) override { OnCommand(0); }
    void OnEditEscape(int) override
    {
        // Focus is dropped first, so the command runs with no field focused.
        KepGuiDialog::ClearFocus();
        OnCommand(1);
    }

    KepGuiEditBox* field = nullptr;
    std::vector<int> commands;
};

}

TEST(PopupTestBed, TypesIntoAFieldAndRoutesEnterAndEscapeThroughTheOwner)
{
    PopupTestBed bed;
    FieldPopup* popup = bed.Build<FieldPopup>();
    ASSERT_NE(nullptr, popup->field);
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Type("edName", L"Ace 7"));
    EXPECT_STREQ(L"Ace 7", popup->field->GetText());
    // Enter goes first, because the popup's Escape handler clears the field's focus.
    bed.Enter();
    bed.Escape();
    EXPECT_EQ((std::vector<int>{ 0, 1 }), popup->commands);
    // An unknown name only returns false; the command list checked below gains nothing from it.
    EXPECT_FALSE(bed.Click("noSuchControl"));
    EXPECT_TRUE(bed.Click("btNO"));
    EXPECT_EQ((std::vector<int>{ 0, 1, 1 }), popup->commands);
    EXPECT_EQ((std::vector<int>{ 21, 17 }), bed.Sounds());
}

TEST(PopupTestBed, RecordsTheStageManagersOtherCallsUntilItGoes)
{
    {
        // The inner scope ends the bed's life, so the checks after it see the services without a
        // bed.
        PopupTestBed bed;
        bed.SetCurrentScene(SceneKind::Pocket);
        int payload = 0;
        NotifyStageManager(66, &payload, 2);
        EXPECT_EQ(SceneKind::Pocket, GetCurrentScene());
        EXPECT_EQ((std::vector<PopupNotification>{ { 66, &payload, 2 } }), bed.StageNotifications());
        EXPECT_TRUE(bed.Notifications().empty());
        EXPECT_TRUE(ShowPopupMessage(L"Ready?", 2));
        EXPECT_TRUE(IsPopupMessageOpen());
    }
    EXPECT_EQ(SceneKind::None, GetCurrentScene());
    EXPECT_FALSE(IsPopupMessageOpen());
}

TEST(PopupTestBed, ACustomControlsMessageBoxKeepsItsPayloadForTheHandlerOfItsCode)
{
    PopupTestBed bed;
    int questRecord = 0;
    // The last three values form the yes record, and a yes answer must bring them back unchanged,
    // pointer included.
    CGuiCustomControl::ShowMessageBox(L"Take this quest?", 2, 74, &questRecord, 5);
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    EXPECT_EQ(74, bed.Boxes()[0].yes.m_code);
    EXPECT_EQ(&questRecord, bed.Boxes()[0].yes.m_object);
    EXPECT_EQ(0, bed.Boxes()[0].no.m_code);
    ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    EXPECT_EQ((std::vector<PopupNotification>{ { 74, &questRecord, 5 } }), bed.Notifications());
}
