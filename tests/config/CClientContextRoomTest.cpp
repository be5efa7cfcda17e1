#include "CClientContext.h"
#include "CSendPacket.h"
#include "ShellContextFixture.h"
#include "WebPages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct CChannelInfo
{
    int type;
};

namespace
{

struct Log
{
    int sessionMode = 0;
    std::vector<int> sentModes;
    std::vector<int> reloads;
    std::vector<int> channelQueries;
    int level = -1;
    std::vector<std::string> opened;
};
Log g_log;

class ClientContextRoom : public ShellContextTest
{
protected:
    void SetUp() override
    {
        ShellContextTest::SetUp();
        g_log = Log();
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


    static int SessionMode() { return g_log.sessionMode; }
    static bool Send(CSendPacket* packet)
    {
        EXPECT_EQ(4209, packet->GetCommand());
        EXPECT_EQ(4, packet->GetBodySize());
        int32_t mode = 0;
        std::memcpy(&mode, packet->GetBuffer() + 8, 4);
        g_log.sentModes.push_back(mode);
        return true;
    }
    static void Reload(int value) { g_log.reloads.push_back(value); }
    static int Level() { return g_log.level; }
    static const CChannelInfo* FindChannel(int type)
    {
        static CChannelInfo open = {1};
        g_log.channelQueries.push_back(type);
        return type == 1 ? &open : nullptr;
    }
    static bool Open(const char* address)
    {
        g_log.opened.push_back(address);
        return true;
    }
};

}

TEST_F(ClientContextRoom, SettingTheGameModeResetsTheRoomAndTellsTheServer)
{
    GetClientServices().GetMainSessionMode = SessionMode;
    GetClientServices().SendMainPacket = Send;
    g_clientContext.SetMatchType(3);
    g_clientContext.SetCourt(6);
    g_clientContext.SetRoomKind(1);
    g_clientContext.SetGameMode(0);
    EXPECT_EQ(0, g_clientContext.GetGameMode());
    EXPECT_EQ(0, g_clientContext.GetMatchType());
    EXPECT_EQ(2, g_clientContext.GetPlayerCount());
    EXPECT_EQ(0, g_clientContext.GetCourt());
    EXPECT_EQ(1, g_clientContext.GetRoomKind());

    g_clientContext.SetLoginOption(0);
    g_clientContext.SetGameMode(2);
    EXPECT_EQ(1, g_clientContext.GetGameMode());
    g_clientConfig.m_tutorialCourt = 3;
    g_clientContext.SetGameMode(5);
    EXPECT_EQ(3, g_clientContext.GetCourt());
    EXPECT_EQ((std::vector<int>{0, 1, 5}), g_log.sentModes);

    // A session in UDP mode, or none, sends nothing.
    g_log.sessionMode = 1;
    g_clientContext.SetGameMode(3);
    GetClientServices().GetMainSessionMode = nullptr;
    g_clientContext.SetGameMode(4);
    EXPECT_EQ(3u, g_log.sentModes.size());
}

TEST_F(ClientContextRoom, LoginOptionsAboveEightAreIgnored)
{
    GetClientServices().ReloadHitScripts = Reload;
    g_clientContext.SetLoginOption(8);
    g_clientContext.SetLoginOption(9);
    g_clientContext.SetLoginOption(0xFFFFFFFFu);
    EXPECT_EQ(8, g_clientContext.GetLoginOption());
    EXPECT_EQ(std::vector<int>{8}, g_log.reloads);
}

TEST_F(ClientContextRoom, TellsSinglesDoublesAndSpecialModes)
{
    struct Case
    {
        int mode;
        int players;
        bool singles;
        bool doubles;
        bool special;
    };
    const Case cases[] = {
        {0, 2, true, false, false}, {1, 4, false, true, false}, {2, 2, false, true, false},
        {3, 2, false, true, true},  {5, 4, false, true, true},
    };
    for (const Case& c : cases)
    {
        g_clientContext.SetGameMode(c.mode);
        g_clientContext.SetPlayerCount(c.players);
        EXPECT_EQ(c.singles, g_clientContext.IsSinglesMatch()) << c.mode;
        EXPECT_EQ(c.doubles, g_clientContext.IsDoublesMatch()) << c.mode;
        EXPECT_EQ(c.special, g_clientContext.IsSpecialMode()) << c.mode;
    }
    GetClientServices().IsMatchSetupSingles = [] { return true; };
    g_clientContext.SetGameMode(3);
    EXPECT_TRUE(g_clientContext.IsSinglesMatch());
    EXPECT_FALSE(g_clientContext.IsDoublesMatch());
    g_clientContext.Reset();
    EXPECT_TRUE(g_clientContext.IsSpecialMode());
}

TEST_F(ClientContextRoom, BuildsCourtListsFromTheSwitches)
{
    EXPECT_EQ((std::vector<int>{1, 2, 3, 5, 6, 7}), g_clientContext.GetChatCourtList());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 5, 6, 7}), g_clientContext.GetCourtList());
}

