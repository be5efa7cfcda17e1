/*
 * Drives CLobbyStage2 through the lobby fixture and checks the packets it sends, the boxes it
 * shows and the stage it leads to. A test opens the lobby, forgets what was sent so far, then
 * presses a control or delivers a server answer and compares the recorded commands and bodies.
 * Channel type and game mode live in the global client context and steer filters, quick joins and
 * made rooms, so tests set them before the step they check. Random numbers and the best channel
 * are supplied by the fixture, which makes the results exact.
 */
#include "client/stages/CLobbyStage2.h"
#include "tests/stages/LobbyFixture.h"

#include "client/gui/widgets/controls/KepGuiRadioButton.h"

namespace
{

using Lobby2 = CLobbyStage2;

class LobbyStage2Test : public LobbyFixture<CLobbyStage2>
{
protected:
    // Checks the game filter at that position, or none for -1.
    void CheckFilter(int position)
    {
        // Each filter is cleared by hand because -1 checks no other one in its place; otherwise
        // the filter checked by the layout would stay on. The filter ids have to be consecutive.
        for (int id = Lobby2::IdFilterAll; id <= Lobby2::IdFilterGuardian; ++id)
            lobby->GetControl(id)->AsRadioButton()->SetChecked(false, false);
        if (position >= 0)
            lobby->GetControl(Lobby2::IdFilterAll + position)->AsRadioButton()->SetCheckedInGroup(true, true, false);
    }
    static std::vector<uint8_t> ListBody(int mask, int start, int forward)
    {
        // The mask takes four bytes and the start two, low byte first, so 0x7F0 becomes 240, 7, 0,
        // 0. The upper half is fixed at 0, enough for masks up to 0xFFFF.
        return Bytes({ mask & 0xFF, (mask >> 8) & 0xFF, 0, 0, start & 0xFF, start >> 8, 2, forward });
    }
};

}

TEST_F(LobbyStage2Test, LoadsItsLayoutWithRowsFiltersAndMenus)
{
    EXPECT_STREQ("LOBBY", lobby->GetName());
    for (int index = 0; index < Lobby2::RowCount; ++index)
        EXPECT_NE(nullptr, lobby->GetRow(index)) << index;
    for (int type = 0; type < Lobby2::ChannelTypeCount; ++type)
        EXPECT_NE(nullptr, lobby->GetChannelButton(type)) << type;
    ASSERT_NE(nullptr, lobby->GetFilterAll());
    EXPECT_NE(nullptr, lobby->GetControl(Lobby2::IdQuickBasic)->GetContextMenu());
    EXPECT_NE(nullptr, lobby->GetMakeRoom().GetLayout());
}

TEST_F(LobbyStage2Test, OpeningAsksForTheFirstFilteredPage)
{
    Open();
    g_clientContext.SetLoginOption(1);
    // Drops the packets of the first opening, so index 0 below is the list request of the OnOpen
    // under test.
    Forget();
    ASSERT_TRUE(lobby->OnOpen());
    ASSERT_EQ((std::vector<int>{ 5100, 9082 }), SentCommands());
    EXPECT_EQ(ListBody(0x7F0, 0, 1), Sent()[0].body) << "the layout starts on All, the first of its group";
    CheckFilter(-1);
    Forget();
    ASSERT_TRUE(lobby->OnOpen());
    EXPECT_EQ(ListBody(0, 0, 1), Sent()[0].body) << "no filter checked: mask 0";
}

