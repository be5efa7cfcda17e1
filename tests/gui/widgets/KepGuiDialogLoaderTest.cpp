/*
 * Loads dialog layouts from XML and checks the images, controls, texts and reports that result,
 * for good and for broken input. The fixture's tests use a dialog, an English text table and a
 * recorder that keeps reports in order. Images and texts that a dialog lacks are looked for in the
 * shared dialog, so loading or resetting that one affects what other dialogs find. The sample
 * theme's test stands outside the fixture and builds its own engine and resources, whose order of
 * creation decides the order in which they are torn down.
 */
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/gui/widgets/GuiDialogFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/KepFactories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class GuiDialogLoader : public GuiDialogTest
{
protected:
    void SetUp() override
    {
        GuiDialogTest::SetUp();
        engine.files = { "Res/GuiRes/Test" };
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its table.
        texts.reset(KepTextTableFactory::CreateFromXML(nullptr, "Res/Script/Text/Text_Gui.xml", "_en"));
        ASSERT_NE(nullptr, texts);
    }

    // Every new dialog of the test looks its keys up here, as layouts look up the client's table.
    KepGuiDialog* NewDialog()
    {
        // The caller owns the new dialog and ends it with Release.
        KepGuiDialog* created = new KepGuiDialog();
        created->Init(nullptr, nullptr);
        created->SetTextTable(texts.get());
        return created;
    }

    // Looks a control up by its exact name, case included. A miss records a failure and returns
    // null but does not stop the test, so the caller goes on with the null.
    KepGuiControl* Control(const char* name)
    {
        for (int index = 0; index < dialog->GetControlCount(); ++index)
        {
            if (std::string(dialog->GetControl(index)->GetName()) == name)
                return dialog->GetControl(index);
        }
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }

    // Gives the names in the dialog's own order, so one comparison checks order and count, and
    // also that no template has become a control.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int index = 0; index < dialog->GetControlCount(); ++index)
            names.push_back(dialog->GetControl(index)->GetName());
        return names;
    }

    // The fixture owns the table and dialogs are handed only its bare pointer, so it has to
    // outlive their lookups.
    std::unique_ptr<IKepTextTable> texts;
};

// One text, "GUI_LONG": 1,500 units, more than a control's 1,023 (digits, so a cut shows where).
class LongTextTable : public IKepTextTable
{
public:
    // Unit n is the digit n % 10. A text cut after 1,023 units therefore ends in 2 (1022 % 10),
    // and one shifted by a unit differs from its first digit on.
    LongTextTable()
    {
        for (int unit = 0; unit < 1500; ++unit)
            m_text.push_back(wchar_t(L'0' + unit % 10));
    }

    // Both loaders refuse, because the single text is made in the constructor.
    bool LoadFromStreams(IKepStream*, IKepStream*) override { return false; }
    bool LoadFromXml(const char*, const char*) override { return false; }
    int GetCount() override { return 1; }
    const wchar_t* GetText(const char* label) override
    {
        return std::strcmp(label, "GUI_LONG") == 0 ? m_text.c_str() : nullptr;
    }
    const wchar_t* GetTextAt(int index) override { return index == 0 ? m_text.c_str() : nullptr; }
    // Goes through GetText, so a label's index and its text cannot disagree.
    int GetIndex(const char* label) override { return GetText(label) != nullptr ? 0 : -1; }
    const char* GetLabelAt(int index) override { return index == 0 ? "GUI_LONG" : nullptr; }

    std::wstring m_text;
};

}

