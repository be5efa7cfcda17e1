// The chat room over the match test bed's engine with the match manager loaded from the sample
// tree: its layout, the walk (picked floor points out as 6306, walks in as 6307), F1, emotes,
// bubbles by their length, distance and age, the leader marks, the tips on a manual clock, the
// way out, and short or bad bodies that change nothing.

#include "client/stages/rooms/CRoomChatStage.h"
#include "client/data/CEmotionList.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/popups/chat/CGuiCtrlChatUser.h"
#include "engine/include/IKepFont.h"
#include "tests/stages/rooms/RoomFixture.h"
#include "tests/support/match/ScriptedMatchControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// A chat-room user: the record, where he stands and where he walks to.
struct ChatUser
{
    // A nested brace list may stop after the user. The four places then default to zero, so he
    // stands at the origin with his target on the same spot.
    RoomUser user;
    float x = 0;
    float z = 0;
    float targetX = 0;
    float targetZ = 0;
};

// A font of the GUI engine that keeps what it draws; every character is 8 pixels wide.
class BubbleFont : public IKepFont
{
public:
    // The font is a member of the fixture and is lent out by pointer, so releasing it must not
    // delete anything.
    void Release() override {}
    int DrawTextA(ID3DXSprite*, const char*, int, RECT*, DWORD, D3DCOLOR) override { return 0; }
    // Serves two kinds of call. With DT_CALCRECT it sizes the rectangle and records nothing;
    // without it the text is kept in drawn_. A negative count means the text runs to its
    // terminating zero, as in the Windows call of this name.
    int DrawTextW(ID3DXSprite*, const wchar_t* text, int count, RECT* rect, DWORD format, D3DCOLOR) override
    {
        const std::wstring drawn = count < 0 ? std::wstring(text) : std::wstring(text, size_t(count));
        if ((format & DT_CALCRECT) != 0)
        {
            rect->right = rect->left + 8 * int(drawn.size());
            rect->bottom = rect->top + 16;
            return 16;
        }
        drawn_.push_back(drawn);
        return 16;
    }

    // Grows in drawing order and is not emptied between renders by the font itself, so a reader
    // clears it first, as RenderBubbles does.
    std::vector<std::wstring> drawn_;
};

// The chat room in game type 1 over the match manager made from the sample tree, with the
// sample emoticons, fonts that keep their texts, and the match's devices (the mouse's left button
// down, the cursor in the middle of the screen). The bed reads the tree's loose scripts but not
// its packed courts, so the room's scene does not load here: the room opens without it.
class ChatRoomTest : public RoomFixture<CRoomChatStage, 7>
{
protected:
    void SetUp() override
    {
        RoomFixture::SetUp();
        // Every font asked of the engine mock is this same object, so texts drawn with different
        // fonts all land in one list in the order they were drawn. RenderBubbles depends on that
        // order and has to filter the list.
        ON_CALL(engine.engine, CreateKepFont(testing::_, testing::_, testing::_, testing::_, testing::_, testing::_,
                                             testing::_, testing::_, testing::_, testing::_, testing::_))
            .WillByDefault(testing::Invoke(
                [this](int, int, int, int, bool, int, int, int, int, const wchar_t*, IKepFont** font)
                {
                    *font = &bubbleFont;
                    return static_cast<HRESULT>(S_OK);
                }));
        g_clientContext.SetGameMode(1);
        // A fatal assertion here skips the test's body but not TearDown, so TearDown may run while
        // controls is still empty.
        ASSERT_TRUE(match->Init());
        ASSERT_TRUE(CEmotionList::GetInstance()->Load("Res/Script/Word/Emotion.xml", "_en"));
        controls.reset(new ScriptedMatchControls());
    }
    // The emotion list and the font cache are reached through GetInstance and outlive a single
    // test, while bubbleFont dies with the fixture. Emptying both here keeps a test from handing
    // emoticons or a dangling font pointer to the next one. The fixture's own part goes last, the
    // reverse of SetUp.
    void TearDown() override
    {
        controls.reset();
        CEmotionList::GetInstance()->Clear();
        CGuiFontCache::GetInstance()->Clear();
        RoomFixture::TearDown();
    }

