#include "launcher/controls/CExplorer1.h"

#include <gtest/gtest.h>

TEST(CExplorer1, NavigatesOnlyWebAddresses)
{
    struct Case
    {
        const char* url;
        bool navigable;
    };
    const Case cases[] = {
        { "http://127.0.0.1:8080/notice/", true },
        { "HTTPS://example.com/", true },
        { "http://", false },
        { "file:///C:/windows/win.ini", false },
        { "javascript:alert(1)", false },
        { "C:\\notice.html", false },
        { "", false },
        { "ftp://example.com/", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.navigable, CExplorer1::IsNavigableUrl(c.url)) << c.url;
}

TEST(CExplorer1, WithoutTheControlNavigationDoesNothing)
{
    CExplorer1 browser;
    EXPECT_FALSE(browser.Create(nullptr));
    EXPECT_FALSE(browser.HasControl());
    EXPECT_FALSE(browser.Navigate("http://127.0.0.1/", nullptr, nullptr, nullptr, nullptr));
}