TEST_F(LobbyStage2Test, FiltersAskForTheFirstPageOfTheirRoomKinds)
{
    struct Case
    {
        int channelType;
        int position;
        int mask;
    };
    // On channel type 1 the mask of All is the union of the four others: 0x30, 0xC0, 0x600 and
    // 0x100 make 0x7F0. On type 0 it is 1 and 2 together, 3, and the last two filters have no
    // rooms there, so they give 0.
    const Case cases[] = {
        { 1, -1, 0 },    { 1, 0, 0x7F0 }, { 1, 1, 0x30 }, { 1, 2, 0xC0 }, { 1, 3, 0x600 },
        { 1, 4, 0x100 }, { 7, 3, 0x600 }, { 0, -1, 0 },   { 0, 0, 3 },    { 0, 1, 1 },
        { 0, 2, 2 },     { 0, 3, 0 },     { 0, 4, 0 },
    };
    Open();
    for (const Case& c : cases)
    {
        g_clientContext.SetLoginOption(unsigned(c.channelType));
        CheckFilter(c.position);
        EXPECT_EQ(c.mask, lobby->GetRoomFilter()) << c.channelType << "/" << c.position;
        Forget();
        // For -1 the command of filter 1 is sent while none is checked. The mask still has to be
        // 0, as it comes from the buttons' state and not from the command's id.
        lobby->OnCommand(Lobby2::IdFilterAll + (c.position < 0 ? 1 : c.position));
        ASSERT_EQ(std::vector<int>{ 5100 }, SentCommands());
        EXPECT_EQ(ListBody(c.mask, 0, 1), Sent()[0].body) << c.channelType << "/" << c.position;
    }
}

TEST_F(LobbyStage2Test, QuickJoinsAskForAnySizeAndMenusForSinglesOrDoubles)
{
    struct Case
    {
        const char* name;
        int id; // a command, or a menu with its item
        int item;
        int kind, mode, size;
    };
    // 255 leaves the kind or the mode open and 0 leaves the size open. The menus settle the size
    // instead: 2 for singles, 4 for doubles, while both pet items ask for 2 and differ in mode.
    const Case cases[] = {
        { "random in a game mode", 20, -1, 255, 255, 0 },
        { "square chat", 21, -1, 1, 0, 0 },
        { "square chat 2", 22, -1, 1, 0, 0 },
        { "house chat", 23, -1, 1, 1, 0 },
        { "house chat 2", 24, -1, 1, 1, 0 },
        { "basic", 25, -1, 0, 0, 0 },
        { "battle", 26, -1, 0, 1, 0 },
        { "pet", 27, -1, 2, 255, 0 },
        { "guardian", 28, -1, 0, 2, 0 },
        { "basic singles", 17, 0, 0, 0, 2 },
        { "basic doubles", 17, 1, 0, 0, 4 },
        { "battle singles", 18, 0, 0, 1, 2 },
        { "battle doubles", 18, 1, 0, 1, 4 },
        { "pet basic", 19, 0, 2, 0, 2 },
        { "pet battle", 19, 1, 2, 1, 2 },
    };
    // Both switches must be on for buttons 27 and 28 to send a request; the end of the test turns
    // them off and gets a box for each.
    g_clientConfig.m_enablePet = 1;
    g_clientConfig.m_enableGuardianGame = 1;
    Open();
    for (const Case& c : cases)
    {
        Forget();
        if (c.item < 0)
            lobby->OnCommand(c.id);
        else
            lobby->OnMenuCommand(c.id, c.item, nullptr, nullptr);
        ASSERT_EQ(std::vector<int>{ 5007 }, SentCommands()) << c.name;
        EXPECT_EQ(Bytes({ c.kind, c.mode, c.size, 0 }), Sent()[0].body) << c.name;
    }

    // The chat mode narrows the random join to kind 1 but still leaves the chat's mode open.
    g_clientContext.SetGameMode(1);
    Forget();
    lobby->OnCommand(20);
    EXPECT_EQ(Bytes({ 1, 255, 0, 0 }), Sent()[0].body) << "random in the chat mode";

    g_clientConfig.m_enablePet = 0;
    g_clientConfig.m_enableGuardianGame = 0;
    Forget();
    lobby->OnCommand(27);
    lobby->OnCommand(28);
    EXPECT_TRUE(SentCommands().empty());
    EXPECT_EQ((std::vector<std::wstring>{ Text("MSG_WORK_IN_PROGRESS"), Text("MSG_WORK_IN_PROGRESS") }),
              this->boxHost.Texts());
}

