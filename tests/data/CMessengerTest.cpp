/*
 * Drives the messenger with packets as the server would send them and checks the boxes and lists
 * it keeps, the requests it sends and what it shows. A typical test fills a CSendPacket, passes it
 * through DeliverToMessenger and then reads the messenger or s_sent. Fields must be added in the
 * order the messenger reads them, as the body is plain bytes. Notices and message boxes are
 * recorded in stageHost and house visits in houseVisit; these records grow until cleared, so loops
 * clear them on each pass.
 */
#include "tests/data/MessengerFixture.h"
#include "tests/support/handdown/RecordingClientSound.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Reads four bytes at offset in the machine's byte order; memcpy is used because the offset need
// not be aligned. A body that is too short gives 0, so a check for a nonzero id fails instead of
// reading past the end. With a box byte in front, offset 1 needs a body of at least 5 bytes.
int32_t SentInt(const std::vector<uint8_t>& body, size_t offset)
{
    int32_t value = 0;
    if (body.size() >= offset + 4)
        std::memcpy(&value, body.data() + offset, 4);
    return value;
}

TEST_F(MessengerTest, BoxesKeepTheNewestFirstWhicheverArrivesFirst)
{
    // Lives across both passes, so it collects one entry for each arrival: two memos in two orders
    // make four.
    RecordingClientSound sounds;
    for (bool newerFirst : { false, true })
    {
        SCOPED_TRACE(newerFirst);
        // Without this the second pass would bring ids the box already holds, and repeated memos
        // are not added.
        Messenger()->Reset();
        // The fields are id, time and read flag. Memo 2 has the later time, 9 against 5, and so
        // must come first in either order of arrival.
        const std::vector<MemoFields> memos = newerFirst ? std::vector<MemoFields>{ { 2, 9, 1 }, { 1, 5, 1 } }
                                                         : std::vector<MemoFields>{ { 1, 5, 1 }, { 2, 9, 1 } };
        for (const MemoFields& memo : memos)
        {
            CSendPacket arrived(8033);
            arrived.AddInt(memo.id);
            arrived.AddWString(L"Ann", 12);
            arrived.AddByte(memo.read);
            arrived.AddWString(L"Hi", 200);
            // The time goes out as two 32-bit halves, the low one first.
            arrived.AddInt64(uint32_t(memo.time), 0);
            ASSERT_TRUE(DeliverToMessenger(arrived));
        }
        EXPECT_EQ((std::vector<int32_t>{ 2, 1 }), MemoIds(0));
        EXPECT_EQ(9u, Messenger()->GetMemo(0, 0)->m_time);
    }
    EXPECT_EQ((std::vector<std::string>{ "201", "201", "201", "201" }), sounds.Entries());
}

TEST_F(MessengerTest, UnreadMemosAndGiftsSetTheNewFlagsUntilRead)
{
    // Memo 1 is unread and memo 2 read, so a single unread memo is enough to raise the flag. Box 2
    // feeds the gift flag in the same way.
    ASSERT_TRUE(DeliverToMessenger(MemoPage(0, { { 1, 10, 0 }, { 2, 20, 1 } })));
    ASSERT_TRUE(DeliverToMessenger(MemoPage(2, { { 3, 10, 0 } })));
    EXPECT_TRUE(Messenger()->HasNewMemo());
    EXPECT_TRUE(Messenger()->HasNewGift());
    EXPECT_TRUE(Messenger()->HasPendingRequest());
    EXPECT_TRUE(g_clientContext.GetMessengerFirstEntry()) << "the context asks the messenger";

    // The box runs newest first, so memo 1 with time 10 stands at index 1, behind memo 2 with time
    // 20. The flag is written straight into the record and not through the messenger, hence the
    // Refresh before the flags are read again.
    Messenger()->GetMemo(0, 1)->m_read = 1;
    Messenger()->Refresh();
    EXPECT_FALSE(Messenger()->HasNewMemo());
    EXPECT_TRUE(Messenger()->HasNewGift());
    // Takes the box and the memo id, not an index. The same call fails below because id 3 is gone
    // by then.
    EXPECT_TRUE(Messenger()->RemoveMemo(2, 3));
    EXPECT_FALSE(Messenger()->HasNewGift());
    EXPECT_FALSE(Messenger()->RemoveMemo(2, 3));
    EXPECT_FALSE(g_clientContext.GetMessengerFirstEntry());
    EXPECT_EQ(3, CountNotices(CMessenger::NotifyMessengerChanged));
}

