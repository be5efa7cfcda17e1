/*
 * Loads server data into the CMessenger singleton through the fixture, opens the window on the
 * test bed, sends it control commands and checks the controls, boxes and packets. The lists live
 * in the singleton and the chosen tab and boxes in a shared state, so both outlast a window; tests
 * that run several cases with new lists reset the messenger state first. Friend prompts follow a
 * cycle: a frame raises a box, Answer passes its record to CMessenger, and the next frame may
 * raise another. Boxes and packets pile up during a test, so many checks compare against a count
 * taken just before.
 */
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/popups/messenger/CGuiCtrlMemoInfo.h"
#include "client/popups/messenger/CGuiCtrlParcelInfo.h"
#include "tests/popups/messenger/MessengerFixture.h"

// The messenger window over the popup test bed: friend pages and menu, memo selection, opening
// and deletion, the friend prompts and the parcel answers.
namespace
{

class MessengerWindowTest : public MessengerTest
{
protected:
    // Tests that need friends, memos or parcels load them first, so the window has them when it
    // opens. A failure here is recorded but does not stop the test, since a function that returns
    // a value cannot use ASSERT.
    CGuiPopMessenger* Open()
    {
        CGuiPopMessenger* popup = bed.Build<CGuiPopMessenger>();
        EXPECT_NE(nullptr, popup->GetLayout());
        EXPECT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        return popup;
    }
    // The stage manager's road: the messenger data changed, the stage passes it to its popup.
    void DataChanged() { bed.Owner().OnNotify(CMessenger::NotifyMessengerChanged, nullptr, 0); }
    // The answer of the open box as the stage manager routes it: the messenger data first.
    void Answer(PopupTestBed::Answer answer)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_FALSE(bed.Boxes().empty());
        // A copy, so that both notify records can still be read after AnswerBox, whatever that
        // does to the list of boxes.
        const PopupBox box = bed.Boxes().back();
        ASSERT_TRUE(bed.AnswerBox(answer));
        // Only No takes the second record; Ok counts as Yes, as the box of a deletion notice
        // relies on.
        const GuiNotifyRecord& record = answer == PopupTestBed::No ? box.no : box.yes;
        CMessenger::GetInstance()->OnNotify(record.m_code, record.m_object, record.m_value);
    }
    KepGuiCheckBox* Check(CGuiPopMessenger* popup, int row)
    {
        // The check boxes have consecutive ids, so row counts from 0 and must stay below MemoRows.
        return popup->GetControl(CGuiPopMessenger::IdFirstCheck + row)->AsCheckBox();
    }
    CGuiCtrlMemoInfo* MemoRow(CGuiPopMessenger* popup, int row)
    {
        // Null if the control at that id is not a memo row.
        return dynamic_cast<CGuiCtrlMemoInfo*>(popup->GetControl(CGuiPopMessenger::IdFirstMemoRow + row));
    }
};

// Makes memos with ids counting up from 10, so three rows hold 10, 11 and 12. The 1 marks them as
// read, and only read memos have a check box to select.
std::vector<SampleMemo> ReadMemos(int count)
{
    std::vector<SampleMemo> memos;
    for (int index = 0; index < count; ++index)
        memos.push_back({ 10 + index, L"Cara", 1, L"Rally tonight?" });
    return memos;
}

TEST_F(MessengerWindowTest, FriendsMakePagesOfTenAndNextPageStopsAtTheLast)
{
    struct Case
    {
        int friends;
        int pages;
        int pageAfterTwoNexts;
        int rowsOnThatPage;
    };
    // Pages hold ten friends and count from 0. No friends still make one page, and exactly ten do
    // not open a second. With 11 the second press finds no further page and stays on page 1 with
    // one row; with 25 it reaches page 2 with five.
    const Case cases[] = { { 0, 1, 0, 0 }, { 10, 1, 0, 10 }, { 11, 2, 1, 1 }, { 25, 3, 2, 5 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.friends);
        // Clears the previous case's friends before the new list is given.
        ScopedMessengerState::Reset();
        GiveFriends(c.friends);
        CGuiPopMessenger* popup = Open();
        EXPECT_EQ(c.pages, popup->GetFriendPageCount());
        popup->OnCommand(CGuiPopMessenger::IdNextPage);
        popup->OnCommand(CGuiPopMessenger::IdNextPage);
        EXPECT_EQ(c.pageAfterTwoNexts, popup->GetFriendPage());
        int rows = 0;
        // Rows past the end of the last page must be hidden, so every row is counted and not just
        // the filled ones.
        for (int row = 0; row < CGuiPopMessenger::FriendRows; ++row)
            rows += Shown(popup->GetControl(CGuiPopMessenger::IdFirstFriend + row)) ? 1 : 0;
        EXPECT_EQ(c.rowsOnThatPage, rows);
        popup->SetOpen(false);
    }
}