    // The room entered with these users listed (5012 with their places).
    void EnterWith(const std::vector<ChatUser>& users)
    {
        // The stage is entered before the list arrives, and the closing Forget drops what was sent
        // on the way in, so a test's look at the sent packets starts from nothing.
        Enter();
        CSendPacket list(5012);
        list.AddShort(int16_t(users.size()));
        for (const ChatUser& entry : users)
        {
            AddUser(&list, entry.user);
            // The order is fixed by the packet: place x and z, then target x and z, four raw
            // floats between the user's record and a zero short.
            for (float value : { entry.x, entry.z, entry.targetX, entry.targetZ })
                list.AddData(&value, int16_t(sizeof value));
            list.AddShort(0);
        }
        Deliver(list);
        Forget();
    }
    // Ann's target equals her place at x 30, so neither of the two walks when the room opens.
    void EnterAsMeAndAnn() { EnterWith({ { { 0, L"Me", 1 } }, { { 1, L"Ann" }, 30, 0, 30, 0 } }); }

    CTennisPlayer* Avatar(int id) { return match->FindPlayerById(id); }
    std::vector<uint32_t> HistoryColours()
    {
        std::vector<uint32_t> colours;
        for (int line = 0; line < room->GetChatHistory().GetLineCount(); ++line)
            colours.push_back(room->GetChatHistory().GetLine(line).m_colour);
        return colours;
    }
    // Picks the 6007 packets and reads the text behind their first byte up to its terminating
    // zero. A body of one byte or less has no text and is passed over.
    std::vector<std::wstring> SentTexts()
    {
        std::vector<std::wstring> texts;
        for (const PopupPacket& packet : Sent())
        {
            if (packet.command == 6007 && packet.body.size() > 1)
                texts.push_back(std::wstring(reinterpret_cast<const wchar_t*>(packet.body.data() + 1)));
        }
        return texts;
    }
    // The whole body is 11 bytes: a short for the id, a zero byte and two floats. A cut of zero or
    // more delivers a shortened body instead, so 7 leaves the id, the byte and x (2 + 1 + 4) but
    // no z.
    void DeliverWalk(int id, float x, float z, int cut = -1)
    {
        CSendPacket walk(6307);
        walk.AddShort(int16_t(id));
        walk.AddByte(0);
        walk.AddData(&x, int16_t(sizeof x));
        walk.AddData(&z, int16_t(sizeof z));
        if (cut < 0)
            Deliver(walk);
        else
            DeliverCut(walk, cut);
    }
    // Which of these lines the render drew as bubbles, in order.
    std::vector<std::wstring> RenderBubbles(const std::vector<std::wstring>& lines)
    {
        // Texts of earlier renders are dropped first. The render also draws the room's other
        // controls through the same font, so the result keeps just the lines asked for, and the
        // last one returned is the one painted on top.
        bubbleFont.drawn_.clear();
        room->Render();
        std::vector<std::wstring> drawn;
        for (const std::wstring& text : bubbleFont.drawn_)
        {
            if (std::find(lines.begin(), lines.end(), text) != lines.end())
                drawn.push_back(text);
        }
        return drawn;
    }

    BubbleFont bubbleFont;
    std::unique_ptr<ScriptedMatchControls> controls;
};

}

TEST_F(ChatRoomTest, TheLayoutLoadsAndBindsItsSixteenRowsFromTheBuiltTree)
{
    for (int roomId = 0; roomId < CRoomChatStage::RowCount; ++roomId)
    {
        ASSERT_NE(nullptr, room->GetRow(roomId)) << roomId;
        EXPECT_EQ(CRoomChatStage::IdFirstRow + roomId, room->GetRow(roomId)->GetID());
    }
    // The valid rows are 0 to 15; one step past either end must give null rather than a
    // neighbouring control.
    EXPECT_EQ(nullptr, room->GetRow(16));
    EXPECT_EQ(nullptr, room->GetRow(-1));
    ASSERT_NE(nullptr, room->GetChatEdit());
    EXPECT_EQ(CRoomChatStage::IdChatEdit, room->GetChatEdit()->GetID());
    EXPECT_NE(nullptr, room->GetStatic(CRoomChatStage::IdRoomName));
}

