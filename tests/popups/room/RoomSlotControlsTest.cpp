/*
 * Loads the room's slot controls under the test bed's owner, feeds them CCharInfo records and
 * reads back which of their children are active. Button presses are simulated by calling OnCommand
 * directly, and what follows from them is read from the packets, message boxes and notifications
 * the bed gathers. State builds up within a test, so the order of the setters matters: a card has
 * to be cleared, for example, before its close button acts on the place instead of the player.
 */
#include "client/config/CClientConfig.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/popups/chat/CGuiCtrlChatUser.h"
#include "client/popups/room/CGuiCtrlRoomCharCard.h"
#include "client/popups/room/CGuiCtrlSpectator.h"
#include "tests/popups/common/LoadedControl.h"
#include "tests/popups/common/PopupsTestFixture.h"

#include <string>

namespace
{
class RoomSlotControlsTest : public PopupsTest
{
protected:
    void TearDown() override
    {
        // The client configuration is global, so a pet switch changed by one test would otherwise
        // still be set when the next one runs.
        g_clientConfig.m_enableAddPet = savedAddPet;
        PopupsTest::TearDown();
    }

    static CCharInfo Player(int roomId, const wchar_t* name, uint8_t leader, uint8_t ready)
    {
        CCharInfo info;
        info.m_roomId = int16_t(roomId);
        // A shorter name is padded with zeros by wcsncpy; at NameUnits - 1 characters or more the
        // last unit keeps what the constructor of CCharInfo gave it.
        std::wcsncpy(info.m_name, name, CCharInfo::NameUnits - 1);
        info.m_master = leader;
        info.m_ready = ready;
        return info;
    }

    template <class Control>
    static bool Active(const Control& control, int id)
    {
        return control.GetChild(id)->IsActive();
    }

    // Read while the fixture object is being constructed, which is before SetUp and the test body,
    // so it holds the value from before any change.
    int savedAddPet = g_clientConfig.m_enableAddPet;
};
using Card = CGuiCtrlRoomCharCard;
}

TEST_F(RoomSlotControlsTest, PlayerCardShowsWhatItsPlaceOffers)
{
    LoadedControl<Card> card;
    ASSERT_TRUE(card.Load(&bed.Owner()));
    card.SetSlotIndex(1);
    card.SetChatBlockVisible(true);
    card.SetCharacter(Player(1, L"Ace", 0, 1));
    card.SetKickable(true);
    EXPECT_TRUE(Active(card, Card::IdCharCard));
    EXPECT_TRUE(Active(card, Card::IdReadyMark));
    EXPECT_FALSE(Active(card, Card::IdLeaderMark));
    EXPECT_TRUE(Active(card, Card::IdClose));
    EXPECT_TRUE(Active(card, Card::IdInfo));
    EXPECT_TRUE(Active(card, Card::IdChatBlock));
    EXPECT_TRUE(Active(card, Card::IdChangePos));
    EXPECT_FALSE(Active(card, Card::IdCardBack));

    card.SetLeader(1);
    // Asked for again after the leader mark is set, to show that the request itself is refused and
    // not merely reset once.
    card.SetKickable(true);
    EXPECT_FALSE(card.IsKickable());
    EXPECT_FALSE(Active(card, Card::IdClose)) << "the leader is never kickable";
    EXPECT_TRUE(Active(card, Card::IdLeaderMark));

    card.ClearCharacter();
    EXPECT_TRUE(Active(card, Card::IdCardBack));
    EXPECT_FALSE(Active(card, Card::IdInfo));
    card.SetClosed(true);
    EXPECT_FALSE(Active(card, Card::IdChangePos));
    EXPECT_FALSE(card.GetChild(Card::IdCardBack)->GetEnabled());
}

