/*
 * Exercises the popups for creating, finding and entering rooms by setting their controls and
 * passing commands directly, without mouse or keyboard. Results are read in three places: the
 * getters of the popup, the key of the last message box and the notifications that reach the
 * owner. A refused input shows a message box and leaves the popup open, while an accepted one
 * closes it and notifies the owner.
 */
#include "client/config/CClientConfig.h"
#include "client/data/CRoomInfo.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/gui/widgets/text/KepGuiIMEEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/room/CGuiPopFindRoom.h"
#include "client/popups/room/CGuiPopMakeChatRoom.h"
#include "client/popups/room/CGuiPopMakeRoom.h"
#include "client/popups/room/CGuiPopPassword.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <string>

namespace
{
class RoomPopupsTest : public PopupsTest
{
protected:
    void TearDown() override
    {
        g_clientConfig.m_enableGuardianGame = savedGuardian;
        PopupsTest::TearDown();
    }

    // Sets the box and then gives the popup the command itself, because the popup's reaction, such
    // as clearing the password, is part of what is tested.
    static void Check(CGuiDialogWindow* popup, int id, bool checked)
    {
        popup->GetControl(id)->AsCheckBox()->SetChecked(checked, false);
        popup->OnCommand(id);
    }

    // Read at construction, before a test can change the global switch, and written back in
    // TearDown.
    int savedGuardian = g_clientConfig.m_enableGuardianGame;
};
}

TEST_F(RoomPopupsTest, CreationChecksTheNameAndThePasswordOfAPrivateRoom)
{
    CGuiPopMakeRoom* popup = bed.Build<CGuiPopMakeRoom>();
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_STREQ("MakeRoom", popup->GetName());
    EXPECT_FALSE(popup->GetRoomName().empty()) << "a random default name";
    KepGuiIMEEditBox* name = popup->GetControl(CGuiPopRoomCreation::IdRoomName)->AsIMEEditBox();
    name->SetText(L"cheat room", false);
    popup->OnCommand(CGuiPopRoomCreation::IdOk);
    EXPECT_EQ("MSG_INVAILD_ROOM_NAME", LastBoxKey());

    name->SetText(L"Friends", false);
    // The name is valid now, so the missing password of a private room is the only thing left to
    // refuse.
    Check(popup, CGuiPopRoomCreation::IdPrivate, true);
    bed.CloseBox();
    popup->OnCommand(CGuiPopRoomCreation::IdOk);
    EXPECT_EQ("MSG_ENTER_PASSWORD", LastBoxKey());
    // Neither of the two refused attempts may close the popup or tell the owner anything.
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_TRUE(bed.Notifications().empty());

    KepGuiEditBox* password = popup->GetControl(CGuiPopRoomCreation::IdPassword)->AsEditBox();
    password->SetText(L"secret", false);
    // The password typed just before must not survive the change to a public room, or it would go
    // along with a room that needs none.
    Check(popup, CGuiPopRoomCreation::IdPrivate, false);
    EXPECT_EQ(L"", popup->GetPassword()) << "unchecking private clears the password";
    EXPECT_FALSE(password->GetEnabled());

    g_clientContext.SetGameMode(1);
    popup->OnCommand(CGuiPopRoomCreation::IdOk);
    EXPECT_FALSE(popup->IsOpen());
    // Exactly one, although OK was pressed three times.
    ASSERT_EQ(1u, bed.Notifications().size());
    EXPECT_EQ(34, bed.Notifications()[0].code);
}

