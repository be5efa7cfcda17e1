/*
 * Tests the map popup that shows tutorials, challenges and mini games and starts them. A double
 * serves as both the popup's data source and the global stage switcher, so one object supplies the
 * records and collects the scene changes. Show opens a location and turns to a page, and the cases
 * then read the controls or send a start command. A start leaves its traces in the process-wide
 * match setup, the client context, the sent packets and the recorded scenes, which is why the
 * fixture resets and restores the setup around the tests.
 */
#include "client/popups/quest/CGuiPopMapGameMode.h"
#include "client/config/CClientContext.h"
#include "client/data/CMatchSetup.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/IStageSwitcher.h"
#include "client/popups/quest/IMapModeSource.h"
#include "tests/popups/shop/ShopFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

// The single-mode stage as the popup sees it: a tutorial (1), a challenge location (2) of three
// challenges and a mini game (3); the log marks challenge 102 done. The match it sets up and the
// stage changes asked for (handed down while it lives) are recorded.
class SingleModeDouble : public IMapModeSource, public IStageSwitcher
{
public:
    // Takes over the global stage switcher for its lifetime and remembers the one before, which
    // the destructor puts back so that later tests don't reach a dead object.
    SingleModeDouble() : m_previousSwitcher(GetStageSwitcher()) { SetStageSwitcher(this); }
    ~SingleModeDouble() override { SetStageSwitcher(m_previousSwitcher); }

    const MapQuestLocation* FindLocation(int id) override
    {
        auto found = locations.find(id);
        return found != locations.end() ? &found->second : nullptr;
    }
    const MapQuestChallenge* FindChallenge(int index) override
    {
        auto found = challenges.find(index);
        return found != challenges.end() ? &found->second : nullptr;
    }
    // Only log 1 has entries; other log numbers report size 0 and give null entries.
    int GetQuestLogSize(int logIndex) override { return logIndex == 1 ? static_cast<int>(log.size()) : 0; }
    const MapQuestLogEntry* GetQuestLogEntry(int logIndex, int n) override
    {
        return logIndex == 1 && n >= 0 && n < static_cast<int>(log.size()) ? &log[n] : nullptr;
    }
    void SortQuestLog(int, int, bool) override {}
    void ResetSelectedLocation() override { ++locationResets; }
    void ChangeScene(SceneKind scene) override { scenes.push_back(scene); }

    std::map<int, MapQuestLocation> locations;
    std::map<int, MapQuestChallenge> challenges;
    std::vector<MapQuestLogEntry> log;
    std::vector<SceneKind> scenes;
    int locationResets = 0;

private:
    IStageSwitcher* m_previousSwitcher;
};

// Builds a record whose fixed values (level 5, skill 4, 50 experience, 100 gold) the cases expect
// to see again as text or in the match setup. Callers vary only what decides the outcome. The
// rewards are copied without a bounds check, so they must fit m_rewards.
MapQuestChallenge Challenge(int index, int restriction, int opponentKind, int model,
                            std::vector<MapQuestReward> rewards, bool repeat)
{
    MapQuestChallenge challenge = {};
    challenge.m_index = index;
    challenge.m_level = 5;
    challenge.m_levelRestriction = restriction;
    challenge.m_npcAILevel = 4;
    challenge.m_gameMode = 1;
    challenge.m_rewardExp = 50;
    challenge.m_rewardGold = 100;
    challenge.m_itemRewardRepeat = repeat;
    challenge.m_rewardCount = static_cast<int>(rewards.size());
    for (size_t i = 0; i < rewards.size(); ++i)
        challenge.m_rewards[i] = rewards[i];
    challenge.m_opponentKind = opponentKind;
    challenge.m_opponentModel = model;
    std::strcpy(challenge.m_successCondition, "QUEST_CONDITION_WIN_ONE");
    challenge.m_tennisCourt = 2;
    // Every third part is -1, meaning nothing worn there: parts 0 to 3 become -1, 301, 302, -1.
    // The start test relies on this pattern.
    for (int i = 0; i < MapQuestChallenge::PartCount; ++i)
        challenge.m_npcParts[i] = i % 3 == 0 ? -1 : 300 + i;
    challenge.m_hp = 200;
    challenge.m_str = 10;
    challenge.m_sta = 11;
    challenge.m_dex = 12;
    challenge.m_wil = 13;
    return challenge;
}