TEST_F(LobbyStage2Test, QuickJoinWithoutARoomFillsTheAnyChoicesAtRandom)
{
    struct Case
    {
        const char* name;
        int channelType;
        int button; // 20 random, 21 square chat, 25 basic, or menu 17 item 1 (basic doubles) as 117
        bool hasPet;
        bool guardian;
        // A value already settled draws no number, so the length of the list is part of what is
        // checked.
        std::vector<int> randoms; // in the order drawn: court, kind, mode, size, name
        int kind, mode, size, court, levelRange, nameIndex;
    };
    // In the third case 1 picks the second court, 5 modulo five is 0 and makes a pet room, 1 is
    // the mode and 9 the name; a pet room has size 2 without a draw. In the fourth, 3 keeps a game
    // room and mode 2 sets size 4, again without a draw.
    const Case cases[] = {
        { "channel 0, any chat", 0, 20, false, false, { 0, 0, 4 }, 1, 0, 16, 1, 255, 4 },
        { "square chat keeps its mode", 1, 21, false, false, { 1, 2 }, 1, 0, 16, 2, 255, 2 },
        { "any room becomes a pet room on a 0 of five", 1, 20, true, false, { 1, 5, 1, 9 }, 2, 1, 2, 2, 5, 9 },
        { "any room stays a game room otherwise", 1, 20, true, true, { 0, 3, 2, 6 }, 0, 2, 4, 0, 5, 6 },
        { "no pet: no draw for the kind", 1, 20, false, false, { 0, 0, 1, 3 }, 0, 0, 4, 0, 5, 3 },
        { "channel 7: never a pet, doubles", 7, 20, true, true, { 1, 1, 0 }, 0, 1, 4, 2, 5, 0 },
        { "a size asked for stays", 1, 117, false, false, { 0, 8 }, 0, 0, 4, 0, 5, 8 },
    };
    SetCourts();
    for (const Case& c : cases)
    {
        g_clientConfig.m_enableGuardianGame = c.guardian ? 1 : 0;
        g_userInfo.ResetForTests();
        if (c.hasPet)
            GiveCurrentPet();
        ASSERT_EQ(c.hasPet, g_userInfo.HasCurrentPet()) << c.name;
        g_clientContext.SetLoginOption(unsigned(c.channelType));
        // Channel type 0 goes with the chat mode, so the random button already asks for a chat
        // room there and the kind needs no draw.
        g_clientContext.SetGameMode(c.channelType == 0 ? 1 : 0);
        Open();
        if (c.button == 117)
            lobby->OnMenuCommand(17, 1, nullptr, nullptr);
        else
            lobby->OnCommand(c.button);
        Forget();
        // Filled only after the lobby is open and the button pressed, so the numbers are left for
        // making the room.
        s_randoms.assign(c.randoms.begin(), c.randoms.end());
        // The answer -3 means that no room was found; the lobby then makes one from the quick join
        // it sent last.
        DeliverResult(Lobby2::CommandEnterRoomResult, -3, 0, 0, 0);
        ASSERT_EQ(std::vector<int>{ 5001 }, SentCommands()) << c.name;
        EXPECT_EQ(MakeRoomBody(g_clientContext.GetNumberedText("ROOMNAME_01", c.nameIndex),
                               { c.kind, c.mode, 0, c.size, 0, c.court, c.levelRange }),
                  Sent()[0].body)
            << c.name;
        // A number left over would mean that a draw was skipped, which the body alone might not
        // show.
        EXPECT_TRUE(s_randoms.empty()) << c.name << ": every number drawn";
    }
}

TEST_F(LobbyStage2Test, AcceptedRoomsSetTheGameModeToTheirKind)
{
    struct Case
    {
        int command;
        int kind;
        int stage;
        int gameMode;
    };
    const Case cases[] = { { Lobby2::CommandMakeRoomResult, 0, 6, 0 },
                           { Lobby2::CommandMakeRoomResult, 2, 6, 2 },
                           { Lobby2::CommandEnterRoomResult, 2, 6, 2 },
                           { Lobby2::CommandEnterRoomResult, 1, 7, 1 } };
    for (const Case& c : cases)
    {
        Open();
        // Starting from 1 makes the change to 0 or 2 visible for the first three cases.
        g_clientContext.SetGameMode(1);
        DeliverResult(c.command, 0, c.kind, 0, 0);
        EXPECT_EQ(c.stage, manager->GetCurrentIndex()) << c.command << "/" << c.kind;
        EXPECT_EQ(c.gameMode, g_clientContext.GetGameMode()) << c.command << "/" << c.kind;
    }
}