TEST_F(MessengerWindowTest, AFriendAtLocationZeroIsOnlineAndAtMinusOneOffline)
{
    // The second argument lists the friends who are offline, here index 1; Friend0 stays online.
    GiveFriends(2, { 1 });
    CGuiPopMessenger* popup = Open();
    EXPECT_EQ(L"Friend0", TextOf(popup->GetControl(CGuiPopMessenger::IdFirstFriend)));
    KepGuiControl* online = popup->GetControl(CGuiPopMessenger::IdFirstStatus);
    KepGuiControl* offline = popup->GetControl(CGuiPopMessenger::IdFirstStatus + 1);
    EXPECT_TRUE(Shown(online));
    // The status control is visible for both friends; only its enabled state tells online from
    // offline.
    EXPECT_TRUE(online->GetEnabled());
    EXPECT_TRUE(Shown(offline));
    EXPECT_FALSE(offline->GetEnabled());
    EXPECT_EQ(1, popup->GetControl(CGuiPopMessenger::IdFirstCharIcon + 1)->GetStage()) << "the character type";
}

TEST_F(MessengerWindowTest, TheFriendMenuInvitesAndGoesToFromItsStagesOnlyAndNeverToAnOfflineFriend)
{
    // A command of 0 means that no packet may go out, and an empty box that no message may appear.
    struct Case
    {
        int item;
        SceneKind scene;
        int row;
        int command;
        const char* box;
    };
    // Inviting works from the game, chat and house rooms, going to a friend from the main menu,
    // lobby, game and chat rooms. So the house room allows only the first, and the main menu and
    // lobby only the second. Row 1 is the offline friend: he is refused with his own message even
    // where the scene would allow the item. Items 1 and 4 cause neither packet nor box.
    const Case cases[] = {
        { CGuiPopMessenger::MenuInvite, SceneKind::GameRoom, 0, GameProtocol::kFriendInvite, "" },
        { CGuiPopMessenger::MenuInvite, SceneKind::ChatRoom, 0, GameProtocol::kFriendInvite, "" },
        { CGuiPopMessenger::MenuInvite, SceneKind::HouseRoom, 0, GameProtocol::kFriendInvite, "" },
        { CGuiPopMessenger::MenuInvite, SceneKind::MainMenu, 0, 0, "MSG_INVITE_FRIEND_RESULT_CANT" },
        { CGuiPopMessenger::MenuInvite, SceneKind::Lobby, 0, 0, "MSG_INVITE_FRIEND_RESULT_CANT" },
        { CGuiPopMessenger::MenuInvite, SceneKind::GameRoom, 1, 0, "MSG_FRIEND_DONOT_LOGIN" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::MainMenu, 0, GameProtocol::kFriendGoTo, "" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::Lobby, 0, GameProtocol::kFriendGoTo, "" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::GameRoom, 0, GameProtocol::kFriendGoTo, "" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::ChatRoom, 0, GameProtocol::kFriendGoTo, "" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::HouseRoom, 0, 0, "MSG_TOPLAY_CANT" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::Other, 0, 0, "MSG_TOPLAY_CANT" },
        { CGuiPopMessenger::MenuGoTo, SceneKind::MainMenu, 1, 0, "MSG_FRIEND_DONOT_LOGIN" },
        { 1, SceneKind::GameRoom, 0, 0, "" },
        { 4, SceneKind::GameRoom, 0, 0, "" },
    };
    GiveFriends(2, { 1 });
    CGuiPopMessenger* popup = Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.item << " at " << c.scene << " row " << c.row);
        // A refusal in the previous case may have left its box up.
        bed.CloseBox();
        bed.SetCurrentScene(c.scene);
        const size_t packets = bed.Packets().size();
        const size_t boxes = bed.Boxes().size();
        // The last argument is the row control the menu was opened on, which is how the window
        // knows the friend.
        popup->OnMenuCommand(CGuiPopMessenger::IdFriendMenu, c.item, nullptr,
                             popup->GetControl(CGuiPopMessenger::IdFirstFriend + c.row));
        if (c.command != 0)
        {
            ASSERT_EQ(packets + 1, bed.Packets().size());
            EXPECT_EQ(c.command, bed.Packets().back().command);
            std::vector<uint8_t> body;
            // Both commands share this body: the friend's name followed by a short of zero.
            AddText(&body, L"Friend0");
            PopupTestBed::AddShort(&body, 0);
            EXPECT_EQ(body, bed.Packets().back().body);
        }
        else
        {
            EXPECT_EQ(packets, bed.Packets().size());
        }
        // The comparison adds one box only when the case names a message, so an allowed command
        // must stay silent.
        EXPECT_EQ(boxes + (c.box[0] != '\0' ? 1 : 0), bed.Boxes().size());
        if (c.box[0] != '\0')
        {
            EXPECT_EQ(c.box, LastBoxKey());
        }
    }
}