TEST_F(GuiDialogLoader, ReadsImagesTemplatesAndControls)
{
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Test.xml", "set"));
    // The load succeeds with a report on record: an unknown hotkey is not fatal, unlike the errors
    // in ABrokenLayoutIsReportedAndFails.
    EXPECT_EQ(std::vector<std::string>({ "kepguidialog (16) : Error unknown HotKey. \"F10\".\n" }),
              m_reports.Reports());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(100, dialog->GetX());
    EXPECT_EQ(300, dialog->GetHeight());

    // Three cells of 32 by 32 side by side: image n starts at x = 32 * n, so Icon2 starts at 64.
    const RECT icons[] = { { 0, 0, 32, 32 }, { 32, 0, 64, 32 }, { 64, 0, 96, 32 } };
    const char* const iconNames[] = { "Icon0", "Icon1", "Icon2" };
    for (int index = 0; index < 3; ++index)
    {
        ASSERT_NE(nullptr, dialog->FindImage(iconNames[index]));
        EXPECT_EQ(icons[index], dialog->FindImage(iconNames[index])->m_source) << iconNames[index];
    }
    // DefaultIcon is a template's name and cannot be looked up as an image.
    EXPECT_EQ(nullptr, dialog->FindImage("DefaultIcon"));
    EXPECT_EQ((RECT{ 3, 3, 3, 3 }), dialog->FindImage("Frame")->m_border);

    EXPECT_EQ(std::vector<std::string>(
                  { "Row0", "Row1", "Row2", "Label", "Check", "Radio1", "Radio2", "Other", "Gauge", "Icon" }),
              Names());
    // Each row is 80 by 20 and starts 30 below the one before, at y 20, 50 and 80.
    const POINT rows[] = { { 10, 20 }, { 10, 50 }, { 10, 80 } };
    const char* const rowNames[] = { "Row0", "Row1", "Row2" };
    for (int index = 0; index < 3; ++index)
    {
        KepGuiControl* row = Control(rowNames[index]);
        ASSERT_NE(nullptr, row->AsButton()) << rowNames[index];
        EXPECT_EQ((RECT{ rows[index].x, rows[index].y, rows[index].x + 80, rows[index].y + 20 }),
                  *row->GetBoundingRect());
    }
    EXPECT_EQ('A', Control("Row0")->GetHotkey());
    EXPECT_EQ(std::wstring(L"First"), Control("Row0")->GetTooltip());
    EXPECT_EQ(VK_F1, Control("Row1")->GetHotkey());
    EXPECT_EQ(0, Control("Row2")->GetHotkey());
    EXPECT_EQ(std::wstring(L"Own"), Control("Row2")->AsStatic()->GetText()) << "Text wins over TextID";

    const KepGuiElement* framed = Control("Row0")->GetElement(0);
    EXPECT_EQ((RECT{ 0, 32, 16, 48 }), framed->State(KEPGUI_STATE_NORMAL).m_source) << "the default template's image";
    EXPECT_TRUE(framed->State(KEPGUI_STATE_NORMAL).m_hasBorder);
    // Row1 changes its Over state alone. That state gets Icon1's rectangle and an opaque colour of
    // 10, 20, 30, while Normal keeps plain white.
    const KepGuiElement* over = Control("Row1")->GetElement(0);
    EXPECT_EQ((RECT{ 32, 0, 64, 32 }), over->State(KEPGUI_STATE_OVER).m_source);
    EXPECT_EQ(0xFF0A141Eu, over->State(KEPGUI_STATE_OVER).m_color);
    EXPECT_EQ(0xFFFFFFFFu, over->State(KEPGUI_STATE_NORMAL).m_color);
    EXPECT_EQ((RECT{ 32, 16, 48, 32 }), Control("Row2")->GetElement(0)->State(KEPGUI_STATE_NORMAL).m_source)
        << "NULL drops the template's image, the built-in look stays";

    KepGuiStatic* label = Control("Label")->AsStatic();
    EXPECT_EQ(KEPGUI_CONTROL_STATIC, label->GetType());
    EXPECT_EQ(2, label->GetElementCount());
    // The whole format is compared, so any flag besides DT_VCENTER would fail the test.
    EXPECT_EQ(static_cast<DWORD>(DT_VCENTER), label->GetElement(0)->m_textFormat);

    // Radio1 and Other are both checked, so they cannot belong to one exclusive group; Radio2 is
    // clear beside Radio1.
    EXPECT_TRUE(Control("Radio1")->AsRadioButton()->GetChecked());
    EXPECT_FALSE(Control("Radio2")->AsRadioButton()->GetChecked());
    EXPECT_TRUE(Control("Other")->AsRadioButton()->GetChecked());
    // The value is kept in units of the range: 50 of 200 stays 50 and is not turned into 25
    // percent.
    EXPECT_EQ(200, Control("Gauge")->AsGauge()->GetRange());
    EXPECT_EQ(50, Control("Gauge")->AsGauge()->GetValue());

    KepGuiControl* icon = Control("Icon");
    EXPECT_EQ((RECT{ 0, 0, 32, 32 }), *icon->GetBoundingRect()) << "the size of its Normal image";
    // One effect type reaches a visible state and the hidden one alike.
    EXPECT_EQ(5, icon->GetStateEffect(KEPGUI_STATE_NORMAL).m_type);
    EXPECT_EQ(5, icon->GetStateEffect(KEPGUI_STATE_HIDDEN).m_type);
}

