#include "client/net/sockets/CUDPConnector.h"

#include "client/net/CClientNet.h"
#include "client/net/CLogManager.h"
#include "client/net/CVirtualServer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "engine/include/KepClock.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kOrderWrapHigh = 224;
constexpr int kOrderWrapLow = 31;

uint8_t OrderOf(const CPacket* packet)
{
    return uint8_t(packet->GetSerial() & 0xFF);
}

bool IsOrder(int16_t order)
{
    return order >= 1 && order <= 255;
}

// Orders from one to the other, counting forward across the wrap (255 is followed by 1).
int OrderDistance(int from, int to)
{
    return ((to - 1) - (from - 1) + 255) % 255;
}

// A round trip within the clock's millisecond is still measured: 0 stands for none yet.
uint32_t AsMeasured(uint32_t roundTrip)
{
    return roundTrip > 0 ? roundTrip : 1;
}
}

CUDPConnector::CUDPConnector() : m_owner(nullptr), m_lastPingTick(0), m_datagramPort(this)
{
}

CUDPConnector::~CUDPConnector()
{
    RemoveAllPeers();
}

bool CUDPConnector::Initialize(CClientNet* owner)
{
    m_owner = owner;
    m_receiveBuffer.Clear();
    m_sendBuffer.Clear();
    return CSocketBase::Initialize(kTypeDatagram, IPPROTO_UDP, 0, 0);
}

void CUDPConnector::SetDatagramPort(CDatagramPort* port)
{
    m_datagramPort = port ? port : this;
}

uint32_t CUDPConnector::Now()
{
    return KepClock::GetCurrent()->GetMilliseconds();
}

int32_t CUDPConnector::GetMyPeerId() const
{
    return m_owner ? m_owner->GetMyPeerId() : 0;
}

bool CUDPConnector::IsNewerOrder(int order, int expected)
{
    return order > expected || (expected >= kOrderWrapHigh && order <= kOrderWrapLow);
}

uint32_t CUDPConnector::GetResendInterval(const CCommunicationInfo* peer)
{
    uint32_t roundTrip = peer->m_pings.GetAverage();
    // Until pings have measured it, acknowledgements have.
    if (roundTrip == 0)
        roundTrip = peer->m_ackRoundTrip;
    if (roundTrip == 0)
        return kDefaultResendInterval;
    return roundTrip < kMinResendInterval   ? kMinResendInterval
           : roundTrip > kMaxResendInterval ? kMaxResendInterval
                                            : roundTrip;
}

bool CUDPConnector::ResolveAddress(const char* host, uint16_t port, sockaddr_in* address)
{
    if (!host || !address)
        return false;
    memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(port);
    address->sin_addr.s_addr = inet_addr(host);
    if (address->sin_addr.s_addr != INADDR_NONE)
        return true;
    const hostent* entry = gethostbyname(host);
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0])
        return false;
    memcpy(&address->sin_addr, entry->h_addr_list[0], sizeof address->sin_addr);
    return true;
}

bool CUDPConnector::ToNarrowHost(const wchar_t* host, char* narrow)
{
    if (!host)
        return false;
    const int length = WideCharToMultiByte(CP_ACP, 0, host, -1, narrow, kHostNameMax - 1, nullptr, nullptr);
    narrow[kHostNameMax - 1] = 0;
    return length > 0;
}

bool CUDPConnector::AddPeer(const char* host, uint16_t port, int32_t peerId)
{
    sockaddr_in address;
    if (!ResolveAddress(host, port, &address))
        return false;
    return AddPeer(address, peerId);
}

bool CUDPConnector::AddPeerW(const wchar_t* host, uint16_t port, int32_t peerId)
{
    char narrow[kHostNameMax];
    return ToNarrowHost(host, narrow) && AddPeer(narrow, port, peerId);
}

bool CUDPConnector::AddPeer(const sockaddr_in& address, int32_t peerId)
{
    if (m_peers.FindById(peerId))
        return false;
    return m_peers.AddInfo(new CCommunicationInfo(address, peerId));
}

