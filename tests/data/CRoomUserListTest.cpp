/*
 * Checks the list of users in a room and the chat block list, which keeps its blocked users in the
 * same kind of list. The list tests work on a local list; the block and toggle tests use the
 * process-wide GetChatBlockList. The account fixture delivers a character list to set the current
 * character, which the announcements and the values about oneself depend on, and outgoing packets
 * are read from s_sent.
 */
#include "AccountFixture.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace
{

class RoomUserList : public AccountTest
{
protected:
    // Users start out ready, so that a cleared ready flag shows up. The copy stops one unit short
    // of the array, leaving the last one as the constructor set it.
    static CCharInfo User(int16_t roomId, const wchar_t* name, int32_t observer = 0)
    {
        CCharInfo user;
        user.m_roomId = roomId;
        wcsncpy(user.m_name, name, CCharInfo::NameUnits - 1);
        user.m_observer = observer;
        user.m_ready = 1;
        return user;
    }

    // Skips the leading code byte, then joins low and high bytes into characters until a zero pair
    // or the end of the body. The index must be below s_sent.size().
    static std::wstring SentText(size_t index)
    {
        const std::vector<uint8_t>& body = s_sent[index].body;
        std::wstring text;
        for (size_t i = 1; i + 1 < body.size() && (body[i] | body[i + 1]) != 0; i += 2)
            text += wchar_t(body[i] | (body[i + 1] << 8));
        return text;
    }

    CRoomUserList m_list;
};

TEST_F(RoomUserList, SetMasterLeavesOnlyThatUserMasterAndNotReady)
{
    for (int16_t id : { 0, 1, 2 })
        m_list.Add(User(id, L"U"));
    // Makes user 0 the master by hand, so SetMaster has an old master to clear.
    m_list.GetAt(0)->m_master = 1;
    m_list.SetMaster(2);
    EXPECT_EQ(0, m_list.FindById(0)->m_master);
    EXPECT_EQ(0, m_list.FindById(1)->m_master);
    EXPECT_EQ(1, m_list.FindById(2)->m_master);
    EXPECT_EQ(0, m_list.FindById(2)->m_ready);
    EXPECT_EQ(1, m_list.FindById(1)->m_ready);
}

TEST_F(RoomUserList, MoveUserMakesObserversAndPlayersAndMovesThePet)
{
    m_list.Add(User(1, L"Bob"));
    // Position 5 makes Bob an observer and 3 makes him a player again. His pet goes two places
    // further on, to 7 and then to 5. The record is changed in place, so the pointer taken here
    // still serves below.
    m_list.MoveUser(1, 5);
    CCharInfo* bob = m_list.FindById(5);
    ASSERT_NE(nullptr, bob);
    EXPECT_EQ(1, bob->m_observer);
    EXPECT_EQ(7, bob->m_pet.m_matchPosition);
    m_list.MoveUser(5, 3);
    EXPECT_EQ(0, bob->m_observer);
    EXPECT_EQ(5, bob->m_pet.m_matchPosition);
    // Nobody has id 9, so nothing changes and Bob stays at 3.
    m_list.MoveUser(9, 0);
    EXPECT_EQ(3, bob->m_roomId);
}

TEST_F(RoomUserList, SwapUsersExchangesIdsAndKeepsObserverFlags)
{
    m_list.Add(User(0, L"A"));
    m_list.Add(User(1, L"B"));
    m_list.Add(User(3, L"C", 1));
    // Only the ids change hands. C stays an observer at position 0, and A stays a player at 3 with
    // its pet at 3 + 2 = 5. B took no part, so its pet position is still -1. The player count is 2
    // because C is left out.
    m_list.SwapUsers(0, 3);
    EXPECT_STREQ(L"C", m_list.FindById(0)->m_name);
    EXPECT_EQ(1, m_list.FindById(0)->m_observer);
    EXPECT_STREQ(L"A", m_list.FindById(3)->m_name);
    EXPECT_EQ(5, m_list.FindById(3)->m_pet.m_matchPosition);
    EXPECT_STREQ(L"B", m_list.FindById(1)->m_name);
    EXPECT_EQ(-1, m_list.FindById(1)->m_pet.m_matchPosition);
    EXPECT_EQ(2, m_list.CountPlayers());
}

TEST_F(RoomUserList, MyValuesFollowTheCurrentCharacter)
{
    struct Case
    {
        const char* name;
        bool withMe;
        int master;
        int ready;
        uint16_t roomId;
    };
    const Case cases[] = {
        { "me in the list", true, 1, 1, 2 },
        { "me absent", false, 0, 0, 0xFFFF },
    };
    // Makes Ann the current character. The list entry below shares nothing but the name with her,
    // so the name is what finds it.
    Deliver(CharacterList({ { 5, L"Ann" } }, 5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRoomUserList list;
        list.Add(User(0, L"Bob"));
        if (c.withMe)
        {
            CCharInfo me = User(2, L"Ann");
            me.m_master = 1;
            list.Add(me);
        }
        EXPECT_EQ(c.master, list.GetMyMaster());
        EXPECT_EQ(c.ready, list.GetMyReady());
        EXPECT_EQ(c.roomId, list.GetMyRoomId());
    }
    // The first pass set this room id to 2; the second, without her in the list, answered 0xFFFF,
    // which is -1 in 16 bits, but did not write it to the character.
    EXPECT_EQ(2, g_userInfo.GetCurrentChar()->m_roomId);
}

TEST_F(RoomUserList, QueriesAndRemovals)
{
    m_list.Add(User(0, L"A"));
    m_list.Add(User(1, L"B"));
    EXPECT_TRUE(m_list.HasName(L"B"));
    EXPECT_FALSE(m_list.HasName(L"b"));
    EXPECT_TRUE(m_list.HasId(1));
    CCharInfo copy;
    // Returns the filled copy. An unknown id is told by a room id of -1 in the copy, not by a null
    // pointer.
    EXPECT_STREQ(L"B", m_list.CopyUser(&copy, 1)->m_name);
    EXPECT_EQ(-1, m_list.CopyUser(&copy, 7)->m_roomId);
    EXPECT_EQ(0, m_list.RemoveById(7));
    EXPECT_EQ(1, m_list.RemoveById(0));
    EXPECT_EQ(1, m_list.GetCount());
    // Returns 0 although one user was still held, so the result is not the number removed.
    EXPECT_EQ(0, m_list.RemoveAll());
    EXPECT_EQ(0, m_list.GetCount());
}

TEST_F(RoomUserList, BlockAnnouncementsCarryNameTextAndUser)
{
    // Must come first: the config path below is relative to it. The expected messages are built
    // from the loaded text tables.
    ScopedCurrentDirectory sample(ShellFixturesPath() + "/Sample");
    ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
    ASSERT_TRUE(g_clientContext.LoadTextTables());
    CCharInfo abc = User(1, L"Abc");
    CChatBlockList& blockList = GetChatBlockList();
    // Asks for an announcement, but there is no current character yet, so the user is blocked
    // without a packet. Of the later calls, Ghi's asks for none, which leaves two packets: code 4
    // for blocking Def and 5 for unblocking Abc.
    blockList.m_users.BlockUser(abc, true);
    EXPECT_TRUE(blockList.m_users.HasName(L"Abc"));
    Deliver(CharacterList({ { 5, L"Me" } }, 5));
    blockList.m_users.BlockUser(User(2, L"Def"), true);
    blockList.m_users.UnblockUser(abc, true);
    blockList.m_users.BlockUser(User(3, L"Ghi"), false);
    ASSERT_EQ((std::vector<int16_t>{ 6007, 6007 }), SentCommands());
    EXPECT_EQ(4, s_sent[0].body[0]);
    EXPECT_EQ(std::wstring(L"Me ") + g_clientContext.GetText("MSG_CHAT_BLOCK") + L" Def\n", SentText(0));
    EXPECT_EQ(5, s_sent[1].body[0]);
    EXPECT_EQ(std::wstring(L"Me ") + g_clientContext.GetText("MSG_CHAT_UNBLOCK") + L" Abc\n", SentText(1));
}

TEST_F(RoomUserList, UnblockRemovesTheMatchedUserNotAnotherWithItsRoomId)
{
    CRoomUserList& blocked = GetChatBlockList().m_users;
    blocked.BlockUser(User(1, L"Old"), false);
    blocked.BlockUser(User(1, L"New"), false);
    // The user passed in has the name New but id 4, while both held users have id 1. Removing by
    // the id of the match would take Old, the first with that id.
    blocked.UnblockUser(User(4, L"New"), false);
    EXPECT_TRUE(blocked.HasName(L"Old"));
    EXPECT_FALSE(blocked.HasName(L"New"));
}

TEST_F(RoomUserList, AllChatBlockTogglesAndAnnouncesWithACurrentCharacter)
{
    // The return value tells whether the change was announced, not the new state. The first two
    // calls switch the block on and off in silence; with a character, the next two do so again and
    // send the codes 2 and 3.
    EXPECT_FALSE(ToggleAllChatBlock());
    EXPECT_TRUE(GetChatBlockList().m_allChatBlocked) << "the switch flips without a character";
    EXPECT_TRUE(s_sent.empty());
    EXPECT_FALSE(ToggleAllChatBlock());
    Deliver(CharacterList({ { 5, L"Me" } }, 5));
    EXPECT_TRUE(ToggleAllChatBlock());
    EXPECT_TRUE(ToggleAllChatBlock());
    EXPECT_FALSE(GetChatBlockList().m_allChatBlocked);
    ASSERT_EQ(2u, s_sent.size());
    EXPECT_EQ(2, s_sent[0].body[0]);
    EXPECT_EQ(3, s_sent[1].body[0]);
}

TEST_F(RoomUserList, TeamChatTogglesOnlyInRoomsOfMoreThanTwo)
{
    // With two players the toggle leaves the switch off; with four the same call turns it on.
    g_clientContext.SetPlayerCount(2);
    ToggleTeamChat();
    EXPECT_FALSE(GetChatBlockList().m_teamChat);
    g_clientContext.SetPlayerCount(4);
    ToggleTeamChat();
    EXPECT_TRUE(GetChatBlockList().m_teamChat);
}

}
