/*
 * Tests the option popup and the key assignment popup it owns by clicking buttons by name in a
 * test bed, then reading back controls, stored options, chat macros and the saved file. The
 * fixture stores known options before it builds and opens the popup, so each fixture test starts
 * from the same visible state. The sound double and the cursor clip double write into one list of
 * entries, so the order of volume and clip calls can be checked together. Saving shows up as
 * Save/Option.ini below a temporary current directory.
 */
#include "client/popups/options/CGuiPopOption.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/ICursorClip.h"
#include "client/data/ChatMacros.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/options/CGuiPopAssignKey.h"
#include "tests/support/engine/MockKepEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/platform/ScriptedKepInput.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The cursor clip, logged into the sound double's entries to keep one order.
struct ClipDouble : public ICursorClip
{
    explicit ClipDouble(RecordingClientSound* log) : sound(log) {}

    BOOL ClipCursorToWindow(HWND window) override
    {
        // Only null or not null is logged, so an entry tells a release from a clip but not which
        // window was passed.
        sound->entries.push_back(window == nullptr ? "clip none" : "clip window");
        return TRUE;
    }

    // Not owned; the log has to outlive the double.
    RecordingClientSound* sound;
};

HWND const kEngineWindow = reinterpret_cast<HWND>(0x1234);

class OptionPopupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These differ from the stored 40 and 60 below, so a later 25 or 75 can be traced to the
        // sound double and not to the options.
        sound.bgmVolume = 25;
        sound.effectVolume = 75;
        ON_CALL(engine, GetWindowHandle()).WillByDefault(testing::Return(kEngineWindow));
        CClientOptions& options = g_clientContext.GetOptions();
        // The options have to be in place before the popup opens, since opening fills the controls
        // from them.
        options.m_bgmVolume = 40;
        options.m_effectVolume = 60;
        options.m_graphicObject = 1;
        options.m_graphicTexture = 0;
        options.m_graphicShadow = 0;
        options.m_windowed = 1;
        options.m_screenShotFormat = 1;
        options.m_clipCursor = 1;
        // 6 is the value of language position 3, so the opened popup checks the fourth language
        // button.
        g_clientContext.SetLanguageOption(6);
        for (int i = 0; i < CGuiPopOption::MacroCount; ++i)
            g_clientContext.SetChatMacro(i, (L"macro " + std::to_wstring(i)).c_str());
        // Built and checked while the current directory is still the original one; the switch to
        // the temporary folder comes only after that.
        popup = bed.Build<CGuiPopOption>();
        ASSERT_NE(nullptr, popup->GetLayout());
        // Saving writes Save/: a folder of the test's own, not the shared sample tree.
        saveFolder.reset(new ScopedCurrentDirectory(temp.Path()));
        ASSERT_TRUE(bed.Open(popup));
        // Drops whatever building and opening logged, so the tests compare only the entries they
        // cause themselves.
        sound.Clear();
    }

    // Ends the directory switch before the members are destroyed, so the temporary folder is no
    // longer current when temp goes.
    void TearDown() override { saveFolder.reset(); }

    // Id 4 is the bgm volume and id 5 the effect volume.
    KepGuiSlider* Slider(int id) { return popup->GetControl(id)->AsSlider(); }
    // Takes the group id from the named button and asks the layout which member of that group is
    // checked. The answer is a position counted from 0, so 1 for "radObject1" means the group's
    // second button.
    int Checked(const char* firstOfGroup)
    {
        return popup->GetLayout()->GetCheckedRadioIndex(bed.Find(firstOfGroup)->GetGroupID());
    }
    bool IsChecked(const char* name) { return bed.Find(name)->AsRadioButton()->GetChecked(); }
    // An empty read counts as not saved. The file stays once written, so a test that expects no
    // saving has to ask before any OK click.
    bool Saved() const { return !TempDirectory::ReadFile(temp.Join("Save/Option.ini")).empty(); }

    PopupTestBed bed;
    RecordingClientSound sound;
    // Declared after sound, whose address it keeps. The two links below come after engine and
    // clip, so they are destroyed before the doubles they point at.
    ClipDouble clip{ &sound };
    // The engine whose window the saving clips the cursor to.
    testing::NiceMock<MockKepEngine> engine;
    ScopedHandDown<IKepEngine, SetDisplayEngine> engineLink{ &engine };
    ScopedHandDown<ICursorClip, SetCursorClip> clipLink{ &clip };
    ScriptedKepInput input;
    TempDirectory temp;
    std::unique_ptr<ScopedCurrentDirectory> saveFolder;
    CGuiPopOption* popup = nullptr;
};

}