bool CUDPConnector::SetPeerConnected(int32_t peerId, const sockaddr_in* address)
{
    CCommunicationInfo* peer = m_peers.FindById(peerId);
    if (!peer || peer->m_connected)
        return false;
    peer->m_connected = true;
    if (address)
        peer->m_address = *address;
    // The answer to our last hello closes a round trip: the first measure of it, long before the
    // pings have one. Connected by the confirmation of our own answer instead, the time since an
    // unanswered hello is longer than a round trip, which errs on the safe side until
    // acknowledgements correct it.
    if (peer->m_helloTick != 0)
        peer->m_ackRoundTrip = AsMeasured(Now() - peer->m_helloTick);
    return true;
}

int CUDPConnector::GetConnectedCount() const
{
    int connected = 0;
    for (int i = 0; i < m_peers.GetCount(); ++i)
        connected += m_peers.GetAt(i)->m_connected ? 1 : 0;
    return connected;
}

void CUDPConnector::RemoveAllPeers()
{
    m_peers.Clear();
}

bool CUDPConnector::SendDatagram(const CSendPacket* packet, const sockaddr_in& address)
{
    m_sendBuffer.Clear();
    if (m_sendBuffer.AddPacket(packet) < 0)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CUDPConnector::SendPacket Invalid Packet\n");
        return false;
    }
    // A datagram the socket could not send is lost like any other on the network; the
    // reliable copies bring it back.
    m_datagramPort->SendDatagram(m_sendBuffer.GetData(), m_sendBuffer.GetLength(), address);
    m_sendBuffer.Clear();
    return true;
}

bool CUDPConnector::SendControl(CCommunicationInfo* peer, int16_t command, int16_t value)
{
    CSendPacket packet(command);
    packet.AddInt(GetMyPeerId());
    packet.AddShort(value);
    return SendDatagram(&packet, peer->m_address);
}

void CUDPConnector::NoteHello(CCommunicationInfo* peer, int16_t command)
{
    if (command == PacketCodecTables::kSysHello)
        peer->m_helloTick = Now();
}

bool CUDPConnector::SendToPeer(CCommunicationInfo* peer, CSendPacket* packet, bool reliable)
{
    if (!reliable)
    {
        packet->SetSerial(0);
        NoteHello(peer, packet->GetCommand());
        return SendDatagram(packet, peer->m_address);
    }
    // Checked before an order is taken: an order given to a packet that never leaves would
    // hold up every later one.
    if (packet->GetBodySize() < 0 || packet->GetBodySize() > CUDPPacketBuffer::kMaxBodySize)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CUDPConnector::SendPacket Invalid Packet\n");
        return false;
    }
    // Later reliable packets wait behind earlier ones, so the peer still gets them in order.
    if (!peer->HasWindowRoom() || peer->GetWaitingCount() > 0)
    {
        if (peer->AddWaitingPacket(packet))
            return true;
        // Refused, not dropped: a reliable packet missing from the middle of the stream would
        // reach the peer as a gap.
        CLogManager::GetInstance()->WriteLog(L"ERROR CUDPConnector::SendPacket Waiting Packets Full %d\n",
                                             peer->m_peerId);
        return false;
    }
    return TransmitReliable(peer, packet);
}

bool CUDPConnector::TransmitReliable(CCommunicationInfo* peer, CSendPacket* packet)
{
    packet->SetSerial(peer->m_sendOrder);
    peer->m_sendOrder = NextOrder(peer->m_sendOrder);
    if (packet->GetCommand() > 0)
        ++m_reliableCounts[packet->GetCommand()].sent;
    SendDatagram(packet, peer->m_address);
    peer->m_keptPackets.AddPacket(packet, Now());
    return true;
}

void CUDPConnector::SendWaitingPackets(CCommunicationInfo* peer)
{
    while (peer->HasWindowRoom())
    {
        CSendPacket* packet = peer->TakeWaitingPacket();
        if (!packet)
            return;
        TransmitReliable(peer, packet);
        delete packet;
    }
}