// Rewards name sample catalogue products: 201 (Spiky Hair) is in it, 999 is not.
void FillFixture(SingleModeDouble* fixture)
{
    // The last two numbers are the first and last challenge index, so location 2 with 100 to 102
    // has three pages. No challenge records exist for 7 or 200.
    fixture->locations[1] = { 1, 0, 7, 7 };
    fixture->locations[2] = { 2, 1, 100, 102 };
    fixture->locations[3] = { 3, 2, 200, 200 };
    // Challenges 100 and 101 require level 3 and 102 requires level 20, which puts the test
    // character's level 10 between them. The opponent kind is 0 for a character and 1 for a pet.
    fixture->challenges[100] = Challenge(100, 3, 0, 2, {}, false);
    fixture->challenges[101] = Challenge(101, 3, 1, 1, { { 201, 1, 2 }, { 999, 3, 3 } }, false);
    fixture->challenges[102] = Challenge(102, 20, 0, 4, { { 201, 1, 1 }, { 201, 2, 2 }, { 201, 3, 3 } }, true);
    fixture->log = { { 100, 1, 5, 0, 0, false }, { 101, 1, 5, 0, 2, false }, { 102, 1, 5, 1, 1, true } };
}

// Adds the popup, its data double and a level 10 character to the shop fixture. The helpers
// translate between control numbers and what a case wants to know.
class MapGameModeTest : public ShopTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function, so this macro is needed
        // to stop here as well.
        ASSERT_NO_FATAL_FAILURE(ShopTest::SetUp());
        ClearSetup();
        FillFixture(&fixture);
        AddCurrentCharacter(0, 7, L"Ace", true)->m_level = 10;
        popup = bed.Build<CGuiPopMapGameMode>();
        ASSERT_NE(nullptr, popup->GetLayout());
        popup->SetSource(&fixture);
    }

    // A doubles setup with fresh sides, which a challenge start turns into singles against side 0.
    static void ClearSetup()
    {
        CMatchSetup* setup = CMatchSetup::GetInstance();
        setup->m_singles = 0;
        setup->m_sides[0] = CMatchSide();
        setup->m_sides[1] = CMatchSide();
    }

    std::wstring Line(int line) const { return popup->GetStatic(10 + line)->GetText(); }
    std::wstring Text(const char* key) const { return g_clientContext.GetText(key); }
    // The requests 8712 sent (the context's game-mode change sends one of its own).
    std::vector<PopupPacket> ChallengePackets() const
    {
        std::vector<PopupPacket> packets;
        for (const PopupPacket& packet : bed.Packets())
        {
            if (packet.command == CGuiPopMapGameMode::ChallengeStartCommand)
                packets.push_back(packet);
        }
        return packets;
    }
    bool Icon(int i) const { return popup->GetControl(8 + i)->IsActive(); }
    D3DCOLOR RestrictionColour() const { return popup->GetControl(12)->GetElement(0)->State(0).m_textColor; }

    // Opens the location as the stage does (the popup is modal, so it is closed meanwhile) and
    // turns to the page.
    void Show(int location, int page)
    {
        if (popup->IsOpen())
        {
            popup->SetOpen(false);
            bed.Frames(1, 16.0f);
        }
        ASSERT_TRUE(popup->SetMapStage(location));
        ASSERT_TRUE(bed.Open(popup));
        // Command 6 goes forward and 5 back. The page must exist in the location: forward on the
        // last page stays there, so asking for a later one would never end this loop.
        while (popup->GetPage() < page)
            popup->OnCommand(6);
        while (popup->GetPage() > page)
            popup->OnCommand(5);
    }

    // The process-wide setup the popup writes, put back after every test.
    ScopedValue<CMatchSetup> setupGuard{ *CMatchSetup::GetInstance() };
    SingleModeDouble fixture;
    CGuiPopMapGameMode* popup = nullptr;
};

}

TEST_F(MapGameModeTest, AChallengePageShowsItsRecord)
{
    Show(2, 0);
    EXPECT_EQ(Text("GUI_CHALLENGE_MODE"), popup->GetStatic(0)->GetText());
    const std::wstring expected[] = { L"Level: 5",          L"Required level: 3",
                                      L"Mode: Battle",      L"Opponent: Gorv",
                                      L"Skill: 4",          L"HP:200, STR:10, STA:11, DEX:12, WIL:13",
                                      L"Court: Clay Court", L"To win:" };
    for (int line = 1; line <= 8; ++line)
        EXPECT_EQ(expected[line - 1], Line(line)) << line;
    // The record holds a text key, and the popup is expected to show the translated text for it.
    EXPECT_EQ(Text("QUEST_CONDITION_WIN_ONE"), popup->GetStatic(29)->GetText());
    EXPECT_EQ(L"Experience: 50", Line(12));
    EXPECT_EQ(L"Gold: 100", Line(13));
    EXPECT_EQ(L"Items: None", Line(14));
    EXPECT_STREQ(L"01/03", popup->GetStatic(4)->GetText());
    EXPECT_EQ(CGuiPopMapGameMode::NormalColour, RestrictionColour());
}

