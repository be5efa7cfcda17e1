/*
 * Runs the popup on the pet fixture's test bed and compares its controls, packets and message
 * boxes with the account's current character or a made-up one of another player. Open builds and
 * shows the popup, SetCharInfo hands it the character to show, and OnCommand or a click then acts
 * on it. The configuration, game mode, level table and bonus sources are shared by the whole
 * program, so scoped objects put them back when a test ends, even one that stops early.
 */
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/config/CClientConfig.h"
#include "client/config/CLevelExpTable.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/net/GameProtocol.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlStatBar.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/character/IMatchStatsSource.h"
#include "tests/popups/pet/PetFixture.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <cwchar>

// The personal information over the popup test bed: its tabs for one's own and another player's
// character, the experience gauge, the pet's life line, the friend request and the pet feeding.
namespace
{

// The configuration and the game mode as they were, put back when the test has gone.
struct ScopedMyInfoSettings
{
    // Runs when the fixture is destroyed, so a failed assertion that leaves the test early still
    // restores both settings.
    ~ScopedMyInfoSettings()
    {
        g_clientConfig = config;
        g_clientContext.SetGameMode(gameMode);
    }
    // Copied when the object is made, so it must exist before the test changes a setting.
    CClientConfig config = g_clientConfig;
    int gameMode = g_clientContext.GetGameMode();
};

// The player level table loaded from the sample tree for one test.
class ScopedPlayerLevelTable
{
public:
    // The old table is copied here, before Load in the body overwrites the shared one.
    ScopedPlayerLevelTable() : m_saved(g_playerLevelTable)
    {
        // The result is kept for the test to assert, since a constructor cannot use the ASSERT
        // macros.
        loaded = g_playerLevelTable.Load(50, "Res/Script/ETC/LevelExp.xml");
    }
    ~ScopedPlayerLevelTable() { g_playerLevelTable = m_saved; }
    // A second copy would write the saved table back at its own end, perhaps in the middle of a
    // test.
    ScopedPlayerLevelTable(const ScopedPlayerLevelTable&) = delete;
    ScopedPlayerLevelTable& operator=(const ScopedPlayerLevelTable&) = delete;

    bool loaded = false;

private:
    CLevelExpTable m_saved;
};

class MyInfoTest : public PetTest
{
protected:
    // Uses EXPECT and not ASSERT, because ASSERT needs a function that returns void. The popup is
    // also made the bed's target, after it has opened.
    CGuiPopMyInfo* Open()
    {
        CGuiPopMyInfo* popup = bed.Build<CGuiPopMyInfo>();
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }
    // Another player's character with a pet of its own, 1.5 days from the end of its life.
    static CCharInfo OtherPlayer()
    {
        CCharInfo other;
        // Marks the character as not one's own, which is what changes the tabs and shows the
        // friend button.
        other.m_own = 0;
        other.m_charId = 300;
        std::wcscpy(other.m_name, L"Cara");
        std::wcscpy(other.m_pet.m_name, L"Nib");
        other.m_pet.m_life = 30;
        other.m_pet.m_lifeEnd = kDay + kDay / 2;
        other.m_pet.m_alive = 1;
        return other;
    }
    // Gives null when the control is missing or is no stat bar, so callers must assert the result.
    static CGuiCtrlStatBar* Bar(CGuiPopMyInfo* popup, int id)
    {
        return dynamic_cast<CGuiCtrlStatBar*>(popup->GetControl(id));
    }

