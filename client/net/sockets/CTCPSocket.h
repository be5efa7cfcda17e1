#pragma once

#include "client/net/sockets/CSocketBase.h"

// A TCP client socket. Once connected it is non-blocking: reads take only what is waiting and
// sends wait for room a bounded time, so the frame never hangs on the network.
class CTCPSocket : public CSocketBase
{
public:
    // Receive's result when nothing was waiting after all; not a disconnect.
    static constexpr int kNothingWaiting = -2;

    CTCPSocket();

    bool Connect(const char* hostName, uint16_t port);
    bool Send(const void* bytes, int length);
    // Bytes read (at most room), 0 when the peer closed, -1 on an error (the socket is closed
    // in both cases), or kNothingWaiting.
    int Receive(void* buffer, int room);

    // Limits of the two waits, in milliseconds.
    void SetConnectTimeout(DWORD milliseconds) { m_connectTimeout = milliseconds; }
    void SetSendTimeout(DWORD milliseconds) { m_sendTimeout = milliseconds; }

private:
    bool WaitWritable(DWORD milliseconds);

    DWORD m_connectTimeout;
    DWORD m_sendTimeout;
};
