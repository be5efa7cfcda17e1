#pragma once

#include "CTCPConnector.h"
#include "CTCPConnectorOwner.h"
#include "CUDPConnector.h"

#include <cstdint>
#include <vector>

class CNetObject;
class CReceivePacket;
class CSendPacket;
class CVirtualServer;

// One network client: a TCP connector to a server and a UDP connector to the other players of
// a match. It handles the network layer's own system messages and hands every other packet to
// OnReceivePacket.
class CClientNet : public CTCPConnectorOwner
{
public:
    static constexpr int kModeTCP = 0;
    static constexpr int kModeUDP = 1;
    static constexpr int kModeBoth = 2;
    static constexpr int kLocalAddressMax = 257;

    CClientNet();
    ~CClientNet() override;

    void OnReceivePacket(CReceivePacket* packet) override;
    void OnDisconnect() override;
    virtual void OnUDPConnect(int32_t peerId);
    virtual void OnUDPConnectFail(int32_t peerId);
    virtual void OnKeyReceived();
    virtual bool SendToPeers(CSendPacket* packet, bool reliable);
    // Whether a hello from a peer not listed yet is admitted; the room narrows it to its users.
    virtual bool AdmitPeer(int32_t peerId, const sockaddr_in& source);

    void ProcessSystemPacket(CReceivePacket* packet, const sockaddr_in* source) override;

    bool TryToUDPConnect(uint16_t port);
    bool ConnectTCP(const wchar_t* host, uint16_t port, bool noDelay);
    bool ConnectToPeer(const wchar_t* host, uint16_t port, int32_t peerId);
    void RelayPacket(CReceivePacket* packet, const sockaddr_in* source);
    void AddNetObject(CNetObject* object);
    void RemoveNetObject(CNetObject* object);

    void SetVirtualServer(CVirtualServer* server, bool owns);
    CVirtualServer* GetVirtualServer() const { return m_VirtualServer; }
    void SetHost(bool isHost) { m_IsHost = isHost; }
    bool IsHost() const { return m_IsHost; }
    void SetMyPeerId(int32_t peerId) { m_MyPeerId = peerId; }
    int32_t GetMyPeerId() const { return m_MyPeerId; }
    void SetHostPeerId(int32_t peerId) { m_HostPeerId = peerId; }
    int32_t GetHostPeerId() const { return m_HostPeerId; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetMode() const { return m_Mode; }
    bool UsesTCP() const { return m_Mode == kModeTCP || m_Mode == kModeBoth; }
    bool UsesUDP() const { return m_Mode == kModeUDP || m_Mode == kModeBoth; }
    void SetLocalAddress(const char* address, uint8_t count);
    const char* GetLocalAddress() const { return m_LocalAddress; }
    uint8_t GetLocalAddressCount() const { return m_LocalAddressCount; }
    uint16_t GetUDPPort() const { return m_UDPPort; }
    uint32_t GetLastCheckTick() const { return m_LastCheckTick; }
    void SetLastCheckTick(uint32_t tick) { m_LastCheckTick = tick; }
    CTCPConnector* GetTCPConnector() { return &m_TCPConnector; }
    CUDPConnector* GetUDPConnector() { return &m_UDPConnector; }
    const std::vector<CNetObject*>& GetNetObjects() const { return m_NetObjects; }

private:
    CClientNet(const CClientNet&) = delete;
    CClientNet& operator=(const CClientNet&) = delete;

    void ProcessPeerMessage(CReceivePacket* packet, const sockaddr_in& source);
    void OnHello(int32_t peerId, const sockaddr_in& source);
    void OnHelloAnswer(int32_t peerId, uint8_t addressCount, const sockaddr_in& source);
    void OnHelloConfirm(int32_t peerId);
    void SendToPeer(int32_t peerId, CSendPacket* packet);

    CVirtualServer* m_VirtualServer;
    bool m_OwnsVirtualServer;
    bool m_IsHost;
    int32_t m_MyPeerId;
    int32_t m_HostPeerId;
    int32_t m_Mode;
    uint32_t m_LastCheckTick;
    char m_LocalAddress[kLocalAddressMax];
    uint8_t m_LocalAddressCount;
    uint16_t m_UDPPort;
    CTCPConnector m_TCPConnector;
    CUDPConnector m_UDPConnector;
    std::vector<CNetObject*> m_NetObjects;
};