TEST_F(GuiDialogLoader, LooksTextsUpAndReadsAControlsStageAndRowOffsets)
{
    dialog->SetTextTable(texts.get());
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_Texts.xml", "set"));
    EXPECT_TRUE(m_reports.Reports().empty());
    KepGuiControl* tipped = Control("Tipped");
    ASSERT_NE(nullptr, tipped);
    EXPECT_EQ(std::wstring(L"Looked-up tip"), tipped->GetTooltip());
    EXPECT_EQ(std::wstring(L"Looked up"), tipped->AsStatic()->GetText());
    EXPECT_EQ(1, tipped->GetStage());
    ASSERT_EQ(2, tipped->GetElementCount());
    // The lookup follows the control's current stage. In stage 1 the Pressed offsets are 2 and -3;
    // after SetStage(0) the same calls lead to row 0, whose offset was never set and stays 0.
    EXPECT_EQ(2, tipped->GetElement(0)->State(KEPGUI_STATE_PRESSED).m_xOffset) << "stage 1 draws row 1";
    EXPECT_EQ(-3, tipped->GetElement(0)->State(KEPGUI_STATE_PRESSED).m_yOffset);
    tipped->SetStage(0);
    EXPECT_EQ(0, tipped->GetElement(0)->State(KEPGUI_STATE_PRESSED).m_xOffset) << "only the State's own row moves";
}

TEST_F(GuiDialogLoader, ReadsNamesInAnyCaseAndCutsTextsToWhatAControlKeeps)
{
    LongTextTable longTexts;
    // This table answers to one label alone, so the text and the tooltip of Long both come from
    // the same oversized string.
    dialog->SetTextTable(&longTexts);
    ASSERT_TRUE(dialog->LoadFromFile("Res/Script/Gui/Gui_AnyCase.xml", "set"));
    EXPECT_TRUE(m_reports.Reports().empty());
    EXPECT_EQ(std::vector<std::string>({ "Inherited", "Over", "Dropped", "Long" }), Names())
        << "\"dEFAULTRow\" is a default template";

    KepGuiControl* inherited = Control("Inherited");
    ASSERT_NE(nullptr, inherited->AsButton()) << "the template's Type \"bUTTON\"";
    EXPECT_EQ((RECT{ 10, 20, 90, 40 }), *inherited->GetBoundingRect());
    EXPECT_EQ((RECT{ 0, 32, 16, 48 }), inherited->GetElement(0)->State(KEPGUI_STATE_NORMAL).m_source);

    // Both states are checked because a State name that was not recognised could be taken to mean
    // all of them. Normal would then lose the template's rectangle as well.
    const KepGuiElement* over = Control("Over")->GetElement(0);
    EXPECT_EQ((RECT{ 0, 0, 32, 32 }), over->State(KEPGUI_STATE_OVER).m_source) << "State \"oVER\"";
    EXPECT_EQ((RECT{ 0, 32, 16, 48 }), over->State(KEPGUI_STATE_NORMAL).m_source) << "not a name for all states";
    EXPECT_EQ((RECT{ 32, 16, 48, 32 }), Control("Dropped")->GetElement(0)->State(KEPGUI_STATE_NORMAL).m_source)
        << "\"nUlL\" drops the template's image, the built-in look stays";

    KepGuiControl* longLabel = Control("Long");
    ASSERT_NE(nullptr, longLabel->AsStatic()) << "Type \"sTATIC\"";
    // The text and the tooltip are each cut to the first 1,023 of 1,500 units. The cut is silent:
    // the load succeeds and nothing is reported.
    const std::wstring kept = longTexts.m_text.substr(0, 1023);
    EXPECT_EQ(kept, longLabel->AsStatic()->GetText());
    EXPECT_EQ(kept, longLabel->GetTooltip());
}

