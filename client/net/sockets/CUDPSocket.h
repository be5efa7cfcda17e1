#pragma once

#include "client/net/sockets/CDatagramPort.h"
#include "client/net/sockets/CSocketBase.h"

// The UDP socket of a match. A failed datagram is dropped with a trace; the socket stays open
// for the rest of the match.
class CUDPSocket : public CSocketBase, public CDatagramPort
{
public:
    static constexpr int kWouldBlockAttempts = 100;

    CUDPSocket();

    bool Send(const void* bytes, int length, const sockaddr_in& address);
    // Bytes of one datagram, 0 when nothing was waiting, -1 when it failed.
    int Receive(void* buffer, int room, sockaddr_in* address);

    int PollReadable() override;
    int ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source) override;
    bool SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination) override;
};
