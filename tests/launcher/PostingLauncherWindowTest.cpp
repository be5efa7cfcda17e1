/*
 * Checks that calls made on a worker thread reach the window's own thread as queued messages. The
 * worker makes its calls and ends, and only then does the test thread take the messages out and
 * compare them with a table in call order.
 */
#include "launcher/PostingLauncherWindow.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(PostingLauncherWindow, TheWorkersCallsArriveAsPostedMessagesInOrder)
{
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    PostingLauncherWindow seam(window);
    // Nothing on this thread pumps while the worker runs: a sent message would never return.
    std::thread worker(
        [&seam]()
        {
            seam.SetTotalBar(40);
            seam.SetFileBar(7);
            seam.InvalidateTexts();
            seam.StartProgressTimer();
            seam.EnableStartButton();
            seam.Close();
        });
    // PeekMessageA does not wait, so the worker must have finished posting before the queue is
    // read.
    worker.join();

    struct Expected
    {
        UINT message;
        WPARAM value;
    };
    const std::vector<Expected> expected = {
        { PostingLauncherWindow::kTotalBar, 40 },       { PostingLauncherWindow::kFileBar, 7 },
        { PostingLauncherWindow::kInvalidateTexts, 0 }, { PostingLauncherWindow::kStartTimer, 0 },
        { PostingLauncherWindow::kEnableStart, 0 },     { PostingLauncherWindow::kWorkerDone, 0 },
    };
    for (const Expected& e : expected)
    {
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, window, WM_APP, WM_APP + 100, PM_REMOVE));
        EXPECT_EQ(e.message, msg.message);
        EXPECT_EQ(e.value, msg.wParam);
    }
    MSG extra;
    // An empty queue here shows that the six calls posted six messages in this range, with no
    // duplicates.
    EXPECT_FALSE(PeekMessageA(&extra, window, WM_APP, WM_APP + 100, PM_REMOVE));
    DestroyWindow(window);
}