TEST_F(MessengerWindowTest, DeletingAFriendAsksWithCode57AndKeepsItsOwnCopyOfTheFriend)
{
    GiveFriends(2);
    CGuiPopMessenger* popup = Open();
    // Row 1 holds Friend1, whose name must appear in the question.
    popup->OnMenuCommand(CGuiPopMessenger::IdFriendMenu, CGuiPopMessenger::MenuDelete, nullptr,
                         popup->GetControl(CGuiPopMessenger::IdFirstFriend + 1));
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    EXPECT_EQ(Text("MSG_CONFIRM_DELETE_FRIEND") + L"\n\nFriend1", bed.Boxes()[0].text);
    EXPECT_EQ(CMessenger::NotifyDeleteFriend, bed.Boxes()[0].yes.m_code);
    // The list is read again while the box is up: the box's record is not the list's.
    GiveFriends(0);
    Answer(PopupTestBed::Yes);
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kFriendDelete).size());
    std::vector<uint8_t> body;
    // 101 is the id of Friend1. The list is empty by now, so the id can only come from the record
    // the box carried.
    PopupTestBed::AddInt(&body, 101);
    EXPECT_EQ(body, PacketsOf(GameProtocol::kFriendDelete)[0].body);
}

TEST_F(MessengerWindowTest, SelectAllChecksEveryShownRowAndAgainUnchecksThem)
{
    GiveMemoPage(0, ReadMemos(3));
    CGuiPopMessenger* popup = Open();
    popup->OnCommand(CGuiPopMessenger::IdTabMemo);
    ASSERT_TRUE(Shown(Check(popup, 2)));
    EXPECT_FALSE(Shown(Check(popup, 3))) << "no memo in that row";
    // One row is checked beforehand, so the first press starts from a mixed selection. It has to
    // check the others without flipping this one; only when all shown rows are checked does a
    // press clear them.
    Check(popup, 1)->SetChecked(true, false);
    popup->OnCommand(CGuiPopMessenger::IdSelectAll);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(Check(popup, row)->GetChecked()) << row;
    popup->OnCommand(CGuiPopMessenger::IdSelectAll);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(Check(popup, row)->GetChecked()) << row;
}

