/*
 * Sends real datagrams between two CUDPSocket objects over loopback, first one that cannot leave
 * and then one that must arrive. The same sender is used for both, which proves that a failed send
 * neither closes it nor spoils its binding.
 */
#include "client/net/sockets/CUDPSocket.h"
#include "tests/support/net/NetLogCapture.h"
#include "tests/support/net/ScriptedDatagramPort.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

namespace
{
TEST(UDPSocket, KeepsTheSocketAfterADatagramFailsToLeave)
{
    // Declared before the sockets, so Winsock is started before they open and is destroyed after
    // them.
    WinsockSession winsock;
    ASSERT_TRUE(winsock.IsStarted());
    NetLogCapture log;
    CUDPSocket sender;
    CUDPSocket receiver;
    ASSERT_TRUE(sender.Initialize(CSocketBase::kTypeDatagram, IPPROTO_UDP, 0, 0));
    ASSERT_TRUE(receiver.Initialize(CSocketBase::kTypeDatagram, IPPROTO_UDP, 0, 0));
    // Port 0 lets the system pick a free port, so parallel runs do not collide; GetPort then tells
    // the real one.
    ASSERT_TRUE(sender.Bind("127.0.0.1", 0));
    ASSERT_TRUE(receiver.Bind("127.0.0.1", 0));

    // Too long for any datagram: the send fails, the socket stays.
    std::vector<uint8_t> oversized(70000, 1);
    EXPECT_FALSE(sender.Send(oversized.data(), int(oversized.size()),
                             ScriptedDatagramPort::Address("127.0.0.1", receiver.GetPort())));
    EXPECT_TRUE(log.Contains(L"---Error: CUDPSocket::Send()"));
    EXPECT_TRUE(sender.IsOpen());

    const uint8_t bytes[] = { 1, 2, 3, 4, 5 };
    ASSERT_TRUE(sender.Send(bytes, sizeof bytes, ScriptedDatagramPort::Address("127.0.0.1", receiver.GetPort())));
    uint8_t received[16] = {};
    sockaddr_in source = {};
    int length = 0;
    // Arrival is not immediate even on loopback, so the loop polls for up to five seconds and a
    // lost datagram fails the test instead of hanging it.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (length == 0 && GetTickCount64() < deadline)
    {
        if (receiver.PollReadable() == 1)
            length = receiver.Receive(received, sizeof received, &source);
    }
    ASSERT_EQ(5, length);
    EXPECT_EQ(0, memcmp(bytes, received, sizeof bytes));
    EXPECT_EQ(htons(sender.GetPort()), source.sin_port);
}
}
