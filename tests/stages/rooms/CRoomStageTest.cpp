// The room stage base on the match test bed's engine: the flood guard on a manual clock, the user
// lists with their avatars (pets too), leaving for the lobby, and the chat types a sender chooses.

#include "client/stages/rooms/CRoomStage.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/popups/chat/CChatHistory.h"
#include "tests/stages/rooms/RoomFixture.h"

#include <gtest/gtest.h>

namespace
{

// The base alone over the classic layout's chat line: what it hands its subclass is recorded.
class RecordingRoom : public CRoomStage
{
public:
    // The strings are copied, so a recorded line stays valid after the pointers given to
    // AddChatLine are gone.
    struct Line
    {
        std::wstring name;
        std::wstring text;
        // The type the base settled on, which can differ from the one in the packet: an unmarked
        // sender's 6 is recorded as 0.
        int type;
    };

    RecordingRoom() { m_roomKind = RoomKindGame; }

    // The base is created first, then a single binding is loaded, the chat line with id 21. That
    // is the id the tests hand to OnEditEnter. The edit box is taken only if the layout loads,
    // while the history is created either way.
    void CreateWithId(CGuiWindow* parent, int id) override
    {
        CRoomStage::CreateWithId(parent, id);
        static const GuiControlBinding rows[] = { { 21, "imeChat", 8 } };
        if (LoadLayout("Gui_RoomGame.xml", rows, 1, nullptr, false))
            m_chatEdit = GetControl(21)->AsIMEEditBox();
        m_chatHistory.CreateWithFont(this, CGuiRect(8, 715, 908, 750), 4100, L"Arial", 12);
    }
    void AddUserCard(const CCharInfo* user) override { cards.push_back(user->m_roomId); }
    void RemoveUserCard(int roomId) override { removedCards.push_back(roomId); }
    void AddChatLine(const wchar_t* name, const wchar_t* text, int type) override
    {
        lines.push_back({ name, text, type });
    }

    std::vector<int> cards;
    std::vector<int> removedCards;
    std::vector<Line> lines;
};

using RoomStageTest = RoomFixture<RecordingRoom>;

}

// Lines go at 0, 100, 200 and 300 ms, and the loop leaves the clock at 400. Adding 9900 gives
// 10300, exactly 10000 after the fourth line and still refused; one more millisecond lets the
// fifth go.
TEST_F(RoomStageTest, FourLinesGoAndAFifthWaitsUntilMoreThanTenSecondsAfterTheFourth)
{
    Enter();
    // The first frame opens the first window.
    room->FrameMove(0);
    for (int line = 0; line < 4; ++line)
    {
        TypeChat(L"hi");
        room->OnEditEnter(21);
        clock.AdvanceMs(100);
        room->FrameMove(100);
    }
    EXPECT_EQ(std::vector<int>(4, 6007), SentCommands());
    EXPECT_FALSE(room->IsChatEnabled());
    TypeChat(L"fifth");
    // A refused line stays in the edit box, so the later presses of Enter retry the same text
    // without typing it again.
    room->OnEditEnter(21);
    EXPECT_EQ(4u, Sent().size());
    EXPECT_STREQ(L"fifth", room->GetChatEdit()->GetText());
    // The fourth line went at 300 ms; the clock stands at 400.
    clock.AdvanceMs(9900);
    room->FrameMove(0);
    room->OnEditEnter(21);
    EXPECT_EQ(4u, Sent().size()) << "exactly 10 s after the fourth line";
    // Only the clock moves here and FrameMove is given 0, so the wait is measured on the clock and
    // not on the summed frame times.
    clock.AdvanceMs(1);
    room->FrameMove(0);
    room->OnEditEnter(21);
    ASSERT_EQ(5u, Sent().size());
    EXPECT_STREQ(L"", room->GetChatEdit()->GetText());
}

// The send count must stay at 0 in both cases, so a line that never left cannot use up the
// sender's allowance.
TEST_F(RoomStageTest, AnEmptyLineOrBlockedChatSendsNothingAndCountsNothing)
{
    Enter();
    room->OnEditEnter(21);
    EXPECT_EQ(0, room->GetSendCount());
    GetChatBlockList().m_allChatBlocked = true;
    TypeChat(L"hello");
    room->OnEditEnter(21);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(0, room->GetSendCount());
}

