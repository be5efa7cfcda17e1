/*
 * Handles the key messages of a TCP connection and the handshake and upkeep messages of UDP peers.
 * ProcessSystemPacket sorts them: keys go to the TCP connector, complete peer messages with a
 * source address go to ProcessPeerMessage, and the rest is logged and dropped. A UDP link opens in
 * three steps: ConnectToPeer sends a hello, OnHello answers it, and OnHelloAnswer marks the peer
 * connected and sends the confirm that OnHelloConfirm takes on the other side. These messages
 * carry the sender's peer id first, so SetMyPeerId has to precede them. The event handlers are
 * empty, for subclasses to fill.
 */
#include "client/net/CClientNet.h"

#include "client/net/CLogManager.h"
#include "client/net/CNetObject.h"
#include "client/net/CVirtualServer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"
#include "client/net/sockets/CCommunicationInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace PacketCodecTables;

namespace
{
// Body bytes a peer message needs for its fields; -1 for commands that are no peer message.
int RequiredBodySize(int16_t command)
{
    // Each size starts with the 4-byte peer id. A hello answer adds one byte for the address count
    // (5), a ping adds a 4-byte ping id (8), and the messages about packet orders add a 2-byte
    // order (6).
    switch (command)
    {
    case kSysHello:
    case kSysHelloConfirm:
        return 4;
    case kSysHelloAnswer:
        return 5;
    case kSysPing:
    case kSysPingAnswer:
        return 8;
    case kSysResendRequest:
    case kSysAck:
    case kSysSendOrderReport:
        return 6;
    default:
        return -1;
    }
}

bool IsKeyMessage(int16_t command)
{
    return command == kSysKeyPlain || command == kSysKeyXor || command == kSysKeyBlowFish;
}
}

CClientNet::CClientNet()
    : m_virtualServer(nullptr), m_ownsVirtualServer(false), m_isHost(false), m_myPeerId(0), m_hostPeerId(0),
      m_mode(kModeBoth), m_lastCheckTick(0), m_localAddressCount(0), m_udpPort(0)
{
    // The array is not in the initializer list; the zero makes GetLocalAddress return an empty
    // string until an address is set.
    m_localAddress[0] = 0;
}

CClientNet::~CClientNet()
{
    // Derived parts are already gone at this point, so a handler such as OnDisconnect called from
    // here would be this class's empty one.
    m_tcpConnector.Disconnect();
    m_udpConnector.RemoveAllPeers();
    if (m_ownsVirtualServer)
        delete m_virtualServer;
}

void CClientNet::OnReceivePacket(CReceivePacket*)
{
}

void CClientNet::OnDisconnect()
{
}

void CClientNet::OnUDPConnect(int32_t)
{
}

void CClientNet::OnUDPConnectFail(int32_t)
{
}

void CClientNet::OnKeyReceived()
{
}

bool CClientNet::SendToPeers(CSendPacket* packet, bool reliable)
{
    // In TCP-only mode nothing is sent, and the result is still true.
    if (UsesUDP())
        m_udpConnector.Broadcast(packet, reliable, nullptr);
    return true;
}

bool CClientNet::AdmitPeer(int32_t peerId, const sockaddr_in&)
{
    // Refuses only a hello that carries this client's own id, so the client does not list itself
    // as a peer.
    return peerId != m_myPeerId;
}

void CClientNet::SetVirtualServer(CVirtualServer* server, bool owns)
{
    // An owned server is deleted when another takes its place. Passing the same one again deletes
    // nothing and only updates the ownership.
    if (m_ownsVirtualServer && m_virtualServer != server)
        delete m_virtualServer;
    m_virtualServer = server;
    m_ownsVirtualServer = owns;
}

