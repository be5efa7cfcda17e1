#include "client/popups/messenger/CGuiCtrlMemoInfo.h"
#include "client/popups/messenger/CGuiPopReqFriend.h"
#include "client/popups/messenger/CGuiPopSendMemo.h"
#include "client/popups/messenger/CGuiPopShowGift.h"
#include "client/popups/messenger/CGuiPopShowMemo.h"
#include "client/popups/messenger/CGuiPopShowParcel.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"
#include "tests/popups/messenger/MessengerFixture.h"

#include <cwchar>

// The memo rows, the friend request, the memo writer and the three viewers.
namespace
{

class MemoPopupsTest : public MessengerTest
{
};

TEST_F(MemoPopupsTest, ARowTitleEndsAtTheFirstLineFeedOrAfter24Characters)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* title;
    };
    const Case cases[] = {
        { L"Rally tonight?\nCourt 3", L"Rally tonight?" },
        { L"abcdefghijklmnopqrstuvwxyz1234", L"abcdefghijklmnopqrstuvwx" },
        { L"abcdefghijklmnopqrstuvwx\nyz", L"abcdefghijklmnopqrstuvwx" },
        { L"\nhidden", L"" },
        { L"", L"" },
    };
    for (const Case& c : cases)
    {
        wchar_t title[CGuiCtrlMemoInfo::TitleChars + 1] = {};
        CGuiCtrlMemoInfo::MakeTitle(c.text, title, CGuiCtrlMemoInfo::TitleChars + 1);
        EXPECT_STREQ(c.title, title) << c.text;
    }
}

TEST_F(MemoPopupsTest, TheFriendRequestRefusesTheOwnNameInAnyLetterCase)
{
    struct Case
    {
        const wchar_t* name;
        bool enabled;
    };
    const Case cases[] = { { L"", false },    { L"Ace", false }, { L"ACE", false },
                           { L"aCe", false }, { L"Aces", true }, { L"Cara", true } };
    CGuiPopReqFriend* popup = bed.Build<CGuiPopReqFriend>();
    ASSERT_NE(nullptr, popup->GetLayout());
    for (const Case& c : cases)
    {
        ASSERT_TRUE(bed.Open(popup));
        bed.SetTarget(popup);
        if (c.name[0] != L'\0')
        {
            ASSERT_TRUE(bed.Type("edName", c.name));
        }
        EXPECT_EQ(c.enabled, popup->GetControl(CGuiPopReqFriend::IdOK)->GetEnabled()) << c.name;
        popup->OnCommand(CGuiPopReqFriend::IdCancel);
        EXPECT_FALSE(popup->IsOpen());
    }
    ASSERT_TRUE(bed.Open(popup));
    ASSERT_TRUE(bed.Type("edName", L"Cara"));
    popup->OnCommand(CGuiPopReqFriend::IdOK);
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kFriendRequest).size());
    std::vector<uint8_t> body;
    AddText(&body, L"Cara");
    EXPECT_EQ(body, PacketsOf(GameProtocol::kFriendRequest)[0].body);
    EXPECT_TRUE(bed.Waits().empty()) << "the window's request is not waited for";
}

TEST_F(MemoPopupsTest, TheMemoWriterJoinsItsLinesAndSendsThemToTheReceiver)
{
    CGuiPopSendMemo* popup = bed.Build<CGuiPopSendMemo>();
    ASSERT_NE(nullptr, popup->GetLayout());
    ASSERT_TRUE(bed.Open(popup));
    popup->SetReceiver(L"Cara");
    EXPECT_FALSE(popup->GetControl(CGuiPopSendMemo::IdSend)->GetEnabled()) << "nothing written";
    ASSERT_TRUE(bed.Type("edContent00", L"Rally"));
    ASSERT_TRUE(bed.Type("edContent02", L"at eight"));
    EXPECT_STREQ(L"Rally\n\nat eight", popup->GetText());
    EXPECT_TRUE(popup->GetControl(CGuiPopSendMemo::IdSend)->GetEnabled());
    EXPECT_FALSE(Shown(popup->GetControl(CGuiPopSendMemo::IdWarnOverflow)));
    popup->OnCommand(CGuiPopSendMemo::IdSend);
    EXPECT_FALSE(popup->IsOpen());
    ASSERT_EQ(1u, PacketsOf(GameProtocol::kMemoSend).size());
    std::vector<uint8_t> body;
    AddText(&body, L"Cara");
    AddText(&body, L"Rally\n\nat eight");
    EXPECT_EQ(body, PacketsOf(GameProtocol::kMemoSend)[0].body);
}

