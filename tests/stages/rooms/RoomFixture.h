#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientContext.h"
#include "client/data/CRoomUserList.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiPopMyInfo.h"
#include "client/stages/rooms/CRoomStage.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/net/GameNetHarness.h"
#include "tests/support/net/ScriptedDatagramPort.h"

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

// One room user as the server lists it.
struct RoomUser
{
    int id;
    const wchar_t* name;
    int master = 0;
    int ready = 0;
    int chatMark = 0;
    int observer = 0;
};

// A room in its slot (6 the game room, 7 the chat room) of a manager of fake stages over the popup
// test bed (its requests recorded by the bed, its boxes by text), with the match manager of the
// match test bed's engine for the avatars, the main and relay sessions of the test (their UDP
// datagrams kept by a scripted port), a manual clock, and a current character named "Me". The
// room is entered from the lobby (5).
template <class Room, int Slot = 6>
class RoomFixture : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        StageManagerFixture::SetUp();
        boxHost.keepsOpen = false;
        m_handedBoxHost.reset(new ScopedMessageBoxHost(&boxHost));
        // The harness hands its main session down; the bed's recording one goes back on top.
        IMainSession* bedSession = SetMainSession(nullptr);
        SetMainSession(bedSession);
        m_sessions.reset(new GameNetHarness(clock));
        m_bedSession.reset(new ScopedHandDown<IMainSession, SetMainSession>(bedSession));
        GetGameNet()->GetUDPConnector()->SetDatagramPort(&datagrams);
        m_previousGameMode = g_clientContext.GetGameMode();
        g_clientContext.SetGameMode(0);
        ResetChatBlockList();
        g_userInfo.AddChar(1, 10, true);
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        std::wcscpy(g_userInfo.GetCurrentChar()->m_name, L"Me");
        match.reset(new TennisGameMgr(&matchEngine));
        room = static_cast<Room*>(manager->GetStage(Slot));
        ASSERT_NE(nullptr, room);
        ASSERT_NE(nullptr, room->GetLayout());
    }

    void TearDown() override
    {
        match.reset();
        if (GetGameNet() != nullptr)
            GetGameNet()->GetUDPConnector()->SetDatagramPort(nullptr);
        m_bedSession.reset();
        m_sessions.reset();
        m_handedBoxHost.reset();
        ResetChatBlockList();
        g_clientContext.SetGameMode(m_previousGameMode);
        StageManagerFixture::TearDown();
    }

    const StageTableRow* StageTable() override
    {
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        table[Slot] = { MakeStage<Room>, nullptr };
        return table;
    }

    // The room opened from the lobby, what opening sent forgotten.
    void Enter()
    {
        manager->ChangeStage(5);
        manager->ChangeStage(Slot);
        ASSERT_EQ(Slot, manager->GetCurrentIndex());
        Forget();
    }
    void Forget()
    {
        m_seen = bed.Packets().size();
        boxHost.boxes.clear();
        datagrams.TakeSent();
    }
    std::vector<PopupPacket> Sent() const
    {
        std::vector<PopupPacket> sent;
        for (size_t index = m_seen; index < bed.Packets().size(); ++index)
        {
            if (bed.Packets()[index].command != 4209)
                sent.push_back(bed.Packets()[index]);
        }
        return sent;
    }
    std::vector<int> SentCommands() const
    {
        std::vector<int> commands;
        for (const PopupPacket& packet : Sent())
            commands.push_back(packet.command);
        return commands;
    }
    static std::wstring Text(const char* key)
    {
        const wchar_t* text = g_clientContext.GetText(key);
        return text != nullptr ? text : L"";
    }

    void Deliver(const CSendPacket& sent)
    {
        auto packet = Received(sent);
        room->OnPacket(packet.get());
    }
    void DeliverCut(const CSendPacket& sent, int bodySize)
    {
        auto packet = ReceivedCut(sent, int16_t(bodySize));
        room->OnPacket(packet.get());
    }

    static void AddUser(CSendPacket* packet, const RoomUser& user, int charType = 1)
    {
        packet->AddShort(int16_t(user.id));
        packet->AddWString(user.name, 12);
        packet->AddByte(10);
        packet->AddByte(uint8_t(user.chatMark));
        packet->AddByte(uint8_t(user.master));
        packet->AddByte(uint8_t(user.ready));
        packet->AddByte(uint8_t(charType));
        packet->AddByte(uint8_t(user.observer));
        packet->AddInt(300);
        for (int stat = 0; stat < 4; ++stat)
            packet->AddByte(5);
        for (int part = 0; part < 12; ++part)
            packet->AddInt(0);
    }
    static void AddPet(CSendPacket* packet, const wchar_t* name, int type = 1)
    {
        packet->AddWString(name, 12);
        packet->AddByte(3);
        packet->AddByte(uint8_t(type));
        packet->AddInt(150);
        for (int stat = 0; stat < 4; ++stat)
            packet->AddByte(4);
        packet->AddInt(80);
        packet->AddInt(90);
    }
    // 5012 with these users (and in game type 2 a pet named after each).
    void DeliverUsers(const std::vector<RoomUser>& users)
    {
        CSendPacket list(5012);
        list.AddShort(int16_t(users.size()));
        for (const RoomUser& user : users)
        {
            AddUser(&list, user);
            if (g_clientContext.GetGameMode() == 2)
                AddPet(&list, L"Pet");
        }
        Deliver(list);
    }
    // 6010 in the room's short form.
    void DeliverRoom(int gameType, int matchType, int players, int court = 0, int levelRange = -1)
    {
        CSendPacket info(6010);
        info.AddShort(3);
        info.AddWString(L"Court club", 30);
        info.AddByte(uint8_t(gameType));
        info.AddByte(uint8_t(matchType));
        info.AddByte(0);
        info.AddByte(uint8_t(players));
        info.AddByte(0);
        info.AddByte(12);
        info.AddByte(uint8_t(levelRange));
        info.AddByte(uint8_t(court));
        Deliver(info);
    }
    void DeliverShorts(int command, std::initializer_list<int> values)
    {
        CSendPacket sent(static_cast<int16_t>(command));
        for (int value : values)
            sent.AddShort(int16_t(value));
        Deliver(sent);
    }
    void DeliverBytes(int command, std::initializer_list<int> values)
    {
        CSendPacket sent(static_cast<int16_t>(command));
        for (int value : values)
            sent.AddByte(uint8_t(value));
        Deliver(sent);
    }
    // 6008 as another client sends it.
    void DeliverChat(int type, const wchar_t* sender, const wchar_t* text)
    {
        CSendPacket chat(6008);
        chat.AddByte(uint8_t(type));
        chat.AddWString(sender, 12);
        chat.AddWString(text, 83);
        Deliver(chat);
    }
    // 5019 for the user of that id and name: result 0 and his statistics (the eight match counters,
    // the perfect and guard-break counts, no guild), outside the pet game type.
    void DeliverUserInfo(int id, const wchar_t* name)
    {
        CSendPacket info(5019);
        info.AddShort(0);
        info.AddShort(int16_t(id));
        info.AddWString(name, 12);
        for (int counter = 0; counter < 8; ++counter)
            info.AddInt(counter + 1);
        info.AddInt(4);
        info.AddInt(2);
        info.AddWString(L"", 12);
        Deliver(info);
    }
    // The room's personal information and its stat panel (null until made).
    CGuiPopMyInfo* MyInfo() const { return static_cast<CGuiPopMyInfo*>(room->FindSharedPopup(CStage::PopupMyInfo)); }
    CGuiCtrlCharStats* MyInfoStats() const
    {
        return MyInfo() != nullptr ? dynamic_cast<CGuiCtrlCharStats*>(MyInfo()->GetControl(CGuiPopMyInfo::IdStats))
                                   : nullptr;
    }
    // A left click on a control of that stat panel, sent to the room as the mouse sends it.
    void ClickStats(int childId)
    {
        CGuiCtrlCharStats* stats = MyInfoStats();
        ASSERT_NE(nullptr, stats);
        KepGuiControl* child = stats->GetChild(childId);
        ASSERT_NE(nullptr, child);
        // The panel's own layout lies at the popup layout's place on the screen.
        const KepGuiDialog* outer = MyInfo()->GetLayout();
        const KepGuiDialog* inner = stats->GetInnerLayout();
        const int x = outer->GetX() + outer->GetOriginX() + inner->GetX() + child->GetX() + child->GetWidth() / 2;
        const int y = outer->GetY() + outer->GetOriginY() + inner->GetY() + child->GetY() + child->GetHeight() / 2;
        room->MsgProc(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        room->MsgProc(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        room->MsgProc(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Another user's information shown in the room: with points left in his record, a press on
    // each up button and on apply moves nothing and sends no 7021 (our own stats' request).
    void ExpectReadOnlyInformationOn(int id, const wchar_t* name)
    {
        CCharInfo* user = Users()->FindById(id);
        ASSERT_NE(nullptr, user);
        user->m_statPoints = 3;
        Forget();
        DeliverUserInfo(id, name);
        ASSERT_NE(nullptr, MyInfo());
        ASSERT_TRUE(MyInfo()->IsOpen());
        EXPECT_STREQ(name, MyInfo()->GetCharInfo().m_name);
        CGuiCtrlCharStats* stats = MyInfoStats();
        ASSERT_NE(nullptr, stats);
        EXPECT_TRUE(stats->IsReadOnly());
        EXPECT_EQ(3, stats->GetRemaining());
        for (int stat = 0; stat < CGuiCtrlCharStats::StatCount; ++stat)
            ClickStats(CGuiCtrlCharStats::IdFirstUp + stat);
        ClickStats(CGuiCtrlCharStats::IdApply);
        EXPECT_EQ(3, stats->GetRemaining()) << "no point moved";
        EXPECT_FALSE(stats->IsChanged());
        for (const PopupPacket& packet : Sent())
            EXPECT_NE(7021, packet.command) << "our stats sent from another player's record";
    }
    CRoomUserList* Users() { return g_clientContext.GetRoomUserList(); }
    std::vector<int> PlayerIds() const
    {
        std::vector<int> ids;
        for (int index = 0; index < match->GetPlayerCount(); ++index)
            ids.push_back(match->GetPlayer(index)->GetId());
        return ids;
    }
    std::vector<int> UserIds()
    {
        std::vector<int> ids;
        for (int index = 0; index < Users()->GetCount(); ++index)
            ids.push_back(Users()->GetAt(index)->m_roomId);
        return ids;
    }
    void TypeChat(const wchar_t* text) { room->GetChatEdit()->SetText(text, false); }

    // The context's room user list is made by the player data the room finds at its creation.
    ScopedPlayerDataLinks playerData;
    ManualClock clock;
    ScopedClock scopedClock{ &clock };
    RecordingMessageBoxHost boxHost;
    ScriptedDatagramPort datagrams;
    RecordingMatchEngine matchEngine;
    std::unique_ptr<TennisGameMgr> match;
    Room* room = nullptr;

private:
    std::unique_ptr<ScopedMessageBoxHost> m_handedBoxHost;
    std::unique_ptr<GameNetHarness> m_sessions;
    std::unique_ptr<ScopedHandDown<IMainSession, SetMainSession>> m_bedSession;
    int m_previousGameMode = 0;
    size_t m_seen = 0;
};
