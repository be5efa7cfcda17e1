/*
 * Makes, binds and closes one Winsock socket, keeping its handle, type and port together.
 * Initialize comes first, since Bind refuses to work without an open socket. When either fails,
 * the handle is closed and reset, so IsOpen tells the true state and a new try starts again at
 * Initialize. Close may be called at any time, also twice.
 */
#include "client/net/sockets/CSocketBase.h"

#include "client/net/CLogManager.h"

#include <mswsock.h>

CSocketBase::CSocketBase() : m_socket(INVALID_SOCKET), m_socketType(0), m_port(0)
{
}

CSocketBase::~CSocketBase()
{
    Close();
}

bool CSocketBase::Initialize(int type, int protocol, int overlapped, int tolerant)
{
    Close();
    if (type != kTypeStream && type != kTypeDatagram)
        return false;
    const int socketType = type == kTypeStream ? SOCK_STREAM : SOCK_DGRAM;
    if (overlapped == 1)
        m_socket = WSASocketA(AF_INET, socketType, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    else
        m_socket = socket(AF_INET, socketType, protocol);
    if (m_socket == INVALID_SOCKET)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CSocketBase::Initialize WSAGetLastError : %d\n",
                                             WSAGetLastError());
        return false;
    }
    m_socketType = type;
    if (type != kTypeDatagram)
        return true;

    // A datagram to a closed port must not make the next receive fail.
    BOOL reportResets = FALSE;
    DWORD returned = 0;
    if (WSAIoctl(m_socket, SIO_UDP_CONNRESET, &reportResets, sizeof reportResets, nullptr, 0, &returned, nullptr,
                 nullptr) != SOCKET_ERROR)
        return true;
    // Kept at once, because later calls could replace the thread's last error.
    const int error = WSAGetLastError();
    bool usable;
    if (error == WSAEWOULDBLOCK)
    {
        // The two settings accept different errors: with tolerant set only WSAEWOULDBLOCK leaves
        // the socket usable, without it only WSAEINVAL does.
        usable = tolerant != 0;
    }
    else
    {
        CLogManager::GetInstance()->WriteLog(L"WSAIoctl(SIO_UDP_CONNRESET) Error: %d\n", error);
        usable = !tolerant && error == WSAEINVAL;
    }
    // A socket the caller is told failed is not left open.
    if (!usable)
        Close();
    return usable;
}

bool CSocketBase::Bind(const char* address, uint16_t port)
{
    if (m_socket == INVALID_SOCKET)
        return false;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address ? inet_addr(address) : htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR)
    {
        // Logged before Close, whose own socket calls could replace the error code.
        CLogManager::GetInstance()->WriteLog(L"Error CSocketBase::Bind WSAGetLastError : %d\n", WSAGetLastError());
        Close();
        return false;
    }
    if (port == 0)
    {
        int length = sizeof local;
        // For port 0 the system picks the port during bind, so the number can be read only
        // afterwards.
        if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR)
        {
            CLogManager::GetInstance()->WriteLog(L"Error CSocketBase::Bind, getsocketname WSAGetLastError : %d\n",
                                                 WSAGetLastError());
            Close();
            return false;
        }
        port = ntohs(local.sin_port);
    }
    m_port = port;
    return true;
}

void CSocketBase::Close()
{
    if (m_socket == INVALID_SOCKET)
        return;
    // On a stream socket that never connected the shutdown fails, which skips the wait below.
    if (m_socketType == kTypeStream && shutdown(m_socket, SD_BOTH) == 0)
    {
        // Give the peer up to a second to close its side first.
        fd_set readable;
        fd_set failed;
        FD_ZERO(&readable);
        FD_ZERO(&failed);
        FD_SET(m_socket, &readable);
        FD_SET(m_socket, &failed);
        timeval limit = { 1, 0 };
        // Winsock ignores the first argument. The wait ends early when the peer's close or unread
        // data makes the socket readable, and the result does not matter because the socket is
        // closed either way.
        select(0, &readable, nullptr, &failed, &limit);
    }
    if (closesocket(m_socket) == SOCKET_ERROR)
        CLogManager::GetInstance()->WriteLog(L"Error CSocketBase::Close WSAGetLastError : %d\n", WSAGetLastError());
    m_socket = INVALID_SOCKET;
}
