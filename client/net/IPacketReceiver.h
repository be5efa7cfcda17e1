#pragma once

class CReceivePacket;

// Where the main session hands every game-server packet it does not read itself: the client's
// command table (client/app), handed to the session at start-up.
class IPacketReceiver
{
public:
    virtual ~IPacketReceiver() = default;

    // True when an owner took the packet.
    virtual bool OnPacket(CReceivePacket* packet) = 0;
};