TEST_F(LobbyStage2Test, APlayingRoomSaysSoAndReloadsThePage)
{
    Open();
    DeliverRoomList(2, { { 7, 0, 0, 2, false }, { 8, 0, 1, 4, false } });
    Forget();
    DeliverResult(Lobby2::CommandEnterRoomResult, -1, 0, 0, 0);
    EXPECT_EQ(std::vector<std::wstring>{ Text("MSG_ROOM_PLAYING") }, this->boxHost.Texts());
    ASSERT_EQ(std::vector<int>{ 5100 }, SentCommands());
    // The page is asked for again from its first room, 7, with the filter still on All.
    EXPECT_EQ(ListBody(0x7F0, 7, 1), Sent()[0].body);
}

TEST_F(LobbyStage2Test, MakeRoomNotificationFollowsTheChannel)
{
    struct Case
    {
        int channelType;
        int kind;
    };
    Open();
    // The kind comes from the channel type here: 1 on type 0, otherwise 0. CLobbyStage takes it
    // from the game mode instead.
    for (const Case& c : { Case{ 0, 1 }, Case{ 1, 0 }, Case{ 7, 0 } })
    {
        g_clientContext.SetLoginOption(unsigned(c.channelType));
        Forget();
        lobby->OnNotify(Lobby2::NotifyMakeRoom, nullptr, 0);
        ASSERT_EQ(std::vector<int>{ 5001 }, SentCommands()) << c.channelType;
        EXPECT_EQ(c.kind, KindAfterName(Sent()[0].body)) << c.channelType;
    }
}

TEST_F(LobbyStage2Test, QuickPetAndGuardianFollowTheChannelType)
{
    struct Case
    {
        int channelType;
        bool shown;
    };
    Open();
    // Shown and hidden types alternate, so Refresh has to bring the buttons back as well as hide
    // them.
    for (const Case& c :
         { Case{ 1, true }, Case{ 7, false }, Case{ 5, false }, Case{ 4, true }, Case{ 0, true }, Case{ 8, false } })
    {
        g_clientContext.SetLoginOption(unsigned(c.channelType));
        lobby->Refresh();
        EXPECT_EQ(c.shown, lobby->GetControl(Lobby2::IdQuickPet)->IsActive()) << c.channelType;
        EXPECT_EQ(c.shown, lobby->GetControl(Lobby2::IdQuickGuardian)->IsActive()) << c.channelType;
    }
}

TEST_F(LobbyStage2Test, EveryChannelButtonChangesChannelAndTheModeFollows)
{
    CChannelInfo guild = {};
    guild.m_type = 7;
    CChannelInfo free = {};
    free.m_type = 0;
    Open();
    s_best = &guild;
    lobby->OnCommand(Lobby2::IdFirstChannel + 7);
    EXPECT_EQ(std::vector<int>{ 7 }, s_bestAsked);
    // After a channel change 9082 goes out before the list request, the reverse of the order on
    // opening.
    EXPECT_EQ((std::vector<int>{ 9082, 5100 }), SentCommands());
    EXPECT_EQ(0, g_clientContext.GetGameMode());
    // Button 8 is answered with a channel of type 0. The mode and the checked button have to
    // follow the channel that was connected, not the button pressed.
    s_best = &free;
    lobby->OnCommand(Lobby2::IdFirstChannel + 8);
    EXPECT_EQ((std::vector<int>{ 7, 8 }), s_bestAsked);
    EXPECT_EQ(1, g_clientContext.GetGameMode()) << "a channel of type 0 has chat rooms only";
    EXPECT_TRUE(lobby->GetChannelButton(0)->GetChecked());
}