TEST_F(MessengerTest, PageRequestsFollowTheBoxFlags)
{
    Messenger()->SetMemoPage(0, 0);
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(8035, s_sent[0].command);
    // One byte for the box, then four for the id of the last memo held, which is 0 while the box
    // is empty.
    EXPECT_EQ((std::vector<uint8_t>{ 0, 0, 0, 0, 0 }), s_sent[0].body);

    // The times fall from 50 to 10, so the memos stay in this order and 15 is last. Five memos
    // make up one page: asking for page 0 again sends nothing, while page 1 is asked for with id
    // 15 as the point to go on from.
    DeliverToMessenger(MemoPage(0, { { 11, 50, 1 }, { 12, 40, 1 }, { 13, 30, 1 }, { 14, 20, 1 }, { 15, 10, 1 } }));
    Messenger()->SetMemoPage(0, 0);
    EXPECT_EQ(1u, s_sent.size());
    EXPECT_EQ(1, Messenger()->GetMemoPageCount(0));
    Messenger()->SetMemoPage(0, 1);
    ASSERT_EQ(2u, s_sent.size());
    EXPECT_EQ(0, s_sent[1].body[0]);
    EXPECT_EQ(15, SentInt(s_sent[1].body, 1));

    // An empty answer tells the messenger that the box has no more to fetch, so even page 2, which
    // it does not hold, is no longer requested.
    DeliverToMessenger(MemoPage(0, {}));
    Messenger()->SetMemoPage(0, 2);
    Messenger()->SetMemoPage(0, 0);
    EXPECT_EQ(2u, s_sent.size());

    Messenger()->SetParcelPage(1, 0);
    DeliverToMessenger(ParcelPage(1, { { 31, 5 } }));
    Messenger()->SetParcelPage(1, 0);
    EXPECT_EQ(3u, s_sent.size());

    // Reset also forgets what was already fetched. Both first pages are asked for again, which
    // brings the three packets so far to five.
    Messenger()->Reset();
    Messenger()->SetMemoPage(0, 0);
    Messenger()->SetParcelPage(1, 0);
    ASSERT_EQ(5u, s_sent.size());
    EXPECT_EQ(8035, s_sent[3].command);
    EXPECT_EQ(8604, s_sent[4].command);
    EXPECT_EQ(1, s_sent[4].body[0]);
}

