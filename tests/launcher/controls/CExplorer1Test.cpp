/*
 * Checks which addresses the notice browser accepts, first through the static test and then
 * through a real hosted control. Both tests walk the same table, so the rule and its use in
 * Navigate are held to the same answers. A last test covers a browser that has no control to
 * navigate.
 */
#include "launcher/controls/CExplorer1.h"

#include <gtest/gtest.h>

namespace
{

struct UrlCase
{
    const char* url;
    bool navigable;
};

// The scheme matches in either letter case, and a scheme with nothing after it is refused.
const UrlCase kUrlCases[] = {
    { "http://127.0.0.1:8080/notice/", true },
    { "HTTPS://example.com/", true },
    { "http://", false },
    { "file:///C:/windows/win.ini", false },
    { "javascript:alert(1)", false },
    { "C:\\notice.html", false },
    { "", false },
    { "ftp://example.com/", false },
};

// The web-browser control hosted over a placeholder in a window of its own, with OLE on this
// thread, all taken down again whatever the test asserted.
class HostedBrowser
{
public:
    // OLE has to be running on this thread before the control is created in the constructor's
    // body.
    HostedBrowser() : m_oleStarted(SUCCEEDED(OleInitialize(nullptr))), m_window(nullptr)
    {
        m_window = CreateWindowExA(0, "STATIC", "notice", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr,
                                   nullptr, nullptr);
        HWND placeholder = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, m_window, nullptr,
                                           nullptr, nullptr);
        browser.Create(placeholder);
    }
    ~HostedBrowser()
    {
        // The control goes before the window that hosts it, and OLE is shut down last because the
        // control depends on it.
        browser.Destroy();
        if (m_window != nullptr)
            DestroyWindow(m_window);
        // OleUninitialize must balance only a successful OleInitialize; S_FALSE, meaning OLE was
        // already started on this thread, counts as success too.
        if (m_oleStarted)
            OleUninitialize();
    }
    HostedBrowser(const HostedBrowser&) = delete;
    HostedBrowser& operator=(const HostedBrowser&) = delete;

    CExplorer1 browser;

private:
    bool m_oleStarted;
    HWND m_window;
};

}

TEST(CExplorer1, NavigatesOnlyWebAddresses)
{
    for (const UrlCase& c : kUrlCases)
        EXPECT_EQ(c.navigable, CExplorer1::IsNavigableUrl(c.url)) << c.url;
}

TEST(CExplorer1, TheHostedControlIsNeverSentAnAddressThatIsNotAWebOne)
{
    HostedBrowser hosted;
    // Without a control Navigate returns false anyway, so the refusals below would prove nothing.
    ASSERT_TRUE(hosted.browser.HasControl()) << "Wine's web-browser control";
    // A closed port of this machine: the control takes it, and nothing goes out to the network.
    EXPECT_TRUE(hosted.browser.Navigate("http://127.0.0.1:1/", nullptr, nullptr, nullptr, nullptr));
    for (const UrlCase& c : kUrlCases)
    {
        if (!c.navigable)
        {
            EXPECT_FALSE(hosted.browser.Navigate(c.url, nullptr, nullptr, nullptr, nullptr)) << c.url;
        }
    }
}

TEST(CExplorer1, WithoutTheControlNavigationDoesNothing)
{
    CExplorer1 browser;
    EXPECT_FALSE(browser.Create(nullptr));
    EXPECT_FALSE(browser.HasControl());
    EXPECT_FALSE(browser.Navigate("http://127.0.0.1/", nullptr, nullptr, nullptr, nullptr));
}