TEST_F(MessengerWindowTest, AnUnreadMemoShowsNoCheckBoxAndOpeningItSendsItsReadOnce)
{
    // The third field is the read mark: 31 is unread, 32 has been read.
    GiveMemoPage(0, { { 31, L"Cara", 0, L"Rally tonight?" }, { 32, L"Dee", 1, L"Thanks" } });
    CGuiPopMessenger* popup = Open();
    popup->OnCommand(CGuiPopMessenger::IdTabMemo);
    EXPECT_FALSE(Shown(Check(popup, 0)));
    EXPECT_TRUE(Shown(Check(popup, 1)));
    EXPECT_TRUE(CMessenger::GetInstance()->HasNewMemo());
    // The memo is opened twice. The first opening marks it as read in the messenger data, so the
    // second sends nothing.
    for (int opening = 0; opening < 2; ++opening)
    {
        MemoRow(popup, 0)->OnCommand(CGuiCtrlMemoInfo::IdOpen);
        ASSERT_TRUE(popup->GetShowMemo().IsOpen());
        popup->GetShowMemo().SetOpen(false);
    }
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kMemoRead).size());
    // The body starts with the number of the memo box, 0 as given to GiveMemoPage, followed by the
    // memo id.
    std::vector<uint8_t> body = { 0 };
    PopupTestBed::AddInt(&body, 31);
    EXPECT_EQ(body, PacketsOf(GameProtocol::kMemoRead)[0].body);
    // The only unread memo has been opened, so the flag falls without waiting for an answer from
    // the server.
    EXPECT_FALSE(CMessenger::GetInstance()->HasNewMemo());
    EXPECT_EQ(L"Cara", TextOf(popup->GetShowMemo().GetControl(CGuiPopShowMemo::IdSender)));
}

TEST_F(MessengerWindowTest, DeleteSendsTheCheckedIdsDropsThemAtOnceAndAsksForTheNextPage)
{
    struct Case
    {
        std::vector<int> checkedRows;
        std::vector<int> ids;
    };
    // Rows 0 and 2 hold the ids 10 and 12. The second case has nothing checked and still expects
    // both packets, the delete carrying a count of 0.
    const Case cases[] = { { { 0, 2 }, { 10, 12 } }, { {}, {} } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ids.size());
        ScopedMessengerState::Reset();
        GiveMemoPage(0, ReadMemos(3));
        CGuiPopMessenger* popup = Open();
        popup->OnCommand(CGuiPopMessenger::IdTabMemo);
        // Taken after the window and its memo tab are open, so packets sent on the way there are
        // not counted.
        const size_t sent = bed.Packets().size();
        for (int row : c.checkedRows)
            Check(popup, row)->SetChecked(true, false);
        popup->OnCommand(CGuiPopMessenger::IdDelete);

        ASSERT_EQ(sent + 2, bed.Packets().size());
        // Box number, count, then the ids in row order.
        std::vector<uint8_t> body = { 0, uint8_t(c.ids.size()) };
        for (int id : c.ids)
            PopupTestBed::AddInt(&body, id);
        EXPECT_EQ(GameProtocol::kMemoDelete, bed.Packets()[sent].command);
        EXPECT_EQ(body, bed.Packets()[sent].body);
        EXPECT_EQ(GameProtocol::kMemoPageRequest, bed.Packets()[sent + 1].command);
        // The memos leave the local list with the command itself; no server answer has been
        // delivered yet. Two deleted out of three leave one.
        EXPECT_EQ(int(3 - c.ids.size()), CMessenger::GetInstance()->GetMemoCount(0));
        // The rows refill after a deletion: memo 11 is now the first one left, and a check kept on
        // row 0 would select it by mistake.
        for (int row = 0; row < CGuiPopMessenger::MemoRows; ++row)
            EXPECT_FALSE(Check(popup, row)->GetChecked()) << row;
        popup->SetOpen(false);
    }
}

