/*
 * Tests the skill grid and a single skill button, each loaded from the same cSkill layout into a
 * host dialog. Load builds either control type and runs it through loading, adding and OnInit,
 * after which the cases inspect child controls and their texts. The custom types must be
 * registered before a grid is loaded, because its rows are expected to come out as skill buttons.
 */
#include "client/popups/quest/CGuiCtrlSkillTree.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/popups/quest/CGuiCtrlSkillButton.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

namespace
{

// The skill grid in a layout of its own, loaded from the sample tree like the layout loader does.
class SkillTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The bed starts the layout loader afresh: the custom types are registered again.
        CGuiCustomControl::RegisterTypes();
        host = new KepGuiDialog();
        host->Init(nullptr, KepGuiResManager::GetInstance());
    }
    void TearDown() override { host->Release(); }

    // Follows one order for both control types: attach to the host, load, add, then OnInit.
    // Returns null when loading fails, so callers assert on the result before using it.
    template <class Control>
    Control* Load()
    {
        Control* control = new Control(host);
        host->InitControl(control);
        KepGuiControlTemplate place;
        if (!control->LoadFromXml("cSkill", nullptr, &place))
            return nullptr;
        host->AddControl(control);
        control->OnInit();
        return control;
    }

    PopupTestBed bed;
    KepGuiDialog* host = nullptr;
};

}

TEST_F(SkillTreeTest, TheGridHoldsTwentySkillButtonsShowingTheirCounters)
{
    CGuiCtrlSkillTree* tree = Load<CGuiCtrlSkillTree>();
    ASSERT_NE(nullptr, tree);
    for (int row = 0; row < CGuiCtrlSkillTree::RowCount; ++row)
    {
        KepGuiControl* child = tree->GetChild(row);
        ASSERT_NE(nullptr, child) << row;
        // The type id is checked before the cast below, which has no check of its own.
        EXPECT_EQ(CGuiCtrlSkillButton::TypeId, child->GetType()) << row;
        CGuiCtrlSkillButton* button = static_cast<CGuiCtrlSkillButton*>(child);
        EXPECT_STREQ(L"0/1", button->GetChildButton(2)->GetText()) << row;
        EXPECT_EQ(nullptr, button->GetOwnerWindow()) << row;
    }
}

TEST_F(SkillTreeTest, ASkillButtonRedrawsItsCountersOnEveryCommand)
{
    CGuiCtrlSkillButton* button = Load<CGuiCtrlSkillButton>();
    ASSERT_NE(nullptr, button);
    // Overwriting the text first proves that the command itself writes the counter back, not that
    // the text from loading is still there.
    button->GetChildButton(2)->SetText(L"changed");
    button->OnCommand(1);
    EXPECT_STREQ(L"0/1", button->GetChildButton(2)->GetText());
}
