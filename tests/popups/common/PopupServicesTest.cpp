/*
 * Drives a small popup through the test bed to check the request-and-wait path, the message boxes,
 * and how packets and notifications are routed to an open or closing popup. A click reaches
 * OnCommand, which sends a request and blocks for its reply; packets arriving meanwhile go through
 * OnPacket. The handlers append to one log, so the tests can compare the order of events. The
 * fixture opens the popup before each test, which therefore starts with an active popup.
 */
#include "client/popups/common/PopupServices.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const int kRequest = 7015;
const int kReply = 7016;

// A popup that sends a request and waits on its first button, closes itself with a notification
// on its second, and writes what reaches it into one log.
class RequestPopup : public CGuiDialogWindow
{
public:
    enum
    {
        IdSend = 0,
        IdClose = 1,
    };

    explicit RequestPopup(std::vector<std::string>* log) : m_log(log) {}

    void CreateInParent(CGuiWindow* parent) override
    {
        // Ties the layout's button names to the ids that OnCommand receives.
        static const GuiControlBinding table[] = { { IdSend, "btYes", 1 }, { IdClose, "btNO", 1 } };
        CGuiDialogWindow::CreateInParent(parent);
        LoadLayout("GuiPop_MessageBox.xml", table, 2, nullptr, false);
        SetOpen(false);
    }

    void OnCommand(int id) override
    {
        if (id == IdClose)
        {
            GetParent()->OnNotify(99, this, 1);
            SetOpen(false);
            return;
        }
        CSendPacket request(static_cast<int16_t>(requestCommand));
        request.AddByte(1);
        request.AddInt(1234);
        // Returns only once the reply was handled or the time ran out, so the result is logged
        // after the packets that arrived during the wait.
        const bool answered = SendPopupRequestAndWait(&request, kReply);
        m_log->push_back(answered ? "answered" : "no answer");
    }

    bool OnPacket(CReceivePacket* packet) override
    {
        // Takes a short from the body, so packets delivered to this popup need at least two body
        // bytes; ShortBody makes them.
        m_log->push_back("packet " + std::to_string(packet->GetCommand()) + " " + std::to_string(packet->GetShort()));
        return true;
    }

    void OnNotify(int code, void*, int) override { m_log->push_back("notify " + std::to_string(code)); }

    // Public so that a test can swap in another command before the click, as the friend request
    // test does.
    int requestCommand = kRequest;

private:
    std::vector<std::string>* m_log;
};

class PopupFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        popup = bed.Build<RequestPopup>(&log);
        ASSERT_NE(nullptr, popup->GetLayout());
        ASSERT_TRUE(bed.Open(popup));
    }

    static std::vector<uint8_t> ShortBody(int value)
    {
        std::vector<uint8_t> body;
        PopupTestBed::AddShort(&body, value);
        return body;
    }

    PopupTestBed bed;
    std::vector<std::string> log;
    RequestPopup* popup = nullptr;
};

}

TEST_F(PopupFrameTest, AReplyDuringTheWaitIsHandledBeforeTheWaitReturns)
{
    // The unrelated packet comes first: it is handled during the wait but does not end it, which
    // only the awaited 7016 does.
    bed.QueueReply(9999, ShortBody(5));
    bed.QueueReply(kReply, ShortBody(0));
    ASSERT_TRUE(bed.Click("btYes"));
    EXPECT_EQ((std::vector<std::string>{ "packet 9999 5", "packet 7016 0", "answered" }), log);
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(kRequest, bed.Packets()[0].command);
    // The byte 1 is followed by 1234, which is 0x04D2, as a four-byte little-endian int: D2 04 00
    // 00.
    EXPECT_EQ((std::vector<uint8_t>{ 1, 0xD2, 0x04, 0, 0 }), bed.Packets()[0].body);
    ASSERT_EQ(1u, bed.Waits().size());
    EXPECT_EQ(kReply, bed.Waits()[0].command);
    EXPECT_EQ(10000u, bed.Waits()[0].timeout);
    EXPECT_TRUE(bed.Boxes().empty());
    // Falls back to 0 when no sound was played, since back() on an empty vector is undefined.
    EXPECT_EQ(17, bed.Sounds().empty() ? 0 : bed.Sounds().back());
}

TEST_F(PopupFrameTest, ATimeOutShowsTheNoResponseBoxAndKeepsThePopupOpen)
{
    // No reply is queued, so the wait runs out.
    ASSERT_TRUE(bed.Click("btYes"));
    EXPECT_EQ((std::vector<std::string>{ "no answer" }), log);
    ASSERT_EQ(1u, bed.Waits().size());
    EXPECT_FALSE(bed.Waits()[0].answered);
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ("MSG_NO_RESPONSE_FROM_SERVER", bed.Boxes()[0].key);
    EXPECT_EQ(1, bed.Boxes()[0].mode);
    EXPECT_EQ(0, bed.Boxes()[0].yes.m_code);
    EXPECT_TRUE(popup->IsOpen());
    // A late reply still reaches the popup while it is the owner's active popup.
    bed.Deliver(kReply, ShortBody(0));
    EXPECT_EQ("packet 7016 0", log.back());
}

