/*
 * Puts a real lobby stage among fake ones and replaces what it reaches through globals: clock,
 * random numbers, session, message boxes and sleeps. A test usually calls Open, feeds the lobby
 * packets through the Deliver helpers, and reads what it sent with Sent or SentCommands, which
 * start at the mark left by Forget. Scripted answers and recorded channel calls live in static
 * members, which SetUp resets for each test. TearDown takes the replacements out again before the
 * objects behind them die.
 */
#pragma once

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/CChannelInfo.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/room/CGuiCtrlRoomInfo.h"
#include "client/stages/CLobbyStageBase.h"
#include "tests/stages/StageFixture.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/RecordingMessageBoxHost.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/net/ScriptedSessionSettings.h"

#include <cwchar>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// A lobby in slot 5 of a manager of fake stages, over the popup test bed: its requests recorded
// by the bed, its message boxes by text, a manual clock, scripted random numbers and channel
// calls, and sleeps recorded instead of slept.
template <class Lobby>
class LobbyFixture : public StageManagerFixture
{
protected:
    void SetUp() override
    {
        // The static members outlive a fixture object, so anything left by the previous test has
        // to go first.
        s_randoms.clear();
        s_connects.clear();
        s_bestAsked.clear();
        s_best = nullptr;
        s_connectAnswer = true;
        // Clock and random source go in before the base SetUp, so whatever runs there already uses
        // them.
        KepClock::SetCurrent(&clock);
        CClientContext::SetRandomSource(NextScripted);
        StageManagerFixture::SetUp();
        boxHost.keepsOpen = false;
        m_handedBoxHost.reset(new ScopedMessageBoxHost(&boxHost));
        // The bed's recording session keeps its packets; the channel calls are the test's.
        IMainSession* bedSession = SetMainSession(nullptr);
        // SetMainSession returns the session it replaces. The line above took the bed's session
        // out to learn its pointer; this puts it back, so it is in place when the wrapper is
        // handed down.
        SetMainSession(bedSession);
        m_channelSession.reset(new ChannelSession(bedSession));
        m_handedSession.reset(new ScopedHandDown<IMainSession, SetMainSession>(m_channelSession.get()));
        std::wcscpy(s_connected.m_name, L"Open 1");
        s_connected.m_type = 1;
        // These are global settings, put to known values before the lobby is fetched.
        g_clientContext.SetLoginOption(1);
        g_clientContext.SetSelectedMode(0);
        g_clientContext.SetGameMode(0);
        // The cast is unchecked and holds only because StageTable puts Lobby in slot 5.
        lobby = static_cast<Lobby*>(manager->GetStage(5));
        ASSERT_NE(nullptr, lobby);
        ASSERT_NE(nullptr, lobby->GetLayout());
    }

    void TearDown() override
    {
        // The hand-downs end before the base TearDown, while the bed's session they were laid over
        // still exists.
        m_handedBoxHost.reset();
        m_handedSession.reset();
        StageManagerFixture::TearDown();
        // SetCourts may have built the lists from a test's own flags, so they are built again from
        // the configuration as it now stands.
        g_clientContext.BuildCourtLists();
        CClientContext::SetRandomSource(nullptr);
        // The clock is a member of this fixture; left installed, the global pointer would dangle
        // once the fixture is gone.
        KepClock::SetCurrent(nullptr);
        // ConnectChannel may have changed the login option during the test.
        g_clientContext.SetLoginOption(1);
        g_clientContext.SetSelectedMode(0);
    }

    const StageTableRow* StageTable() override
    {
        // Static because the caller keeps using the returned pointer after this method ends; the
        // rows are simply written again on each call.
        static StageTableRow table[CStageManager::StageCount];
        for (int index = 0; index < CStageManager::StageCount; ++index)
            table[index] = { MakeStage<FakeStage>, nullptr };
        // Must follow the loop, which fills slot 5 with a fake stage too.
        table[5] = { MakeStage<Lobby>, nullptr };
        return table;
    }

