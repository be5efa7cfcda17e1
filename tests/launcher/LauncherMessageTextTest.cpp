/*
 * Checks the lookup of launcher texts by number, for rows of the table and for numbers outside it.
 */
#include "launcher/LauncherMessageText.h"

#include <gtest/gtest.h>

#include <string>

TEST(LauncherMessageText, AnswersTheRowsOfTheTable)
{
    EXPECT_STREQ("Error", LauncherMessageText(0));
    EXPECT_STREQ("Could not find Korvel directory. : LC_1012", LauncherMessageText(4));
    EXPECT_STREQ("Delete file fail ", LauncherMessageText(29));
    // A find result of 0 means the text begins with this line; what follows is left open.
    EXPECT_EQ(0u, std::string(LauncherMessageText(33)).find("The computer was infected at the virus or \n"));
}

TEST(LauncherMessageText, AnswersAnEmptyTextOutsideTheTable)
{
    EXPECT_STREQ("", LauncherMessageText(-1));
    EXPECT_STREQ("", LauncherMessageText(kLauncherMessageCount));
    EXPECT_STREQ("", LauncherMessageText(1000));
}