TEST_F(ChatRoomTest, ARoomWhoseSceneDidNotLoadKeepsItsHistoryAndGivesNoFocus)
{
    EnterAsMeAndAnn();
    ASSERT_EQ(4, room->GetChatHistory().GetLineCount());
    // Leaving for stage 5 and coming back must neither clear the history nor add the tips again:
    // the count would then be 0 or 8 instead of 4.
    manager->ChangeStage(5);
    Enter();
    EXPECT_EQ(4, room->GetChatHistory().GetLineCount());
    EXPECT_NE(static_cast<KepGuiControl*>(room->GetChatEdit()), KepGuiDialog::GetFocusControl());
}

TEST_F(ChatRoomTest, ListsTipsFirstAndUsersStandingOrWalkingOnToTheirTargets)
{
    // The threshold is taken per axis, not along the straight line. Ann is 3 away on x alone and
    // walks, while Bob is 2.9 away on both axes, about 4.1 in a straight line, and still stands.
    EnterWith({ { { 0, L"Me", 1 } }, { { 1, L"Ann" }, 10, 10, 13, 10 }, { { 2, L"Bob" }, 0, 0, 2.9f, -2.9f } });
    ASSERT_EQ(4, room->GetChatHistory().GetLineCount());
    EXPECT_EQ(std::vector<uint32_t>(4, CRoomChatStage::ColourTip), HistoryColours());
    EXPECT_EQ(Text("TIP_CR_MOVE"), room->GetChatHistory().GetLine(0).m_text);
    for (int roomId : { 0, 1, 2 })
        EXPECT_EQ(roomId, room->GetRow(roomId)->GetUser().m_roomId);
    // A negative room id is how a row shows that nobody sits in it.
    EXPECT_LT(room->GetRow(3)->GetUser().m_roomId, 0);
    EXPECT_FALSE(Avatar(0)->IsWalking());
    EXPECT_TRUE(Avatar(1)->IsWalkStarting()) << "exactly 3 from the target on one axis walks";
    EXPECT_TRUE(Avatar(1)->IsWalking());
    EXPECT_EQ(D3DXVECTOR3(13, 0, 10), Avatar(1)->GetWalkTarget());
    EXPECT_FALSE(Avatar(2)->IsWalking()) << "within 3 on both axes stands";
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), Avatar(2)->GetPosition());
}