TEST_F(OptionPopupTest, OpeningShowsTheStoredOptionsInEveryGroup)
{
    EXPECT_EQ(40, Slider(4)->GetValue());
    EXPECT_EQ(60, Slider(5)->GetValue());
    // Object and texture positions run from the highest value down, position = 2 - value: the
    // stored 1 checks position 1 and the stored texture 0 checks position 2.
    EXPECT_EQ(1, Checked("radObject1"));
    EXPECT_EQ(2, Checked("radTexture1"));
    // Shadow has its "on" button first: the stored 0 checks radShadow2, and radShadow1 is saved as
    // 1.
    EXPECT_TRUE(IsChecked("radShadow2"));
    EXPECT_TRUE(IsChecked("radWindowed1"));
    EXPECT_EQ(1, Checked("radScreenShot1"));
    EXPECT_EQ(1, Checked("radClipCursor1"));
    EXPECT_EQ(3, Checked("radLangEU_00"));
    // The macro edit boxes have the ids 24 to 33, so id 27 is macro 27 - 24 = 3.
    EXPECT_STREQ(L"macro 3", popup->GetControl(27)->AsEditBox()->GetText());
    EXPECT_STREQ(L"macro 0", GetChatMacros()->m_lines[0]);
    EXPECT_TRUE(sound.entries.empty());
}

TEST_F(OptionPopupTest, LanguagePositionsMapToTheirStoredValues)
{
    // Indexed by position. Adding a language means adding its value here too, or the loop would
    // read past the end of the array.
    const int expected[] = { -1, 4, 2, 6, 5, 7 };
    for (int position = 0; position < CGuiPopOption::LanguageCount; ++position)
        EXPECT_EQ(expected[position], CGuiPopOption::GetLanguageValue(position)) << position;
    // Positions outside 0 to 5 give -1, the same value as position 0, so a result of -1 does not
    // tell the two apart.
    EXPECT_EQ(-1, CGuiPopOption::GetLanguageValue(6));
    EXPECT_EQ(-1, CGuiPopOption::GetLanguageValue(-1));
}

TEST_F(OptionPopupTest, SlidersChangeTheLiveVolumesAndOnlyOkKeepsThem)
{
    struct Case
    {
        const char* button;
        std::vector<std::string> afterClose;
        int storedBgm;
        int storedEffect;
        bool saved;
    };
    // Cancel puts the old volumes back into the sound, 40 and 60. OK stores both new volumes but
    // logs only the bgm, followed by the saving's release and clip. The cancel case must stay
    // first, because the file written by OK would make Saved() true for a later case.
    const Case cases[] = {
        { "btCancel", { "bgm 40 deferred", "effect 60" }, 40, 60, false },
        { "btOK", { "bgm 30", "clip none", "clip window" }, 30, 90, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.button);
        // Puts the starting volumes back, so no case depends on what the one before it stored.
        g_clientContext.GetOptions().m_bgmVolume = 40;
        g_clientContext.GetOptions().m_effectVolume = 60;
        // The first pass finds the popup open from SetUp; the second has to open it again after
        // the cancel.
        if (!popup->IsOpen())
        {
            ASSERT_TRUE(bed.Open(popup));
        }
        sound.Clear();
        // Both changes must reach the sound double at once, before a button is clicked.
        Slider(4)->SetValue(30, true);
        Slider(5)->SetValue(90, true);
        EXPECT_EQ((std::vector<std::string>{ "bgm 30 deferred", "effect 90" }), sound.entries);
        sound.Clear();
        ASSERT_TRUE(bed.Click(test.button));
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(test.afterClose, sound.entries);
        EXPECT_EQ(test.storedBgm, g_clientContext.GetOptions().m_bgmVolume);
        EXPECT_EQ(test.storedEffect, g_clientContext.GetOptions().m_effectVolume);
        EXPECT_EQ(test.saved, Saved());
        bed.Frames(1, 16.0f);
    }
}