TEST_F(MemoPopupsTest, ViewersShowSenderAndReceiverByBoxAndOnlyReceivedOnesReply)
{
    CMemoInfo memo = {};
    memo.m_memoId = 5;
    std::wcscpy(memo.m_name, L"Cara");
    std::wcscpy(memo.m_text, L"See you");
    struct Case
    {
        int box;
        const wchar_t* sender;
        const wchar_t* receiver;
        bool reply;
    };
    const Case memoCases[] = { { 0, L"Cara", L"Ace", true }, { 1, L"Ace", L"Cara", false } };
    CGuiPopShowMemo* memoViewer = bed.Build<CGuiPopShowMemo>();
    for (const Case& c : memoCases)
    {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(bed.Open(memoViewer));
        memoViewer->SetMemo(c.box, &memo);
        EXPECT_EQ(c.sender, TextOf(memoViewer->GetControl(CGuiPopShowMemo::IdSender)));
        EXPECT_EQ(c.receiver, TextOf(memoViewer->GetControl(CGuiPopShowMemo::IdReceiver)));
        EXPECT_EQ(L"See you", TextOf(memoViewer->GetControl(CGuiPopShowMemo::IdContent)));
        EXPECT_EQ(c.reply, Shown(memoViewer->GetControl(CGuiPopShowMemo::IdReply)));
        memoViewer->OnCommand(CGuiPopShowMemo::IdOK);
    }
    ASSERT_TRUE(bed.Open(memoViewer));
    memoViewer->SetMemo(0, &memo);
    memoViewer->OnCommand(CGuiPopShowMemo::IdReply);
    EXPECT_FALSE(memoViewer->IsOpen());
    ASSERT_FALSE(bed.Notifications().empty());
    EXPECT_EQ(CGuiPopShowMemo::NotifyReply, bed.Notifications().back().code);
    EXPECT_STREQ(L"Cara", static_cast<const wchar_t*>(bed.Notifications().back().object));

    const Case giftCases[] = { { 2, L"Cara", L"Ace", true }, { 3, L"Ace", L"Cara", false } };
    CGuiPopShowGift* giftViewer = bed.Build<CGuiPopShowGift>();
    ASSERT_NE(nullptr, giftViewer->GetCartItem());
    for (const Case& c : giftCases)
    {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(bed.Open(giftViewer));
        giftViewer->SetGift(c.box, &memo);
        EXPECT_EQ(c.sender, TextOf(giftViewer->GetControl(CGuiPopShowGift::IdSender)));
        EXPECT_EQ(c.receiver, TextOf(giftViewer->GetControl(CGuiPopShowGift::IdReceiver)));
        EXPECT_EQ(c.reply, Shown(giftViewer->GetControl(CGuiPopShowGift::IdReply)));
        giftViewer->OnCommand(CGuiPopShowGift::IdOK);
    }

    CParcelInfo parcel = {};
    parcel.m_parcelId = 77;
    std::wcscpy(parcel.m_name, L"Dee");
    struct ParcelCase
    {
        int box;
        const wchar_t* sender;
        bool sentButtons;
        int button;
        int command;
    };
    const ParcelCase parcelCases[] = {
        { 0, L"Dee", false, CGuiPopShowParcel::IdReturn, GameProtocol::kParcelReturn },
        { 0, L"Dee", false, CGuiPopShowParcel::IdReceive, GameProtocol::kParcelAccept },
        { 1, L"Ace", true, CGuiPopShowParcel::IdCancelSent, GameProtocol::kParcelCancel },
        { 1, L"Ace", true, CGuiPopShowParcel::IdSentOK, 0 },
    };
    CGuiPopShowParcel* parcelViewer = bed.Build<CGuiPopShowParcel>();
    EXPECT_EQ(-1, parcelViewer->GetParcelId());
    for (const ParcelCase& c : parcelCases)
    {
        SCOPED_TRACE(std::to_string(c.box) + " button " + std::to_string(c.button));
        ASSERT_TRUE(bed.Open(parcelViewer));
        parcelViewer->SetParcel(c.box, &parcel);
        EXPECT_EQ(c.sender, TextOf(parcelViewer->GetControl(CGuiPopShowParcel::IdSender)));
        EXPECT_EQ(c.sentButtons, Shown(parcelViewer->GetControl(CGuiPopShowParcel::IdCancelSent)));
        EXPECT_EQ(c.sentButtons, Shown(parcelViewer->GetControl(CGuiPopShowParcel::IdSentOK)));
        EXPECT_EQ(!c.sentButtons, Shown(parcelViewer->GetControl(CGuiPopShowParcel::IdReturn)));
        EXPECT_EQ(!c.sentButtons, Shown(parcelViewer->GetControl(CGuiPopShowParcel::IdReceive)));
        const size_t sent = bed.Packets().size();
        parcelViewer->OnCommand(c.button);
        EXPECT_FALSE(parcelViewer->IsOpen());
        if (c.command == 0)
        {
            EXPECT_EQ(sent, bed.Packets().size());
            continue;
        }
        ASSERT_EQ(sent + 1, bed.Packets().size());
        EXPECT_EQ(c.command, bed.Packets().back().command);
        EXPECT_EQ(Bytes({ 77, 0, 0, 0 }), bed.Packets().back().body);
    }
}

}
