/*
 * Opens a TCP stream and moves bytes over it, with a time limit on each wait for the socket to
 * become writable. Connect switches the socket to non-blocking mode, and Send and Receive then
 * treat WSAEWOULDBLOCK as a pause, not a failure. Connect and Send sit out that pause in
 * WaitWritable, each under its own limit, while Receive returns at once. A timeout or any other
 * socket error closes the socket.
 */
#include "client/net/sockets/CTCPSocket.h"

#include "client/net/CLogManager.h"

#include <cstring>

CTCPSocket::CTCPSocket() : m_connectTimeout(10000), m_sendTimeout(5000)
{
}

// Winsock reports a failed non-blocking connect in the except set, not the write set, so both are
// watched. False covers a timeout, a select error and a failed socket alike; the caller must find
// out which.
bool CTCPSocket::WaitWritable(DWORD milliseconds)
{
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_socket, &writable);
    FD_SET(m_socket, &failed);
    // The remainder is turned into microseconds: 2500 ms becomes 2 s and 500000 us.
    timeval limit = { long(milliseconds / 1000), long(milliseconds % 1000) * 1000 };
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    return ready > 0 && FD_ISSET(m_socket, &writable) && !FD_ISSET(m_socket, &failed);
}

bool CTCPSocket::Connect(const char* hostName, uint16_t port)
{
    if (!hostName || m_socket == INVALID_SOCKET)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CTCPSocket::Connect (%hs, %d) WSAGetLastError : %d\n",
                                             hostName ? hostName : "", port, WSAENOTSOCK);
        return false;
    }
    const hostent* host = gethostbyname(hostName);
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0])
    {
        CLogManager::GetInstance()->WriteLog(L"Error CTCPSocket::Failed to get host by name : %hs\n", hostName);
        Close();
        return false;
    }
    sockaddr_in server = {};
    server.sin_family = AF_INET;
    memcpy(&server.sin_addr, host->h_addr_list[0], sizeof server.sin_addr);
    server.sin_port = htons(port);

    // Non-blocking from here on; the connect itself waits a bounded time.
    u_long nonBlocking = 1;
    int error = 0;
    if (ioctlsocket(m_socket, FIONBIO, &nonBlocking) == SOCKET_ERROR)
        error = WSAGetLastError();
    else if (connect(m_socket, reinterpret_cast<sockaddr*>(&server), sizeof server) == SOCKET_ERROR)
    {
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK)
        {
            error = 0;
            const bool writable = WaitWritable(m_connectTimeout);
            int socketError = 0;
            int length = sizeof socketError;
            // Tells a refused connect from a silent one: SO_ERROR holds the reason when the
            // attempt failed, and stays 0 when the time merely ran out, which is reported as
            // WSAETIMEDOUT.
            getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&socketError), &length);
            if (!writable)
                error = socketError ? socketError : WSAETIMEDOUT;
        }
    }
    if (error)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CTCPSocket::Connect (%hs, %d) WSAGetLastError : %d\n", hostName,
                                             port, error);
        Close();
        return false;
    }
    m_port = port;
    return true;
}

bool CTCPSocket::Send(const void* bytes, int length)
{
    if (m_socket == INVALID_SOCKET)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CTCPSocket::Send m_Socket == INVALID_SOCKET");
        return false;
    }
    const char* next = static_cast<const char*>(bytes);
    // One deadline covers the whole call, however many partial sends it takes: with 5000 ms, a
    // first wait of 3000 leaves at most 2000 for the rest.
    const ULONGLONG deadline = GetTickCount64() + m_sendTimeout;
    while (length > 0)
    {
        const int sent = send(m_socket, next, length, 0);
        if (sent > 0)
        {
            next += sent;
            length -= sent;
            continue;
        }
        int error = sent == 0 ? WSAECONNRESET : WSAGetLastError();
        if (error == WSAEWOULDBLOCK)
        {
            const ULONGLONG now = GetTickCount64();
            // Testing now first keeps the unsigned subtraction from wrapping into a huge wait.
            if (now < deadline && WaitWritable(DWORD(deadline - now)))
                continue;
            error = WSAETIMEDOUT;
        }
        CLogManager::GetInstance()->WriteLog(L"Error CTCPSocket::Send WSAGetLastError : %d\n", error);
        // Part of the bytes may already have gone out, so the stream cannot be continued at a
        // packet boundary.
        Close();
        return false;
    }
    return true;
}

int CTCPSocket::Receive(void* buffer, int room)
{
    // A recv with no room could return 0, which would be taken for a disconnect below.
    if (m_socket == INVALID_SOCKET || !buffer || room <= 0)
        return kNothingWaiting;
    // One read takes everything waiting up to room, which is what peeking first would learn.
    const int received = recv(m_socket, static_cast<char*>(buffer), room, 0);
    if (received > 0)
        return received;
    if (received == 0)
    {
        CLogManager::GetInstance()->WriteLog(L"ERROR CTCPSocket::Receive Disconnect\n");
        Close();
        return 0;
    }
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
        return kNothingWaiting;
    CLogManager::GetInstance()->WriteLog(L"Error CTCPSocket::Receive WSAGetLastError : %d\n", error);
    Close();
    return -1;
}