TEST_F(OptionPopupTest, DefaultButtonsChangeOnlyTheControlsUntilOk)
{
    ASSERT_TRUE(bed.Click("btDefaultVideo"));
    ASSERT_TRUE(bed.Click("btDefaultETC"));
    ASSERT_TRUE(bed.Click("btDefaultMacro"));
    ASSERT_TRUE(bed.Click("btDefaultLangEU"));
    // Position 0 would be saved as object value 2, while the stored value is still 1. That
    // difference lets the checks after the cancel show that nothing was stored.
    EXPECT_EQ(0, Checked("radObject1"));
    EXPECT_EQ(0, Checked("radTexture1"));
    EXPECT_TRUE(IsChecked("radShadow1"));
    EXPECT_TRUE(IsChecked("radWindowed1"));
    EXPECT_EQ(0, Checked("radScreenShot1"));
    EXPECT_EQ(0, Checked("radClipCursor1"));
    EXPECT_EQ(0, Checked("radLangEU_00"));
    // The key has a digit zero after POP and has to be looked up that way. The null check matters
    // because EXPECT_STREQ accepts two null pointers as equal.
    const wchar_t* firstDefault = g_clientContext.GetText("GUI_POP0PTION_MACRO_01");
    ASSERT_NE(nullptr, firstDefault);
    EXPECT_STREQ(firstDefault, popup->GetControl(24)->AsEditBox()->GetText());
    EXPECT_STREQ(g_clientContext.GetText("GUI_POP0PTION_MACRO_10"), popup->GetControl(33)->AsEditBox()->GetText());

    // After the cancel each option must still hold what SetUp wrote.
    ASSERT_TRUE(bed.Click("btCancel"));
    const CClientOptions& options = g_clientContext.GetOptions();
    EXPECT_EQ(1, options.m_graphicObject);
    EXPECT_EQ(0, options.m_graphicTexture);
    EXPECT_EQ(0, options.m_graphicShadow);
    EXPECT_EQ(1, options.m_screenShotFormat);
    EXPECT_EQ(1, options.m_clipCursor);
    EXPECT_EQ(6, g_clientContext.GetLanguageOption());
    EXPECT_STREQ(L"macro 0", g_clientContext.GetChatMacro(0));
    EXPECT_FALSE(Saved());
}

TEST_F(OptionPopupTest, DefaultSoundSetsTheLiveVolumesAndTheSliders)
{
    ASSERT_TRUE(bed.Click("btDefaultSound"));
    // One entry for each volume, although the sliders move as well: setting them from the button
    // must not arrive as a second volume change.
    EXPECT_EQ((std::vector<std::string>{ "bgm 25", "effect 75" }), sound.entries);
    EXPECT_EQ(25, Slider(4)->GetValue());
    EXPECT_EQ(75, Slider(5)->GetValue());
    // The stored volume stays at 40, since only OK writes the options.
    EXPECT_EQ(40, g_clientContext.GetOptions().m_bgmVolume);
}

TEST_F(OptionPopupTest, OkStoresEveryGroupReleasesTheClipFirstAndSaves)
{
    ASSERT_TRUE(bed.Click("btDefaultVideo"));
    ASSERT_TRUE(bed.Click("btDefaultETC"));
    ASSERT_TRUE(bed.Click("btDefaultMacro"));
    ASSERT_TRUE(bed.Click("btOK"));
    const CClientOptions& options = g_clientContext.GetOptions();
    // The defaults checked position 0 in both groups, and position 0 is saved as 2 - 0 = 2.
    EXPECT_EQ(2, options.m_graphicObject);
    EXPECT_EQ(2, options.m_graphicTexture);
    EXPECT_EQ(1, options.m_graphicShadow);
    EXPECT_EQ(1, options.m_windowed);
    EXPECT_EQ(0, options.m_screenShotFormat);
    EXPECT_EQ(0, options.m_clipCursor);
    // The language default was not clicked, so position 3 is still checked and goes back to the
    // same 6.
    EXPECT_EQ(6, g_clientContext.GetLanguageOption());
    // Its own release comes before the saving's release and re-clip.
    EXPECT_EQ((std::vector<std::string>{ "bgm 40", "clip none", "clip none", "clip window" }), sound.entries);
    EXPECT_STREQ(g_clientContext.GetText("GUI_POP0PTION_MACRO_01"), g_clientContext.GetChatMacro(0));
    // The new text has to reach the chat macro lines too, not only the client context.
    EXPECT_STREQ(g_clientContext.GetText("GUI_POP0PTION_MACRO_01"), GetChatMacros()->m_lines[0]);
    EXPECT_TRUE(Saved());
    // SetUp stored 1, so finding 0 in the file shows that the options are stored before the file
    // is written.
    EXPECT_NE(std::string::npos, TempDirectory::ReadFile(temp.Join("Save/Option.ini")).find("ScreenShotFormat=0"));
}