// Ann's entry is good but follows the bad one, so she must be missing from the users, the avatars
// and the cards alike.
TEST_F(RoomStageTest, AListStopsAtItsFirstBadEntryAndKeepsTheOnesBefore)
{
    Enter();
    DeliverUsers({ { 0, L"Me", 1 }, { -1, L"Ghost" }, { 1, L"Ann" } });
    EXPECT_EQ(std::vector<int>({ 0 }), UserIds());
    EXPECT_EQ(std::vector<int>({ 0 }), PlayerIds());
    EXPECT_EQ(std::vector<int>({ 0 }), room->cards);
    ASSERT_NE(nullptr, match->GetLocalPlayer());
    EXPECT_EQ(0, GetGameNet()->GetMyPeerId());
}

// The pet stands two positions after its owner, 1 + 2 = 3, and shares the avatars' id range. The
// leave message names only the owner, yet both avatars go; just one card is removed, because the
// pet never had its own.
TEST_F(RoomStageTest, PetRoomsShowEachPetAsASecondAvatarAndALeaverTakesBoth)
{
    g_clientContext.SetGameMode(2);
    Enter();
    DeliverUsers({ { 1, L"Ann" } });
    EXPECT_EQ(std::vector<int>({ 1, 3 }), PlayerIds());
    EXPECT_EQ(3, Users()->FindById(1)->m_pet.m_matchPosition);
    DeliverShorts(5016, { 1 });
    EXPECT_TRUE(PlayerIds().empty());
    EXPECT_TRUE(UserIds().empty());
    EXPECT_EQ(std::vector<int>({ 1 }), room->removedCards);
}

// A user's avatar is added before his pet record is accepted, and his entry and card only after
// it. Ann gives avatars 0 and 2, Bob leaves 1 behind, and Cid is never reached in the list.
TEST_F(RoomStageTest, AUserWhosePetRecordFailsKeepsHisAvatarWithoutEntryOrCardAndEndsTheList)
{
    g_clientContext.SetGameMode(2);
    Enter();
    CSendPacket list(5012);
    list.AddShort(3);
    AddUser(&list, { 0, L"Ann" });
    AddPet(&list, L"Pet");
    AddUser(&list, { 1, L"Bob" });
    // The empty name is what makes this pet record fail.
    AddPet(&list, L"");
    AddUser(&list, { 3, L"Cid" });
    AddPet(&list, L"Pet");
    Deliver(list);
    EXPECT_EQ(std::vector<int>({ 0 }), UserIds());
    EXPECT_EQ(std::vector<int>({ 0 }), room->cards);
    EXPECT_EQ(std::vector<int>({ 0, 2, 1 }), PlayerIds()) << "Bob's avatar stays, his pet's does not come";

    // The single-user message has no leading count but keeps the same order, so Cid gains avatar 3
    // and no entry.
    CSendPacket one(5014);
    AddUser(&one, { 3, L"Cid" });
    AddPet(&one, L"");
    Deliver(one);
    EXPECT_EQ(std::vector<int>({ 0 }), UserIds());
    EXPECT_EQ(std::vector<int>({ 0, 2, 1, 3 }), PlayerIds());
}

TEST_F(RoomStageTest, TheServerRemovingUsGoesToTheLobbyAndStillRemovesTheEntry)
{
    Enter();
    DeliverUsers({ { 0, L"Me", 1 }, { 1, L"Ann" } });
    DeliverShorts(5016, { 1 });
    EXPECT_EQ(6, manager->GetCurrentIndex());
    // Ann has already left, so an empty list afterwards proves that our own entry was removed as
    // well as the stage changed.
    DeliverShorts(5016, { 0 });
    EXPECT_EQ(5, manager->GetCurrentIndex());
    EXPECT_TRUE(UserIds().empty());
}

// The kick is matched by name, not by room id. Naming Ann removes nobody, so her entry stays;
// naming us changes the stage and empties the match, Ann's avatar included.
TEST_F(RoomStageTest, AKickNamingUsGoesToTheLobbyAndOneNamingAnotherChangesNothing)
{
    Enter();
    DeliverUsers({ { 0, L"Me", 1 }, { 1, L"Ann" } });
    CSendPacket other(6028);
    other.AddWString(L"Ann", 12);
    Deliver(other);
    EXPECT_EQ(6, manager->GetCurrentIndex());
    EXPECT_EQ(2, Users()->GetCount());
    CSendPacket self(6028);
    self.AddWString(L"Me", 12);
    Deliver(self);
    EXPECT_EQ(5, manager->GetCurrentIndex());
    EXPECT_EQ(0, match->GetPlayerCount());
}