bool CUDPConnector::SendPacket(CSendPacket* packet, int32_t peerId, bool reliable)
{
    CCommunicationInfo* peer = m_peers.FindById(peerId);
    if (!packet || !peer)
        return true;
    if (!peer->m_connected && packet->GetCommand() > 0)
    {
        CLogManager::GetInstance()->WriteLog(L"ERROR CUDPConnector::SendPacket UnConnected UDP Send Packet\n");
        return false;
    }
    return SendToPeer(peer, packet, reliable);
}

bool CUDPConnector::Broadcast(CSendPacket* packet, bool reliable, const sockaddr_in* excluded)
{
    if (!packet)
        return false;
    for (int i = 0; i < m_peers.GetCount(); ++i)
    {
        CCommunicationInfo* peer = m_peers.GetAt(i);
        if (excluded && peer->HasAddress(*excluded))
            continue;
        if (!peer->m_connected && packet->GetCommand() > 0)
        {
            CLogManager::GetInstance()->WriteLog(L"ERROR CUDPConnector::Broadcast UnConnected UDP Send Packet\n");
            continue;
        }
        if (!SendToPeer(peer, packet, reliable))
        {
            CLogManager::GetInstance()->WriteLog(L"Error CUDPConnector::Broadcast Invalid Packet\n");
            return false;
        }
    }
    return true;
}

bool CUDPConnector::SendPacketTo(CSendPacket* packet, const char* host, uint16_t port)
{
    sockaddr_in address;
    if (!packet || !ResolveAddress(host, port, &address))
        return false;
    packet->SetSerial(0);
    return SendDatagram(packet, address);
}

bool CUDPConnector::SendPacketToW(CSendPacket* packet, const wchar_t* host, uint16_t port)
{
    char narrow[kHostNameMax];
    return ToNarrowHost(host, narrow) && SendPacketTo(packet, narrow, port);
}

void CUDPConnector::ReceivePacket()
{
    ReadDatagrams();
    KeepReliableStreamsMoving();
}

void CUDPConnector::ReadDatagrams()
{
    CReceivePacket packet;
    for (int read = 0; read < kMaxReadsPerPump; ++read)
    {
        const int ready = m_datagramPort->PollReadable();
        if (ready == SOCKET_ERROR)
        {
            CLogManager::GetInstance()->WriteLog(L"Error CUDPConnector::ReceivePacket WSAGetLastError : %d\n",
                                                 WSAGetLastError());
            return;
        }
        if (ready == 0)
            return;
        sockaddr_in source = {};
        const int received =
            m_datagramPort->ReceiveDatagram(m_receiveBuffer.GetData(), CUDPPacketBuffer::kBufferSize, &source);
        if (received <= 0)
        {
            CLogManager::GetInstance()->WriteLog(L"Error CUDPConnector::ReceivePacket WSAGetLastError : %d\n",
                                                 WSAGetLastError());
            m_receiveBuffer.Clear();
            // A failed datagram costs only itself; the next one is read.
            if (received < 0)
                continue;
            return;
        }
        m_receiveBuffer.SetLength(received);
        if (m_receiveBuffer.GetPacket(&packet))
            DeliverPacket(&packet, source);
    }
}

void CUDPConnector::DeliverPacket(CReceivePacket* packet, const sockaddr_in& source)
{
    if (!m_owner)
        return;
    if (packet->GetCommand() < 0)
    {
        m_owner->ProcessSystemPacket(packet, &source);
        CheckReliablePacket(packet, source);
        return;
    }
    if (!CheckReliablePacket(packet, source))
        return;
    DeliverGamePacket(packet, source);
    DeliverHeldPackets(source);
}

void CUDPConnector::DeliverGamePacket(CReceivePacket* packet, const sockaddr_in& source)
{
    if (OrderOf(packet) != 0 && packet->GetCommand() > 0)
        ++m_reliableCounts[packet->GetCommand()].taken;
    CVirtualServer* server = m_owner->GetVirtualServer();
    if (m_owner->IsHost() && server && !server->ProcessPacket(packet, &source))
        return;
    m_owner->OnReceivePacket(packet);
}