TEST_F(OptionPopupTest, AnUnknownStoredLanguageChecksTheFirstPositionAndSavesMinusOne)
{
    // The popup is closed and opened again because the language is read at opening; setting it
    // while open would leave the checked button as it is.
    ASSERT_TRUE(bed.Click("btCancel"));
    bed.Frames(1, 16.0f);
    // 3 is none of the values -1, 4, 2, 6, 5 and 7, so no position matches and position 0 is
    // checked. OK then saves that position's value, -1, and the stored 3 is lost.
    g_clientContext.SetLanguageOption(3);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(0, Checked("radLangEU_00"));
    ASSERT_TRUE(bed.Click("btOK"));
    EXPECT_EQ(-1, g_clientContext.GetLanguageOption());
}

TEST_F(OptionPopupTest, KeyButtonsOpenTheKeyAssignmentForTheirId)
{
    // The order matters: the button at place i has the control id 34 + i, so btKey_Item is 36 and
    // btKey_Down is 41.
    const char* const keys[] = { "btKey_Lob",  "btKey_Stroke", "btKey_Item", "btKey_Skill",
                                 "btKey_Left", "btKey_Right",  "btKey_Up",   "btKey_Down" };
    CGuiPopAssignKey& assign = popup->GetAssignKeyPopup();
    ASSERT_NE(nullptr, assign.GetLayout());
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(keys[i]);
        // Points the bed back at the option popup, which owns these buttons, before each click.
        bed.SetTarget(popup);
        ASSERT_TRUE(bed.Click(keys[i]));
        EXPECT_TRUE(assign.IsOpen());
        EXPECT_EQ(34 + i, assign.GetKeyIndex());
        EXPECT_EQ(&assign, popup->GetActivePopup());
        // Closed by hand, so the next pass proves that its own button opened the popup.
        assign.SetOpen(false);
        bed.Frames(1, 16.0f);
    }
}

TEST_F(OptionPopupTest, KeyAssignmentClosesOnTheReleaseOfAListedKeyOnly)
{
    struct Case
    {
        int code;
        bool closes;
    };
    // 14 Backspace and 211 Delete are listed; 1 Escape, 15 Tab, 28 Enter and 59 F1 are not.
    const Case cases[] = { { 14, true }, { 12, true },  { 57, true },  { 179, true }, { 211, true },
                           { 1, false }, { 15, false }, { 28, false }, { 59, false }, { 212, false } };
    CGuiPopAssignKey& assign = popup->GetAssignKeyPopup();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.code);
        // Settles the keys before the popup may be opened again, so the previous case's release
        // does not count for this one.
        input.Settle();
        // A listed key has closed the popup and it must be opened again; after an unlisted key it
        // is still open and is used as it stands.
        if (!assign.IsOpen())
        {
            ASSERT_TRUE(popup->OpenPopup(&assign, true));
        }
        // A frame without a release must leave the popup open, so a close seen below can only come
        // from the key.
        bed.Frames(1, 16.0f);
        ASSERT_TRUE(assign.IsOpen());
        input.ReleaseKey(test.code);
        bed.Frames(1, 16.0f);
        EXPECT_EQ(!test.closes, assign.IsOpen());
    }
    input.Settle();
    bed.SetTarget(&assign);
    // The last case, 212, leaves the popup open, so this opens it only if the cases are reordered
    // to end with a listed key.
    if (!assign.IsOpen())
    {
        ASSERT_TRUE(popup->OpenPopup(&assign, true));
    }
    bed.SetInputWindow(&assign);
    // The button's name is spelt btCancle, and the click has to use that spelling.
    ASSERT_TRUE(bed.Click("btCancle"));
    EXPECT_FALSE(assign.IsOpen());
}

TEST(AssignKeyTable, HoldsTheSixtySixListedCodesOnceEach)
{
    const AssignKeyEntry* table = CGuiPopAssignKey::GetKeyTable();
    std::vector<int> codes;
    for (int i = 0; i < CGuiPopAssignKey::KeyCount; ++i)
    {
        // Looks only among the codes before this one, so the index printed on a failure is that of
        // the second of two equal codes.
        EXPECT_EQ(codes.end(), std::find(codes.begin(), codes.end(), table[i].m_code)) << i;
        codes.push_back(table[i].m_code);
    }
    EXPECT_STREQ(L"Backspace", table[2].m_name);
    EXPECT_EQ(14, table[2].m_code);
    // Checks the last entry through KeyCount, so a count that no longer matches the table's end
    // shows up here.
    EXPECT_EQ(211, table[CGuiPopAssignKey::KeyCount - 1].m_code);
    EXPECT_STREQ(L"Delete", table[CGuiPopAssignKey::KeyCount - 1].m_name);
}
