/*
 * Checks what the context knows about a room and the choices around it: game mode, players,
 * courts, features by level, quick join and the web pages. BuildCourtLists turns the court
 * switches of g_clientConfig into lists, so it runs in SetUp and again whenever EnableOnly changes
 * the switches. Session, player data, match setup and web pages are replaced by objects that
 * answer from a script or record the calls. Random choices are made predictable through s_random.
 */
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMatchSetupFlags.h"
#include "client/config/WebPages.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/support/handdown/RecordingWebPages.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/handdown/ScriptedContextPlayerData.h"
#include "tests/support/handdown/ShellContextFixture.h"
#include "tests/support/net/RecordingMainSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Gives the fake session a channel to hand out, which the test recognises by its type in the
// result of FindQuickJoinChannel.
struct CChannelInfo
{
    int type;
};

namespace
{

class ClientContextRoom : public ShellContextTest
{
protected:
    void SetUp() override
    {
        ShellContextTest::SetUp();
        g_clientContext.BuildCourtLists();
    }

    // Switches on exactly the courts given, in both lists.
    static void EnableOnly(std::initializer_list<int> courts)
    {
        for (int i = 0; i < 8; ++i)
            g_clientConfig.m_enableChatCourt[i] = g_clientConfig.m_enableCourt[i] = 0;
        for (int court : courts)
            g_clientConfig.m_enableChatCourt[court] = g_clientConfig.m_enableCourt[court] = 1;
        g_clientContext.BuildCourtLists();
    }
};

}

TEST_F(ClientContextRoom, SettingTheGameModeResetsTheRoom)
{
    RecordingMainSession session;
    session.mode = 0;
    ScopedHandDown<IMainSession, SetMainSession> handed(&session);
    // Match type, court and room kind are moved off 0 so that the effect of SetGameMode shows: it
    // puts the first two back to 0 and the players to 2, and leaves the room kind alone.
    g_clientContext.SetMatchType(3);
    g_clientContext.SetCourt(6);
    g_clientContext.SetRoomKind(1);
    g_clientContext.SetGameMode(0);
    EXPECT_EQ(0, g_clientContext.GetGameMode());
    EXPECT_EQ(0, g_clientContext.GetMatchType());
    EXPECT_EQ(2, g_clientContext.GetPlayerCount());
    EXPECT_EQ(0, g_clientContext.GetCourt());
    EXPECT_EQ(1, g_clientContext.GetRoomKind());

    // With login option 0 a request for mode 2 ends up as mode 1.
    g_clientContext.SetLoginOption(0);
    g_clientContext.SetGameMode(2);
    EXPECT_EQ(1, g_clientContext.GetGameMode());
    // Mode 5 takes its court from this setting, where mode 0 above started at court 0.
    g_clientConfig.m_tutorialCourt = 3;
    g_clientContext.SetGameMode(5);
    EXPECT_EQ(3, g_clientContext.GetCourt());
    // Telling the server is client/data's (ChooseGameMode).
    EXPECT_TRUE(session.sent.empty());
}

TEST_F(ClientContextRoom, LoginOptionsAboveEightAreIgnored)
{
    g_clientContext.SetLoginOption(8);
    g_clientContext.SetLoginOption(9);
    // This is -1 as an unsigned 32-bit number. It is refused like 9, and the 8 set first stays.
    g_clientContext.SetLoginOption(0xFFFFFFFFu);
    EXPECT_EQ(8, g_clientContext.GetLoginOption());
}

namespace
{

// The arranged match's singles byte as client/app hands it down.
class SinglesByte : public IMatchSetupFlags
{
public:
    bool IsSingles() const override { return singles; }
    bool singles = true;
};

}

