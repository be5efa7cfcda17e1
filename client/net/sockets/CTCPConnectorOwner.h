#pragma once

#include "engine/include/KepPlatform.h"

class CReceivePacket;

// What a TCP connector hands its packets and events to. The client network object implements
// it; tests implement it with recorders.
class CTCPConnectorOwner
{
public:
    virtual ~CTCPConnectorOwner() {}

    // Game packets (command 0 and above) whose checksum is right.
    virtual void OnReceivePacket(CReceivePacket* packet) = 0;
    // The connection was lost; reported once, after the connector has already reset itself.
    virtual void OnDisconnect() = 0;
    // System messages (negative commands), unchecked; source is null for TCP.
    virtual void ProcessSystemPacket(CReceivePacket* packet, const sockaddr_in* source) = 0;
};
