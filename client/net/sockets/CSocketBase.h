#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

// A Winsock socket handle with its type and port; the one place sockets are made and closed.
class CSocketBase
{
public:
    static constexpr int kTypeStream = 1;
    static constexpr int kTypeDatagram = 2;

    CSocketBase();
    virtual ~CSocketBase();

    // Closes any old socket and makes an IPv4 socket. overlapped = 1 makes it with WSASocketA.
    // tolerant decides how a datagram socket takes a failure to turn off reset reports.
    bool Initialize(int type, int protocol, int overlapped, int tolerant);
    // address null = any address; port 0 = a free port, read back.
    bool Bind(const char* address, uint16_t port);
    void Close();

    uint16_t GetPort() const { return m_port; }
    SOCKET GetSocket() const { return m_socket; }
    bool IsOpen() const { return m_socket != INVALID_SOCKET; }

protected:
    SOCKET m_socket;
    int m_socketType;
    uint16_t m_port;
};