TEST_F(MessengerTest, PageAnswersForBoxesTheClientLacksAreIgnored)
{
    struct Case
    {
        CSendPacket answer;
        const char* why;
    };
    const Case cases[] = {
        { MemoPage(7, { { 1, 5, 0 } }), "memo box 7" },
        { MemoPage(-1, { { 1, 5, 0 } }), "memo box -1" },
        { ParcelPage(2, { { 1, 5 } }), "parcel box 2" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The packet still counts as handled; only its content is dropped.
        EXPECT_TRUE(DeliverToMessenger(c.answer));
    }
    for (int box = 0; box < CMessenger::MemoBoxCount; ++box)
        EXPECT_EQ(0, Messenger()->GetMemoCount(box));
    EXPECT_EQ(0, Messenger()->GetParcelCount(0) + Messenger()->GetParcelCount(1));
    EXPECT_TRUE(stageHost.notices.empty());
    // Box 0 still has to ask the server, which shows that the ignored answers did not mark its
    // page as fetched.
    Messenger()->SetMemoPage(0, 0);
    EXPECT_EQ(1u, s_sent.size());
}

TEST_F(MessengerTest, RepeatedAndCutRecordsAreNotAdded)
{
    const CSendPacket page = MemoPage(1, { { 4, 40, 1 }, { 5, 50, 1 } });
    DeliverToMessenger(page);
    DeliverToMessenger(page);
    EXPECT_EQ((std::vector<int32_t>{ 5, 4 }), MemoIds(1));

    const CSendPacket cut = MemoPage(3, { { 6, 60, 1 }, { 7, 70, 1 } });
    // Two bytes short, the cut falls inside the last record. Memo 6 was read whole and stays,
    // while memo 7 is not added half filled.
    Messenger()->HandlePacket(ReceivedCut(cut, int16_t(cut.GetBodySize() - 2)).get());
    EXPECT_EQ((std::vector<int32_t>{ 6 }), MemoIds(3));

    CSendPacket friends(8010);
    friends.AddByte(2);
    AddFriend(&friends, 1, L"Ann", 3);
    AddFriend(&friends, 2, L"Bob", -1);
    // The count byte promises two friends, but the second record lacks its last byte, so only Ann
    // is added. Index 1 is then outside the list and gives null, as -1 does.
    Messenger()->HandlePacket(ReceivedCut(friends, int16_t(friends.GetBodySize() - 1)).get());
    ASSERT_EQ(1, Messenger()->GetFriendCount());
    EXPECT_EQ(nullptr, Messenger()->GetFriend(1));
    EXPECT_EQ(nullptr, Messenger()->GetFriend(-1));
}

TEST_F(MessengerTest, FriendsFollowTheServer)
{
    CSendPacket list(8010);
    list.AddByte(2);
    AddFriend(&list, 10, L"Ann", 3);
    AddFriend(&list, 20, L"Bob", -1);
    DeliverToMessenger(list);
    ASSERT_EQ(2, Messenger()->GetFriendCount());
    EXPECT_STREQ(L"Bob", Messenger()->GetFriend(1)->m_name);
    EXPECT_EQ(2, Messenger()->GetFriend(1)->m_charType);

    // Friend 10 is already in the list, so the count stays at 2. The packet still raises one
    // notice, measured against the count taken just before it is delivered.
    CSendPacket again(8018);
    AddFriend(&again, 10, L"Ann", 4);
    const size_t noticesBefore = stageHost.notices.size();
    DeliverToMessenger(again);
    EXPECT_EQ(2, Messenger()->GetFriendCount());
    EXPECT_EQ(noticesBefore + 1, stageHost.notices.size());

    CSendPacket channel(8020);
    channel.AddInt(20);
    channel.AddShort(6);
    DeliverToMessenger(channel);
    EXPECT_EQ(6, Messenger()->GetFriend(1)->m_channel);

    // Deleting only sends a request with the friend's id. The friend stays in the list until the
    // server confirms with 8022, after which Bob moves up from index 1 to 0.
    Messenger()->OnNotify(CMessenger::NotifyDeleteFriend, Messenger()->GetFriend(0), 0);
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(8021, s_sent[0].command);
    EXPECT_EQ(10, SentInt(s_sent[0].body, 0));
    EXPECT_EQ(2, Messenger()->GetFriendCount());
    CSendPacket deleted(8022);
    deleted.AddInt(10);
    DeliverToMessenger(deleted);
    ASSERT_EQ(1, Messenger()->GetFriendCount());
    EXPECT_EQ(20, Messenger()->GetFriend(0)->m_charId);
}

TEST_F(MessengerTest, DeletedByAFriendLeavesANoticeUntilSeen)
{
    CSendPacket list(8010);
    list.AddByte(1);
    AddFriend(&list, 10, L"Ann", 3);
    DeliverToMessenger(list);
    // A count byte, then an id and a name for each entry. The friend leaves the list at once, but
    // the notice waits in a list of its own and counts as a pending request.
    CSendPacket notices(8023);
    notices.AddByte(1);
    notices.AddInt(10);
    notices.AddWString(L"Ann", 12);
    DeliverToMessenger(notices);
    EXPECT_EQ(0, Messenger()->GetFriendCount());
    CFriendDeletedNotice* notice = Messenger()->PeekPendingListB();
    ASSERT_NE(nullptr, notice);
    EXPECT_STREQ(L"Ann", notice->m_name);
    EXPECT_TRUE(Messenger()->HasPendingRequest());

    // Passing the notice back reports its id to the server in 8024 and takes it off the list, so
    // the pointer is not used after this.
    EXPECT_TRUE(Messenger()->OnNotify(CMessenger::NotifyDeletedNoticeSeen, notice, 0));
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(8024, s_sent[0].command);
    EXPECT_EQ(10, SentInt(s_sent[0].body, 0));
    EXPECT_EQ(nullptr, Messenger()->PeekPendingListB());
    // 55 is the messenger's too: the shown answer leaves its list and nothing is sent.
    EXPECT_TRUE(Messenger()->OnNotify(CMessenger::NotifyAnswerSeen, nullptr, 0));
    EXPECT_EQ(1u, s_sent.size());
}

TEST_F(MessengerTest, FriendRequestsAreAnsweredByName)
{
    CSendPacket requests(8004);
    requests.AddByte(2);
    requests.AddWString(L"Cara", 12);
    requests.AddWString(L"Dee", 12);
    DeliverToMessenger(requests);
    ASSERT_STREQ(L"Cara", Messenger()->GetFirstFriendRequest());

    // The cast is needed because the messenger hands out its request names as const while OnNotify
    // takes a pointer to non-const. The name, not an id, tells the server which request is
    // answered, and the next one, Dee, moves to the front.
    EXPECT_TRUE(Messenger()->OnNotify(CMessenger::NotifyRequestAnswered,
                                      const_cast<wchar_t*>(Messenger()->GetFirstFriendRequest()), 7));
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(8005, s_sent[0].command);
    // The answer 7 goes out as the byte 1. The name follows in two-byte characters with a two-byte
    // zero: 1 + 8 + 2 = 11 bytes.
    EXPECT_EQ((std::vector<uint8_t>{ 1, 'C', 0, 'a', 0, 'r', 0, 'a', 0, 0, 0 }), s_sent[0].body);
    EXPECT_STREQ(L"Dee", Messenger()->GetFirstFriendRequest());

    CSendPacket none(8004);
    // A count of 253, or -3 when read as signed, with no names behind it. The one request still
    // held must survive.
    none.AddByte(uint8_t(-3));
    DeliverToMessenger(none);
    EXPECT_EQ(1, Messenger()->GetFriendRequestCount());
}

TEST_F(MessengerTest, ResultsShowTheirOkBoxes)
{
    struct Case
    {
        int16_t command;
        int16_t result;
        const char* key;
    };
    // Result codes and key numbers do not run in step: for 8002, -3 gives ERR_2 and -2 gives
    // ERR_0. The same code can also differ between commands, as -3 does for 9032 and 9035, so each
    // command needs its own rows.
    const Case cases[] = {
        { 8002, 0, "MSG_REQ_FRIEND_RESULT" },
        { 8002, -1, "MSG_REQ_FRIEND_ERR_1" },
        { 8002, -3, "MSG_REQ_FRIEND_ERR_2" },
        { 8002, -4, "MSG_REQ_FRIEND_ERR_3" },
        { 8002, -5, "MSG_REQ_FRIEND_ERR_4" },
        { 8002, -2, "MSG_REQ_FRIEND_ERR_0" },
        { 9032, 0, "MSG_INVITE_FRIEND_RESULT_SUCC" },
        { 9032, -1, "MSG_INVITE_FRIEND_RESULT_ALDY" },
        { 9032, -3, "MSG_INVITE_FRIEND_RESULT_CANT" },
        { 9032, -4, "MSG_INVITE_FRIEND_RESULT_FULL" },
        { 9032, -5, "MSG_ALDY_JOIN" },
        { 9032, 7, "MSG_INVITE_FRIEND_RESULT_NONE" },
        { 9035, -2, "MSG_TOPLAY_CANT" },
        { 9035, -3, "MSG_NO_GAME_ROOM" },
        { 9035, -4, "MSG_INVITE_FRIEND_RESULT_FULL" },
        { 9035, -5, "MSG_ALDY_JOIN" },
        { 9035, -1, "MSG_INVITE_FRIEND_RESULT_NONE" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        stageHost.boxes.clear();
        CSendPacket packet(c.command);
        packet.AddShort(c.result);
        // An answer of 9035 carries the name and two numbers behind its result even when it
        // reports a failure; the other two commands are sent with the result alone.
        if (c.command == 9035)
        {
            packet.AddWString(L"Ann", 12);
            packet.AddShort(4);
            packet.AddInt(99);
        }
        EXPECT_TRUE(DeliverToMessenger(packet));
        // The text may be null, and building a std::wstring from null is undefined, so a missing
        // text is compared as empty.
        const wchar_t* text = g_clientContext.GetText(c.key);
        ASSERT_EQ(1u, stageHost.boxes.size());
        EXPECT_EQ(L"1:" + std::wstring(text != nullptr ? text : L""), stageHost.boxes[0]);
    }
    EXPECT_TRUE(stageHost.notices.empty());
}

TEST_F(MessengerTest, HouseInvitationsOpenOnlyWhereTheyMay)
{
    struct Case
    {
        SceneKind scene;
        bool boxOpen;
        bool visitActive;
        bool shown;
    };
    // The first six rows change only the scene. The last two take a scene that allows the box and
    // set one flag each, so an open box and a running visit are each shown to be enough to hold it
    // back.
    const Case cases[] = {
        { SceneKind::MainMenu, false, false, true }, { SceneKind::Lobby, false, false, true },
        { SceneKind::ChatRoom, false, false, true }, { SceneKind::HouseRoom, false, false, true },
        { SceneKind::Other, false, false, false },   { SceneKind::GameRoom, false, false, false },
        { SceneKind::MainMenu, true, false, false }, { SceneKind::Lobby, false, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scene);
        stageHost.currentScene = c.scene;
        stageHost.boxOpen = c.boxOpen;
        houseVisit.active = c.visitActive;
        stageHost.boxes.clear();
        stageHost.boxCodes.clear();
        houseVisit.calls.clear();
        CSendPacket invite(9033);
        invite.AddWString(L"Ann", 12);
        invite.AddShort(4);
        invite.AddInt(99);
        EXPECT_TRUE(DeliverToMessenger(invite));
        EXPECT_EQ(c.shown ? 1u : 0u, stageHost.boxes.size());
        // The checks below index the recorded boxes, which are empty when the invitation was not
        // shown.
        if (!c.shown)
            continue;
        const wchar_t* ask = g_clientContext.GetText("MSG_ASK_ACCEPT_INVITE_FRIEND");
        EXPECT_EQ(L"3:" + std::wstring(ask != nullptr ? ask : L"") + L"\n\nAnn", stageHost.boxes[0]);
        EXPECT_EQ(66, stageHost.boxCodes[0]);
        EXPECT_EQ((std::vector<std::wstring>{ L"visit Ann 4 99" }), houseVisit.calls);
    }
}

TEST_F(MessengerTest, HouseInvitationAnswersReachTheHouseVisit)
{
    // Both results go to the house visit, first the visit itself and then the result as its grade,
    // and neither opens a box. Negative results of the same command open one instead.
    for (int16_t result : { 0, 1 })
    {
        houseVisit.calls.clear();
        CSendPacket answer(9035);
        answer.AddShort(result);
        answer.AddWString(L"Bob", 12);
        answer.AddShort(2);
        answer.AddInt(5);
        DeliverToMessenger(answer);
        EXPECT_EQ((std::vector<std::wstring>{ L"visit Bob 2 5", result == 1 ? L"grade 1" : L"grade 0" }),
                  houseVisit.calls);
    }
    EXPECT_TRUE(stageHost.boxes.empty());
}

TEST_F(MessengerTest, SentMemosGiftsAndParcelsJoinTheirBoxes)
{
    RecordingClientSound sounds;
    CSendPacket sent(8032);
    // The result comes first. Only 0 is followed by a memo, which joins box 1; the answer with -1
    // has nothing behind it and adds nothing.
    sent.AddShort(0);
    sent.AddInt(41);
    sent.AddWString(L"Bob", 12);
    sent.AddWString(L"See you", 200);
    sent.AddInt64(8, 0);
    DeliverToMessenger(sent);
    CSendPacket failed(8032);
    failed.AddShort(-1);
    DeliverToMessenger(failed);
    ASSERT_EQ((std::vector<int32_t>{ 41 }), MemoIds(1));
    // The packet has no read flag; a memo the player sent is held as read from the start.
    EXPECT_EQ(1, Messenger()->GetMemo(1, 0)->m_read);

    CSendPacket gift(8040);
    gift.AddInt(51);
    gift.AddWString(L"Bob", 12);
    gift.AddWString(L"For you", 200);
    gift.AddInt(1234);
    gift.AddByte(2);
    gift.AddInt64(9, 1);
    // Called directly, with no result word in front of the record. The second call brings the same
    // id, so box 3 still holds one gift.
    Messenger()->AddSentMemo(Received(gift).get());
    Messenger()->AddSentMemo(Received(gift).get());
    ASSERT_EQ((std::vector<int32_t>{ 51 }), MemoIds(3));
    EXPECT_EQ(1234, Messenger()->GetMemo(3, 0)->m_product);
    // The low half 9 and the high half 1 join to 4294967305, so a time cut to 32 bits would show
    // as 9.
    EXPECT_EQ((uint64_t(1) << 32) | 9, Messenger()->GetMemo(3, 0)->m_time);

    // A parcel arriving by packet goes to box 0, while one added through AddSentParcel goes to box
    // 1.
    CSendPacket parcel(8603);
    AddParcel(&parcel, 61, 3);
    DeliverToMessenger(parcel);
    CSendPacket own(8600);
    AddParcel(&own, 62, 4);
    Messenger()->AddSentParcel(Received(own).get());
    ASSERT_EQ(1, Messenger()->GetParcelCount(0));
    ASSERT_EQ(1, Messenger()->GetParcelCount(1));
    EXPECT_EQ(5, Messenger()->GetParcel(1, 0)->m_content5);
    EXPECT_EQ(nullptr, Messenger()->GetParcel(2, 0));
    EXPECT_EQ((std::vector<std::string>{ "202" }), sounds.Entries());
    // False tells the caller that the messenger does not take this command.
    EXPECT_FALSE(DeliverToMessenger(CSendPacket(8001)));
}

TEST_F(MessengerTest, ResetEmptiesEverything)
{
    DeliverToMessenger(MemoPage(0, { { 1, 5, 0 } }));
    CSendPacket requests(8004);
    requests.AddByte(1);
    requests.AddWString(L"Cara", 12);
    DeliverToMessenger(requests);
    // A local object, yet it reaches the same messenger: the checks through Messenger() see its
    // reset, and its page request lands in s_sent.
    CPlayerDataLinks sessionsPlayerData;
    sessionsPlayerData.ResetMessenger();
    EXPECT_EQ(0, Messenger()->GetMemoCount(0));
    EXPECT_EQ(nullptr, Messenger()->GetFirstFriendRequest());
    EXPECT_FALSE(Messenger()->HasPendingRequest());
    sessionsPlayerData.SetMessengerMemoPage(2, 0);
    ASSERT_EQ(1u, s_sent.size());
    EXPECT_EQ(2, s_sent[0].body[0]);
}

}