TEST_F(MapGameModeTest, RewardsShowTheirIconsAndQuantitiesUnlessDoneAndNotRepeated)
{
    struct Case
    {
        int page;
        const wchar_t* opponent;
        std::wstring rewards;
        bool icons[3];
    };
    // Each listed reward ends in ten spaces, the last one too, so the expected strings carry the
    // gap at their end.
    const std::wstring gap(10, L' ');
    const Case cases[] = {
        { 0, L"Opponent: Gorv", L"Items: None", { false, false, false } },
        // Product 999 is not in the catalogue: no icon, its quantities still listed.
        { 1, L"Opponent: Kelpit", L" min:1 max:2" + gap + L" min:3 max:3" + gap, { true, false, false } },
        { 2, L"Opponent: Teno", L"Items: None", { false, false, false } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.page);
        Show(2, test.page);
        EXPECT_EQ(test.opponent, Line(4));
        EXPECT_EQ(test.rewards, Line(14));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(test.icons[i], Icon(i)) << i;
    }
    Show(2, 1);
    EXPECT_STREQ(L"Spiky Hair", popup->GetControl(8)->GetTooltip());

    // Challenge 102 is done in the log. With this flag true the case above expects no items; with
    // it false all three quantities and icons are expected.
    fixture.challenges[102].m_itemRewardRepeat = false;
    // Show closes and reopens the popup, so the page is filled again from the changed record.
    Show(2, 2);
    EXPECT_EQ(L" min:1 max:1" + gap + L" min:2 max:2" + gap + L" min:3 max:3" + gap, Line(14));
    EXPECT_TRUE(Icon(0) && Icon(1) && Icon(2));
}

TEST_F(MapGameModeTest, ARestrictionAboveTheLevelColoursItsLineAndRefusesStart)
{
    // Page 2 is challenge 102, which requires level 20 against the character's 10.
    Show(2, 2);
    EXPECT_TRUE(popup->IsLevelTooLow());
    EXPECT_EQ(CGuiPopMapGameMode::RestrictionColour, RestrictionColour());
    ASSERT_TRUE(bed.Click("btStart"));
    EXPECT_TRUE(bed.Packets().empty());
    EXPECT_TRUE(fixture.scenes.empty());
    // Refusal has to come before anything is written: the setup keeps the 0 from ClearSetup, and
    // the side keeps the AI level 1 of a fresh CMatchSide where a start would have written 4.
    EXPECT_EQ(0, CMatchSetup::GetInstance()->m_singles);
    EXPECT_EQ(1, CMatchSetup::GetInstance()->GetSide(0).m_aiLevel);

    // One page back is challenge 101, which requires only level 3, so the refusal must not stick
    // to the popup.
    popup->OnCommand(5);
    EXPECT_FALSE(popup->IsLevelTooLow());
    EXPECT_EQ(CGuiPopMapGameMode::NormalColour, RestrictionColour());
}