// The packets held behind the one just taken follow it in order; one acknowledgement of the
// last covers them all and the one taken.
void CUDPConnector::DeliverHeldPackets(const sockaddr_in& source)
{
    int lastOrder = 0;
    for (int count = 0; count < CCommunicationInfo::kWindowSize; ++count)
    {
        // Looked up each time: the owner's handler may have ended the match.
        CCommunicationInfo* peer = m_peers.FindByAddress(source);
        if (!peer)
            return;
        CReceivePacket* held = peer->TakeHeldPacket(uint8_t(peer->m_expectedOrder));
        if (!held)
        {
            if (lastOrder != 0)
                SendControl(peer, PacketCodecTables::kSysAck, int16_t(lastOrder));
            return;
        }
        lastOrder = peer->m_expectedOrder;
        TakeExpectedOrder(peer);
        DeliverGamePacket(held, source);
        delete held;
    }
}

void CUDPConnector::TakeExpectedOrder(CCommunicationInfo* peer)
{
    peer->m_takenOrder = peer->m_expectedOrder;
    peer->m_expectedOrder = NextOrder(peer->m_expectedOrder);
    peer->m_lead = peer->m_lead > 0 ? peer->m_lead - 1 : 0;
    // With packets still held the next order is missing too; its sender gets as long to send it
    // again by itself as the first had.
    peer->m_missing = peer->GetHeldCount() > 0;
    peer->m_missingTick = Now();
}

void CUDPConnector::TraceUnknownOrder(const CReceivePacket* packet, int order)
{
    // The value is only there to tell packets apart in the log; a short body has none.
    if (packet->GetBodySize() >= 4)
    {
        int32_t value;
        memcpy(&value, packet->GetBuffer() + kPacketHeaderSize, sizeof value);
        CLogManager::GetInstance()->WriteLog(L"ERROR Order %d Value %d\n", order, value);
    }
    else
    {
        CLogManager::GetInstance()->WriteLog(L"ERROR Order %d\n", order);
    }
    CLogManager::GetInstance()->WriteLog(L"ERROR CUDPConnector::CheckReliablePacket Unknown\n");
}

bool CUDPConnector::CheckReliablePacket(CReceivePacket* packet, const sockaddr_in& source)
{
    CCommunicationInfo* peer = m_peers.FindByAddress(source);
    // Game packets are taken only from the address of a listed peer, unreliable ones too.
    if (packet->GetCommand() >= 0 && !peer)
        return false;
    const int order = OrderOf(packet);
    if (order == 0)
        return true;
    if (!peer)
        return false;
    if (order == peer->m_expectedOrder)
    {
        TakeExpectedOrder(peer);
        // The held packets that follow are delivered next, and acknowledged together with it.
        if (packet->GetCommand() >= 0 && peer->IsHeld(uint8_t(peer->m_expectedOrder)))
            return true;
        return SendControl(peer, PacketCodecTables::kSysAck, int16_t(order));
    }
    if (IsNewerOrder(order, peer->m_expectedOrder))
    {
        // Kept until the missing packets come, so reordering costs no resend of what arrived.
        if (packet->GetCommand() >= 0 && OrderDistance(peer->m_expectedOrder, order) < CCommunicationInfo::kWindowSize)
            peer->HoldPacket(uint8_t(order), packet);
        NoteMissing(peer, order);
        return false;
    }
    TraceUnknownOrder(packet, order);
    // The peer sends again what we have: our acknowledgement was lost.
    AcknowledgeAgain(peer);
    return false;
}

// Acknowledgements are not resent, and a sender whose window waits for a lost one sends nothing
// new that would bring the next: the newest order taken is acknowledged again, once per interval
// however many repeats come in it (a run sent again brings many).
void CUDPConnector::AcknowledgeAgain(CCommunicationInfo* peer)
{
    const uint32_t now = Now();
    if (peer->m_takenOrder == 0 || (peer->m_reacked && now - peer->m_reackTick < GetResendInterval(peer)))
        return;
    peer->m_reacked = true;
    peer->m_reackTick = now;
    SendControl(peer, PacketCodecTables::kSysAck, peer->m_takenOrder);
}