TEST_F(ChatRoomTest, AFloorPickGoesAs6306OnlyWithoutAPopupAndWhenTheLayoutTookNoMessage)
{
    EnterWith({ { { 0, L"Me", 1 }, 5, -4, 5, -4 } });
    // The left button stays down for all three cases, so the pick itself always succeeds and what
    // differs is whether the room passes it on.
    controls->input.leftPressed = true;
    struct Case
    {
        const char* why;
        bool layoutTakes;
        bool popup;
        bool sends;
    };
    const Case cases[] = {
        { "a click on the floor", false, false, true },
        { "a click btBack took", true, false, false },
        { "a popup open", false, true, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The point 955, 23 lies on btBack, while 400, 400 hits nothing that takes the mouse. The
        // assertion on WasMessageHandled below proves this setup before the result is judged.
        const LPARAM click = c.layoutTakes ? MAKELPARAM(955, 23) : MAKELPARAM(400, 400);
        room->MsgProc(WM_MOUSEMOVE, 0, click);
        room->MsgProc(WM_LBUTTONDOWN, MK_LBUTTON, click);
        room->MsgProc(WM_LBUTTONUP, 0, click);
        ASSERT_EQ(c.layoutTakes, room->WasMessageHandled());
        if (c.popup)
        {
            // The popup opens after the click, so the click still counts as not taken by the
            // layout and the popup alone must hold the packet back.
            ASSERT_TRUE(room->OpenSharedPopup(CStage::PopupMessenger));
        }
        // The room's own look over the floor (a frame's camera moves it).
        const D3DXVECTOR3 eye(0, 80, -70), at(0, 50, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&matchEngine.view, &eye, &at, &up);
        // Put back in every round, because the packet is expected to carry exactly this place as
        // its starting point.
        Avatar(0)->SetPosition(D3DXVECTOR3(5, 0, -4));
        match->PickMoveTarget(16.0f);
        ASSERT_TRUE(match->IsMoveTargetSet());
        const D3DXVECTOR3 target = match->GetMoveTarget();
        // Whatever the clicks or the popup sent is dropped here, so the first packet found
        // afterwards comes from this one frame.
        Forget();
        room->FrameMove(16.0f);
        const std::vector<PopupPacket> sent = Sent();
        const bool sentMove = !sent.empty() && sent[0].command == 6306;
        EXPECT_EQ(c.sends, sentMove);
        if (sentMove)
        {
            // One zero byte and four floats make 17 bytes: the avatar's present x and z, then the
            // picked target's x and z.
            ASSERT_EQ(17u, sent[0].body.size());
            EXPECT_EQ(0, sent[0].body[0]);
            float values[4] = {};
            std::memcpy(values, sent[0].body.data() + 1, sizeof values);
            EXPECT_FLOAT_EQ(5.0f, values[0]);
            EXPECT_FLOAT_EQ(-4.0f, values[1]);
            EXPECT_FLOAT_EQ(target.x, values[2]);
            EXPECT_FLOAT_EQ(target.z, values[3]);
        }
        // Closes the popup of the last case; in the other rounds there is none to close, and the
        // next round must start without one.
        room->ClosePopup();
    }
}

TEST_F(ChatRoomTest, AWalkTellsTheNamedAvatarItsTargetAndBadWalksChangeNothing)
{
    EnterAsMeAndAnn();
    DeliverWalk(1, 40, -20);
    EXPECT_EQ(D3DXVECTOR3(40, 0, -20), Avatar(1)->GetWalkTarget());
    EXPECT_TRUE(Avatar(1)->IsWalkStarting());
    EXPECT_TRUE(Avatar(1)->IsWalking());
    struct Case
    {
        const char* why;
        int id;
        float x;
        int cut;
    };
    // The checks look at avatar 0, who has not walked yet. Were a cut body applied halfway, his
    // target would read 40, 0, 0, and an id of 9 must not fall back on him either.
    const Case cases[] = {
        { "an id without an avatar", 9, 40, -1 },
        { "a body cut before the target's z", 0, 40, 7 },
        { "a target that is no number", 0, std::numeric_limits<float>::quiet_NaN(), -1 },
        { "an endless target", 0, std::numeric_limits<float>::infinity(), -1 },
    };
    for (const Case& c : cases)
    {
        DeliverWalk(c.id, c.x, 7, c.cut);
        EXPECT_FALSE(Avatar(0)->IsWalkStarting()) << c.why;
        EXPECT_EQ(D3DXVECTOR3(0, 0, 0), Avatar(0)->GetWalkTarget()) << c.why;
    }
}

TEST_F(ChatRoomTest, ShortOrBadBodiesChangeNothing)
{
    EnterAsMeAndAnn();
    CSendPacket master(6004);
    master.AddShort(1);
    // One byte is half of the short that names the new master, so neither the row nor the user
    // list may change.
    DeliverCut(master, 1);
    EXPECT_EQ(0, room->GetRow(1)->GetUser().m_master);
    EXPECT_EQ(0, Users()->FindById(1)->m_master);
    CSendPacket info(6010);
    info.AddShort(3);
    info.AddWString(L"Town square", 30);
    // Ten bytes hold the whole room number and the start of the name. The number must still stay
    // 0: a body is taken as a whole or not at all, even where its first field arrived intact.
    DeliverCut(info, 10);
    EXPECT_EQ(0, room->GetRoomRecord().m_roomNumber);
    EXPECT_EQ(-1, room->GetRoomRecord().m_levelRange);
    // A listed user whose place is no number ends the list there.
    CSendPacket list(5012);
    // The count promises two users, but the first one's place already fails. He is not added, and
    // Me and Ann from the earlier list are gone too, so both the user list and the match end up
    // empty.
    list.AddShort(2);
    AddUser(&list, { 0, L"Me", 1 });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float value : { nan, 0.0f, 0.0f, 0.0f })
        list.AddData(&value, int16_t(sizeof value));
    list.AddShort(0);
    Deliver(list);
    EXPECT_TRUE(UserIds().empty());
    EXPECT_EQ(0, match->GetPlayerCount());
}

