/*
 * Replaces a socket with two in-memory queues, so a connector can be tested without traffic. Queue
 * encodes a message and appends it to the incoming side, where the connector polls and reads it;
 * SendDatagram decodes the connector's output into a list that TakeSent hands over and empties.
 * Nothing is locked, so the test and the connector have to share one thread.
 */
#pragma once

#include "client/net/packets/PacketCodecTables.h"
#include "client/net/sockets/CDatagramPort.h"
#include "tests/support/net/NetSimulator.h"

#include <cstring>
#include <deque>
#include <vector>

// A UDP connector's socket played from a script: the test queues the datagrams that arrive,
// and every datagram the connector sends is decoded and kept.
class ScriptedDatagramPort : public CDatagramPort
{
public:
    struct Sent
    {
        SimDatagram datagram;
        sockaddr_in destination;
    };

    static sockaddr_in Address(const char* host, uint16_t port)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr(host);
        address.sin_port = htons(port);
        return address;
    }

    // One datagram of the match protocol, scrambled as on the wire.
    static std::vector<uint8_t> Encode(int order, int16_t command, const std::vector<uint8_t>& body)
    {
        // The header is four bytes: order, command with its low byte first, body length. Order 3,
        // command 100 and a two-byte body give 03 64 00 02 before scrambling. The length is one
        // byte, so a body may hold at most 255.
        std::vector<uint8_t> bytes = { uint8_t(order), uint8_t(command & 0xFF), uint8_t((command >> 8) & 0xFF),
                                       uint8_t(body.size()) };
        bytes.insert(bytes.end(), body.begin(), body.end());
        for (uint8_t& byte : bytes)
            byte ^= PacketCodecTables::kUdpScrambleByte;
        return bytes;
    }

    void QueueBytes(const std::vector<uint8_t>& bytes, const sockaddr_in& source)
    {
        m_incoming.push_back({ bytes, source });
    }
    void Queue(int order, int16_t command, const std::vector<uint8_t>& body, const sockaddr_in& source)
    {
        QueueBytes(Encode(order, command, body), source);
    }

    int PollReadable() override { return m_incoming.empty() ? 0 : 1; }

    int ReceiveDatagram(uint8_t* buffer, int room, sockaddr_in* source) override
    {
        if (m_incoming.empty())
            return 0;
        // Taken off the queue before the size check, so a datagram larger than room is lost and
        // the caller gets -1 with buffer and source untouched.
        const Incoming incoming = m_incoming.front();
        m_incoming.pop_front();
        if (int(incoming.bytes.size()) > room)
            return -1;
        memcpy(buffer, incoming.bytes.data(), incoming.bytes.size());
        *source = incoming.source;
        return int(incoming.bytes.size());
    }

    bool SendDatagram(const uint8_t* bytes, int length, const sockaddr_in& destination) override
    {
        Sent sent = {};
        sent.destination = destination;
        // An order on the wire is one byte, so -1 marks a datagram that could not be decoded
        // without clashing with a real order.
        if (!NetSimulator::Decode(bytes, length, &sent.datagram))
            sent.datagram.order = -1;
        m_sent.push_back(sent);
        return true;
    }

    std::vector<Sent> TakeSent()
    {
        std::vector<Sent> sent;
        sent.swap(m_sent);
        return sent;
    }

private:
    struct Incoming
    {
        std::vector<uint8_t> bytes;
        sockaddr_in source;
    };

    std::deque<Incoming> m_incoming;
    std::vector<Sent> m_sent;
};