    // The lobby opened, the requests of opening forgotten.
    void Open()
    {
        manager->SwitchTo(5);
        // A failed ASSERT leaves only this helper: Forget is skipped, but the test body goes on.
        ASSERT_EQ(5, manager->GetCurrentIndex());
        Forget();
    }
    void Forget()
    {
        // Only the mark moves and the bed keeps all its packets, while the message boxes really
        // are cleared.
        m_seen = bed.Packets().size();
        boxHost.boxes.clear();
    }
    // The requests since the last Forget, without the game-mode reports SetGameMode sends (4209).
    std::vector<PopupPacket> Sent() const
    {
        std::vector<PopupPacket> sent;
        for (size_t index = m_seen; index < bed.Packets().size(); ++index)
        {
            if (bed.Packets()[index].command != GameModeReport)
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
        // A key without text gives an empty string, since a wstring cannot be built from null.
        const wchar_t* text = g_clientContext.GetText(key);
        return text != nullptr ? text : L"";
    }

    // A room-list answer of lobby-form records.
    struct ListedRoom
    {
        int number;
        int kind;
        int mode;
        int maxUsers;
        bool isPrivate;
    };
    // The count is written as given, apart from the rooms, so a test can announce 3 rooms and send
    // one. A negative cutBody sends the whole packet; 0 already counts as a cut.
    void DeliverRoomList(int count, const std::vector<ListedRoom>& rooms, int cutBody = -1)
    {
        CSendPacket sent(CLobbyStageBase::CommandRoomListAnswer);
        sent.AddShort(int16_t(count));
        for (const ListedRoom& room : rooms)
        {
            // Order and widths form the record: number, name field, then eight bytes. Those
            // without a ListedRoom member are fixed at 0, 0, 1 and 0.
            sent.AddShort(int16_t(room.number));
            sent.AddWString(L"Room", 30);
            sent.AddByte(uint8_t(room.kind));
            sent.AddByte(uint8_t(room.mode));
            sent.AddByte(0);
            sent.AddByte(uint8_t(room.maxUsers));
            sent.AddByte(room.isPrivate ? 1 : 0);
            sent.AddByte(0);
            sent.AddByte(1);
            sent.AddByte(0);
        }
        auto packet = cutBody < 0 ? Received(sent) : ReceivedCut(sent, int16_t(cutBody));
        lobby->OnPacket(packet.get());
    }
    // The body is 2 + 1 + 4 + 1 = 8 bytes, so a smaller cutBody ends inside a field. Values are
    // narrowed on the way: a court of -1 goes out as 255.
    void DeliverResult(int command, int result, int kind, int chatKind, int court, int cutBody = -1)
    {
        CSendPacket sent(static_cast<int16_t>(command));
        sent.AddShort(int16_t(result));
        sent.AddByte(uint8_t(kind));
        sent.AddInt(chatKind);
        sent.AddByte(uint8_t(court));
        auto packet = cutBody < 0 ? Received(sent) : ReceivedCut(sent, int16_t(cutBody));
        lobby->OnPacket(packet.get());
    }
    std::vector<int> RowNumbers() const
    {
        std::vector<int> numbers;
        for (int index = 0; index < CLobbyStageBase::RowCount; ++index)
            numbers.push_back(lobby->GetRowNumber(index));
        return numbers;
    }

    static std::vector<uint8_t> Bytes(std::initializer_list<int> values)
    {
        std::vector<uint8_t> bytes;
        for (int value : values)
            bytes.push_back(uint8_t(value));
        return bytes;
    }
    static void AddText(std::vector<uint8_t>* bytes, const std::wstring& text)
    {
        // Each character goes low byte first, then a zero pair ends the text: L"Hi" becomes 48 00
        // 69 00 00 00 in hex.
        for (wchar_t unit : text)
        {
            bytes->push_back(uint8_t(unit & 0xFF));
            bytes->push_back(uint8_t(unit >> 8));
        }
        bytes->push_back(0);
        bytes->push_back(0);
    }
    // The body of a make-room request without password or house owner.
    static std::vector<uint8_t> MakeRoomBody(const std::wstring& name, std::initializer_list<int> bytes)
    {
        // MakeRoomBody(L"A", {2, 5}) gives 41 00 00 00 02 05 in hex.
        std::vector<uint8_t> body;
        AddText(&body, name);
        for (int value : bytes)
            body.push_back(uint8_t(value));
        return body;
    }

    // The kind byte of a make-room request: the first byte behind the name's terminator.
    static int KindAfterName(const std::vector<uint8_t>& body)
    {
        // Steps by whole characters. For 41 00 00 00 02 the pair at 2 is the terminator and 2 is
        // returned; a bytewise scan would stop at 1 and return 0. The bound keeps the kind byte
        // inside the body, and a body without one gives -1.
        for (size_t index = 0; index + 2 < body.size(); index += 2)
        {
            if (body[index] == 0 && body[index + 1] == 0)
                return body[index + 2];
        }
        return -1;
    }

    static int NextScripted()
    {
        // An exhausted script keeps answering 0, so a test queues only the numbers that matter to
        // it.
        if (s_randoms.empty())
            return 0;
        const int value = s_randoms.front();
        s_randoms.pop_front();
        return value;
    }
    // The bed's session for its mode, sends and waits; the channels scripted by the test: the best
    // of a type (asked types recorded), the connected one, and moves that succeed while
    // s_connectAnswer is set, taking the channel's type as the login option as the session does.
    class ChannelSession : public IMainSession
    {
    public:
        explicit ChannelSession(IMainSession* bed) : m_bed(bed) {}

        int32_t GetSessionMode() const override { return m_bed->GetSessionMode(); }
        bool SendTCP(CSendPacket* packet) override { return m_bed->SendTCP(packet); }
        bool WaitForPacket(int16_t command, DWORD timeout) override { return m_bed->WaitForPacket(command, timeout); }
        bool IsConnected() const override { return true; }
        const CChannelInfo* FindBestChannel(int type) const override
        {
            // A const method may record here because the list is a static member of the fixture.
            s_bestAsked.push_back(type);
            return s_best;
        }
        const CChannelInfo* FindConnectedChannel() const override { return &s_connected; }
        bool ConnectChannel(const CChannelInfo* channel) override
        {
            // Recorded before the answer, so refused moves are listed too. The channel must not be
            // null while s_connectAnswer is set, as its type is read below.
            s_connects.push_back(channel);
            if (s_connectAnswer)
                g_clientContext.SetLoginOption(channel->m_type);
            return s_connectAnswer;
        }

    private:
        // Borrowed: the bed's session must outlive this wrapper.
        IMainSession* m_bed;
    };

    // A current character of the account who takes the account's one pet (type 1) along.
    static void GiveCurrentPet()
    {
        g_userInfo.AddChar(0, 77, true);
        // Selects the last character, taken to be the one just added, so that the pet key below
        // lands on it.
        g_userInfo.SelectChar(g_userInfo.GetCharCount() - 1);
        g_userInfo.GetCurrentChar()->m_petKey = 1;
        CSendPacket list(5403);
        list.AddByte(1);
        list.AddByte(1);
        list.AddWString(L"Fluff", 12);
        list.AddByte(10);
        list.AddInt(40);
        list.AddInt(300);
        // The stats differ from one another, as do the counters below, so a mixed-up field would
        // show.
        for (uint8_t stat : { 11, 12, 13, 14 })
            list.AddByte(stat);
        list.AddInt(80);
        list.AddInt(90);
        list.AddInt(30);
        list.AddInt64(1000, 0);
        list.AddByte(1);
        for (int counter = 0; counter < 8; ++counter)
            list.AddInt(counter + 1);
        g_userInfo.HandlePacket(Received(list).get());
    }

    // Game courts 0 and 2, chat courts 1 and 2.
    static void SetCourts()
    {
        for (int court = 0; court < CClientConfig::CourtCount; ++court)
        {
            g_clientConfig.m_enableCourt[court] = court == 0 || court == 2;
            g_clientConfig.m_enableChatCourt[court] = court == 1 || court == 2;
        }
        // The lists are built from the flags, so this has to follow the loop. Court 2 is in both
        // lists, while 0 and 1 are in one each.
        g_clientContext.BuildCourtLists();
    }

    static constexpr int GameModeReport = 4209;

    RecordingMessageBoxHost boxHost;
    std::unique_ptr<ScopedMessageBoxHost> m_handedBoxHost;
    std::unique_ptr<ChannelSession> m_channelSession;
    std::unique_ptr<ScopedHandDown<IMainSession, SetMainSession>> m_handedSession;
    RecordingSessionSleeper sleeper;
    // Handed over when the fixture is constructed, before SetUp. Declared after sleeper, it is
    // destroyed first, so it never refers to a dead sleeper.
    ScopedSessionSleeper handedSleeper{ &sleeper };
    // As static members of a template, these exist once per Lobby type, not once per test.
    inline static std::deque<int> s_randoms;
    inline static std::vector<const CChannelInfo*> s_connects;
    inline static std::vector<int> s_bestAsked;
    inline static const CChannelInfo* s_best = nullptr;
    inline static bool s_connectAnswer = true;
    inline static CChannelInfo s_connected = {};

    ManualClock clock;
    // Owned by the manager and set at the end of SetUp.
    Lobby* lobby = nullptr;
    size_t m_seen = 0;
};