TEST_F(MapGameModeTest, StartBuildsTheOpponentSideAndSendsTheChallenge)
{
    struct Case
    {
        int page;
        int kind;
        int model;
        const wchar_t* name;
        bool parts;
    };
    // Opponent kind 0 in the record becomes side kind 2, a character with parts, and 1 becomes
    // side kind 3, a pet without any.
    const Case cases[] = { { 0, 2, 2, L"Gorv", true }, { 1, 3, 1, L"Kelpit", false } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.page);
        // Without fresh sides the parts written for the first opponent could still be there when
        // the pet case expects zeros.
        ClearSetup();
        Show(2, test.page);
        // Packets pile up across both cases, so the test compares counts from before and after
        // instead of expecting one in total.
        const size_t packetsBefore = ChallengePackets().size();
        popup->OnCommand(1);
        const CMatchSide& side = CMatchSetup::GetInstance()->GetSide(0);
        // Character and pet data live in separate structures of the side, and the kind decides
        // which one the following checks read.
        const bool pet = test.kind == CMatchSide::KindPet;
        EXPECT_EQ(test.kind, side.m_kind);
        EXPECT_EQ(test.model, pet ? side.m_petInfo.m_type : side.m_charInfo.m_charType);
        EXPECT_EQ(std::wstring(test.name), pet ? side.m_petInfo.m_name : side.m_charInfo.m_name);
        EXPECT_EQ(5, pet ? side.m_petInfo.m_level : side.m_charInfo.m_level);
        EXPECT_EQ(4, side.m_aiLevel);
        EXPECT_EQ(200, pet ? side.m_petInfo.m_hp : side.m_charInfo.m_hp);
        const uint8_t* stats = pet ? side.m_petInfo.m_stats : side.m_charInfo.m_stats;
        // The four stats are stored in the order strength, stamina, dexterity, will, as set by the
        // Challenge helper.
        EXPECT_EQ((std::vector<int>{ 10, 11, 12, 13 }), (std::vector<int>{ stats[0], stats[1], stats[2], stats[3] }));
        // A pet wears nothing; a character its parts that are not negative (the rest stay empty).
        for (int i = 0; i < MapQuestChallenge::PartCount; ++i)
            EXPECT_EQ(test.parts && i % 3 != 0 ? 300 + i : 0, side.m_charInfo.m_partItems[i]) << i;
        EXPECT_EQ(1, CMatchSetup::GetInstance()->m_singles);
        EXPECT_EQ(CGuiPopMapGameMode::ChallengeGameMode, g_clientContext.GetGameMode());
        EXPECT_EQ(1, g_clientContext.GetMatchType());
        EXPECT_EQ(2, g_clientContext.GetCourt());
        ASSERT_EQ(packetsBefore + 1, ChallengePackets().size());
        // The body is the challenge index in the first byte and a zero in the second: 100, 0 for
        // the first page and 101, 0 for the next.
        EXPECT_EQ((std::vector<uint8_t>{ static_cast<uint8_t>(100 + test.page), 0 }), ChallengePackets().back().body);
        EXPECT_EQ(SceneKind::Challenge, fixture.scenes.back());
    }
}

TEST_F(MapGameModeTest, TutorialStartsTheTutorialStageAndAMiniGameNothing)
{
    // Location 3 covers the single index 200, so it has one page, but no record exists for it and
    // the text lines stay blank.
    Show(3, 0);
    EXPECT_STREQ(L"01/01", popup->GetStatic(4)->GetText());
    EXPECT_EQ(L"", Line(1));
    popup->OnCommand(1);
    EXPECT_TRUE(fixture.scenes.empty());

    // A challenge too hard for the character, seen before, does not hold the tutorial back.
    Show(2, 2);
    ASSERT_TRUE(popup->IsLevelTooLow());
    Show(1, 0);
    EXPECT_FALSE(popup->IsLevelTooLow());
    EXPECT_EQ(Text("GUI_TUTORIAL"), popup->GetStatic(0)->GetText());
    popup->OnCommand(1);
    EXPECT_EQ(CGuiPopMapGameMode::TutorialGameMode, g_clientContext.GetGameMode());
    EXPECT_EQ(std::vector<SceneKind>{ SceneKind::Tutorial }, fixture.scenes);
    // The tutorial changes the game mode and the scene but sends no challenge request.
    EXPECT_TRUE(ChallengePackets().empty());
}

TEST_F(MapGameModeTest, SetMapStageKeepsThePageOfTheShownLocation)
{
    // The source has no location 99, and the popup answers false for it.
    EXPECT_FALSE(popup->SetMapStage(99));
    Show(2, 2);
    // Setting the location already shown keeps page 2, while a different one, as further down,
    // starts again at page 0.
    EXPECT_TRUE(popup->SetMapStage(2));
    EXPECT_EQ(2, popup->GetPage());
    popup->OnCommand(6);
    EXPECT_EQ(2, popup->GetPage());
    EXPECT_TRUE(popup->SetMapStage(3));
    EXPECT_EQ(0, popup->GetPage());
    EXPECT_EQ(CGuiPopMapGameMode::LocationMiniGame, popup->GetLocationType());
}

TEST_F(MapGameModeTest, TheDebugSwitchSitsOutsideTheDialogAndTogglesItsLabel)
{
    Show(2, 0);
    KepGuiControl* debugSwitch = popup->GetControl(7);
    // Negative coordinates put the switch up and to the left of the dialog's own origin.
    EXPECT_EQ(-250, debugSwitch->GetX());
    EXPECT_EQ(-125, debugSwitch->GetY());
    EXPECT_STREQ(L"Release Mode", popup->GetButton(7)->GetText());
    popup->OnCommand(7);
    EXPECT_TRUE(popup->IsDebug());
    EXPECT_STREQ(L"Debug Mode", popup->GetButton(7)->GetText());

    ASSERT_TRUE(bed.Click("btClose"));
    EXPECT_FALSE(popup->IsOpen());
    // Closing through the button tells the source to forget its selected location, exactly once.
    EXPECT_EQ(1, fixture.locationResets);
}
