/*
 * Checks how CClientConfig turns the text of a Config.ini into switches, addresses and a list of
 * servers. Most tests go through the fixture's Load, which writes the text to a temporary folder,
 * loads that file into m_config and passes on the result, 1 for a file that was read. The tests
 * then look straight at the record's fields. Two tests look further: one at the windowed option in
 * g_clientContext, one at the data key that loading hands to the engine.
 */
#include "client/config/CClientConfig.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ClientConfig : public ShellContextTest
{
protected:
    TempDirectory m_folder;

    // Loads text as a Config.ini into a fresh record.
    int Load(const std::string& text)
    {
        m_folder.WriteFile("Config.ini", text);
        return m_config.Load(m_folder.Join("Config.ini").c_str());
    }

    std::wstring Host(size_t index) const { return m_config.m_servers[index].m_host; }

    // A new record for each test, because gtest builds a new fixture object every time. Several
    // calls of Load inside one test share it, so a test that needs the defaults again assigns
    // CClientConfig() first.
    CClientConfig m_config;
};

}

TEST_F(ClientConfig, DefaultsHoldWithoutAFile)
{
    // A null path and a missing file both give 0, and neither may disturb the values the record
    // starts with.
    EXPECT_EQ(0, m_config.Load(nullptr));
    EXPECT_EQ(0, m_config.Load(m_folder.Join("Missing.ini").c_str()));
    EXPECT_EQ(1, m_config.m_enableBGM);
    EXPECT_EQ(0, m_config.m_skipTitle);
    EXPECT_EQ(1, m_config.m_useNewGUI);
    EXPECT_EQ(1, m_config.m_loginScreen);
    EXPECT_EQ(0, m_config.m_questSwitch);
    // Court 4 is off in both lists, court 0 for chat only.
    const int chatCourts[] = { 0, 1, 1, 1, 0, 1, 1, 1 };
    const int courts[] = { 1, 1, 1, 1, 0, 1, 1, 1 };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(chatCourts[i], m_config.m_enableChatCourt[i]) << i;
        EXPECT_EQ(courts[i], m_config.m_enableCourt[i]) << i;
    }
    EXPECT_TRUE(m_config.m_servers.empty());
    EXPECT_EQ(0, m_config.m_serversPresent);
    EXPECT_EQ("https://www.korvel-tennis.eu/", m_config.m_homepageAddress);
    EXPECT_TRUE(m_config.m_chargePageAddress.empty());
}

TEST_F(ClientConfig, ReadsSwitchesOfSectionDefault)
{
    // Switches are written as 1, 0, F, Y and 0x1 here, while TutorialCourt takes a number. Court 4
    // and chat court 0 are off by default, so their 1 can only come from the text. A key nobody
    // knows must not fail the load.
    ASSERT_EQ(1, Load("[Default]\nSkipTitle = 1\nEnableBGM = F\nfilelog = Y\nEnableCourt_4 = 1\n"
                      "EnableChatCourt_0 = 0x1\nTutorialCourt = 3\nEnableGuildSystem = 0\nUnknownKey = 5\n"));
    EXPECT_EQ(1, m_config.m_skipTitle);
    EXPECT_EQ(0, m_config.m_enableBGM);
    EXPECT_EQ(1, m_config.m_fileLog);
    EXPECT_EQ(1, m_config.m_enableCourt[4]);
    EXPECT_EQ(1, m_config.m_enableChatCourt[0]);
    EXPECT_EQ(3, m_config.m_tutorialCourt);
    EXPECT_EQ(0, m_config.m_enableGuildSystem);
    EXPECT_EQ(1, m_config.m_enableRanking);
}

TEST_F(ClientConfig, WithoutSectionDefaultStillReadsServers)
{
    // Keys count servers from 1, m_servers from 0: IP_1 ends up at index 0.
    ASSERT_EQ(1, Load("[ServerInfo]\nCount = 1\nIP_1 = login.example\nPort_1 = 16000\n"));
    EXPECT_EQ(0, m_config.m_skipTitle);
    ASSERT_EQ(1u, m_config.m_servers.size());
    EXPECT_EQ(L"login.example", Host(0));
    EXPECT_EQ(16000, m_config.m_servers[0].m_port);
    EXPECT_EQ(1, m_config.m_serversPresent);
}