TEST_F(MessengerWindowTest, EachFriendPromptIsShownOnceEvenWhenAPacketChangesTheListsWhileItIsUp)
{
    // The packet starts with the number of requests, which must match the names added after it.
    CSendPacket requests(GameProtocol::kFriendRequests);
    requests.AddByte(2);
    requests.AddWString(L"Cara", 12);
    requests.AddWString(L"Dee", 12);
    Give(requests);
    // A notice carries an id as well as a name, again after a count.
    CSendPacket notices(GameProtocol::kFriendDeletedNotices);
    notices.AddByte(1);
    notices.AddInt(44);
    notices.AddWString(L"Mira", 12);
    Give(notices);
    Open();

    // One frame raises one prompt, and requests come before deletion notices: Mira's notice is
    // already waiting but has to let Cara and Dee go first.
    bed.Frames(1, 16.0f);
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ(Text("MSG_ASK_REQ_FRIEND") + L"\n\nCara", bed.Boxes()[0].text);
    EXPECT_EQ(CMessenger::NotifyRequestAnswered, bed.Boxes()[0].yes.m_code);
    // Yes and No share one code, and the value tells them apart: 1 accepts and 0 refuses.
    EXPECT_EQ(1, bed.Boxes()[0].yes.m_value);
    EXPECT_EQ(0, bed.Boxes()[0].no.m_value);
    // More requests arrive while the box is up; the first one moves in memory.
    CSendPacket more(GameProtocol::kFriendRequests);
    more.AddByte(20);
    for (int index = 0; index < 20; ++index)
        more.AddWString((L"Late" + std::to_wstring(index)).c_str(), 12);
    Give(more);
    bed.Frames(2, 16.0f);
    EXPECT_EQ(1u, bed.Boxes().size()) << "nothing more while a box is up";
    Answer(PopupTestBed::Yes);
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kFriendRequestAnswer).size());
    // The answer names the requester by text, so it still reaches Cara although the list grew in
    // the meantime.
    std::vector<uint8_t> answer = { 1 };
    AddText(&answer, L"Cara");
    EXPECT_EQ(answer, PacketsOf(GameProtocol::kFriendRequestAnswer)[0].body);

    bed.Frames(1, 16.0f);
    ASSERT_EQ(2u, bed.Boxes().size());
    EXPECT_EQ(Text("MSG_ASK_REQ_FRIEND") + L"\n\nDee", bed.Boxes()[1].text);
    Answer(PopupTestBed::No);
    // The later requests were added behind Dee instead of replacing her, so 20 are left. Each
    // needs a frame to raise its box before it can be answered.
    for (int index = 0; index < 20; ++index)
    {
        bed.Frames(1, 16.0f);
        Answer(PopupTestBed::No);
    }
    EXPECT_EQ(0, CMessenger::GetInstance()->GetFriendRequestCount());

    bed.Frames(1, 16.0f);
    // Boxes already answered stay in the list: Cara, Dee and the 20 late ones make 22, so this
    // notice is at index 22. The index is kept for the counts below.
    const size_t noticeBox = bed.Boxes().size() - 1;
    EXPECT_EQ(Text("MSG_FRIEND_DELETED") + L"\n\nMira", bed.Boxes()[noticeBox].text);
    EXPECT_EQ(CMessenger::NotifyDeletedNoticeSeen, bed.Boxes()[noticeBox].yes.m_code);
    Give(notices);
    Answer(PopupTestBed::Ok);
    bed.Frames(1, 16.0f);
    // The notice given again while the box was up is a second notice of the server's, shown once more.
    ASSERT_EQ(noticeBox + 2, bed.Boxes().size());
    Answer(PopupTestBed::Ok);
    // Idle frames must raise nothing more once both queues are empty.
    bed.Frames(3, 16.0f);
    EXPECT_EQ(noticeBox + 2, bed.Boxes().size());
    // One acknowledgement for each notice shown.
    EXPECT_EQ(2u, PacketsOf(GameProtocol::kFriendDeletedSeen).size());
}

TEST_F(MessengerWindowTest, ParcelAnswersShowTheirResultAndAShortAnswerShowsNothing)
{
    struct Case
    {
        int command;
        std::vector<uint8_t> body;
        const char* box;
    };
    // The result is two bytes: 0 is success and anything else tried here is failure, be it 1, 2 or
    // both bytes 0xFF. A body of one byte or none holds no complete result, so it must show
    // neither message.
    const Case cases[] = {
        { GameProtocol::kParcelCancelResult, { 0, 0 }, "MSG_CANCEL_SENT_PARCEL_SUCCESS" },
        { GameProtocol::kParcelCancelResult, { 0xFF, 0xFF }, "MSG_CANCEL_SENT_PARCEL_FAILED" },
        { GameProtocol::kParcelReturnResult, { 0, 0 }, "MSG_RETURN_PARCEL_SUCCESS" },
        { GameProtocol::kParcelReturnResult, { 2, 0 }, "MSG_RETURN_PARCEL_FAILED" },
        { GameProtocol::kParcelAcceptResult, { 0, 0 }, "MSG_ACCEPT_PARCEL_SUCCESS" },
        { GameProtocol::kParcelAcceptResult, { 1, 0 }, "MSG_ACCEPT_PARCEL_FAILED" },
        { GameProtocol::kParcelCancelResult, { 0 }, "" },
        { GameProtocol::kParcelReturnResult, {}, "" },
        { GameProtocol::kParcelAcceptResult, { 0 }, "" },
    };
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.command) + " of " + std::to_string(c.body.size()) + " bytes");
        bed.CloseBox();
        const size_t boxes = bed.Boxes().size();
        // Delivery has to report true for the short bodies too: the command is handled, only its
        // result is not shown.
        EXPECT_TRUE(bed.Deliver(c.command, c.body));
        EXPECT_EQ(boxes + (c.box[0] != '\0' ? 1 : 0), bed.Boxes().size());
        if (c.box[0] != '\0')
        {
            EXPECT_EQ(c.box, LastBoxKey());
        }
    }
}