void CClientNet::SetLocalAddress(const char* address, uint8_t count)
{
    m_localAddress[0] = 0;
    if (address)
    {
        // strncpy writes no terminator when the text fills the whole count, so the last element is
        // set by hand: at most 256 characters are kept. A null address leaves the string empty,
        // while the count is stored either way.
        strncpy(m_localAddress, address, kLocalAddressMax - 1);
        m_localAddress[kLocalAddressMax - 1] = 0;
    }
    m_localAddressCount = count;
}

bool CClientNet::TryToUDPConnect(uint16_t port)
{
    m_udpPort = port;
    if (!m_udpConnector.Initialize(this) || !m_udpConnector.Bind(nullptr, port))
    {
        CLogManager::GetInstance()->WriteLog(L"CClientNet::TryToUDPConnect, m_udpConnector.Bind Failed\r\n");
        return false;
    }
    // Read back after the bind, since the port can differ from the one asked for: port 0 lets the
    // system choose. After a failure the requested port stays stored.
    m_udpPort = m_udpConnector.GetPort();
    return true;
}

bool CClientNet::ConnectTCP(const wchar_t* host, uint16_t port, bool noDelay)
{
    return m_tcpConnector.ConnectW(host, port, noDelay);
}

bool CClientNet::ConnectToPeer(const wchar_t* host, uint16_t port, int32_t peerId)
{
    m_udpConnector.AddPeerW(host, port, peerId);
    // Looking the peer up tells whether AddPeerW really listed it. A true result means only that
    // the hello was handed on for sending; the link is reported later through OnUDPConnect.
    if (!m_udpConnector.FindPeer(peerId))
        return false;
    CSendPacket hello(kSysHello);
    hello.AddInt(m_myPeerId);
    SendToPeer(peerId, &hello);
    return true;
}

void CClientNet::SendToPeer(int32_t peerId, CSendPacket* packet)
{
    m_udpConnector.SendPacket(packet, peerId, false);
}

void CClientNet::RelayPacket(CReceivePacket* packet, const sockaddr_in* source)
{
    if (!packet)
        return;
    // Checked before the copy, because the size is narrowed to 16 bits below.
    const int bodySize = packet->GetBodySize();
    if (bodySize < 0 || bodySize > kPacketMaxBodySize)
        return;
    CSendPacket copy(packet->GetCommand());
    // The body is taken from right behind the header, not from the read position, so fields
    // already read are relayed too.
    copy.AddData(packet->GetBuffer() + kPacketHeaderSize, int16_t(bodySize));
    // A serial whose low byte is not zero marks a reliable packet: 0x0105 is relayed as reliable,
    // 0x0100 is not.
    const bool reliable = (packet->GetSerial() & 0xFF) != 0;
    m_udpConnector.Broadcast(&copy, reliable, source);
}

void CClientNet::AddNetObject(CNetObject* object)
{
    if (object)
        m_netObjects.push_back(object);
}

void CClientNet::RemoveNetObject(CNetObject* object)
{
    // Removes every entry of this object, as AddNetObject does not look for duplicates. The object
    // itself is not deleted.
    if (object)
        m_netObjects.erase(std::remove(m_netObjects.begin(), m_netObjects.end(), object), m_netObjects.end());
}

void CClientNet::ProcessSystemPacket(CReceivePacket* packet, const sockaddr_in* source)
{
    if (!packet)
        return;
    const int16_t command = packet->GetCommand();
    // Has to come before the size check: RequiredBodySize returns -1 for key messages, so they
    // would be dropped as unknown.
    if (IsKeyMessage(command))
    {
        if (m_tcpConnector.ApplyKeyMessage(packet))
            OnKeyReceived();
        return;
    }
    const int required = RequiredBodySize(command);
    // Peer messages are checked against the address they came from; one without (over TCP)
    // cannot be, and one shorter than its fields is dropped.
    if (required < 0 || !source || packet->GetBodySize() < required)
    {
        // Garbage from a server, or a stray datagram: logged, never taken.
        CLogManager::GetInstance()->WriteLog(L"System message %d of %d bytes (%ls) dropped\n", int(command),
                                             int(packet->GetBodySize()),
                                             required < 0 ? L"unknown"
                                             : !source    ? L"not from a peer"
                                                          : L"cut short");
        return;
    }
    ProcessPeerMessage(packet, *source);
}

