/*
 * Hands a packet that passes the overridable filter to the owner's relay; the base filter passes
 * every packet.
 */
#include "client/net/CVirtualServer.h"

#include "client/net/CClientNet.h"

bool CVirtualServer::FilterPacket(CReceivePacket*)
{
    return true;
}

bool CVirtualServer::ProcessPacket(CReceivePacket* packet, const sockaddr_in* source)
{
    if (!FilterPacket(packet))
        return false;
    if (m_owner)
        m_owner->RelayPacket(packet, source);
    return true;
}