    ScopedMyInfoSettings m_settings;
};

TEST_F(MyInfoTest, TabsFollowWhoseCharacterItIsAndTheHomeTabFallsBackToTheCharacterTab)
{
    struct Case
    {
        const char* what;
        bool own;
        int gameMode;
        int enablePet;
        // Indexes the tab button names below, while tab is added to IdTabChar. Both uses need the
        // Tab constants to run in the order character, pet, home, records.
        int chosenTab;
        bool homeShown;
        bool petShown;
        int tab;
    };
    // For another's character the home tab is never shown and the pet tab needs game mode 2. A
    // chosen tab that is hidden gives way to the character tab, while the records tab stays
    // chosen.
    const Case cases[] = {
        { "own, home", true, 0, 1, CGuiPopMyInfo::TabHome, true, true, CGuiPopMyInfo::TabHome },
        { "own, pets switched off", true, 0, 0, CGuiPopMyInfo::TabChar, true, false, CGuiPopMyInfo::TabChar },
        { "another's, home chosen", false, 0, 1, CGuiPopMyInfo::TabHome, false, false, CGuiPopMyInfo::TabChar },
        { "another's, pet outside game type 2", false, 0, 1, CGuiPopMyInfo::TabPet, false, false,
          CGuiPopMyInfo::TabChar },
        { "another's, pet in game type 2", false, 2, 1, CGuiPopMyInfo::TabPet, false, true, CGuiPopMyInfo::TabPet },
        { "another's, records", false, 0, 1, CGuiPopMyInfo::TabRecords, false, false, CGuiPopMyInfo::TabRecords },
    };
    CGuiPopMyInfo* popup = Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_clientContext.SetGameMode(c.gameMode);
        g_clientConfig.m_enablePet = c.enablePet;
        // One's own character comes first, so that the wanted tab can be clicked. The other
        // player's then replaces it with that tab still chosen, which is where the fallback has to
        // act.
        popup->SetCharInfo(*g_userInfo.GetCurrentChar());
        const char* const tabs[] = { "btTabChar", "btTabPet", "btTabMyHome", "btTabRecords" };
        ASSERT_TRUE(bed.Click(tabs[c.chosenTab]));
        if (!c.own)
            popup->SetCharInfo(OtherPlayer());
        EXPECT_EQ(c.own, popup->IsOwn());
        EXPECT_EQ(c.homeShown, Shown(popup->GetControl(CGuiPopMyInfo::IdTabMyHome)));
        EXPECT_EQ(c.petShown, Shown(popup->GetControl(CGuiPopMyInfo::IdTabPet)));
        EXPECT_EQ(c.tab, popup->GetTab());
        // The fallback must move the check mark as well as the stored tab.
        EXPECT_TRUE(popup->GetControl(CGuiPopMyInfo::IdTabChar + c.tab)->AsCheckBox()->GetChecked());
        EXPECT_EQ(!c.own, Shown(popup->GetControl(CGuiPopMyInfo::IdMakeFriend)));
    }
}

TEST_F(MyInfoTest, TheExperienceGaugeIsFullAtLevel50WithTheExperienceInTheLevelTwice)
{
    ScopedPlayerLevelTable table;
    ASSERT_TRUE(table.loaded);
    struct Case
    {
        int level;
        int experience;
    };
    // Both amounts start from the table's own total for the level, so the test holds whatever
    // numbers the sample table has.
    const Case cases[] = { { 50, g_playerLevelTable.GetExp(50) + 1234 }, { 10, g_playerLevelTable.GetExp(10) + 7 } };
    CGuiPopMyInfo* popup = Open();
    KepGuiGauge* gauge = popup->GetControl(CGuiPopMyInfo::IdExpGauge)->AsGauge();
    ASSERT_NE(nullptr, gauge);
    EXPECT_EQ(100, gauge->GetRange());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        CCharInfo* current = g_userInfo.GetCurrentChar();
        // Changes the account's shared record, and SetCharInfo then passes the changed record to
        // the popup.
        current->m_level = uint8_t(c.level);
        current->m_experience = c.experience;
        popup->SetCharInfo(*current);
        const int inLevel = g_playerLevelTable.GetExpInLevel(c.level, c.experience);
        if (c.level == 50)
        {
            EXPECT_EQ(100, gauge->GetValue());
            // At level 50 there is no next level to fill, so the text repeats the experience where
            // the range would stand.
            EXPECT_EQ(std::to_wstring(inLevel) + L" / " + std::to_wstring(inLevel), TextOf(gauge));
        }
        else
        {
            const int range = g_playerLevelTable.GetLevelExpRange(c.level);
            // Multiplied before dividing, since whole numbers lose the fraction: 7 of 200 gives
            // 700 / 200 = 3, while 7 / 200 first would give 0.
            EXPECT_EQ(inLevel * 100 / range, gauge->GetValue());
            EXPECT_EQ(std::to_wstring(inLevel) + L" / " + std::to_wstring(range), TextOf(gauge));
        }
        EXPECT_EQ(std::to_wstring(c.experience), TextOf(popup->GetControl(CGuiPopMyInfo::IdExp)));
    }
}