void CClientNet::ProcessPeerMessage(CReceivePacket* packet, const sockaddr_in& source)
{
    const int16_t command = packet->GetCommand();
    // Reading the id moves the packet on to its next field, so the reads below must keep this
    // order. ProcessSystemPacket has already made sure that the fields are there.
    const int32_t peerId = packet->GetInt();
    // Handled before the peer lookup, because the sender of a first hello is not listed yet.
    if (command == kSysHello)
    {
        OnHello(peerId, source);
        return;
    }
    if (command == kSysHelloAnswer)
    {
        OnHelloAnswer(peerId, packet->GetByte(), source);
        return;
    }
    // The rest is taken only from the address listed for the peer it names.
    const CCommunicationInfo* peer = m_udpConnector.FindPeer(peerId);
    // The address has to match in both IP and port.
    if (!peer || !peer->HasAddress(source))
        return;
    switch (command)
    {
    case kSysHelloConfirm:
        OnHelloConfirm(peerId);
        break;
    case kSysPing:
    {
        uint8_t pingId[4];
        // The ping id goes back as the same four raw bytes, so the sender can match it to its
        // ping. With the peer id in front the answer has the 8 bytes that RequiredBodySize asks
        // for.
        packet->GetData(pingId, sizeof pingId);
        CSendPacket answer(kSysPingAnswer);
        answer.AddInt(m_myPeerId);
        answer.AddData(pingId, sizeof pingId);
        SendToPeer(peerId, &answer);
        break;
    }
    case kSysPingAnswer:
        m_udpConnector.ReceivePingReply(peerId, packet->GetInt());
        break;
    case kSysResendRequest:
        m_udpConnector.SendReliablePacketAgain(peerId, packet->GetShort());
        break;
    case kSysAck:
        m_udpConnector.RemoveAckedPackets(peerId, packet->GetShort());
        break;
    case kSysSendOrderReport:
        m_udpConnector.CheckPeerSendOrder(peerId, packet->GetShort());
        break;
    default:
        break;
    }
}

void CClientNet::OnHello(int32_t peerId, const sockaddr_in& source)
{
    // Only a new peer has to pass AdmitPeer. A repeated hello from a listed one adds nothing and
    // just gets another answer, which helps when the first answer was lost.
    if (!m_udpConnector.FindPeer(peerId))
    {
        if (!AdmitPeer(peerId, source))
            return;
        m_udpConnector.AddPeer(source, peerId);
    }
    CSendPacket answer(kSysHelloAnswer);
    answer.AddInt(m_myPeerId);
    // Tells the other side whether to trust the answer's origin over the address it knows: with 2
    // it takes the address the answer came from, with 1 it keeps its own entry.
    answer.AddByte(m_localAddressCount);
    SendToPeer(peerId, &answer);
}

void CClientNet::OnHelloAnswer(int32_t peerId, uint8_t addressCount, const sockaddr_in& source)
{
    // A peer with several addresses may answer from another than the one we knew.
    if (!m_udpConnector.SetPeerConnected(peerId, addressCount > 1 ? &source : nullptr))
        return;
    // Reached only if SetPeerConnected accepted the change; otherwise there is neither an event
    // nor a confirm.
    OnUDPConnect(peerId);
    printf("Connect OK\n");
    CSendPacket confirm(kSysHelloConfirm);
    confirm.AddInt(m_myPeerId);
    SendToPeer(peerId, &confirm);
}

void CClientNet::OnHelloConfirm(int32_t peerId)
{
    // The answering side reports its connection here, one message later than the side that began.
    // A false result again means no event.
    if (!m_udpConnector.SetPeerConnected(peerId, nullptr))
        return;
    OnUDPConnect(peerId);
    printf("Connect OK\n");
}
