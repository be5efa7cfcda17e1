#pragma once

#include <cstdint>
#include <list>

class CNetEvent;
class CReceivePacket;
class CSendPacket;

// A match object that exchanges events with the other players: match players and balls.
class CNetObject
{
public:
    CNetObject() : m_isLocal(false), m_netId(-1) {}
    virtual ~CNetObject() {}

    // Fills the object's next outgoing packet and says whether it must go reliably; false when
    // nothing waits.
    virtual bool GetSendPacket(CSendPacket* packet, bool* reliable);
    virtual bool ReceivePacket(CReceivePacket* packet);

    void SetLocal(bool isLocal) { m_isLocal = isLocal; }
    void SetNetId(int32_t netId) { m_netId = netId; }
    bool IsLocal() const { return m_isLocal; }
    int32_t GetNetId() const { return m_netId; }

protected:
    bool m_isLocal;
    int32_t m_netId;
    std::list<CNetEvent*> m_sendEvents;
    std::list<CNetEvent*> m_otherEvents;
};