// Something after the expected order came, or was reported: the expected order is missing, since
// now if it was not already, and the peer has sent at least up to newerOrder.
void CUDPConnector::NoteMissing(CCommunicationInfo* peer, int newerOrder)
{
    if (!peer->m_missing || OrderDistance(peer->m_expectedOrder, newerOrder) > peer->m_lead)
        peer->m_lead = OrderDistance(peer->m_expectedOrder, newerOrder);
    if (peer->m_missing)
        return;
    peer->m_missing = true;
    peer->m_missingTick = Now();
}

// Asks for the lowest missing order only, once it has been missing for two resend intervals and
// again every two while it stays missing. Any sender answers with every copy from that order on,
// which brings back any later gap as well; one that answers in full every time must not be asked
// once per gap or per arrival. The wait lets a packet that was only overtaken arrive, and lets a
// sender that sends a lost copy again by itself do so first: that costs one datagram, where the
// answer to a request costs every copy sent since.
void CUDPConnector::AskForMissing(CCommunicationInfo* peer, uint32_t now)
{
    // A sender far ahead has much to send again, and one without a window that follows the
    // protocol to the letter cannot resend at all once its send order has run about 32 past the
    // missing one across the wrap: it is asked sooner.
    const uint32_t intervals = peer->m_lead >= kHurryLead ? 1 : kAskAfterIntervals;
    if (!peer->m_missing || now - peer->m_missingTick < intervals * GetResendInterval(peer) + GetSpreadAllowance(peer))
        return;
    peer->m_missingTick = now;
    SendControl(peer, PacketCodecTables::kSysResendRequest, peer->m_expectedOrder);
}

// Every kept copy from the asked order up to the send order, oldest first and unchanged: a
// receiver that takes only the order it expects has dropped whatever came after the gap.
void CUDPConnector::SendReliablePacketAgain(int32_t peerId, int16_t order)
{
    CCommunicationInfo* peer = m_peers.FindById(peerId);
    if (!peer || !IsOrder(order))
        return;
    // A request for an order the peer acknowledged, or one no longer kept, is late: the peer
    // has it already.
    const int index = peer->m_keptPackets.IndexOf(uint8_t(order));
    if (order == peer->m_ackedOrder || index < 0)
        return;
    // A request for a copy sent within the last interval (a repeat, one for an order inside the
    // run just sent, one sent before that run arrived) resends nothing now: a storm of requests
    // costs one run per interval. It is kept, and answered once the copy has had its time.
    const uint32_t now = Now();
    if (now - peer->m_keptPackets.GetSentTickAt(index) < GetResendInterval(peer))
    {
        KeepWaitingRequest(peer, order);
        return;
    }
    ResendFrom(peer, index, now);
}

// Of the requests waiting, the one for the earliest copy is kept: its run covers the others.
void CUDPConnector::KeepWaitingRequest(CCommunicationInfo* peer, int16_t order)
{
    const CRSendPacketList& kept = peer->m_keptPackets;
    const int waiting = peer->m_waitingRequest != 0 ? kept.IndexOf(uint8_t(peer->m_waitingRequest)) : -1;
    if (waiting < 0 || kept.IndexOf(uint8_t(order)) < waiting)
        peer->m_waitingRequest = order;
}

void CUDPConnector::CountResend(const CSendPacket* packet)
{
    if (packet->GetCommand() > 0)
        ++m_reliableCounts[packet->GetCommand()].resent;
}

void CUDPConnector::ResendFrom(CCommunicationInfo* peer, int index, uint32_t now)
{
    peer->m_waitingRequest = 0;
    CRSendPacketList& kept = peer->m_keptPackets;
    for (int i = index; i < kept.GetCount(); ++i)
    {
        if (!SendDatagram(kept.GetAt(i), peer->m_address))
            return;
        kept.SetResentAt(i, now);
        CountResend(kept.GetAt(i));
    }
}