TEST_F(RoomPopupsTest, MakeRoomReadsItsRadioButtons)
{
    CGuiPopMakeRoom* popup = bed.Build<CGuiPopMakeRoom>();
    ASSERT_TRUE(bed.Open(popup));
    // The first three values are the buttons pressed, the last three the results expected from
    // them.
    struct Case
    {
        int players;
        int mode;
        int length;
        int maxPlayers, gameMode, matchLength;
    } cases[] = {
        { CGuiPopMakeRoom::IdSingles, CGuiPopMakeRoom::IdBasic, CGuiPopMakeRoom::IdTie, 2, 0, 1 },
        { CGuiPopMakeRoom::IdDoubles, CGuiPopMakeRoom::IdBattle, CGuiPopMakeRoom::IdTie, 4, 1, 0 },
        { CGuiPopMakeRoom::IdDoubles, CGuiPopMakeRoom::IdBasic, CGuiPopMakeRoom::IdShort, 4, 0, 0 },
    };
    for (const Case& test : cases)
    {
        // One button in each of the three groups is pressed for every case, so nothing is left
        // over from the case before.
        for (int id : { test.players, test.mode, test.length })
        {
            static_cast<KepGuiRadioButton*>(popup->GetControl(id)->AsRadioButton())
                ->SetCheckedInGroup(true, true, false);
            popup->OnCommand(id);
        }
        EXPECT_EQ(test.maxPlayers, popup->GetMaxPlayers());
        EXPECT_EQ(test.gameMode, popup->GetGameMode());
        EXPECT_EQ(test.matchLength, popup->GetMatchLength());
    }
    // 255 means no level limit and is reported while the box is unchecked; checking it brings in
    // the slider's 5.
    EXPECT_EQ(255, popup->GetLevelRange());
    Check(popup, CGuiPopMakeRoom::IdLevelRangeCheck, true);
    EXPECT_EQ(5, popup->GetLevelRange());
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // the 5 would become part of the character code.
    EXPECT_STREQ(L"\x00B1"
                 L"5",
                 popup->GetControl(CGuiPopMakeRoom::IdLevelRangeCheck)->AsCheckBox()->GetText());
}

TEST_F(RoomPopupsTest, ChatRoomCreationPicksUsersCourtAndHouse)
{
    CGuiPopMakeChatRoom* popup = bed.Build<CGuiPopMakeChatRoom>();
    ASSERT_TRUE(bed.Open(popup));
    static_cast<KepGuiRadioButton*>(popup->GetControl(CGuiPopMakeChatRoom::IdNumber16)->AsRadioButton())
        ->SetCheckedInGroup(true, true, false);
    EXPECT_EQ(16, popup->GetMaxUsers());
    // Read before the button is pressed, since the expected court is the one after it. Asking the
    // client context for that court keeps the test independent of which courts exist.
    const int court = popup->GetChatCourt();
    popup->OnCommand(CGuiPopMakeChatRoom::IdMapNext);
    EXPECT_EQ(g_clientContext.GetNextChatCourt(court), popup->GetChatCourt());
    EXPECT_FALSE(popup->IsHouseRoom());
}

TEST_F(RoomPopupsTest, FindAndPasswordPopupsNotifyTheirOwner)
{
    CGuiPopFindRoom* find = bed.Build<CGuiPopFindRoom>();
    ASSERT_TRUE(bed.Open(find));
    find->GetControl(CGuiPopFindRoom::IdNumber)->AsEditBox()->SetText(L"12", false);
    find->OnCommand(CGuiPopFindRoom::IdOk);
    // Players type numbers from one and the index starts at zero, so 12 becomes 11.
    EXPECT_EQ(11, find->GetRoomIndex());
    // Opening again clears the earlier 12, so Enter now works on an empty field.
    ASSERT_TRUE(bed.Open(find));
    find->OnEditEnter(CGuiPopFindRoom::IdNumber);
    EXPECT_EQ(-1, find->GetRoomIndex()) << "an empty field";

    CGuiPopPassword* password = bed.Build<CGuiPopPassword>();
    ASSERT_TRUE(bed.Open(password));
    password->GetControl(CGuiPopPassword::IdPassword)->AsEditBox()->SetText(L"pw", false);
    password->OnCommand(CGuiPopPassword::IdOk);
    EXPECT_EQ(L"pw", password->GetPassword());
    // Notifications add up in order: OK in the find popup, Enter in the same popup, then OK in the
    // password popup, which differs in its last value. Enter notifies even with an empty field, so
    // the owner has to handle an index of -1.
    EXPECT_EQ((std::vector<PopupNotification>{ { 31, nullptr, 1 }, { 31, nullptr, 1 }, { 31, nullptr, 0 } }),
              bed.Notifications());
}
