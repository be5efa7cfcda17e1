/*
 * Ties one TCP and one UDP connector to the client's peer id, mode and host role. Incoming system
 * messages enter through ProcessSystemPacket and branch into the private handlers, which report
 * links through the virtual On functions. Subclasses change the behaviour by overriding these,
 * SendToPeers and AdmitPeer. For UDP play the peer id and TryToUDPConnect come first, then
 * ConnectToPeer for a peer.
 */
#pragma once

#include "client/net/sockets/CTCPConnector.h"
#include "client/net/sockets/CTCPConnectorOwner.h"
#include "client/net/sockets/CUDPConnector.h"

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
    // The constructor starts with both. A value outside these three makes UsesTCP and UsesUDP both
    // false.
    static constexpr int kModeTCP = 0;
    static constexpr int kModeUDP = 1;
    static constexpr int kModeBoth = 2;
    // Counts the terminator, so 256 characters of address fit.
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

    // The source is null for packets that came over TCP; of those only key messages are accepted.
    void ProcessSystemPacket(CReceivePacket* packet, const sockaddr_in* source) override;

    // Initializes and binds the UDP connector, so it belongs before ConnectToPeer.
    bool TryToUDPConnect(uint16_t port);
    bool ConnectTCP(const wchar_t* host, uint16_t port, bool noDelay);
    // False if the peer could not be listed; true does not yet mean connected.
    bool ConnectToPeer(const wchar_t* host, uint16_t port, int32_t peerId);
    void RelayPacket(CReceivePacket* packet, const sockaddr_in* source);
    // The list keeps bare pointers and owns nothing, so an object has to be removed before it is
    // destroyed.
    void AddNetObject(CNetObject* object);
    void RemoveNetObject(CNetObject* object);

    // With owns set, the server is deleted by the destructor or when a different one replaces it;
    // otherwise the caller keeps that duty.
    void SetVirtualServer(CVirtualServer* server, bool owns);
    CVirtualServer* GetVirtualServer() const { return m_virtualServer; }
    void SetHost(bool isHost) { m_isHost = isHost; }
    bool IsHost() const { return m_isHost; }
    // Peers look up their entry for this client by this id, so changing it after a handshake makes
    // later messages name a peer they do not know.
    void SetMyPeerId(int32_t peerId) { m_myPeerId = peerId; }
    int32_t GetMyPeerId() const { return m_myPeerId; }
    void SetHostPeerId(int32_t peerId) { m_hostPeerId = peerId; }
    int32_t GetHostPeerId() const { return m_hostPeerId; }
    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }
    bool UsesTCP() const { return m_mode == kModeTCP || m_mode == kModeBoth; }
    bool UsesUDP() const { return m_mode == kModeUDP || m_mode == kModeBoth; }
    void SetLocalAddress(const char* address, uint8_t count);
    const char* GetLocalAddress() const { return m_localAddress; }
    uint8_t GetLocalAddressCount() const { return m_localAddressCount; }
    uint16_t GetUDPPort() const { return m_udpPort; }
    uint32_t GetLastCheckTick() const { return m_lastCheckTick; }
    void SetLastCheckTick(uint32_t tick) { m_lastCheckTick = tick; }
    CTCPConnector* GetTCPConnector() { return &m_tcpConnector; }
    CUDPConnector* GetUDPConnector() { return &m_udpConnector; }
    const std::vector<CNetObject*>& GetNetObjects() const { return m_netObjects; }

private:
    // A copy would hold the same m_virtualServer, and with ownership both destructors would delete
    // it.
    CClientNet(const CClientNet&) = delete;
    CClientNet& operator=(const CClientNet&) = delete;

    // Expects a body long enough for its command; ProcessSystemPacket checks that first.
    void ProcessPeerMessage(CReceivePacket* packet, const sockaddr_in& source);
    void OnHello(int32_t peerId, const sockaddr_in& source);
    void OnHelloAnswer(int32_t peerId, uint8_t addressCount, const sockaddr_in& source);
    void OnHelloConfirm(int32_t peerId);
    void SendToPeer(int32_t peerId, CSendPacket* packet);

    CVirtualServer* m_virtualServer;
    bool m_ownsVirtualServer;
    bool m_isHost;
    int32_t m_myPeerId;
    int32_t m_hostPeerId;
    int32_t m_mode;
    uint32_t m_lastCheckTick;
    char m_localAddress[kLocalAddressMax];
    uint8_t m_localAddressCount;
    uint16_t m_udpPort;
    CTCPConnector m_tcpConnector;
    CUDPConnector m_udpConnector;
    std::vector<CNetObject*> m_netObjects;
};
