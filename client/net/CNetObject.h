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
    CNetObject() : m_IsLocal(false), m_NetId(-1) {}
    virtual ~CNetObject() {}

    // Fills the object's next outgoing packet and says whether it must go reliably; false when
    // nothing waits.
    virtual bool GetSendPacket(CSendPacket* packet, bool* reliable);
    virtual bool ReceivePacket(CReceivePacket* packet);

    void SetLocal(bool isLocal) { m_IsLocal = isLocal; }
    void SetNetId(int32_t netId) { m_NetId = netId; }
    bool IsLocal() const { return m_IsLocal; }
    int32_t GetNetId() const { return m_NetId; }

protected:
    bool m_IsLocal;
    int32_t m_NetId;
    std::list<CNetEvent*> m_SendEvents;
    std::list<CNetEvent*> m_OtherEvents;
};
