#pragma once

#include "client/net/NetworkPools.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sockets/CDatagramPort.h"
#include "client/net/sockets/CUDPConnector.h"
#include "tests/support/net/NetSimulator.h"
#include "tests/support/net/ScriptedDatagramPort.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

// What the match sends to the other players (CGameNet::SendToPeers on the main session, as the
// match reaches it through GetGameNet) recorded while it lives, with this client the host or a
// peer (header only; link the test support and the sessions' libraries). The main session uses
// UDP to one connected player whose datagrams are decoded and kept instead of sent; reliable
// copies are acknowledged at once, so any number of them leaves. Without a main session the
// double makes the sessions (and the network pools) and deletes them when it goes; with one (a
// GameNetHarness's) it puts back the session's host flag, mode, peer ids and datagram way and
// empties its peer list. The main session handed down as IMainSession is left alone, so server
// requests still reach the test bed's recording one. Packets from the other player arrive when the
// test says (Arrive), read at the session's next UDP pump.
class RecordingPeerSends : private CDatagramPort
{
public:
    struct Sent
    {
        int16_t command;
        std::vector<uint8_t> body;
        bool reliable;
    };

    static constexpr int32_t kHostPeerId = 1;
    static constexpr int32_t kGuestPeerId = 2;

    explicit RecordingPeerSends(bool host) : m_ownsSessions(GetGameNet() == nullptr)
    {
        if (m_ownsSessions)
        {
            CreateNetworkPools();
            CreateGameNets();
            CGameNet::ResetSharedState();
        }
        CGameNet* session = GetGameNet();
        m_wasHost = session->IsHost();
        m_mode = session->GetMode();
        m_myPeerId = session->GetMyPeerId();
        m_hostPeerId = session->GetHostPeerId();
        session->SetMode(CClientNet::kModeUDP);
        session->GetUDPConnector()->SetDatagramPort(this);
        SetHost(host);
    }

    ~RecordingPeerSends() override
    {
        CGameNet* session = GetGameNet();
        session->GetUDPConnector()->RemoveAllPeers();
        session->GetUDPConnector()->SetDatagramPort(nullptr);
        session->SetHost(m_wasHost);
        session->SetMode(m_mode);
        session->SetMyPeerId(m_myPeerId);
        session->SetHostPeerId(m_hostPeerId);
        if (!m_ownsSessions)
            return;
        CGameNet::ResetSharedState();
        DeleteGameNets();
        DestroyNetworkPools();
    }

    RecordingPeerSends(const RecordingPeerSends&) = delete;
    RecordingPeerSends& operator=(const RecordingPeerSends&) = delete;

    // This client as the match's host or as a peer (the other player is the other one); what
    // was recorded is kept.
    void SetHost(bool host)
    {
        CGameNet* session = GetGameNet();
        CUDPConnector* connector = session->GetUDPConnector();
        connector->RemoveAllPeers();
        session->SetHost(host);
        session->SetHostPeerId(kHostPeerId);
        session->SetMyPeerId(host ? kHostPeerId : kGuestPeerId);
        m_otherPeerId = host ? kGuestPeerId : kHostPeerId;
        const sockaddr_in address = OtherAddress();
        connector->AddPeer(address, m_otherPeerId);
        connector->SetPeerConnected(m_otherPeerId, &address);
        m_unacknowledged = 0;
    }

    bool IsHost() const { return GetGameNet()->IsHost(); }

    const std::vector<Sent>& All() const { return m_sent; }
    std::vector<int16_t> Commands() const
    {
        std::vector<int16_t> commands;
        for (const Sent& sent : m_sent)
            commands.push_back(sent.command);
        return commands;
    }
    std::vector<Sent> Of(int16_t command) const
    {
        std::vector<Sent> matching;
        for (const Sent& sent : m_sent)
        {
            if (sent.command == command)
                matching.push_back(sent);
        }
        return matching;
    }
    size_t Count(int16_t command) const { return Of(command).size(); }
    void Clear() { m_sent.clear(); }

    // A packet from the other player (unreliable), read at the main session's next UDP pump. The
    // first one makes the session its connector's owner, as start-up does, so what is read reaches it.
    void Arrive(int16_t command, const std::vector<uint8_t>& body)
    {
        if (!m_connectorOwned)
        {
            CGameNet* session = GetGameNet();
            session->GetUDPConnector()->Initialize(session);
            m_connectorOwned = true;
        }
        m_arriving.push_back(ScriptedDatagramPort::Encode(0, command, body));
    }

private:
    static sockaddr_in OtherAddress()
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(40999);
        return address;
    }

    int PollReadable() override { return m_arriving.empty() ? 0 : 1; }
    int ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source) override
    {
        if (m_arriving.empty())
            return 0;
        const std::vector<uint8_t> bytes = m_arriving.front();
        m_arriving.pop_front();
        if (int(bytes.size()) > room)
            return -1;
        std::copy(bytes.begin(), bytes.end(), buffer);
        *source = OtherAddress();
        return int(bytes.size());
    }

    bool SendDatagram(const uint8_t* bytes, int length, const sockaddr_in&) override
    {
        // The connector keeps a reliable copy only after handing it here: the one before is
        // acknowledged now, so the window never fills.
        AcknowledgePrevious();
        SimDatagram datagram;
        if (!NetSimulator::Decode(bytes, length, &datagram) || datagram.command <= 0)
            return true;
        const bool reliable = datagram.order != 0;
        m_sent.push_back({ datagram.command, datagram.body, reliable });
        if (reliable)
            m_unacknowledged = datagram.order;
        return true;
    }

    void AcknowledgePrevious()
    {
        if (m_unacknowledged == 0)
            return;
        const int16_t order = int16_t(m_unacknowledged);
        m_unacknowledged = 0;
        GetGameNet()->GetUDPConnector()->RemoveAckedPackets(m_otherPeerId, order);
    }

    bool m_ownsSessions;
    bool m_wasHost;
    int32_t m_mode;
    int32_t m_myPeerId;
    int32_t m_hostPeerId;
    int32_t m_otherPeerId = kGuestPeerId;
    int m_unacknowledged = 0;
    std::vector<Sent> m_sent;
    std::deque<std::vector<uint8_t>> m_arriving;
    bool m_connectorOwned = false;
};