TEST_F(PopupFrameTest, RequestsGoOutOnlyInSessionModesZeroAndTwoAndAnUnsentOneEndsByItsTimeOut)
{
    struct Case
    {
        int mode;
        bool sent;
    };
    const Case cases[] = { { 0, true }, { 2, true }, { 1, false }, { 3, false }, { -1, false } };
    for (const Case& test : cases)
    {
        bed.SetSessionMode(test.mode);
        // Packets, waits and boxes pile up over the rounds, so the checks below compare growth
        // with these counts and not totals.
        const size_t packets = bed.Packets().size();
        const size_t waits = bed.Waits().size();
        const size_t boxes = bed.Boxes().size();
        // Queued only where the request goes out, so the other modes run into the time-out.
        if (test.sent)
            bed.QueueReply(kReply, ShortBody(0));
        bed.Click("btYes");
        EXPECT_EQ(test.sent ? packets + 1 : packets, bed.Packets().size()) << test.mode;
        // Sent or not, the popup waits the whole time for its reply before it says there was none.
        ASSERT_EQ(waits + 1, bed.Waits().size()) << test.mode;
        EXPECT_EQ(kReply, bed.Waits().back().command) << test.mode;
        EXPECT_EQ(10000u, bed.Waits().back().timeout) << test.mode;
        EXPECT_EQ(test.sent, bed.Waits().back().answered) << test.mode;
        EXPECT_EQ(test.sent ? "answered" : "no answer", log.back()) << test.mode;
        EXPECT_EQ(test.sent ? boxes : boxes + 1, bed.Boxes().size()) << test.mode;
        if (!test.sent)
        {
            EXPECT_EQ("MSG_NO_RESPONSE_FROM_SERVER", bed.Boxes().back().key);
            // A box left open would make the next round's box be refused, and the box count would
            // then not grow as expected.
            bed.CloseBox();
        }
    }
}

TEST_F(PopupFrameTest, TheFriendRequestWaitsFiveSeconds)
{
    popup->requestCommand = FriendRequestCommand;
    bed.QueueReply(kReply, ShortBody(0));
    bed.Click("btYes");
    ASSERT_EQ(1u, bed.Waits().size());
    // The awaited reply is the same as in the other tests, so the shorter time follows from the
    // request's command alone.
    EXPECT_EQ(5000u, bed.Waits()[0].timeout);
    EXPECT_EQ(10000u, GetPopupWaitTimeout(7015));
}

TEST_F(PopupFrameTest, OpeningAnOpenPopupFailsAndChangesNothing)
{
    EXPECT_EQ(popup, bed.Owner().GetActivePopup());
    EXPECT_FALSE(bed.Open(popup));
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup, bed.Owner().GetActivePopup());
}

TEST_F(PopupFrameTest, APopupThatClosedItselfGetsPacketsUntilTheOwnersNextFrameButNoNotifications)
{
    ASSERT_TRUE(bed.Click("btNO"));
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_EQ(1u, bed.Notifications().size());
    EXPECT_EQ((PopupNotification{ 99, popup, 1 }), bed.Notifications()[0]);

    log.clear();
    // Closing does not detach the popup at once. Until the owner's next frame it still gets this
    // packet, while notification 36 is held back because the popup is no longer open.
    bed.Deliver(5000, ShortBody(1));
    bed.Owner().OnNotify(36, nullptr, 0);
    EXPECT_EQ((std::vector<std::string>{ "packet 5000 1" }), log);

    // One frame lets the owner drop the closed popup, after which the second packet must leave the
    // log at one entry.
    bed.Frames(1, 16.0f);
    EXPECT_EQ(nullptr, bed.Owner().GetActivePopup());
    bed.Deliver(5000, ShortBody(2));
    EXPECT_EQ(1u, log.size());
}

TEST_F(PopupFrameTest, TheDialogWindowsBoxReachesTheStageManagerWithBothRecords)
{
    int payload = 0;
    popup->ShowMessageBox(L"Sure?", 2, GuiNotifyRecord{ 76, &payload, 3 }, GuiNotifyRecord{ 77, nullptr, 0 });
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    EXPECT_EQ(76, bed.Boxes()[0].yes.m_code);
    EXPECT_EQ(&payload, bed.Boxes()[0].yes.m_object);
    EXPECT_EQ(77, bed.Boxes()[0].no.m_code);
    EXPECT_TRUE(IsPopupMessageOpen());
    // Answers go to the stage manager, which passes them to the stage and so to its open popup.
    ASSERT_TRUE(bed.AnswerBox(PopupTestBed::Yes));
    // The yes record comes back whole, with code, object pointer and value, at the owner as well
    // as in the popup's log.
    EXPECT_EQ((PopupNotification{ 76, &payload, 3 }), bed.Notifications().back());
    EXPECT_EQ("notify 76", log.back());
    popup->CloseMessageBox();
    EXPECT_FALSE(IsPopupMessageOpen());
}

TEST_F(PopupFrameTest, ASecondStageManagerMessageWhileOneIsOpenIsRefused)
{
    EXPECT_TRUE(ShowPopupMessageKey("MSG_NO_RESPONSE_FROM_SERVER", 1));
    // The second message is refused and not queued: the box count stays at 1, and the same call
    // has to be made again once the first box is closed.
    EXPECT_FALSE(ShowPopupMessage(L"Later", 2, 5, nullptr, 1));
    ASSERT_EQ(1u, bed.Boxes().size());
    ClosePopupMessage();
    EXPECT_TRUE(ShowPopupMessage(L"Later", 2, 5, nullptr, 1));
    EXPECT_EQ(5, bed.Boxes().back().yes.m_code);
    // This call names only a yes code, so the no record keeps code 0.
    EXPECT_EQ(0, bed.Boxes().back().no.m_code);
}