// One and a half round trips, and the allowance for their spread: a copy, or the acknowledgement
// of it, that has not come by then is taken as lost.
uint32_t CUDPConnector::GetResendTimeout(const CCommunicationInfo* peer)
{
    return GetResendInterval(peer) * 3 / 2 + GetSpreadAllowance(peer);
}

uint32_t CUDPConnector::GetSpreadAllowance(const CCommunicationInfo* peer)
{
    const uint32_t allowance = kSpreadsAllowed * peer->m_ackRoundTripSpread;
    return allowance < kMaxResendInterval ? allowance : kMaxResendInterval;
}

// Run every frame: what waits for time rather than for a datagram.
void CUDPConnector::KeepReliableStreamsMoving()
{
    const uint32_t now = Now();
    for (int i = 0; i < m_peers.GetCount(); ++i)
    {
        CCommunicationInfo* peer = m_peers.GetAt(i);
        AskForMissing(peer, now);
        if (!AnswerWaitingRequest(peer, now))
            SendOldestAgain(peer, now);
    }
}

// A request that had to wait is answered once its copy has had its time, unless an
// acknowledgement showed meanwhile that the copy arrived. A receiver that asks only when
// something arrives after the gap, and whose requests all came too early, would otherwise wait
// for the next send-order report, and across the wrap not even for that.
bool CUDPConnector::AnswerWaitingRequest(CCommunicationInfo* peer, uint32_t now)
{
    if (peer->m_waitingRequest == 0)
        return false;
    const int index = peer->m_keptPackets.IndexOf(uint8_t(peer->m_waitingRequest));
    if (peer->m_waitingRequest == peer->m_ackedOrder || index < 0)
    {
        peer->m_waitingRequest = 0;
        return false;
    }
    if (now - peer->m_keptPackets.GetSentTickAt(index) >= GetResendTimeout(peer))
        ResendFrom(peer, index, now);
    return true;
}

// The oldest copy not acknowledged in its time is sent again alone, before the peer asks: a
// receiver that holds what came after it needs only that one, and a lost tail or a lost request
// is recovered without waiting for the send-order report. When that brings no acknowledgement
// twice, the receiver may have the copy and not say so (one that takes only the expected order
// does not acknowledge a repeat, and across the wrap does not ask after a send-order report):
// every copy from it on goes again. From the second time on, each waits twice as long as the last.
void CUDPConnector::SendOldestAgain(CCommunicationInfo* peer, uint32_t now)
{
    CRSendPacketList& kept = peer->m_keptPackets;
    // The acknowledged copy stays kept at the front until a later acknowledgement.
    const int index = kept.GetCount() > 0 && OrderOf(kept.GetAt(0)) == peer->m_ackedOrder ? 1 : 0;
    if (index >= kept.GetCount())
        return;
    int doublings = peer->m_unansweredResends - 1;
    doublings = doublings < 0 ? 0 : doublings > kMaxResendDoublings ? kMaxResendDoublings : doublings;
    if (now - kept.GetSentTickAt(index) < GetResendTimeout(peer) << doublings)
        return;
    if (peer->m_unansweredResends >= kResendsBeforeRun)
        ResendFrom(peer, index, now);
    else if (SendDatagram(kept.GetAt(index), peer->m_address))
    {
        kept.SetResentAt(index, now);
        CountResend(kept.GetAt(index));
    }
    ++peer->m_unansweredResends;
}

// Only an acknowledgement of the very next copy, sent once, times a round trip: one of a copy
// sent again cannot tell which send it answers, and one that jumps a gap answers a copy that
// waited there for the gap.
void CUDPConnector::MeasureRoundTrip(CCommunicationInfo* peer, int16_t order)
{
    const CRSendPacketList& kept = peer->m_keptPackets;
    const int index = kept.IndexOf(uint8_t(order));
    if (index < 0 || kept.WasResentAt(index) || order != NextOrder(peer->m_ackedOrder))
        return;
    const uint32_t sample = Now() - kept.GetSentTickAt(index);
    const uint32_t measured = peer->m_ackRoundTrip;
    if (measured != 0)
    {
        const uint32_t deviation = sample > measured ? sample - measured : measured - sample;
        peer->m_ackRoundTripSpread = (3 * peer->m_ackRoundTripSpread + deviation) / 4;
    }
    peer->m_ackRoundTrip = AsMeasured(measured == 0 ? sample : (7 * measured + sample) / 8);
}