TEST_F(ChatRoomTest, F1SitsDownOrStandsUpByTheAvatarsSceneActionAndNotWhileItMoves)
{
    EnterAsMeAndAnn();
    // The echoes of our lines come back from the server; the avatar's motions do not end here.
    auto pressF1 = [this]
    {
        Forget();
        // The key counts as pressed for this one frame and is cleared after it, so the next call
        // is a new press.
        input.m_pressed = { CRoomChatStage::KeyF1 };
        // Past the flood window, so each press sends alone.
        clock.AdvanceMs(2000);
        room->FrameMove(16.0f);
        input.m_pressed.clear();
        return SentTexts();
    };
    using Lines = std::vector<std::wstring>;
    EXPECT_EQ(Lines({ L"/Sit down" }), pressF1()) << "standing";
    // Sending the line does not move the avatar; its echo does. Until the sitting motion has
    // ended, another F1 must send nothing.
    DeliverChat(0, L"Me", L"/Sit down");
    EXPECT_EQ(Lines(), pressF1()) << "taking a seat";
    EXPECT_EQ(CTennisPlayer::kSceneSitDown, Avatar(0)->GetSceneAction());
    // Sets by hand the state the finished motion would lead to, after which F1 asks for the
    // opposite line.
    Avatar(0)->SetPendingAction(CTennisPlayer::kSceneSeated);
    EXPECT_EQ(Lines({ L"/Stand up" }), pressF1()) << "seated";
    DeliverChat(0, L"Me", L"/Stand up");
    EXPECT_EQ(Lines(), pressF1()) << "standing up";
    EXPECT_EQ(CTennisPlayer::kSceneStandUp, Avatar(0)->GetSceneAction());
}

TEST_F(ChatRoomTest, ASitOrStandLineMovesItsAvatarShowsNothingAndOnlyOurOwnResetsTheFloodCounter)
{
    EnterAsMeAndAnn();
    room->FrameMove(0.0f);
    for (const wchar_t* line : { L"one", L"two" })
    {
        TypeChat(line);
        room->OnEditEnter(CRoomChatStage::IdChatEdit);
    }
    // Two typed lines bring the counter to 2, a value other than zero, so that both leaving it
    // alone and resetting it can be seen.
    ASSERT_EQ(2, room->GetSendCount());
    const int lines = room->GetChatHistory().GetLineCount();
    DeliverChat(0, L"Ann", L"/Sit down");
    EXPECT_EQ(CTennisPlayer::kSceneSitDown, Avatar(1)->GetSceneAction());
    EXPECT_EQ(2, room->GetSendCount()) << "another user's line leaves our counter alone";
    DeliverChat(0, L"Me", L"/Stand up");
    EXPECT_EQ(CTennisPlayer::kSceneStandUp, Avatar(0)->GetSceneAction());
    EXPECT_EQ(0, room->GetSendCount());
    EXPECT_EQ(lines, room->GetChatHistory().GetLineCount());
    // The command line is kept out of the bubble as well as the history, although it did change
    // the avatar's action.
    EXPECT_TRUE(room->GetLastChat(0).empty());
}