TEST_F(ClientContextRoom, TellsSinglesDoublesAndSpecialModes)
{
    struct Case
    {
        int mode;
        int players;
        bool setupSingles;
        bool singles;
        bool doubles;
        bool special;
    };
    // Rooms count their players; mode 2 is always doubles; the local modes ask the match setup.
    const Case cases[] = {
        { 0, 2, false, true, false, false }, { 1, 4, true, false, true, false }, { 2, 2, true, false, true, false },
        { 3, 2, false, false, true, true },  { 5, 4, true, true, false, true },  { 6, 2, false, false, true, true },
        { 6, 4, true, true, false, true },
    };
    // In modes 3, 5 and 6 the cases let player count and setup flag disagree to show which one
    // decides: mode 3 with two players is doubles because the flag is false, mode 5 with four is
    // singles because it is true.
    SinglesByte setup;
    ScopedHandDown<IMatchSetupFlags, SetMatchSetupFlags> handed(&setup);
    for (const Case& c : cases)
    {
        setup.singles = c.setupSingles;
        g_clientContext.SetGameMode(c.mode);
        // Must follow SetGameMode, which sets the count back to 2.
        g_clientContext.SetPlayerCount(c.players);
        EXPECT_EQ(c.singles, g_clientContext.IsSinglesMatch()) << c.mode;
        EXPECT_EQ(c.doubles, g_clientContext.IsDoublesMatch()) << c.mode;
        EXPECT_EQ(c.special, g_clientContext.IsSpecialMode()) << c.mode;
    }
    // After Reset no mode is chosen, and that counts as special too.
    g_clientContext.Reset();
    EXPECT_TRUE(g_clientContext.IsSpecialMode());
}

TEST_F(ClientContextRoom, BuildsCourtListsFromTheSwitches)
{
    // Both lists hold court numbers in rising order. Courts 0 and 4 are missing from the first,
    // only 4 from the second.
    EXPECT_EQ((std::vector<int>{ 1, 2, 3, 5, 6, 7 }), g_clientContext.GetChatCourtList());
    EXPECT_EQ((std::vector<int>{ 0, 1, 2, 3, 5, 6, 7 }), g_clientContext.GetCourtList());
}

TEST_F(ClientContextRoom, StepsCyclicallyOverEnabledCourts)
{
    // GetNextCourt and GetPrevCourt step over the courts in GetChatCourtList: 3 skips to 5, and 1
    // goes back to 7 because 0 is not among them. The two functions with Chat in their names step
    // over GetCourtList, where 0 lies between 7 and 1.
    EXPECT_EQ(5, g_clientContext.GetNextCourt(3));
    EXPECT_EQ(7, g_clientContext.GetPrevCourt(1));
    EXPECT_EQ(1, g_clientContext.GetNextCourt(7));
    EXPECT_EQ(7, g_clientContext.GetPrevChatCourt(0));
    EXPECT_EQ(0, g_clientContext.GetNextChatCourt(7));
    EXPECT_EQ(3, g_clientContext.GetPrevChatCourt(5));
    EnableOnly({ 3 });
    // With a single court left, a step in either direction returns to it.
    for (int step : { 0, 1 })
    {
        EXPECT_EQ(3, step ? g_clientContext.GetNextCourt(3) : g_clientContext.GetPrevCourt(3));
        EXPECT_EQ(3, step ? g_clientContext.GetNextChatCourt(3) : g_clientContext.GetPrevChatCourt(3));
    }
}

TEST_F(ClientContextRoom, ValidatesCourtsAgainstTheirList)
{
    s_random = 8;
    // Chat courts 1,2,3,5,6,7: entry 8 % 6 = 2 is court 3; courts 0..3,5..7: 8 % 7 = 1 is court 1.
    EXPECT_EQ(5, g_clientContext.ValidateCourt(1, 5));
    // A first argument of 1 checks against the chat list, which lacks court 0, so the draw
    // replaces it. With 0 as first argument the same court stands, as the last check shows.
    EXPECT_EQ(3, g_clientContext.ValidateCourt(1, 0));
    EXPECT_EQ(3, g_clientContext.ValidateCourt(1, 4));
    EXPECT_EQ(1, g_clientContext.ValidateCourt(0, 4));
    // A first argument of 2 uses the same list as 0. Numbers that are no court at all, 9 and -1,
    // are replaced by a draw just like a court that is switched off.
    EXPECT_EQ(1, g_clientContext.ValidateCourt(2, 9));
    EXPECT_EQ(1, g_clientContext.ValidateCourt(0, -1));
    EXPECT_EQ(0, g_clientContext.ValidateCourt(0, 0));
}

TEST_F(ClientContextRoom, EmptyCourtListsNeverDivideByZero)
{
    EnableOnly({});
    s_random = 5;
    // An empty list has size 0, which cannot divide the random number. The answer is then court 0,
    // even though that court is switched off as well.
    EXPECT_EQ(0, g_clientContext.GetRandomCourt());
    EXPECT_EQ(0, g_clientContext.GetRandomChatCourt());
    EXPECT_EQ(0, g_clientContext.ValidateCourt(1, 4));
}

