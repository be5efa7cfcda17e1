#pragma once

#include "engine/include/KepPlatform.h"

class CClientNet;
class CReceivePacket;

// On the host, decides which peer packets are relayed to the other peers.
class CVirtualServer
{
public:
    explicit CVirtualServer(CClientNet* owner) : m_owner(owner) {}
    virtual ~CVirtualServer() {}

    // Whether a peer's packet may be relayed.
    virtual bool FilterPacket(CReceivePacket* packet);
    // Relays the packet through the owner when the filter passes it; true then.
    virtual bool ProcessPacket(CReceivePacket* packet, const sockaddr_in* source);

protected:
    CClientNet* m_owner;
};