void CUDPConnector::RemoveAckedPackets(int32_t peerId, int16_t order)
{
    CCommunicationInfo* peer = m_peers.FindById(peerId);
    if (!peer || !IsOrder(order) || !peer->m_keptPackets.FindPacket(uint8_t(order)))
        return;
    MeasureRoundTrip(peer, order);
    if (order != peer->m_ackedOrder)
        peer->m_unansweredResends = 0;
    peer->m_keptPackets.RemoveAcked(uint8_t(order));
    peer->m_ackedOrder = order;
    SendWaitingPackets(peer);
}

void CUDPConnector::CheckPeerSendOrder(int32_t peerId, int16_t sendOrder)
{
    CCommunicationInfo* peer = m_peers.FindById(peerId);
    if (!peer || !IsOrder(sendOrder))
        return;
    // The same wrap-aware rule as for arriving packets: a receiver expecting 250 must ask a
    // sender whose next order is 5, or a tail lost across the wrap stays lost.
    if (IsNewerOrder(sendOrder, peer->m_expectedOrder))
        NoteMissing(peer, sendOrder);
    else if (sendOrder == peer->m_expectedOrder)
        AcknowledgeAgain(peer);
}

void CUDPConnector::CheckConnections(int32_t myPeerId)
{
    std::vector<int32_t> failed;
    for (int i = 0; i < m_peers.GetCount(); ++i)
    {
        CCommunicationInfo* peer = m_peers.GetAt(i);
        CSendPacket packet(peer->m_connected ? PacketCodecTables::kSysSendOrderReport : PacketCodecTables::kSysHello);
        packet.AddInt(myPeerId);
        if (peer->m_connected)
        {
            packet.AddShort(peer->m_sendOrder);
        }
        else if (peer->m_helloCount >= kMaxHellos)
        {
            failed.push_back(peer->m_peerId);
            continue;
        }
        else
        {
            ++peer->m_helloCount;
            NoteHello(peer, PacketCodecTables::kSysHello);
        }
        if (!SendDatagram(&packet, peer->m_address))
            break;
    }
    // Reported after the pass: the owner may change the peer list from its handler.
    for (int32_t peerId : failed)
    {
        m_peers.Remove(peerId);
        if (m_owner)
            m_owner->OnUDPConnectFail(peerId);
    }
}

void CUDPConnector::PingPeers(int32_t myPeerId)
{
    const uint32_t now = Now();
    if (m_lastPingTick != 0 && now - m_lastPingTick < kPingInterval)
        return;
    for (int i = 0; i < m_peers.GetCount(); ++i)
    {
        CCommunicationInfo* peer = m_peers.GetAt(i);
        if (!peer->m_connected)
            continue;
        const int32_t pingId = peer->m_pings.AddPing(now);
        if (pingId < 0)
            continue;
        CSendPacket packet(PacketCodecTables::kSysPing);
        packet.AddInt(myPeerId);
        packet.AddInt(pingId);
        SendDatagram(&packet, peer->m_address);
    }
    m_lastPingTick = now;
}

void CUDPConnector::ReceivePingReply(int32_t peerId, int32_t pingId)
{
    CCommunicationInfo* peer = m_peers.FindById(peerId);
    if (peer)
        peer->m_pings.ReceiveReply(pingId, Now());
}

int32_t CUDPConnector::GetPingTime(int32_t peerId) const
{
    const CCommunicationInfo* peer = m_peers.FindById(peerId);
    return peer ? int32_t(peer->m_pings.GetAverage()) : kUnknownPingTime;
}
