/*
 * Lets a test feed a CClientNet one datagram at a time and look at the outcome. Receive queues a
 * datagram on the scripted port and has the connector read it; what the client then reports to its
 * owner lands in the lists of RecordingClientNet, and what the connector sends lands in the port's
 * record, read with TakeSent. WireBody builds the message bodies.
 */
#pragma once

#include "client/net/CClientNet.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/net/ScriptedDatagramPort.h"
#include "tests/support/net/ScriptedServer.h"

#include <functional>
#include <memory>
#include <vector>

// A network client that records what reaches its owner's handlers.
class RecordingClientNet : public CClientNet
{
public:
    struct Packet
    {
        // The low byte of the packet's serial, 0 to 255: a serial of 0x105 is kept as 5.
        int order;
        int16_t command;
        std::vector<uint8_t> body;
    };

    void OnReceivePacket(CReceivePacket* packet) override
    {
        packets.push_back({ packet->GetSerial() & 0xFF, packet->GetCommand(),
                            std::vector<uint8_t>(packet->GetBuffer() + kPacketHeaderSize,
                                                 packet->GetBuffer() + packet->GetPacketLength()) });
    }
    void OnUDPConnect(int32_t peerId) override { connects.push_back(peerId); }
    void OnUDPConnectFail(int32_t peerId) override { failures.push_back(peerId); }
    void OnKeyReceived() override { ++keys; }
    bool AdmitPeer(int32_t peerId, const sockaddr_in& source) override
    {
        // An unset admit leaves the decision to the base class; a set one sees the peer id but not
        // the source address.
        return admit ? admit(peerId) : CClientNet::AdmitPeer(peerId, source);
    }

    std::vector<Packet> packets;
    std::vector<int32_t> connects;
    std::vector<int32_t> failures;
    int keys = 0;
    std::function<bool(int32_t)> admit;
};

// Little-endian body fields, appended in order.
struct WireBody
{
    WireBody& Int(int32_t value) { return Append(&value, 4); }
    WireBody& Short(int16_t value) { return Append(&value, 2); }
    WireBody& Byte(uint8_t value) { return Append(&value, 1); }
    WireBody& Append(const void* source, size_t length)
    {
        // Copies the value as it lies in memory, which is little-endian on Windows:
        // Int(7).Short(2) gives 07 00 00 00 02 00.
        const uint8_t* from = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), from, from + length);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// A network client bound on 127.0.0.1 whose datagrams go through a scripted port, on a manual
// clock; the peer of the tests is listed at kPeer.
class ScriptedClientNet
{
public:
    static constexpr int32_t kMyId = 7;
    static constexpr int32_t kPeerId = 2;

    ScriptedClientNet() : net(new RecordingClientNet), scopedClock(&clock)
    {
        net->SetMyPeerId(kMyId);
        // Sockets need Winsock, so when its start-up failed no bind is tried and bound is false.
        bound = winsock.IsStarted() && net->TryToUDPConnect(0);
        connector()->SetDatagramPort(&port);
    }

    static sockaddr_in PeerAddress() { return ScriptedDatagramPort::Address("127.0.0.1", 40002); }

    CUDPConnector* connector() { return net->GetUDPConnector(); }

    CCommunicationInfo* AddPeer(bool connected = true, int32_t peerId = kPeerId)
    {
        connector()->AddPeer(PeerAddress(), peerId);
        if (connected)
            connector()->SetPeerConnected(peerId, nullptr);
        return connector()->FindPeer(peerId);
    }

    void Receive(int order, int16_t command, const std::vector<uint8_t>& body,
                 const sockaddr_in& source = PeerAddress())
    {
        port.Queue(order, command, body, source);
        connector()->ReceivePacket();
    }

    // The datagrams sent since the last call with this command, in order.
    std::vector<SimDatagram> TakeSent(int16_t command)
    {
        std::vector<SimDatagram> matching;
        // Empties the port's whole record, so datagrams with other commands are dropped here and a
        // later call for them will not find them.
        for (const ScriptedDatagramPort::Sent& sent : port.TakeSent())
        {
            if (sent.datagram.command == command)
                matching.push_back(sent.datagram);
        }
        return matching;
    }

    // Declared first so that Winsock starts before net is made and is cleaned up after net is
    // destroyed. In the same way clock has to come before scopedClock, which is given its address.
    WinsockSession winsock;
    ManualClock clock;
    std::unique_ptr<RecordingClientNet> net;
    ScopedClock scopedClock;
    ScriptedDatagramPort port;
    bool bound = false;
};
