#include "launcher/WinLauncherRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A key of the current user's hive, gone again after the test.
class RealRegistry : public testing::Test
{
protected:
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, SubKey().c_str()); }

    static std::string SubKey() { return "Software\\KorvelLauncherTests\\Run" + std::to_string(GetCurrentProcessId()); }
};

}

TEST_F(RealRegistry, WritesReadsAndDeletesTheKey)
{
    WinLauncherRegistry registry(HKEY_CURRENT_USER, SubKey());
    EXPECT_FALSE(registry.OpenForRead());
    ASSERT_TRUE(registry.Create());
    ASSERT_TRUE(registry.SetString("InstallPath", "C:\\Games\\Korvel"));
    ASSERT_TRUE(registry.SetString("LongPath", std::string(300, 'x')));
    registry.Close();

    ASSERT_TRUE(registry.OpenForRead());
    std::string value;
    ASSERT_TRUE(registry.QueryString("InstallPath", MAX_PATH, &value));
    EXPECT_EQ("C:\\Games\\Korvel", value);
    EXPECT_FALSE(registry.QueryString("InstallPath", 15, &value)) << "no room for the terminator";
    EXPECT_FALSE(registry.QueryString("LongPath", MAX_PATH, &value));
    EXPECT_FALSE(registry.QueryString("Missing", MAX_PATH, &value));
    EXPECT_FALSE(registry.SetString("Other", "x")) << "opened with read access only";
    registry.Close();

    registry.DeleteKey();
    EXPECT_FALSE(registry.OpenForRead());
}

// The key is opened with the rights the launcher uses and no more: its handle reads and writes
// values but cannot change the key's permissions or owner, which KEY_ALL_ACCESS would allow.
TEST_F(RealRegistry, OpensTheKeyWithNoMoreRightsThanItUses)
{
    WinLauncherRegistry registry(HKEY_CURRENT_USER, SubKey());
    ASSERT_TRUE(registry.Create());
    EXPECT_TRUE(registry.SetString("InstallPath", "C:\\Games\\Korvel"));
    SECURITY_DESCRIPTOR open;
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetKeySecurity(registry.Key(), DACL_SECURITY_INFORMATION, &open));
    registry.Close();

    ASSERT_TRUE(registry.OpenForRead());
    std::string value;
    EXPECT_TRUE(registry.QueryString("InstallPath", MAX_PATH, &value));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetKeySecurity(registry.Key(), DACL_SECURITY_INFORMATION, &open));
}
