/*
 * Gives tests of the account's models a world they control. What the models send goes through
 * RecordedSession to RecordSend and ends in s_sent; what the server would send is built by
 * CharacterList or PetList and passed to g_userInfo by Deliver. The recorder's state is static so
 * that static functions can reach it, which means it outlives a test and SetUp has to set it back.
 * A test may put the real main session in place of the recorded one for a while.
 */
#pragma once

#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/support/handdown/RecordingStageHost.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/handdown/ScopedPlayerDataLinks.h"
#include "tests/support/handdown/ShellContextFixture.h"
#include "tests/support/net/ShellPackets.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The account's models on a clean account with its own player data handed down, and the main
// session, the stage manager and the server clock played by the test: packets sent are
// recorded (and go out unless told to fail; the session's mode is s_sessionMode), notifications
// and boxes are recorded by the stage host handed down, the current stage and the server clock
// are set.
class AccountTest : public ShellContextTest
{
protected:
    // Holds a copy of the body without its header, so it stays readable after the packet is gone.
    struct Sent
    {
        int16_t command;
        std::vector<uint8_t> body;
    };
    using Notice = RecordingStageHost::Notice;

    void SetUp() override
    {
        ShellContextTest::SetUp();
        s_sent.clear();
        s_sendWorks = true;
        s_sessionMode = -1;
        s_serverClock = 0;
        // The user info and the chat block list are global, so they are reset here and again in
        // TearDown, whatever an earlier test left.
        g_userInfo.ResetForTests();
        ResetChatBlockList();
        UserInfo::SetServerClockSource(ServerClock);
    }

    void TearDown() override
    {
        // Comes first, so the recorded session is back in place before the models are reset. It
        // does nothing if the real one was not in use.
        UseRecordedMainSession();
        UserInfo::SetServerClockSource(nullptr);
        ResetChatBlockList();
        g_userInfo.ResetForTests();
        ShellContextTest::TearDown();
    }

    // The real main session (CreateGameNets made it) handed down instead of the recorded one,
    // until UseRecordedMainSession or the end of the test.
    void UseRealMainSession() { m_realSession.reset(new ScopedHandDown<IMainSession, SetMainSession>(GetGameNet())); }
    void UseRecordedMainSession() { m_realSession.reset(); }

    // The received packet is a temporary that lives until HandlePacket returns, so its pointer
    // stays good for the whole call.
    static bool Deliver(const CSendPacket& sent) { return g_userInfo.HandlePacket(Received(sent).get()); }

    // 4101 with characters {id, name}; the selected id second.
    static CSendPacket CharacterList(const std::vector<std::pair<int, const wchar_t*>>& chars, int selectedId,
                                     uint8_t chatMark = 0)
    {
        // The fields carry no tags, so their order and widths are the format; a change here has to
        // match what the handler reads.
        CSendPacket list(4101);
        list.AddInt(77);
        list.AddInt(1500);
        list.AddByte(3);
        list.AddInt(selectedId);
        list.AddByte(chatMark);
        // The count is one byte, so a list can announce at most 255 characters.
        list.AddByte(uint8_t(chars.size()));
        for (const auto& entry : chars)
        {
            list.AddInt(entry.first);
            list.AddWString(entry.second, 12);
            list.AddByte(12);
            list.AddByte(1);
            list.AddByte(1);
            list.AddInt(300);
            list.AddByte(2);
            // Twelve slots are written for each character, the first with 1001 and the rest with
            // 0.
            for (int slot = 0; slot < 12; ++slot)
                list.AddInt(slot == 0 ? 1001 : 0);
        }
        return list;
    }

    struct PetFields
    {
        uint8_t type;
        const wchar_t* name;
        uint8_t level;
        int32_t hp;
        int32_t life;
        uint64_t lifeEnd;
        uint8_t alive;
    };

    // Writes one of three record shapes. Mode 0 ends after lifeEnd, mode 1 adds the alive byte and
    // eight counters, and mode 2 has those too but leaves out the type at the front.
    static void AddPetRecord(CSendPacket* packet, const PetFields& pet, int mode)
    {
        if (mode != 2)
            packet->AddByte(pet.type);
        packet->AddWString(pet.name, 12);
        packet->AddByte(pet.level);
        packet->AddInt(40);
        packet->AddInt(pet.hp);
        // Four different values, so stats read in the wrong order show up.
        for (uint8_t stat : { 11, 12, 13, 14 })
            packet->AddByte(stat);
        packet->AddInt(80);
        packet->AddInt(90);
        packet->AddInt(pet.life);
        // Passed as two halves, the low one first: 0x100000002 goes in as 2 and 1.
        packet->AddInt64(uint32_t(pet.lifeEnd), uint32_t(pet.lifeEnd >> 32));
        if (mode == 0)
            return;
        packet->AddByte(pet.alive);
        for (int counter = 0; counter < 8; ++counter)
            packet->AddInt(counter + 1);
    }

    static CSendPacket PetList(const std::vector<PetFields>& pets)
    {
        CSendPacket list(5403);
        list.AddByte(uint8_t(pets.size()));
        for (const PetFields& pet : pets)
            AddPetRecord(&list, pet, 1);
        return list;
    }

    // Level 10, hp 300 and life 30 are the same for each pet made here; tests vary the type,
    // lifeEnd and alive.
    static PetFields Pet(uint8_t type, uint64_t lifeEnd = 1000, uint8_t alive = 1)
    {
        return PetFields{ type, L"Fluff", 10, 300, 30, lifeEnd, alive };
    }

    // Keeps the order of sending, so a test can compare the whole sequence at once.
    static std::vector<int16_t> SentCommands()
    {
        std::vector<int16_t> commands;
        for (const Sent& sent : s_sent)
            commands.push_back(sent.command);
        return commands;
    }

    // With s_sendWorks off it answers false and records nothing, so s_sent holds only packets that
    // went out.
    static bool RecordSend(CSendPacket* packet)
    {
        if (!s_sendWorks)
            return false;
        const uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
        s_sent.push_back({ packet->GetCommand(), std::vector<uint8_t>(body, body + packet->GetBodySize()) });
        return true;
    }
    static uint64_t ServerClock() { return s_serverClock; }

    RecordingStageHost stageHost;
    // Declared after stageHost, whose address it takes, and so destroyed before it.
    ScopedStageHost handedStageHost{ &stageHost };
    inline static std::vector<Sent> s_sent;
    inline static bool s_sendWorks = true;
    inline static int32_t s_sessionMode = -1;
    inline static uint64_t s_serverClock = 0;

private:
    class RecordedSession : public IMainSession
    {
    public:
        int32_t GetSessionMode() const override { return s_sessionMode; }
        bool SendTCP(CSendPacket* packet) override { return RecordSend(packet); }
        // Nothing arrives by itself here, so a wait answers false at once; replies come in through
        // Deliver.
        bool WaitForPacket(int16_t, DWORD) override { return false; }
        bool IsConnected() const override { return true; }
        const CChannelInfo* FindBestChannel(int) const override { return nullptr; }
        const CChannelInfo* FindConnectedChannel() const override { return nullptr; }
        bool ConnectChannel(const CChannelInfo*) override { return false; }
    };

    ScopedPlayerDataLinks m_playerData;
    RecordedSession m_session;
    // Members are destroyed in reverse order: the real session's link goes first, then this one,
    // and m_session only after no link points to it.
    ScopedHandDown<IMainSession, SetMainSession> m_sessionLink{ &m_session };
    std::unique_ptr<ScopedHandDown<IMainSession, SetMainSession>> m_realSession;
};