TEST_F(ChatRoomTest, EmoticonsPlayTheirEmoteOnlyWhileStandingOrSeatedAndConfuseMovesNobody)
{
    EnterAsMeAndAnn();
    struct Case
    {
        const wchar_t* line;
        int before;
        int after;
    };
    // The first five lines each start an action of their own, from idle or, for the second, from
    // seated. The next two leave an idle avatar idle, and the last repeats the first line on a
    // walking avatar, whose walk must go on.
    const Case cases[] = {
        { L":)", CTennisPlayer::kSceneIdle, 16 },
        { L">:(", CTennisPlayer::kSceneSeated, 18 },
        { L":'(", CTennisPlayer::kSceneIdle, 17 },
        { L"(bow)", CTennisPlayer::kSceneIdle, 19 },
        { L"<3", CTennisPlayer::kSceneIdle, 20 },
        { L":?", CTennisPlayer::kSceneIdle, CTennisPlayer::kSceneIdle },
        { L":O", CTennisPlayer::kSceneIdle, CTennisPlayer::kSceneIdle },
        { L":)", CTennisPlayer::kSceneWalk, CTennisPlayer::kSceneWalk },
    };
    for (const Case& c : cases)
    {
        // Set anew for each case, since the emote of the case before would otherwise still be
        // running and block this one.
        Avatar(1)->SetPendingAction(c.before);
        const int lines = room->GetChatHistory().GetLineCount();
        DeliverChat(0, L"Ann", c.line);
        EXPECT_EQ(c.after, Avatar(1)->GetSceneAction()) << "after " << c.before;
        EXPECT_EQ(lines + 1, room->GetChatHistory().GetLineCount()) << "every emoticon line shows";
        EXPECT_EQ(c.line, room->GetLastChat(1));
    }
}

TEST_F(ChatRoomTest, LinesTakeTheirColourAndABlockedRowOrAUserWithoutAvatarShowsNothing)
{
    EnterWith({ { { 0, L"Me", 1 } }, { { 1, L"Ann", 0, 0, 1 } }, { { 2, L"Bob" } } });
    DeliverChat(0, L"Ann", L"hello");
    // The first argument is the line's kind: 0 gives an ordinary line its plain colour and 6 gives
    // the special one. Our own line of kind 0 takes a third colour.
    DeliverChat(6, L"Ann", L"marked");
    room->AddChatLine(L"Me", L"mine", 0);
    room->AddChatLine(L"Nobody", L"lost", 0);
    room->AddChatLine(L"", L"nameless", 6);
    room->GetRow(2)->SetChatBlocked(true);
    room->AddChatLine(L"Bob", L"blocked", 6);
    EXPECT_TRUE(room->GetLastChat(2).empty()) << "a blocked row's line gives no bubble either";
    // Four tips and three lines. "lost" and "nameless" have no avatar behind their names and
    // "blocked" comes from a blocked row, so none of them may add an entry, not even the two of
    // kind 6.
    const std::vector<uint32_t> expected = { CRoomChatStage::ColourTip,    CRoomChatStage::ColourTip,
                                             CRoomChatStage::ColourTip,    CRoomChatStage::ColourTip,
                                             CRoomChatStage::ColourLine,   CRoomChatStage::ColourSpecialLine,
                                             CRoomChatStage::ColourOwnLine };
    EXPECT_EQ(expected, HistoryColours());
}

TEST_F(ChatRoomTest, BubblesStandHalfTheirWidthLeftAndALineHigherPerTwentyOneCharacters)
{
    struct Case
    {
        size_t units;
        int halfWidth;
        int extraLines;
    };
    // The cases sit on both sides of each step. The half width grows up to 73 at 21 characters and
    // stays at 75 from 22 on; the extra lines go to 1 at 22 and to 2 at 43. Length 0 must give no
    // offset at all.
    const Case cases[] = { { 0, 0, 0 }, { 1, 3, 0 }, { 21, 73, 0 }, { 22, 75, 1 }, { 42, 75, 1 }, { 43, 75, 2 } };
    for (const Case& c : cases)
    {
        const CRoomChatStage::BubbleOffset offset = CRoomChatStage::PlaceBubble(c.units);
        EXPECT_EQ(c.halfWidth, offset.m_halfWidth) << c.units;
        EXPECT_EQ(c.extraLines, offset.m_extraLines) << c.units;
    }
    EnterAsMeAndAnn();
    const D3DXVECTOR3 head = Avatar(1)->GetHeadScreenPosition();
    // The two lengths around the first step are also checked on screen: 21 characters keep the
    // height of the head, 22 stand 13 pixels higher. Ann alone has spoken, so the bubble label
    // still holds her rectangle after the render.
    for (const Case& c : { cases[2], cases[3] })
    {
        const std::wstring line(c.units, L'a');
        DeliverChat(0, L"Ann", line.c_str());
        room->Render();
        EXPECT_EQ(int(head.x) - c.halfWidth, room->GetBubbleLabel().GetTextRect().left) << c.units;
        EXPECT_EQ(int(head.y) - 13 * c.extraLines, room->GetBubbleLabel().GetTextRect().top) << c.units;
    }
}

