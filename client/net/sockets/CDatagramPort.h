#pragma once

#include "engine/include/KepPlatform.h"

#include <cstdint>

// Where the UDP connector's datagrams enter and leave: the connector's own socket, or a test's
// network simulator standing in front of it.
class CDatagramPort
{
public:
    virtual ~CDatagramPort() {}

    // 1 when a datagram waits, 0 when none, SOCKET_ERROR when the wait failed; never blocks.
    virtual int PollReadable() = 0;
    // Bytes of one datagram (at most room), 0 when nothing was waiting, -1 when it failed.
    virtual int ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source) = 0;
    // True when the whole datagram left.
    virtual bool SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination) = 0;
};
