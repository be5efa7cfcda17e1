/*
 * Checks two paths between packets and the client context: a notice read out of a received packet,
 * and a game mode that is stored and then reported to the main session. The mode test hands a
 * recording session down, changes the session's own mode between calls, and finally takes the
 * session away. The bodies it recorded are then decoded back into modes.
 */
#include "client/data/ContextPackets.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/handdown/ShellContextFixture.h"
#include "tests/support/net/RecordingMainSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

class ContextPackets : public ShellContextTest
{
protected:
    // The game modes told to the server (command 4209, the mode as its one int).
    static std::vector<int> SentModes(const RecordingMainSession& session)
    {
        std::vector<int> modes;
        for (const RecordingMainSession::Sent& sent : session.sent)
        {
            EXPECT_EQ(4209, sent.command);
            EXPECT_EQ(4u, sent.body.size());
            int32_t mode = 0;
            // The size is checked before the copy so that a short body is not read past its end;
            // such a body fails the expectation above and is listed as mode 0.
            if (sent.body.size() == 4)
                std::memcpy(&mode, sent.body.data(), 4);
            modes.push_back(mode);
        }
        return modes;
    }
};

}

TEST_F(ContextPackets, StoresTheNoticeAPacketCarries)
{
    CSendPacket sent(1);
    sent.AddWString(L"Maintenance at noon", 1024);
    CReceivePacket packet;
    // A received packet is made by copying the raw bytes of a sent one, up to its full packet
    // length.
    std::memcpy(packet.GetBuffer(), sent.GetBuffer(), size_t(sent.GetPacketLength()));
    SetNoticeFromPacket(&packet);
    EXPECT_EQ(L"Maintenance at noon", std::wstring(g_clientContext.GetNotice()));

    // A packet with no text replaces the earlier notice with an empty one instead of leaving it in
    // place.
    CReceivePacket empty;
    SetNoticeFromPacket(&empty);
    EXPECT_EQ(L"", std::wstring(g_clientContext.GetNotice()));
    SetNoticeFromPacket(nullptr);
    EXPECT_EQ(L"", std::wstring(g_clientContext.GetNotice()));
}

TEST_F(ContextPackets, ChoosingTheGameModeTellsTheServerTheModeItBecame)
{
    RecordingMainSession session;
    session.mode = 0;
    std::unique_ptr<ScopedHandDown<IMainSession, SetMainSession>> handed(
        new ScopedHandDown<IMainSession, SetMainSession>(&session));
    // Sent before the login option is switched off, so mode 0 goes out as 0. The later request for
    // 2 goes out as 1, which is the stored mode and not the requested one.
    ChooseGameMode(0);
    g_clientContext.SetLoginOption(0);
    // Without the login option the normal and pet modes become the free mode.
    ChooseGameMode(2);
    EXPECT_EQ(1, g_clientContext.GetGameMode());
    session.mode = 2;
    ChooseGameMode(5);
    EXPECT_EQ((std::vector<int>{ 0, 1, 5 }), SentModes(session));

    // A session in UDP mode, or none, is told nothing; the mode is set all the same.
    session.mode = 1;
    ChooseGameMode(3);
    EXPECT_EQ(3, g_clientContext.GetGameMode());
    // Ends the hand-down while the session object lives on, so its count can still show that
    // nothing was added after the third send.
    handed.reset();
    ChooseGameMode(4);
    EXPECT_EQ(4, g_clientContext.GetGameMode());
    EXPECT_EQ(3u, session.sent.size());
}