TEST_F(ChatRoomTest, TheNearestBubbleIsDrawnLastAndEachGoesTenSecondsAfterItsLine)
{
    EnterAsMeAndAnn();
    const D3DXVECTOR3 eye = match->GetCamera()->GetEye();
    // Our avatar stands right at the camera and Ann 2000 away, so the order by distance is beyond
    // doubt. Ours is also first in the list, which shows that the drawing order does not simply
    // follow the avatars' order.
    Avatar(0)->SetPosition(eye);
    Avatar(1)->SetPosition(eye + D3DXVECTOR3(0, 0, 2000));
    DeliverChat(0, L"Me", L"near");
    DeliverChat(0, L"Ann", L"far");
    EXPECT_EQ(std::vector<std::wstring>({ L"far", L"near" }), RenderBubbles({ L"near", L"far" }));
    clock.AdvanceMs(5000);
    // Replaces Ann's first line and starts her ten seconds afresh. At 9999 ms both bubbles show;
    // at 10000 ms "near" goes, while "again" is 5000 ms old and stays.
    DeliverChat(0, L"Ann", L"again");
    clock.AdvanceMs(4999);
    EXPECT_EQ(std::vector<std::wstring>({ L"again", L"near" }), RenderBubbles({ L"near", L"again" }));
    clock.AdvanceMs(1);
    EXPECT_EQ(std::vector<std::wstring>({ L"again" }), RenderBubbles({ L"near", L"again" }));
}

TEST_F(ChatRoomTest, OnlyTheFirstSixteenAvatarsHaveABubble)
{
    std::vector<ChatUser> users = { { { 0, L"Me", 1 } } };
    static const wchar_t* const names[] = { L"U1", L"U2",  L"U3",  L"U4",  L"U5",  L"U6",  L"U7",  L"U8",
                                            L"U9", L"U10", L"U11", L"U12", L"U13", L"U14", L"U15", L"U16" };
    // With Me at index 0, U15 takes index 15, the last with a bubble, and U16 takes index 16, the
    // first without.
    for (int id = 1; id <= 16; ++id)
        users.push_back({ { id, names[id - 1] } });
    EnterWith(users);
    ASSERT_EQ(17, match->GetPlayerCount());
    const int lines = room->GetChatHistory().GetLineCount();
    DeliverChat(0, L"U15", L"fifteen");
    DeliverChat(0, L"U16", L"sixteen");
    EXPECT_EQ(lines + 2, room->GetChatHistory().GetLineCount()) << "both lines show";
    EXPECT_EQ(L"fifteen", room->GetLastChat(match->FindPlayerIndexByName(L"U15")));
    EXPECT_EQ(16, match->FindPlayerIndexByName(L"U16"));
    EXPECT_TRUE(room->GetLastChat(16).empty());
    EXPECT_EQ(std::vector<std::wstring>({ L"fifteen" }), RenderBubbles({ L"fifteen", L"sixteen" }));
}

