/*
 * Covers two popups that edit a room's settings: the creation popup, whose single mode list stands
 * for several values at once, and the options popup, which sends its changes to the server. The
 * tests prepare the global client state or a room record, open the popup, work its controls and
 * then read its getters or the packets recorded by the bed. Client state has to be set before
 * opening, because that is when the popups take it over.
 */
#include "client/config/CClientConfig.h"
#include "client/data/CRoomInfo.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiComboBox.h"
#include "client/gui/widgets/controls/KepGuiSlider.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/popups/room/CGuiPopChangeRoomOption.h"
#include "client/popups/room/CGuiPopMakeRoom2.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <string>

namespace
{
class RoomOptionPopupsTest : public PopupsTest
{
protected:
    // The global switch is restored first, then the base fixture takes down its own part.
    void TearDown() override
    {
        g_clientConfig.m_enableGuardianGame = savedGuardian;
        PopupsTest::TearDown();
    }

    static void Check(CGuiDialogWindow* popup, int id, bool checked)
    {
        popup->GetControl(id)->AsCheckBox()->SetChecked(checked, false);
        popup->OnCommand(id);
    }

    // Initialised when the fixture object is constructed, so it holds the value from before the
    // test body changes the switch.
    int savedGuardian = g_clientConfig.m_enableGuardianGame;
};
}

TEST_F(RoomOptionPopupsTest, MakeRoom2DecodesItsModeEntries)
{
    g_clientConfig.m_enableGuardianGame = 1;
    CGuiPopMakeRoom2* popup = bed.Build<CGuiPopMakeRoom2>();
    ASSERT_NE(nullptr, popup->GetLayout());
    ASSERT_TRUE(bed.Open(popup));
    KepGuiComboBox* mode = popup->GetControl(CGuiPopMakeRoom2::IdMode)->AsComboBox();
    KepGuiComboBox* users = popup->GetControl(CGuiPopMakeRoom2::IdUserCount)->AsComboBox();
    KepGuiComboBox* subMode = popup->GetControl(CGuiPopMakeRoom2::IdSubMode)->AsComboBox();
    EXPECT_EQ(5, mode->GetItemCount());
    EXPECT_EQ(2, users->GetItemCount());
    // Chosen once and not touched again in the loop. Entries 1 and 3 report match length 1, while
    // the others report 0, and entry 4 reports four players where the rest report two.
    users->SetSelectedByIndex(1);
    subMode->SetSelectedByIndex(1);
    // Each entry stands for a kind, a game mode, a length and a player count together: entry 3
    // reads as kind 2, mode 0, length 1 and two players.
    struct Case
    {
        int entry;
        int kind, gameMode, length, players;
    } cases[] = { { 0, 0, 1, 0, 2 }, { 1, 0, 0, 1, 2 }, { 2, 2, 1, 0, 2 }, { 3, 2, 0, 1, 2 }, { 4, 0, 2, 0, 4 } };
    for (const Case& test : cases)
    {
        mode->SetSelectedByIndex(test.entry);
        EXPECT_EQ(test.kind, popup->GetRoomKind()) << test.entry;
        EXPECT_EQ(test.gameMode, popup->GetGameMode()) << test.entry;
        EXPECT_EQ(test.length, popup->GetMatchLength()) << test.entry;
        EXPECT_EQ(test.players, popup->GetMaxPlayers()) << test.entry;
    }

    // The lists are filled on opening, so the popup is closed and opened again for the new login
    // option to shorten them from 5 to 2 and from 2 to 1.
    popup->SetOpen(false);
    g_clientContext.SetLoginOption(7);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(2, mode->GetItemCount()) << "no pet or guardian entries";
    EXPECT_EQ(1, users->GetItemCount());
    EXPECT_EQ(4, popup->GetMaxPlayers());
}

TEST_F(RoomOptionPopupsTest, RoomOptionsSendPasswordLevelRangeAndGuardianMode)
{
    CGuiPopChangeRoomOption* popup = bed.Build<CGuiPopChangeRoomOption>();
    ASSERT_NE(nullptr, popup->GetLayout());
    CRoomInfo room;
    room.m_flag = 1;
    // -1 stands for no level limit. The slider still rests on 5 with its box unchecked, and OK
    // sends the value as the byte 255.
    room.m_levelRange = -1;
    room.m_settings[0] = 0;
    g_clientContext.SetMatchType(2);
    popup->SetRoomOption(&room);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_FALSE(popup->IsPublic());
    EXPECT_FALSE(popup->GetControl(CGuiPopChangeRoomOption::IdOk)->GetEnabled()) << "private without a password";
    EXPECT_EQ(5, popup->GetControl(CGuiPopChangeRoomOption::IdLevelRange)->AsSlider()->GetValue());
    EXPECT_FALSE(popup->GetControl(CGuiPopChangeRoomOption::IdLevelRangeCheck)->AsCheckBox()->GetChecked());
    popup->GetControl(CGuiPopChangeRoomOption::IdPassword)->AsEditBox()->SetText(L"abc", false);
    // The edit event is passed on by hand after the text is set; the popup reacts to it by
    // enabling OK.
    popup->OnGuiEvent(0x602, CGuiPopChangeRoomOption::IdPassword,
                      popup->GetControl(CGuiPopChangeRoomOption::IdPassword));
    EXPECT_TRUE(popup->GetControl(CGuiPopChangeRoomOption::IdOk)->GetEnabled());
    popup->OnCommand(CGuiPopChangeRoomOption::IdOk);
    ASSERT_EQ(3u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kRoomPassword, bed.Packets()[0].command);
    // The password travels as 16-bit characters, low byte first, with a closing zero: three
    // letters make 8 bytes. The public room below sends just the closing zero, 2 bytes.
    EXPECT_EQ(Bytes({ 'a', 0, 'b', 0, 'c', 0, 0, 0 }), bed.Packets()[0].body);
    EXPECT_EQ(GameProtocol::kRoomLevelRange, bed.Packets()[1].command);
    EXPECT_EQ(Bytes({ 255 }), bed.Packets()[1].body);
    EXPECT_EQ(GameProtocol::kRoomGuardianMode, bed.Packets()[2].command);
    EXPECT_EQ(Bytes({ 1 }), bed.Packets()[2].body);

    room.m_settings[0] = 2;
    room.m_levelRange = 7;
    room.m_flag = 0;
    popup->SetRoomOption(&room);
    ASSERT_TRUE(bed.Open(popup));
    popup->OnCommand(CGuiPopChangeRoomOption::IdOk);
    // Packets add up over the test: three from the first OK and two from this one, so the new ones
    // sit at 3 and 4.
    ASSERT_EQ(5u, bed.Packets().size()) << "a pet room has no mode to send";
    EXPECT_EQ(Bytes({ 0, 0 }), bed.Packets()[3].body);
    EXPECT_EQ(Bytes({ 7 }), bed.Packets()[4].body);
}