TEST_F(RoomSlotControlsTest, PartnerCardShowsThePlayersPet)
{
    LoadedControl<Card> card;
    LoadedControl<Card> partner;
    ASSERT_TRUE(card.Load(&bed.Owner()));
    ASSERT_TRUE(partner.Load(&bed.Owner()));
    // Linking turns the other card into a pet view, and from then on a character given to this
    // card reaches the partner as well.
    card.SetPartnerCard(&partner);
    EXPECT_TRUE(partner.IsPetView());
    partner.SetKickable(true);
    EXPECT_FALSE(partner.IsKickable());
    // Leader 1 and ready 0 go in, yet the partner must show the ready mark and no leader mark: a
    // pet view does not simply mirror these two fields.
    card.SetCharacter(Player(1, L"Ace", 1, 0));
    EXPECT_EQ(1, partner.GetCharacter().m_roomId);
    EXPECT_TRUE(Active(partner, Card::IdReadyMark));
    EXPECT_FALSE(Active(partner, Card::IdLeaderMark));
    EXPECT_FALSE(Active(partner, Card::IdInfo));
    EXPECT_FALSE(Active(partner, Card::IdChangePos));

    card.SetPartnerCard(nullptr);
    EXPECT_FALSE(partner.IsPetView());
}

TEST_F(RoomSlotControlsTest, CloseButtonAsksToKickAPlayerAndClosesOrOpensAFreePlace)
{
    LoadedControl<Card> card;
    ASSERT_TRUE(card.Load(&bed.Owner()));
    card.SetSlotIndex(2);
    // Without a character the button sends at once. The body is the slot followed by the wanted
    // state: { 2, 1 } closes the open place, and { 2, 0 } opens it after SetClosed(true).
    card.OnCommand(Card::IdClose);
    card.SetClosed(true);
    card.OnCommand(Card::IdClose);
    ASSERT_EQ(2u, bed.Packets().size());
    EXPECT_EQ(GameProtocol::kRoomPlaceClose, bed.Packets()[0].command);
    EXPECT_EQ(Bytes({ 2, 1 }), bed.Packets()[0].body);
    EXPECT_EQ(Bytes({ 2, 0 }), bed.Packets()[1].body);

    card.SetCharacter(Player(2, L"Ace", 0, 0));
    card.OnCommand(Card::IdClose);
    ASSERT_EQ(1u, bed.Boxes().size());
    EXPECT_EQ(2, bed.Boxes()[0].mode);
    EXPECT_EQ(33, bed.Boxes()[0].yes.m_code);
    // Slot and room id are both 2 here, so this value alone does not tell which of them is passed
    // on.
    EXPECT_EQ(2, bed.Boxes()[0].yes.m_value);
    EXPECT_EQ(std::wstring(g_clientContext.GetText("MSG_KICK_CHAR")) + L"\n\n'Ace'", bed.Boxes()[0].text);
    // Still the two packets from before: kicking waits for the answer to the box.
    EXPECT_EQ(2u, bed.Packets().size());
}

TEST_F(RoomSlotControlsTest, CardButtonsNotifyTheOwner)
{
    LoadedControl<Card> card;
    ASSERT_TRUE(card.Load(&bed.Owner()));
    // Slot 3 and room id 5 differ, so the expected values show which one is reported: info and
    // chat block give 5, changing the position gives 3.
    card.SetSlotIndex(3);
    card.SetCharacter(Player(5, L"Ace", 0, 0));
    card.OnCommand(Card::IdInfo);
    // OnCommand reads the state of the box and does not toggle it, so the state is set first:
    // checked leads to code 64, unchecked to 65.
    card.GetChild(Card::IdChatBlock)->AsCheckBox()->SetChecked(true, false);
    card.OnCommand(Card::IdChatBlock);
    card.GetChild(Card::IdChatBlock)->AsCheckBox()->SetChecked(false, false);
    card.OnCommand(Card::IdChatBlock);
    card.OnCommand(Card::IdChangePos);
    EXPECT_EQ((std::vector<PopupNotification>{
                  { 41, nullptr, 5 }, { 64, nullptr, 5 }, { 65, nullptr, 5 }, { 35, nullptr, 3 } }),
              bed.Notifications());
}