TEST_F(MyInfoTest, ThePetLifeLineCountsWholeDaysOfTheShownCharactersPet)
{
    // The account's current pet lives ten days more; the other player's pet a day and a half.
    GivePets({ Living(0, L"Bolt") }, 0);
    // Without this game mode the other player's pet tab would be hidden and the popup would fall
    // back to the character tab.
    g_clientContext.SetGameMode(CGuiPopMyInfo::PetGameType);
    CGuiPopMyInfo* popup = Open();
    popup->SetCharInfo(OtherPlayer());
    popup->OnCommand(CGuiPopMyInfo::IdTabPet);
    CGuiCtrlStatBar* life = Bar(popup, CGuiPopMyInfo::IdPetLife);
    ASSERT_NE(nullptr, life);
    // A day and a half counts as 1, because the started day is cut off. The maximum is the pet's
    // m_life of 30.
    EXPECT_EQ(1, life->GetValue());
    EXPECT_EQ(30, life->GetMaximum());
    // Gives a refresh of the line time to run. One that read the account's pet would change the 1
    // to 10.
    bed.Frames(3, 600.0f);
    EXPECT_EQ(1, life->GetValue()) << "the other player's pet, not the account's";

    // The same open popup changes back to one's own character, so the line must now follow the
    // account's pet.
    popup->SetCharInfo(*g_userInfo.GetCurrentChar());
    popup->OnCommand(CGuiPopMyInfo::IdTabPet);
    bed.Frames(2, 600.0f);
    EXPECT_EQ(10, life->GetValue()) << "one's own character: the current pet";
}

TEST_F(MyInfoTest, AskingForFriendshipWaitsFiveSecondsForTheAnswer)
{
    CGuiPopMyInfo* popup = Open();
    popup->SetCharInfo(OtherPlayer());
    popup->OnCommand(CGuiPopMyInfo::IdMakeFriend);
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kFriendRequest).size());
    // The expected body is the name as two-byte units, low byte first, with a zero unit at the
    // end: 43 00 61 00 72 00 61 00 00 00.
    std::vector<uint8_t> body;
    for (wchar_t unit : std::wstring(L"Cara"))
    {
        // Taking just the low byte is enough here, as the name has plain ASCII letters.
        body.push_back(uint8_t(unit));
        body.push_back(0);
    }
    body.push_back(0);
    body.push_back(0);
    EXPECT_EQ(body, PacketsOf(GameProtocol::kFriendRequest)[0].body);
    // No reply was queued, so the wait runs out. That leaves the message box and an open popup.
    ASSERT_EQ(1u, bed.Waits().size());
    EXPECT_EQ(GameProtocol::kFriendRequestResult, bed.Waits()[0].command);
    EXPECT_EQ(5000u, bed.Waits()[0].timeout);
    EXPECT_EQ("MSG_NO_RESPONSE_FROM_SERVER", LastBoxKey());
    EXPECT_TRUE(popup->IsOpen());
}

TEST_F(MyInfoTest, FeedingThePetSendsTheUidOfThePetItemSlotTheBoxAskedAbout)
{
    struct Case
    {
        int button;
        int slot;
        uint32_t uid;
    };
    // The refresh button uses item slot 0 and the feed button slot 1. The four bytes of each uid
    // differ, so a cut or reversed number would show.
    const Case cases[] = { { CGuiPopMyInfo::IdPetRefresh, 0, 0x01020304 },
                           { CGuiPopMyInfo::IdPetFeed, 1, 0x0A0B0C0D } };
    GivePets({ Living(0, L"Bolt") }, 0);
    CGuiPopMyInfo* popup = Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        g_userInfo.GetCurrentChar()->m_petItemSlots[c.slot] = int32_t(c.uid);
        popup->OnCommand(c.button);
        ASSERT_FALSE(bed.Boxes().empty());
        // The box carries the feeding code for its yes answer, so nothing needs to be sent before
        // the answer.
        EXPECT_EQ(CGuiPopMyInfo::NotifyFeedPet, bed.Boxes().back().yes.m_code);
        // The slot changes while the box is up: the answer feeds what was asked about.
        g_userInfo.GetCurrentChar()->m_petItemSlots[c.slot] = 99;
        // Counted before the answer, because the packet of the first case is still in the list
        // during the second.
        const size_t sent = PacketsOf(GameProtocol::kFeedPet).size();
        ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
        ASSERT_EQ(sent + 1, PacketsOf(GameProtocol::kFeedPet).size());
        std::vector<uint8_t> body;
        PopupTestBed::AddInt(&body, int(c.uid));
        EXPECT_EQ(body, PacketsOf(GameProtocol::kFeedPet).back().body);
    }
}