TEST_F(ChatRoomTest, ANewMasterMarksTheRowsOfUsersByTheAvatarsName)
{
    EnterWith({ { { 0, L"Me", 1 } }, { { 1, L"Ann" } }, { { 2, L"Bob" } } });
    // The mark moves: Bob gets it in the user list and in his row, and the row of Me must show
    // none afterwards.
    DeliverShorts(6004, { 2 });
    EXPECT_EQ(1, Users()->FindById(2)->m_master);
    EXPECT_EQ(1, room->GetRow(2)->GetUser().m_master);
    EXPECT_EQ(0, room->GetRow(0)->GetUser().m_master);
    EXPECT_LT(room->GetRow(5)->GetUser().m_roomId, 0) << "an empty row stays empty";
    EXPECT_EQ(0, room->GetRow(5)->GetUser().m_master);
    DeliverShorts(6004, { 9 });
    EXPECT_EQ(1, room->GetRow(2)->GetUser().m_master) << "an id without an avatar changes no row";
}

TEST_F(ChatRoomTest, TheTipsComeBackAfterThirtyMinutes)
{
    EnterAsMeAndAnn();
    room->FrameMove(0.0f);
    const int lines = room->GetChatHistory().GetLineCount();
    // Thirty minutes to the millisecond is not yet enough; the tips come with the first frame
    // beyond that, one millisecond later, and all four are added together.
    clock.AdvanceMs(1800000);
    room->FrameMove(0.0f);
    EXPECT_EQ(lines, room->GetChatHistory().GetLineCount());
    clock.AdvanceMs(1);
    room->FrameMove(0.0f);
    EXPECT_EQ(lines + 4, room->GetChatHistory().GetLineCount());
    EXPECT_EQ(Text("TIP_CR_STND_UPDOWN"), room->GetChatHistory().GetLine(lines + 3).m_text);
}

TEST_F(ChatRoomTest, YesToLeavingSends6001AndNoSendsNothing)
{
    EnterAsMeAndAnn();
    room->OnCommand(CRoomChatStage::IdBack);
    ASSERT_EQ(1u, boxHost.boxes.size());
    const RecordingMessageBoxHost::Box box = boxHost.boxes[0];
    EXPECT_EQ(Text("MSG_EXIT_CHATROOM"), box.text);
    EXPECT_EQ(2, box.mode);
    EXPECT_EQ(CRoomChatStage::NotifyExitAnswer, box.yes.m_code);
    EXPECT_EQ(0, box.no.m_code) << "No answers nothing";
    // Opening the question must not send the leave packet by itself.
    EXPECT_TRUE(SentCommands().empty());
    // The box host merely records the box, so the test plays the Yes button by passing the stored
    // notification back to the room.
    room->OnNotify(box.yes.m_code, box.yes.m_object, box.yes.m_value);
    EXPECT_EQ(std::vector<int>({ 6001 }), SentCommands());
}

TEST_F(ChatRoomTest, BeingKickedClearsTheRowsAndGoesToTheLobby)
{
    EnterAsMeAndAnn();
    // The packet names the one who is kicked. With another user's name we must stay in stage 7;
    // with our own we land in stage 5.
    CSendPacket other(6028);
    other.AddWString(L"Ann", 12);
    Deliver(other);
    EXPECT_EQ(7, manager->GetCurrentIndex());
    CSendPacket kicked(6028);
    kicked.AddWString(L"Me", 12);
    Deliver(kicked);
    EXPECT_EQ(5, manager->GetCurrentIndex());
    for (int roomId = 0; roomId < CRoomChatStage::RowCount; ++roomId)
        EXPECT_LT(room->GetRow(roomId)->GetUser().m_roomId, 0) << roomId;
}

TEST_F(ChatRoomTest, AnotherUsersInformationIsReadOnlyAndClosesWhenHeLeaves)
{
    EnterWith({ { { 0, L"Me", 1 } }, { { 1, L"Ann" }, 30, 0, 30, 0 }, { { 2, L"Bob" }, 10, 0, 10, 0 } });
    ExpectReadOnlyInformationOn(1, L"Ann");
    // A fatal assertion inside the helper returns from the helper alone, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    const struct
    {
        int leaves;
        bool open;
    } steps[] = { { 2, true }, { 1, false } };
    // Bob leaves first to show that the window follows the user it displays and does not close on
    // just anyone's leaving.
    for (const auto& step : steps)
    {
        DeliverShorts(5016, { step.leaves });
        EXPECT_EQ(step.open, MyInfo()->IsOpen()) << step.leaves << " left";
    }
}