TEST_F(RoomSlotControlsTest, UsePetOnlyForTheFreePartnerPlaceInDoubles)
{
    g_clientConfig.m_enableAddPet = 1;
    AddCurrentCharacter(0, 9, L"Me", true);
    g_clientContext.GetRoomUserList()->Add(Player(0, L"Me", 0, 0));
    struct Case
    {
        // The local player sits in place 0. With four players the partner place is 2, so 3 is
        // refused; closing place 2 or playing with two also hides the button.
        int playerCount;
        int slot;
        bool closed;
        bool shown;
    } cases[] = { { 4, 2, false, true }, { 4, 3, false, false }, { 4, 2, true, false }, { 2, 2, false, false } };
    for (const Case& test : cases)
    {
        // A normal game room: only there does the player count tell singles from doubles.
        g_clientContext.SetGameMode(0);
        g_clientContext.SetPlayerCount(test.playerCount);
        LoadedControl<Card> card;
        ASSERT_TRUE(card.Load(&bed.Owner()));
        card.SetClosed(test.closed);
        card.SetSlotIndex(test.slot);
        EXPECT_EQ(test.shown, Active(card, Card::IdUsePet)) << test.slot << test.closed << test.playerCount;
    }
}

TEST_F(RoomSlotControlsTest, SpectatorAndChatUserFollowTheSameRules)
{
    LoadedControl<CGuiCtrlSpectator> spectator;
    ASSERT_TRUE(spectator.Load(&bed.Owner()));
    spectator.SetSlotIndex(5);
    spectator.SetCharacter(Player(5, L"Viewer", 1, 0));
    spectator.SetKickable(true);
    EXPECT_FALSE(spectator.IsKickable());
    EXPECT_TRUE(Active(spectator, CGuiCtrlSpectator::IdHostMark));
    EXPECT_STREQ(L"Viewer", spectator.GetChildStatic(CGuiCtrlSpectator::IdName)->GetText());
    spectator.SetReady(true);
    spectator.ClearCharacter();
    // The place is free again, so the button closes it with { 5, 1 } just as on a player card,
    // without asking.
    spectator.OnCommand(CGuiCtrlSpectator::IdClose);
    ASSERT_EQ(1u, bed.Packets().size());
    EXPECT_EQ(Bytes({ 5, 1 }), bed.Packets()[0].body);

    LoadedControl<CGuiCtrlChatUser> row;
    ASSERT_TRUE(row.Load(&bed.Owner()));
    EXPECT_FALSE(row.IsActive()) << "an empty row";
    CCharInfo user = Player(3, L"Chat", 0, 0);
    user.m_hp = 640;
    row.SetUser(user);
    row.SetKickable(true);
    EXPECT_TRUE(row.IsActive());
    EXPECT_TRUE(Active(row, CGuiCtrlChatUser::IdKick));
    EXPECT_STREQ(L"640/640", row.GetChildStatic(CGuiCtrlChatUser::IdEnergyText)->GetText());
    // Gauges take the place of the buttons, so the kick button goes although the user is still
    // kickable.
    row.SetDisplayMode(CGuiCtrlChatUser::ModeGauges);
    EXPECT_FALSE(Active(row, CGuiCtrlChatUser::IdKick));
    EXPECT_STREQ(L"200/200", row.GetChildStatic(CGuiCtrlChatUser::IdManaText)->GetText());
    row.SetDisplayMode(CGuiCtrlChatUser::ModeButtons);
    row.SetLeader(1);
    EXPECT_FALSE(Active(row, CGuiCtrlChatUser::IdKick));
    // Called directly, the command does not depend on the button being shown; the question carries
    // the user's room id 3.
    row.OnCommand(CGuiCtrlChatUser::IdKick);
    EXPECT_EQ(33, bed.Boxes().back().yes.m_code);
    EXPECT_EQ(3, bed.Boxes().back().yes.m_value);
}
