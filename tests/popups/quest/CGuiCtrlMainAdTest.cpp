/*
 * Tests the advert panel by writing its settings file, loading it inside a host dialog and driving
 * it with frame times and command numbers. Each case passes its settings text to Load, which
 * returns a panel ready for use. The cases then read back the tab count, the current tab, the web
 * addresses recorded by pages, or the notifications the bed's owner received. Panel and settings
 * share one temporary folder per test, so a later Load replaces what an earlier one wrote.
 */
#include "client/popups/quest/CGuiCtrlMainAd.h"
#include "client/gui/widgets/controls/KepGuiControlTemplate.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/files/TestPaths.h"
#include "tests/support/handdown/RecordingWebPages.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The panel in a layout of its own under the bed's owner, loaded in a folder holding its layout
// and the advert settings the case writes.
class MainAdTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::string layout = "Res/Script/Gui/GuiCtrl_MainAd.set";
        ASSERT_TRUE(temp.WriteFile(layout, TempDirectory::ReadFile(TestProgramPath("fixtures/gui/Sample/" + layout))));
        host = new KepGuiDialog();
        host->Init(nullptr, KepGuiResManager::GetInstance());
    }

    // TearDown runs before the fixture's members are destroyed, so the host is released while the
    // bed is still alive.
    void TearDown() override { host->Release(); }

    // Loads a panel with these settings (no file when empty).
    CGuiCtrlMainAd* Load(const std::string& settings)
    {
        // One test may call Load several times in the same folder, so a settings file left by the
        // previous call has to go, or the case without a file would read the old values.
        if (settings.empty())
            std::remove(temp.Join("Res/Ad/EU/Main_Ad.ini").c_str());
        else
            EXPECT_TRUE(temp.WriteFile("Res/Ad/EU/Main_Ad.ini", settings));
        ScopedCurrentDirectory folder(temp.Path());
        CGuiCtrlMainAd* panel = new CGuiCtrlMainAd(host);
        host->InitControl(panel);
        KepGuiControlTemplate place;
        place.m_w = 400;
        place.m_h = 300;
        if (!panel->LoadFromXml("cMainAd", nullptr, &place))
            return nullptr;
        host->AddControl(panel);
        panel->OnInit();
        panel->SetOwnerWindow(&bed.Owner());
        return panel;
    }

    // Children 1 to MaxAds are the tab radio buttons, so tab 0 is child 1. Returns the first
    // checked tab, or -1 when none is checked.
    int CheckedTab(CGuiCtrlMainAd* panel) const
    {
        for (int tab = 0; tab < CGuiCtrlMainAd::MaxAds; ++tab)
        {
            if (panel->GetChild(1 + tab)->AsRadioButton()->GetChecked())
                return tab;
        }
        return -1;
    }

    PopupTestBed bed;
    TempDirectory temp;
    KepGuiDialog* host = nullptr;
    RecordingWebPages pages;
};

}

TEST_F(MainAdTest, MaxGivesTheTabCountHeldToOneToTen)
{
    struct Case
    {
        const char* settings;
        int tabs;
    };
    const Case cases[] = {
        { "[Default]\nMax=3\n", 3 },  { "[Default]\nMax=12\n", 10 }, { "[Default]\nMax=0\n", 1 },
        { "[Default]\nMax=-4\n", 1 }, { "[Default]\n", 1 },          { "", 1 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.settings);
        CGuiCtrlMainAd* panel = Load(test.settings);
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(test.tabs, panel->GetTabCount());
        // All ten buttons exist whatever Max says; those at or past the count are expected to be
        // inactive.
        for (int tab = 0; tab < CGuiCtrlMainAd::MaxAds; ++tab)
            EXPECT_EQ(tab < test.tabs, panel->GetChild(1 + tab)->IsActive()) << tab;
        // A whole turn of the tabs, so a count of 0 would have divided by zero.
        for (int step = 0; step <= test.tabs; ++step)
            panel->Update(5.5f);
        EXPECT_GE(panel->GetCurrentTab(), 0);
        EXPECT_LT(panel->GetCurrentTab(), test.tabs);
    }
}

TEST_F(MainAdTest, RotatesEveryFiveSecondsUntilATabIsClicked)
{
    CGuiCtrlMainAd* panel = Load("[Default]\nMax=3\n");
    ASSERT_NE(nullptr, panel);
    struct Step
    {
        float seconds;
        int tab;
        bool turns;
    };
    // A long frame turns one tab and keeps the remainder.
    const Step steps[] = { { 4.9f, 0, false }, { 0.2f, 1, true },  { 4.8f, 1, false }, { 0.2f, 2, true },
                           { 5.0f, 0, true },  { 12.0f, 1, true }, { 2.0f, 1, false }, { 1.0f, 2, true } };
    // The time carried over makes the short steps matter: 4.9 + 0.2 = 5.1 turns to tab 1 and
    // leaves 0.1. Later 0.1 + 12.0 = 12.1 turns once and leaves 2.1, so 2.0 more gives 4.1 and no
    // turn, and the last 1.0 reaches 5.1.
    for (const Step& step : steps)
    {
        panel->Update(step.seconds);
        EXPECT_EQ(step.tab, panel->GetCurrentTab()) << step.seconds;
        if (step.turns)
        {
            EXPECT_EQ(step.tab, CheckedTab(panel)) << step.seconds;
        }
    }
    // Command 3 is the button of tab 2. The click ends the rotation, so even 30 seconds change
    // nothing until OnInit starts it again.
    panel->OnCommand(3);
    EXPECT_FALSE(panel->IsRotating());
    EXPECT_EQ(2, panel->GetCurrentTab());
    panel->Update(30.0f);
    EXPECT_EQ(2, panel->GetCurrentTab());
    panel->OnInit();
    EXPECT_TRUE(panel->IsRotating());
}

TEST_F(MainAdTest, OpensOnlyWebAddressesThroughTheShellsOpener)
{
    CGuiCtrlMainAd* panel = Load("[Default]\nMax=5\nURL_01=https://example.com/news\nURL_02=\n"
                                 "URL_03=C:\\Windows\\notepad.exe\nURL_04=http://example.com/shop\n"
                                 "URL_05=file:///C:/boot.ini\nURL_06=https://example.com/hidden\n");
    ASSERT_NE(nullptr, panel);
    // Commands 11 to 20 stand for adverts 1 to 10. Of the six addresses, the second is empty, the
    // third is a file path, the fifth has the file scheme and the sixth lies beyond Max=5, which
    // leaves two to open.
    for (int ad = 11; ad <= 20; ++ad)
        panel->OnCommand(ad);
    EXPECT_EQ((std::vector<std::string>{ "https://example.com/news", "http://example.com/shop" }), pages.opened);
}

TEST_F(MainAdTest, CloseTellsTheOwner)
{
    CGuiCtrlMainAd* panel = Load("[Default]\nMax=2\n");
    ASSERT_NE(nullptr, panel);
    panel->OnCommand(0);
    EXPECT_EQ((std::vector<PopupNotification>{ { 11, nullptr, 0 } }), bed.Notifications());
}
