#include "client/net/sockets/CUDPSocket.h"

#include "client/net/CLogManager.h"

CUDPSocket::CUDPSocket()
{
}

bool CUDPSocket::Send(const void* bytes, int length, const sockaddr_in& address)
{
    if (m_socket == INVALID_SOCKET || !bytes || length <= 0)
        return false;
    int error = 0;
    for (int attempt = 0; attempt < kWouldBlockAttempts; ++attempt)
    {
        const int sent = sendto(m_socket, static_cast<const char*>(bytes), length, 0,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (sent == length)
            return true;
        if (sent >= 0)
        {
            // A datagram leaves whole or not at all; a short count means try the whole again.
            Sleep(10);
            continue;
        }
        error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK)
            break;
        Sleep(1);
    }
    // Only this datagram is lost: closing the socket would end every exchange for the match.
    CLogManager::GetInstance()->WriteLog(L"---Error: CUDPSocket::Send(). %d\n", error);
    return false;
}

int CUDPSocket::Receive(void* buffer, int room, sockaddr_in* address)
{
    if (m_socket == INVALID_SOCKET || !buffer || room <= 0)
        return -1;
    sockaddr_in source = {};
    int sourceLength = sizeof source;
    const int received =
        recvfrom(m_socket, static_cast<char*>(buffer), room, 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (received == SOCKET_ERROR)
    {
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK)
            return 0;
        // An oversized or refused datagram fails alone; the socket goes on serving the match.
        CLogManager::GetInstance()->WriteLog(L"Error CUDPSocket::Receive WSAGetLastError : %d\n", error);
        return -1;
    }
    if (address)
        *address = source;
    return received;
}

int CUDPSocket::PollReadable()
{
    if (m_socket == INVALID_SOCKET)
        return SOCKET_ERROR;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval noWait = { 0, 0 };
    return select(0, &readable, nullptr, nullptr, &noWait);
}

int CUDPSocket::ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source)
{
    return Receive(buffer, room, source);
}

bool CUDPSocket::SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination)
{
    return Send(bytes, length, destination);
}