TEST_F(MyInfoTest, TheCloseButtonTellsTheOwner)
{
    CGuiPopMyInfo* popup = Open();
    popup->OnCommand(CGuiPopMyInfo::IdOK);
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_FALSE(bed.Notifications().empty());
    // The owner learns of the closing through the last notification, after the popup has already
    // shut.
    EXPECT_EQ(CGuiPopMyInfo::NotifyClosed, bed.Notifications().back().code);
}

// The match's local player with a live bonus of its own, when there is one.
class LocalMatchPlayer : public IMatchStatsSource
{
public:
    // Returns false and leaves both outputs untouched when there is no player, so the caller has
    // to check the result before it reads them.
    bool GetLocalPlayerInfo(int32_t* hpBonus, uint8_t* bonus) override
    {
        if (!present)
            return false;
        *hpBonus = 30;
        // A different bonus for each stat, 10 to 13, shows a mix-up of stats: on a base of 20 they
        // read 30, 31, 32 and 33.
        for (int stat = 0; stat < CCharInfo::StatCount; ++stat)
            bonus[stat] = uint8_t(10 + stat);
        return true;
    }
    bool present = false;
};

// The local map character's worn parts as the personal information reads them (0 without one).
class LocalMapCharacter : public ICharacterViewSource
{
public:
    // Added to the HP: 300 + 5 gives the 305 of the second case.
    int32_t GetPartsEffectSum() override { return present ? 5 : 0; }
    // One byte for each stat with STR lowest, so 0x01020304 adds 4, 3, 2 and 1 and the stats read
    // 24, 23, 22 and 21.
    uint32_t GetPartsEffectBytes() override { return present ? 0x01020304u : 0u; }
    bool present = false;
};

TEST_F(MyInfoTest, TheStatsCarryTheMatchPlayersBonusElseTheLocalMapCharactersWornParts)
{
    struct Case
    {
        const char* what;
        bool matchPlayer;
        bool mapCharacter;
        std::vector<std::wstring> shown; // HP, STR, STA, DEX, WIL
    };
    // The character's own: HP 300 and 20 of each stat.
    const Case cases[] = {
        { "the match's local player first", true, true, { L"330", L"30", L"31", L"32", L"33" } },
        { "in the house room the map character's parts", false, true, { L"305", L"24", L"23", L"22", L"21" } },
        { "neither: no bonus", false, false, { L"300", L"20", L"20", L"20", L"20" } },
    };
    LocalMatchPlayer match;
    LocalMapCharacter map;
    // Declared after the two sources, so these are destroyed first and the pointers are withdrawn
    // while the objects still exist.
    ScopedHandDown<IMatchStatsSource, SetMatchStatsSource> handedMatch{ &match };
    ScopedHandDown<ICharacterViewSource, SetCharacterViewSource> handedViews{ &map };
    CCharInfo* current = g_userInfo.GetCurrentChar();
    current->m_hp = 300;
    // An equal base for the four stats leaves the bonus as the sole difference between them.
    for (uint8_t& stat : current->m_stats)
        stat = 20;
    CGuiPopMyInfo* popup = Open();
    CGuiCtrlCharStats* stats = dynamic_cast<CGuiCtrlCharStats*>(popup->GetControl(CGuiPopMyInfo::IdStats));
    ASSERT_NE(nullptr, stats);
    for (const Case& c : cases)
    {
        match.present = c.matchPlayer;
        map.present = c.mapCharacter;
        // The sources changed just above, so the character is set again to make the panel read its
        // bonus anew.
        popup->SetCharInfo(*current);
        // Starts with the HP text and then adds the stats in id order, to match the order of the
        // expected list.
        std::vector<std::wstring> shown = { stats->GetChildStatic(CGuiCtrlCharStats::IdHpText)->GetText() };
        for (int stat = 0; stat < CCharInfo::StatCount; ++stat)
            shown.push_back(stats->GetChildStatic(CGuiCtrlCharStats::IdFirstStatText + stat)->GetText());
        EXPECT_EQ(c.shown, shown) << c.what;
    }
}

}