TEST_F(GuiDialogLoader, ABrokenLayoutIsReportedAndFails)
{
    struct Case
    {
        const char* file;
        // Reports this load adds, in order. The cause comes first and the control that failed
        // because of it second. An empty list means that the load fails without a report, as for
        // an absent file.
        std::vector<std::string> reports;
        // Names of the controls the dialog still holds after the failure. A failed load is not
        // rolled back: in Gui_UnknownType.xml the control Kept survives the unknown type.
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        { "Gui_NoDialog.xml", { "kepguidialog (0) : Failed to find node. \"Dialog\".\n" }, {} },
        { "Gui_DuplicateImage.xml", {}, {} },
        { "Gui_UnknownImage.xml",
          { "kepguidialog (4) : Failed to find Image. \"Nowhere\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_UnknownType.xml", { "kepguidialog (4) : Unknown control type. 'List'\n" }, { "Kept" } },
        { "Gui_BadIndex.xml", { "kepguidialog (3) : Error unknown Index. \"64\".\n" }, {} },
        { "Gui_ShortColor.xml",
          { "kepguidialog (4) : Error unknown Color. \"255,0\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_BadStage.xml",
          { "kepguidialog (4) : Error unknown Stage. \"-1\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_BadControlStage.xml",
          { "kepguidialog (3) : Error unknown Stage. \"-2\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_ShortXy.xml",
          { "kepguidialog (4) : Error unknown xy. \"4\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_UnknownTooltip.xml",
          { "kepguidialog (3) : Error unknown TooltipID. \"TIP_NOWHERE\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_UnknownText.xml",
          { "kepguidialog (3) : Error unknown TextID. \"GUI_NOWHERE\".\n",
            "kepguidialog (3) : Failed to read control data. 'Button'\n" },
          {} },
        { "Gui_UnknownComboItem.xml",
          { "KepGuiComboBox (71) : Error unknown TextID. \"GUI_NOWHERE\".\n" },
          { "Kept" } },
        { "Gui_UnknownMenuItem.xml", { "KepGuiContextMenu (72) : Error unknown TextID. \"GUI_NOWHERE\".\n" }, {} },
        { "Gui_ListItemNoText.xml", {}, { "Kept" } },
        { "Gui_Absent.xml", {}, {} },
    };
    for (const Case& test : cases)
    {
        // The recorder gathers reports across the whole table, so each case compares only those
        // added after this count.
        const size_t before = m_reports.Reports().size();
        // A new dialog for each case, so that controls left behind by one failed load cannot turn
        // up in the next case's kept list.
        KepGuiDialog* broken = NewDialog();
        EXPECT_FALSE(broken->LoadFromFile((std::string("Res/Script/Gui/") + test.file).c_str(), "set")) << test.file;
        const std::vector<std::string> reports(m_reports.Reports().begin() + before, m_reports.Reports().end());
        EXPECT_EQ(test.reports, reports) << test.file;
        std::vector<std::string> kept;
        for (int index = 0; index < broken->GetControlCount(); ++index)
            kept.push_back(broken->GetControl(index)->GetName());
        EXPECT_EQ(test.kept, kept) << test.file;
        broken->Release();
    }
}

TEST_F(GuiDialogLoader, TheSharedDialogLendsItsImagesAndStaysWhenItFails)
{
    ASSERT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Test.xml", "set"));
    ASSERT_NE(nullptr, KepGuiDialog::GetSharedDialog());
    // The test's own dialog has loaded nothing here, so the image has to come from the shared
    // dialog, and m_dialog confirms that owner.
    const KepGuiImage* frame = dialog->FindImage("Frame");
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(KepGuiDialog::GetSharedDialog(), frame->m_dialog);
    // The failed load still leaves a shared dialog in place, but the earlier images are gone and
    // Frame is no longer found. The pointer held in frame is therefore not used after this call.
    EXPECT_FALSE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_NoDialog.xml", "set"));
    EXPECT_NE(nullptr, KepGuiDialog::GetSharedDialog());
    EXPECT_EQ(nullptr, dialog->FindImage("Frame"));
}

TEST(SampleTheme, TheSharedDialogLoadsWithoutAReport)
{
    // Comes before everything else because the relative paths that follow depend on the current
    // directory. As the first object made, it is also the last destroyed.
    ScopedCurrentDirectory cwd(GuiFixturesPath() + "/Sample");
    std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
    // Tests the pointer before using it, so a file that cannot be opened fails the assertion
    // instead of being dereferenced.
    ASSERT_TRUE(config && config->SelectSection("Default"));
    // Takes its value from the section just selected, and has to be in place before the text and
    // layout files are loaded.
    ScopedDataKey key(config->FindValue("DataKey"));
    GuiReportRecorder reports;
    ScriptedGuiEngine engine;
    RecordingD3DXFactory d3dx;
    engine.files = { "Res/GuiRes/Common" };
    // The shared dialog goes before the resource manager, both before the engine.
    ScopedReset resources(&KepGuiResManager::ResetForTests);
    // Locals are destroyed in reverse order of declaration, so declaring this after the resource
    // manager's reset makes the dialogs go first. Swapping the two lines would turn that round.
    ScopedReset dialogs(&KepGuiDialog::ResetForTests);
    ASSERT_TRUE(KepGuiResManager::CreateDevice(&engine.engine));
    EXPECT_TRUE(KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"));
    EXPECT_TRUE(reports.Reports().empty());
    const KepGuiDialog* shared = KepGuiDialog::GetSharedDialog();
    // A missing image adds a failure with its name and the loop goes on, so a single run lists
    // every gap in the theme.
    for (const char* image :
         { "Button_Normal",  "Button_Over",  "Button_Pressed", "Button_Disabled", "Panel_Frame",
           "Check_Box",      "Check_Mark",   "Radio_Box",      "Radio_Mark",      "Gauge_Track",
           "Gauge_Bar",      "Edit_Frame",   "Scroll_Up",      "Scroll_Down",     "Scroll_Track",
           "Scroll_Thumb",   "Slider_Track", "Slider_Button",  "Combo_Box",       "Combo_Button",
           "Combo_DropDown", "List_Box",     "Highlight",      "Menu_Box",        "Menu_Highlight" })
        EXPECT_NE(nullptr, shared->FindImage(image)) << image;
    // Three cells of 16 by 16 from different rows and columns of the sheet, so a shifted row or
    // column shows up even though every name is found.
    EXPECT_EQ((RECT{ 48, 0, 64, 16 }), shared->FindImage("Button_Disabled")->m_source);
    EXPECT_EQ((RECT{ 112, 32, 128, 48 }), shared->FindImage("Scroll_Track")->m_source);
    EXPECT_EQ((RECT{ 32, 64, 48, 80 }), shared->FindImage("Combo_DropDown")->m_source);

    // Layouts find the theme's texts through the shared dialog, in every language the client offers.
    KepGuiDialog* layout = new KepGuiDialog();
    // This dialog gets no table of its own, so its lookups depend on the one set on the shared
    // dialog.
    layout->Init(nullptr, nullptr);
    for (const char* language : { "_en", "_uk", "_de", "_es", "_fr", "_it" })
    {
        std::unique_ptr<IKepTextTable> table(
            KepTextTableFactory::CreateFromXML(nullptr, "Res/Script/Text/Text_Gui.xml", language));
        // Stops at the first language whose table cannot be made, because the lookups after it
        // would have nothing to read.
        ASSERT_NE(nullptr, table) << language;
        KepGuiDialog::GetSharedDialog()->SetTextTable(table.get());
        for (const char* key : { "GUI_OK", "GUI_CANCEL", "GUI_CLOSE", "TIP_OK", "TIP_CLOSE" })
            EXPECT_NE(nullptr, layout->LookupText(key)) << key << language;
        EXPECT_EQ(nullptr, layout->LookupText("TIP_NOWHERE"));
        // Detached before the unique_ptr frees the table at the end of this pass; the shared
        // dialog would otherwise be left with a pointer to freed memory.
        KepGuiDialog::GetSharedDialog()->SetTextTable(nullptr);
    }
    // Released by hand while the shared dialog and the resource manager still exist, since the
    // scoped resets run only when the test returns.
    layout->Release();
}
