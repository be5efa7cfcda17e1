#pragma once

#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiContextMenu.h"
#include "client/gui/widgets/controls/KepGuiListBox.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/widgets/GuiDialogFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The item controls of Gui_Lists.xml on the scripted dialog, their keys looked up in the fixtures'
// text table. Font 0 is 12 pixels high, so list and combo rows are 14 and menu rows 18.
//   Combo (10, 10, 120 x 20, hotkey C): First, Looked up, Third; its list drops to y 75.
//   Below, a button under Combo's open list.
//   Tall (200, 10, 120 x 20): T0..T9, DropHeight 100, no drop button; eight rows a page.
//   List (400, 10, 150 x 80): L0..L7, five rows a page; row i's middle at y 23 + 14 i.
//   Menu: Open, Looked up, Close; opened by Owner (600, 300, 100 x 20).
class GuiListsTest : public GuiDialogTest
{
protected:
    void SetUp() override
    {
        GuiDialogTest::SetUp();
        texts.reset(KepTextTableFactory::CreateFromXML(nullptr, "Res/Script/Text/Text_Gui.xml", "_en"));
        ASSERT_NE(nullptr, texts);
        dialog->SetTextTable(texts.get());
        ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Lists.xml", "set"));
        EXPECT_TRUE(m_reports.Reports().empty());
        combo = Named("Combo", KEPGUI_CONTROL_COMBOBOX)->AsComboBox();
        tall = Named("Tall", KEPGUI_CONTROL_COMBOBOX)->AsComboBox();
        list = Named("List", KEPGUI_CONTROL_LISTBOX)->AsListBox();
        menu = Named("Menu", KEPGUI_CONTROL_CONTEXTMENU)->AsContextMenu();
        owner = Named("Owner", KEPGUI_CONTROL_BUTTON);
        ASSERT_TRUE(combo != nullptr && tall != nullptr && list != nullptr && menu != nullptr && owner != nullptr);
    }

    KepGuiControl* Named(const char* name, int type)
    {
        KepGuiControl* control = dialog->GetControlByName(name, type);
        EXPECT_NE(nullptr, control) << name;
        return control;
    }

    // The system's wheel setting, which the controls follow.
    static int WheelLines()
    {
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        return static_cast<int>(lines);
    }

    static std::string FocusName()
    {
        KepGuiControl* focus = KepGuiDialog::GetFocusControl();
        return focus != nullptr ? focus->GetName() : "";
    }

    static WPARAM Wheel(int notches) { return MAKEWPARAM(0, static_cast<WORD>(notches * WHEEL_DELTA)); }

    std::unique_ptr<IKepTextTable> texts;
    KepGuiComboBox* combo = nullptr;
    KepGuiComboBox* tall = nullptr;
    KepGuiListBox* list = nullptr;
    KepGuiContextMenu* menu = nullptr;
    KepGuiControl* owner = nullptr;
};