TEST_F(ClientContextRoom, FeaturesFollowTheCharacterLevel)
{
    ScriptedContextPlayerData player;
    struct Case
    {
        int level;
        bool expected[8];
    };
    // The position in each row is the feature type. Type 2 ends and type 3 begins between levels 5
    // and 6, type 4 is on at 31, and types 5 and 6 are off at every level tried. Level -1 turns
    // all of them off.
    const Case cases[] = {
        { -1, { false, false, false, false, false, false, false, false } },
        { 5, { true, true, true, false, false, false, false, true } },
        { 6, { true, true, false, true, false, false, false, true } },
        { 31, { true, true, false, true, true, false, false, true } },
    };
    for (const Case& c : cases)
    {
        player.level = c.level;
        for (int type = 0; type < 8; ++type)
            EXPECT_EQ(c.expected[type], g_clientContext.CanUseFeature(type)) << c.level << " " << type;
    }
    // The player is still at level 31, where type 7 was on a moment ago, so the switch alone makes
    // the difference.
    g_clientConfig.m_enableGuildSystem = 0;
    EXPECT_FALSE(g_clientContext.CanUseFeature(7));
}

TEST_F(ClientContextRoom, QuickJoinFallsBackToOpenChannels)
{
    // Asked before the test hands in a player or a session, and the answer is null.
    EXPECT_EQ(nullptr, g_clientContext.FindQuickJoinChannel());
    ScriptedContextPlayerData player;
    RecordingMainSession session;
    std::vector<int> channelQueries;
    session.bestChannel = [&channelQueries](int type) -> const CChannelInfo*
    {
        // Static, because the pointer to it is used after the lambda has returned.
        static CChannelInfo open = { 1 };
        channelQueries.push_back(type);
        return type == 1 ? &open : nullptr;
    };
    ScopedHandDown<IMainSession, SetMainSession> handedSession(&session);
    struct Case
    {
        int level;
        int firstType;
    };
    // Only type 1 has a channel here. Level 5 asks for type 2 first, 30 for 3 and 31 for 4, and
    // each of them then falls back to type 1; level -1 begins there.
    for (const Case& c : { Case{ -1, 1 }, Case{ 5, 2 }, Case{ 30, 3 }, Case{ 31, 4 } })
    {
        player.level = c.level;
        channelQueries.clear();
        const CChannelInfo* channel = g_clientContext.FindQuickJoinChannel();
        ASSERT_NE(nullptr, channel);
        EXPECT_EQ(1, channel->type);
        EXPECT_EQ(c.firstType, channelQueries.front()) << c.level;
    }
}

TEST_F(ClientContextRoom, OpensOnlyWebAddressesOfTheConfiguration)
{
    RecordingWebPages pages;
    g_clientConfig.m_homepageAddress = "https://www.example.eu/";
    // A program path in the configuration must not be started, so the call returns false and
    // nothing reaches pages.
    g_clientConfig.m_secondPageAddress = "C:\\Windows\\notepad.exe";
    g_clientConfig.m_chargePageAddress = "";
    EXPECT_TRUE(OpenHomepage());
    EXPECT_FALSE(OpenSecondPage());
    EXPECT_FALSE(OpenChargePage());
    // The scheme is accepted in capitals too, and the address is passed on as written.
    g_clientConfig.m_chargePageAddress = "HTTP://shop.example.eu/charge";
    EXPECT_TRUE(OpenChargePage());
    // With this switch off the charge page stays closed, although its address was good enough one
    // line before.
    g_clientConfig.m_enableCashItem = 0;
    EXPECT_FALSE(OpenChargePage());
    EXPECT_EQ((std::vector<std::string>{ "https://www.example.eu/", "HTTP://shop.example.eu/charge" }), pages.opened);

    struct Case
    {
        const char* address;
        bool web;
    };
    // Only http and https pass, and only with something after the slashes. A space or a quotation
    // mark refuses the whole address.
    const Case cases[] = {
        { "http://a", true },          { "https://a/b?c=d", true }, { "http://", false },      { "ftp://a", false },
        { "file:///C:/x", false },     { "https://a b", false },    { "https://a\"b", false }, { "", false },
        { "mailto:someone@a", false }, { "javascript:x", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.web, IsWebAddress(c.address)) << c.address;
}