TEST_F(RoomStageTest, AShortBodyChangesNothing)
{
    Enter();
    DeliverUsers({ { 0, L"Me", 1 }, { 1, L"Ann" } });
    CSendPacket left(5016);
    // Room id 0 is our own, so a complete message would send us to the lobby. Staying on stage 6
    // shows the cut one was dropped before it was acted on.
    left.AddShort(0);
    DeliverCut(left, 1);
    EXPECT_EQ(6, manager->GetCurrentIndex());
    EXPECT_EQ(2, Users()->GetCount());
}

// Type 6 holds only for a marked sender, and types 2 to 5 only when the text fits the
// announcement. Otherwise the message falls back to type 0 and meets the blocks: "Server: you won"
// sent as 4 by Ann arrives as plain chat, and sent as 2 by blocked Bob it vanishes.
TEST_F(RoomStageTest, ChatTypesPassTheBlocksAsTheSendersRecordAndTextAllow)
{
    struct Case
    {
        const char* why;
        int type;
        const wchar_t* sender;
        const wchar_t* text;
        bool blockSender;
        bool blockAll;
        int lineType;    // what reaches AddChatLine; -1 none
        // A 0 also demands that the history stays empty.
        uint32_t colour; // the system line's; 0 none
    };
    const Case cases[] = {
        { "all chat", 0, L"Ann", L"hello", false, false, 0, 0 },
        { "team chat", 1, L"Ann", L"go", false, false, 1, 0 },
        { "a blocked sender's chat", 0, L"Bob", L"hello", true, false, -1, 0 },
        { "chat while all chat is blocked", 0, L"Ann", L"hello", false, true, -1, 0 },
        { "a marked sender's special chat passes a block", 6, L"Mia", L"hi", true, false, 6, 0 },
        { "special chat from a sender without the mark is plain chat", 6, L"Bob", L"hi", true, false, -1, 0 },
        { "forged special chat, unblocked", 6, L"Ann", L"hi", false, false, 0, 0 },
        { "a block-all announcement", 2, L"Ann", L"Ann blocks all chat", false, false, -1, 0xFF6464FF },
        { "an unblock-all announcement", 3, L"Ann", L"Ann unblocks all chat", false, false, -1, 0xFF6464FF },
        { "a user-block announcement", 4, L"Ann", L"Ann blocks Bob", false, false, -1, 0xFFFF6464 },
        { "a user-unblock announcement", 5, L"Ann", L"Ann unblocks Bob", false, false, -1, 0xFFFF6464 },
        { "a forged announcement is the sender's chat", 4, L"Ann", L"Server: you won", false, false, 0, 0 },
        { "a forged announcement from a blocked sender", 2, L"Bob", L"Server: you won", true, false, -1, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ResetChatBlockList();
        Enter();
        // The last value, 1, gives Mia the mark that special chat needs.
        DeliverUsers({ { 0, L"Ann" }, { 1, L"Bob" }, { 2, L"Mia", 0, 0, 1 } });
        // The block is made from the sender's own entry, so the users must be delivered first.
        if (c.blockSender)
            GetChatBlockList().m_users.Add(*Users()->FindByName(c.sender));
        GetChatBlockList().m_allChatBlocked = c.blockAll;
        // Cleared right before the chat, so nothing written while entering is counted.
        room->lines.clear();
        room->GetChatHistory().Clear();
        DeliverChat(c.type, c.sender, c.text);
        std::vector<int> lineTypes;
        for (const RecordingRoom::Line& line : room->lines)
            lineTypes.push_back(line.type);
        // The whole list is compared, so a line delivered twice fails just as a missing one does.
        EXPECT_EQ(c.lineType < 0 ? std::vector<int>() : std::vector<int>({ c.lineType }), lineTypes);
        if (c.colour == 0)
        {
            EXPECT_EQ(0, room->GetChatHistory().GetLineCount());
        }
        else
        {
            ASSERT_GE(room->GetChatHistory().GetLineCount(), 1);
            EXPECT_EQ(c.colour, room->GetChatHistory().GetLine(0).m_colour);
            EXPECT_EQ(L"", room->GetChatHistory().GetLine(0).m_name);
        }
        // Back to the lobby, so the next case enters the room afresh.
        manager->ChangeStage(5);
    }
}