TEST_F(MessengerWindowTest, TheTabAndBoxesSurviveClosingAndPagesStartAgain)
{
    // Box 2 holds the received gifts and box 3 the sent ones. Leaving box 3 empty lets the visible
    // rows tell which of them is displayed.
    GiveMemoPage(2, { { 41, L"Cara", 1, L"For you", 1, 0 } });
    GiveMemoPage(3, {});
    CGuiPopMessenger* popup = Open();
    popup->OnCommand(CGuiPopMessenger::IdTabGift);
    popup->OnCommand(CGuiPopMessenger::IdSentGift);
    EXPECT_EQ(CGuiPopMessenger::TabGifts, CGuiPopMessenger::GetSharedState().m_tab);
    // Index 0 remembers the box of the memo tab and index 1 that of the gift tab. Choosing sent
    // gifts must change only the second.
    EXPECT_EQ(3, CGuiPopMessenger::GetSharedState().m_memoTabBoxes[1]);
    EXPECT_EQ(0, CGuiPopMessenger::GetSharedState().m_memoTabBoxes[0]);
    popup->OnCommand(CGuiPopMessenger::IdClose);
    EXPECT_FALSE(popup->IsOpen());

    // A newly built window instead of the old one reopened, so the tab and box it shows can only
    // come from the shared state.
    CGuiPopMessenger* another = bed.Build<CGuiPopMessenger>();
    ASSERT_TRUE(bed.Open(another));
    EXPECT_EQ(CGuiPopMessenger::TabGifts, CGuiPopMessenger::GetSharedState().m_tab);
    EXPECT_TRUE(another->GetControl(CGuiPopMessenger::IdSentGift)->AsCheckBox()->GetChecked());
    EXPECT_FALSE(Shown(another->GetControl(CGuiPopMessenger::IdFirstMemoRow))) << "the sent gift box is empty";
    // Switching back to received gifts brings up the one memo of box 2, while the friend rows stay
    // hidden on this tab.
    another->OnCommand(CGuiPopMessenger::IdReceiveGift);
    EXPECT_TRUE(Shown(another->GetControl(CGuiPopMessenger::IdFirstMemoRow)));
    EXPECT_FALSE(Shown(another->GetControl(CGuiPopMessenger::IdFirstFriend)));
}

TEST_F(MessengerWindowTest, AParcelRowOpensItsViewerWithTheParcelBox)
{
    // Six parcels at five to a page leave one for page 1, so only its first row is filled.
    GiveParcels(0, 6);
    CGuiPopMessenger* popup = Open();
    popup->OnCommand(CGuiPopMessenger::IdTabParcel);
    popup->OnCommand(CGuiPopMessenger::IdNextPage);
    EXPECT_EQ(1, popup->GetParcelPage(0));
    auto* row = dynamic_cast<CGuiCtrlParcelInfo*>(popup->GetControl(CGuiPopMessenger::IdFirstParcelRow));
    ASSERT_NE(nullptr, row);
    EXPECT_TRUE(Shown(row));
    EXPECT_FALSE(Shown(popup->GetControl(CGuiPopMessenger::IdFirstParcelRow + 1)));
    row->OnCommand(CGuiCtrlParcelInfo::IdOpen);
    ASSERT_TRUE(popup->GetShowParcel().IsOpen());
    // The first row of page 1 is parcel index 1 * 5 + 0 = 5, whose id is 505. An opening that
    // ignored the page would take the first parcel instead.
    EXPECT_EQ(505, popup->GetShowParcel().GetParcelId());
}

}