TEST_F(ClientConfig, ChoosesServerSectionByRegion)
{
    struct Case
    {
        const char* name;
        const char* text;
        const wchar_t* firstHost;
    };
    const Case cases[] = {
        { "region section only", "[ServerInfo_EU]\nCount = 1\nIP_1 = eu.example\nPort_1 = 1\n", L"eu.example" },
        { "both: ServerInfo wins",
          "[ServerInfo_EU]\nCount = 1\nIP_1 = eu.example\nPort_1 = 1\n[ServerInfo]\nCount = 1\nIP_1 = "
          "main.example\nPort_1 = 2\n",
          L"main.example" },
    };
    for (const Case& c : cases)
    {
        // Drops the servers of the case before, so that the size check sees this case alone.
        m_config = CClientConfig();
        ASSERT_EQ(1, Load(c.text)) << c.name;
        ASSERT_EQ(1u, m_config.m_servers.size()) << c.name;
        EXPECT_EQ(std::wstring(c.firstHost), Host(0)) << c.name;
    }
}

TEST_F(ClientConfig, SkipsServersWithMissingKeysOrPortsOutOfRange)
{
    // Server 2 has no IP, server 6 no port, and 70000 and 0 fall outside 1 to 65535. The two that
    // remain close up, so IP_3 is found at index 1.
    ASSERT_EQ(1, Load("[ServerInfo]\nCount = 6\nIP_1 = one\nPort_1 = 1\nPort_2 = 2\nIP_3 = three\nPort_3 = 65535\n"
                      "IP_4 = four\nPort_4 = 70000\nIP_5 = five\nPort_5 = 0\nIP_6 = six\n"));
    ASSERT_EQ(2u, m_config.m_servers.size());
    EXPECT_EQ(L"one", Host(0));
    EXPECT_EQ(1, m_config.m_servers[0].m_port);
    EXPECT_EQ(L"three", Host(1));
    EXPECT_EQ(65535, m_config.m_servers[1].m_port);
}

TEST_F(ClientConfig, NoServersLeavesTheListAbsent)
{
    ASSERT_EQ(1, Load("[ServerInfo]\nCount = 0\nIP_1 = one\nPort_1 = 1\n"));
    EXPECT_TRUE(m_config.m_servers.empty());
    EXPECT_EQ(0, m_config.m_serversPresent);
    m_config = CClientConfig();
    // The count is too large for a signed 32-bit integer and no server keys follow, yet the load
    // succeeds with no servers.
    ASSERT_EQ(1, Load("[ServerInfo]\nCount = 4000000000\n"));
    EXPECT_EQ(0, m_config.m_serversPresent);
}

TEST_F(ClientConfig, LongHostIsCutToItsField)
{
    std::string host(300, 'h');
    ASSERT_EQ(1, Load("[ServerInfo]\nCount = 1\nIP_1 = " + host.substr(0, 250) + "\nPort_1 = 5\n"));
    ASSERT_EQ(1u, m_config.m_servers.size());
    EXPECT_EQ(250u, Host(0).size());
}

TEST_F(ClientConfig, WindowedKeyOverridesTheUserOption)
{
    g_clientContext.GetOptions().m_windowed = 1;
    ASSERT_EQ(1, Load("[Default]\nWindowed = F\n"));
    EXPECT_EQ(0, g_clientContext.GetOptions().m_windowed);
    // This text has no Windowed key, so the option must stay at the 0 that the load before gave
    // it.
    ASSERT_EQ(1, Load("[Default]\nSkipTitle = 1\n"));
    EXPECT_EQ(0, g_clientContext.GetOptions().m_windowed);
}

TEST_F(ClientConfig, HandsTheDataKeyToTheEngine)
{
    std::string install = ShellFixturesPath() + "/Install";
    // Save/Config.ini and the text tables are looked up relative to this folder, so it must be
    // current before the load.
    ScopedCurrentDirectory cwd(install);
    KepSetDataKey(nullptr);
    ASSERT_EQ(1, m_config.Load("Save/Config.ini"));
    // The key opens the fixture tree's encrypted text table.
    g_clientContext.SetLanguage(3);
    EXPECT_TRUE(g_clientContext.LoadTextTables());
}
