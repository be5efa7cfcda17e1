#include "client/net/sockets/CTCPSocket.h"
#include "tests/support/net/NetLogCapture.h"
#include "tests/support/net/ScriptedServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// A listener on the loopback that never accepts: the system completes as many connections as its
// queue holds and lets no further one through; data sent on a queued one fills its buffers and
// is never read.
class SilentListener
{
public:
    SilentListener() : m_socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)), m_port(0)
    {
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof local;
        if (m_socket == INVALID_SOCKET || bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0 || listen(m_socket, 1) != 0)
            return;
        m_port = ntohs(local.sin_port);
    }
    ~SilentListener()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }

    uint16_t GetPort() const { return m_port; }

private:
    SOCKET m_socket;
    uint16_t m_port;
};

std::unique_ptr<CTCPSocket> MakeSocket()
{
    std::unique_ptr<CTCPSocket> made(new CTCPSocket);
    made->SetConnectTimeout(300);
    made->SetSendTimeout(300);
    EXPECT_TRUE(made->Initialize(CSocketBase::kTypeStream, IPPROTO_TCP, 0, 0));
    return made;
}

// The limits keep the frame from hanging on a server that does not answer: a connect or a send
// that cannot finish gives up with a time-out and closes the socket.
class TCPSocketTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(winsock.IsStarted());
        ASSERT_NE(0, listener.GetPort());
    }

    NetLogCapture log;
    WinsockSession winsock;
    SilentListener listener;
};

}

TEST_F(TCPSocketTest, AConnectNobodyCompletesGivesUpAtItsLimit)
{
    // The listener's queue takes the first few; the next one's handshake is never answered.
    std::vector<std::unique_ptr<CTCPSocket>> queued;
    bool refused = false;
    for (int attempt = 0; attempt < 16 && !refused; ++attempt)
    {
        std::unique_ptr<CTCPSocket> next = MakeSocket();
        if (next->Connect("127.0.0.1", listener.GetPort()))
        {
            queued.push_back(std::move(next));
            continue;
        }
        refused = true;
        EXPECT_FALSE(next->IsOpen());
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(queued.empty());
    EXPECT_TRUE(log.Contains(L"Error CTCPSocket::Connect (127.0.0.1, " + std::to_wstring(listener.GetPort()) +
                             L") WSAGetLastError : 10060"));
}

TEST_F(TCPSocketTest, ASendThePeerNeverReadsGivesUpAtItsLimit)
{
    std::unique_ptr<CTCPSocket> client = MakeSocket();
    ASSERT_TRUE(client->Connect("127.0.0.1", listener.GetPort()));
    // Far more than the buffers of both ends hold.
    const std::vector<char> bytes(64 * 1024 * 1024, 'x');
    EXPECT_FALSE(client->Send(bytes.data(), int(bytes.size())));
    EXPECT_FALSE(client->IsOpen());
    EXPECT_TRUE(log.Contains(L"Error CTCPSocket::Send WSAGetLastError : 10060"));
}