TEST_F(ClientContextRoom, StepsCyclicallyOverEnabledCourts)
{
    EXPECT_EQ(5, g_clientContext.GetNextCourt(3));
    EXPECT_EQ(7, g_clientContext.GetPrevCourt(1));
    EXPECT_EQ(1, g_clientContext.GetNextCourt(7));
    EXPECT_EQ(7, g_clientContext.GetPrevChatCourt(0));
    EXPECT_EQ(0, g_clientContext.GetNextChatCourt(7));
    EXPECT_EQ(3, g_clientContext.GetPrevChatCourt(5));
    EnableOnly({3});
    for (int step : {0, 1})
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
    EXPECT_EQ(3, g_clientContext.ValidateCourt(1, 0));
    EXPECT_EQ(3, g_clientContext.ValidateCourt(1, 4));
    EXPECT_EQ(1, g_clientContext.ValidateCourt(0, 4));
    EXPECT_EQ(1, g_clientContext.ValidateCourt(2, 9));
    EXPECT_EQ(1, g_clientContext.ValidateCourt(0, -1));
    EXPECT_EQ(0, g_clientContext.ValidateCourt(0, 0));
}

TEST_F(ClientContextRoom, EmptyCourtListsNeverDivideByZero)
{
    EnableOnly({});
    s_random = 5;
    EXPECT_EQ(0, g_clientContext.GetRandomCourt());
    EXPECT_EQ(0, g_clientContext.GetRandomChatCourt());
    EXPECT_EQ(0, g_clientContext.ValidateCourt(1, 4));
}

TEST_F(ClientContextRoom, FeaturesFollowTheCharacterLevel)
{
    GetClientServices().GetCurrentCharLevel = Level;
    struct Case
    {
        int level;
        bool expected[8];
    };
    const Case cases[] = {
        {-1, {false, false, false, false, false, false, false, false}},
        {5, {true, true, true, false, false, false, false, true}},
        {6, {true, true, false, true, false, false, false, true}},
        {31, {true, true, false, true, true, false, false, true}},
    };
    for (const Case& c : cases)
    {
        g_log.level = c.level;
        for (int type = 0; type < 8; ++type)
            EXPECT_EQ(c.expected[type], g_clientContext.CanUseFeature(type)) << c.level << " " << type;
    }
    g_clientConfig.m_enableGuildSystem = 0;
    EXPECT_FALSE(g_clientContext.CanUseFeature(7));
}

TEST_F(ClientContextRoom, QuickJoinFallsBackToOpenChannels)
{
    EXPECT_EQ(nullptr, g_clientContext.FindQuickJoinChannel());
    GetClientServices().GetCurrentCharLevel = Level;
    GetClientServices().FindBestChannel = FindChannel;
    struct Case
    {
        int level;
        int firstType;
    };
    for (const Case& c : {Case{-1, 1}, Case{5, 2}, Case{30, 3}, Case{31, 4}})
    {
        g_log.level = c.level;
        g_log.channelQueries.clear();
        const CChannelInfo* channel = g_clientContext.FindQuickJoinChannel();
        ASSERT_NE(nullptr, channel);
        EXPECT_EQ(1, channel->type);
        EXPECT_EQ(c.firstType, g_log.channelQueries.front()) << c.level;
    }
}

TEST_F(ClientContextRoom, OpensOnlyWebAddressesOfTheConfiguration)
{
    GetClientServices().OpenWebAddress = Open;
    g_clientConfig.m_homepageAddress = "https://www.example.eu/";
    g_clientConfig.m_secondPageAddress = "C:\\Windows\\notepad.exe";
    g_clientConfig.m_chargePageAddress = "";
    EXPECT_TRUE(OpenHomepage());
    EXPECT_FALSE(OpenSecondPage());
    EXPECT_FALSE(OpenChargePage());
    g_clientConfig.m_chargePageAddress = "HTTP://shop.example.eu/charge";
    EXPECT_TRUE(OpenChargePage());
    g_clientConfig.m_enableCashItem = 0;
    EXPECT_FALSE(OpenChargePage());
    EXPECT_EQ((std::vector<std::string>{"https://www.example.eu/", "HTTP://shop.example.eu/charge"}), g_log.opened);

    struct Case
    {
        const char* address;
        bool web;
    };
    const Case cases[] = {
        {"http://a", true},          {"https://a/b?c=d", true}, {"http://", false},        {"ftp://a", false},
        {"file:///C:/x", false},     {"https://a b", false},    {"https://a\"b", false},   {"", false},
        {"mailto:someone@a", false}, {"javascript:x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.web, IsWebAddress(c.address)) << c.address;
}
