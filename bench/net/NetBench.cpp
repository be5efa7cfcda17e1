// Coder throughput per mode, round trips through two connectors over loopback, messages per
// second between two UDP connectors beside bare datagrams, and the same with loss against a peer
// that follows the protocol to the letter.
#include "client/net/CClientNet.h"
#include "client/net/packets/CPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CCommunicationInfo.h"
#include "client/net/sockets/CTCPConnector.h"
#include "client/net/sockets/CTCPConnectorOwner.h"
#include "client/net/sockets/CUDPSocket.h"
#include "engine/include/KepClock.h"
#include "tests/support/net/NetSoak.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Payload of the coder and TCP measurements. MeasureBareRoundTrips adds 8 to it, so changing it
// here keeps the bare trip the same size as the trip through connectors.
const int kBodySize = 1024;
// SendKey hands out this pair crosswise, so the first key of one client is the second key of the
// other. kKeyA also serves alone as the shared key of MeasureCoder.
const uint8_t kKeyA[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
const uint8_t kKeyB[16] = { 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 };
// Any value other than plain and xor prints as blowfish, so a further mode needs its own branch
// here.
const char* ModeName(int16_t mode)
{
    return mode == CPacketCoder::kModePlain ? "plain" : mode == CPacketCoder::kModeXor ? "xor" : "blowfish";
}

double Seconds()
{
    // The counter frequency does not change while the system runs, so the lambda asks for it once,
    // on the first call. The result counts from an arbitrary origin: only differences between two
    // calls mean anything.
    static LARGE_INTEGER frequency = []
    {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

CSendPacket MakePacket(int16_t command)
{
    CSendPacket packet(command);
    // The cast wraps the filler at 256, so a 1024-byte body is the run 0 to 255 four times over.
    for (int i = 0; i < kBodySize; ++i)
        packet.AddByte(uint8_t(i));
    packet.SetCheckSum();
    return packet;
}

// Sets both kinds of key whatever the mode is, so a caller picks only the mode. Sender and
// receiver must go through here with the same mode, or the receiver cannot read what the sender
// coded.
void Configure(CPacketCoder* coder, int16_t mode)
{
    coder->SetMode(mode);
    coder->SetXorKey(0x5A5AA5A5);
    coder->SetKey(kKeyA, sizeof kKeyA);
}

void MeasureCoder(int16_t mode)
{
    std::unique_ptr<CPacketBuffer> sender(new CPacketBuffer);
    std::unique_ptr<CPacketBuffer> receiver(new CPacketBuffer);
    Configure(sender.get(), mode);
    Configure(receiver.get(), mode);
    const CSendPacket packet = MakePacket(100);
    const int rounds = 200000;

    // Encoding: one packet at a time into the send buffer, as the connector does.
    std::vector<uint8_t> coded;
    double start = Seconds();
    for (int i = 0; i < rounds; ++i)
    {
        // The same packet is coded each round and cleared at once, so the buffer never holds more
        // than one. The first round's output is kept as the input of the decoding half; that
        // single copy is inside the timed span, once in 200000 rounds.
        sender->AddPacket(&packet);
        if (i == 0)
            coded.assign(sender->GetData(), sender->GetData() + sender->GetLength());
        sender->Clear(sender->GetLength());
    }
    const double encodeSeconds = Seconds() - start;

    // Decoding: as many whole coded packets as the stream buffer holds, then drained.
    const int perFill = CPacketBuffer::kStreamBufferSize / int(coded.size());
    CReceivePacket received;
    int decoded = 0;
    start = Seconds();
    while (decoded < rounds)
    {
        for (int i = 0; i < perFill; ++i)
        {
            memcpy(receiver->GetFreeTail(), coded.data(), coded.size());
            receiver->Commit(int(coded.size()));
        }
        // Drains the entire fill, so decoded can pass rounds by up to perFill - 1.
        while (receiver->GetPacket(&received) == 1)
            ++decoded;
    }
    const double decodeSeconds = Seconds() - start;

    // Megabytes for exactly the encoded rounds. The decode figure is scaled by decoded / rounds
    // because of the overshoot: 200010 packets decoded against 200000 rounds count as 1.00005
    // times this amount.
    const double megabytes = double(packet.GetPacketLength()) * rounds / (1024.0 * 1024.0);
    printf("coder %-8s 1 KB packets: encode %8.1f MB/s, decode %8.1f MB/s\n", ModeName(mode), megabytes / encodeSeconds,
           megabytes * decoded / rounds / decodeSeconds);
}

// Forwards the bytes of two clients to each other after giving each its key message.
class Relay
{
public:
    // Binds to port 0, so the system picks a free port and getsockname reads it back. Listening
    // starts before the thread does, so a client may connect as soon as this returns true, even if
    // Run has not reached accept yet. On false no thread was started.
    bool Start(int16_t mode)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof local;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(m_listener, 2) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return false;
        m_port = ntohs(local.sin_port);
        m_thread = std::thread(&Relay::Run, this, mode);
        return true;
    }

    void Stop()
    {
        // The flag comes first, then the join, then the closing of the sockets: Run uses the
        // listener and the clients until it returns, so they may be closed only after that.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (SOCKET s : m_clients)
            closesocket(s);
        closesocket(m_listener);
    }

    // In host byte order, and meaningful only after Start has returned true.
    uint16_t GetPort() const { return m_port; }

private:
    // The command of a key message is the mode itself. The two clients get the same values in
    // swapped order: in xor mode the first gets 0x11111111, 0x22222222, 1, 2 and the second
    // 0x22222222, 0x11111111, 2, 1. In plain mode the message has no body.
    static void SendKey(SOCKET client, int16_t mode, bool first)
    {
        CSendPacket key(mode);
        if (mode == CPacketCoder::kModeXor)
        {
            key.AddInt(first ? 0x11111111 : 0x22222222);
            key.AddInt(first ? 0x22222222 : 0x11111111);
            key.AddInt(first ? 1 : 2);
            key.AddInt(first ? 2 : 1);
        }
        else if (mode == CPacketCoder::kModeBlowFish)
        {
            key.AddData(first ? kKeyA : kKeyB, 16);
            key.AddData(first ? kKeyB : kKeyA, 16);
        }
        // The client has no keys until it has read this message, so it is written through a new
        // buffer on which no mode or key has been set.
        std::unique_ptr<CPacketBuffer> plain(new CPacketBuffer);
        plain->AddPacket(&key);
        send(client, reinterpret_cast<const char*>(plain->GetData()), plain->GetLength(), 0);
    }

    void Run(int16_t mode)
    {
        while (m_clients.size() < 2 && !m_stop)
        {
            const SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                continue;
            // Without this, Nagle's algorithm may hold a small write back until earlier data is
            // acknowledged, and the benchmark would measure that wait.
            const BOOL on = TRUE;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
            // Must run before the push_back: the list is empty only for the first client accepted,
            // and that is what selects its half of the keys. Being sent here, the key message also
            // precedes any forwarded byte.
            SendKey(client, mode, m_clients.empty());
            m_clients.push_back(client);
        }
        std::vector<char> bytes(65536);
        while (!m_stop)
        {
            // select overwrites the set with the sockets that are ready, so it is filled again on
            // each pass.
            fd_set readable;
            FD_ZERO(&readable);
            for (SOCKET s : m_clients)
                FD_SET(s, &readable);
            // Ten milliseconds. With no traffic this timeout is what brings the loop back to its
            // check of m_stop.
            timeval wait = { 0, 10000 };
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
                continue;
            for (int i = 0; i < 2; ++i)
            {
                if (!FD_ISSET(m_clients[size_t(i)], &readable))
                    continue;
                // The bytes are passed on as they come, without decoding, so one loop serves every
                // mode. A chunk may end in the middle of a packet; putting packets together again
                // is left to the receiving end. A closed or failed connection ends the thread, and
                // Stop closes the sockets later.
                const int got = recv(m_clients[size_t(i)], bytes.data(), int(bytes.size()), 0);
                if (got <= 0)
                    return;
                // send may accept fewer bytes than offered. Dropping the rest would shift the
                // stream and break every later packet.
                for (int sent = 0; sent < got;)
                {
                    const int n = send(m_clients[size_t(1 - i)], bytes.data() + sent, got - sent, 0);
                    if (n <= 0)
                        return;
                    sent += n;
                }
            }
        }
    }

    SOCKET m_listener = INVALID_SOCKET;
    // Filled by Run on its own thread and read by Stop only after the join, so it needs no lock.
    std::vector<SOCKET> m_clients;
    uint16_t m_port = 0;
    std::thread m_thread;
    // Atomic because Stop sets it from the caller's thread while Run is reading it.
    std::atomic<bool> m_stop{ false };
};

// One end of the round trip: owns a connector and is also the owner that connector reports to. The
// asking end only counts replies, the echoing end also sends each packet back. Only one of the two
// may echo, or a packet would travel back and forth without end.
class Peer : public CTCPConnectorOwner
{
public:
    explicit Peer(bool echo) : m_echo(echo) {}

    void OnReceivePacket(CReceivePacket* packet) override
    {
        ++received;
        if (m_echo)
        {
            // The answer is a new packet with the same command. Only the body is copied, from just
            // past the received header, since the new packet has a header of its own.
            CSendPacket answer(packet->GetCommand());
            answer.AddData(packet->GetBuffer() + kPacketHeaderSize, packet->GetBodySize());
            connector.SendPacket(&answer, true);
        }
    }
    void OnDisconnect() override { lost = true; }
    // Key messages arrive here rather than in OnReceivePacket, so they do not raise received and
    // cannot be taken for a reply.
    void ProcessSystemPacket(CReceivePacket* packet, const sockaddr_in*) override { connector.ApplyKeyMessage(packet); }

    CTCPConnector connector;
    long long received = 0;
    bool lost = false;

private:
    bool m_echo;
};

// Keeps one request in flight at a time, so the figure reflects latency rather than throughput.
// Both connectors are driven from this thread; only the relay has a thread of its own.
void MeasureRoundTrips(int16_t mode)
{
    Relay relay;
    if (!relay.Start(mode))
    {
        printf("round trips %-8s: relay failed\n", ModeName(mode));
        return;
    }
    std::unique_ptr<Peer> asking(new Peer(false));
    std::unique_ptr<Peer> echoing(new Peer(true));
    asking->connector.Initialize(asking.get(), true);
    echoing->connector.Initialize(echoing.get(), true);
    // The asking end connects first and so gets the relay's first set of keys. IsKeyReceived is
    // asked with no receive call in between, so the run goes on only if the key message was
    // handled within Connect.
    if (!asking->connector.Connect("127.0.0.1", relay.GetPort(), true) ||
        !echoing->connector.Connect("127.0.0.1", relay.GetPort(), true) || !asking->connector.IsKeyReceived() ||
        !echoing->connector.IsKeyReceived())
    {
        printf("round trips %-8s: connect failed\n", ModeName(mode));
        relay.Stop();
        return;
    }
    const double limit = 2.0;
    const double start = Seconds();
    long long trips = 0;
    double now = start;
    while (now - start < limit && !asking->lost && !echoing->lost)
    {
        CSendPacket request = MakePacket(200);
        asking->connector.SendPacket(&request, true);
        // Taken before the receive loop below, so it names the reply to the request just sent.
        const long long expected = asking->received + 1;
        // The extra second lets a request sent just before the limit finish: one sent at 1.99 s
        // may be answered until 3.0 s. It also ends the wait if the reply never comes. The rate
        // divides by the time really spent, so the overrun does not inflate it.
        while (asking->received < expected && now - start < limit + 1.0)
        {
            // The echoing end goes first, so a request that has already arrived is answered before
            // the asking end looks for its reply.
            echoing->connector.ReceivePacket();
            asking->connector.ReceivePacket();
            now = Seconds();
        }
        if (asking->received == expected)
            ++trips;
    }
    printf("round trips %-8s 1 KB packets through two connectors: %8.0f per second\n", ModeName(mode),
           double(trips) / (now - start));
    // Closing the ends first makes the relay's recv return, so its thread may finish before Stop
    // asks it to.
    asking->connector.Disconnect();
    echoing->connector.Disconnect();
    relay.Stop();
}
// The same trip with bare blocking sockets through the same relay: what the loopback costs.
void MeasureBareRoundTrips()
{
    Relay relay;
    if (!relay.Start(CPacketCoder::kModePlain))
        return;
    SOCKET ends[2];
    for (SOCKET& end : ends)
    {
        end = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in server = {};
        server.sin_family = AF_INET;
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(relay.GetPort());
        const BOOL on = TRUE;
        setsockopt(end, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        connect(end, reinterpret_cast<sockaddr*>(&server), sizeof server);
        // The relay greets each client with a key message, in plain mode just a header. It has to
        // be taken off the stream here, or its bytes would count as the start of the first
        // payload.
        char key[8];
        recv(end, key, sizeof key, MSG_WAITALL);
    }
    std::vector<char> bytes(8 + kBodySize, 1);
    const double start = Seconds();
    long long trips = 0;
    // One leg of a trip, sent and received from the same thread while the relay's thread forwards
    // in between. MSG_WAITALL gathers all 1032 bytes even if they arrive in pieces; a short count
    // means the connection ended or failed, and stops the measurement.
    auto exchange = [&](SOCKET from, SOCKET to)
    {
        send(from, bytes.data(), int(bytes.size()), 0);
        return recv(to, bytes.data(), int(bytes.size()), MSG_WAITALL) == int(bytes.size());
    };
    // A trip counts only when both legs succeed. The clock is checked between trips, not within
    // one.
    while (Seconds() - start < 2.0 && exchange(ends[0], ends[1]) && exchange(ends[1], ends[0]))
        ++trips;
    printf("round trips bare     1 KB through the relay, no connectors:    %8.0f per second\n",
           double(trips) / (Seconds() - start));
    for (SOCKET end : ends)
        closesocket(end);
    relay.Stop();
}

// Counts the soak-style messages that reach it.
class UdpEnd : public CClientNet
{
public:
    void OnReceivePacket(CReceivePacket*) override { ++received; }
    void OnUDPConnect(int32_t) override { connected = true; }

    long long received = 0;
    bool connected = false;
};

// The bare measurements put 4 bytes in front of this, which makes 28-byte datagrams.
const int kUdpBodySize = 24;
const double kUdpSeconds = 2.0;

CSendPacket MakeUdpPacket(int32_t number)
{
    CSendPacket packet(100);
    // The number takes the first 4 bytes of the body, so the filler starts at 4 and adds 20 more
    // to reach 24.
    packet.AddInt(number);
    for (int i = 4; i < kUdpBodySize; ++i)
        packet.AddByte(uint8_t(i));
    return packet;
}

bool ConnectUdpEnds(UdpEnd* a, UdpEnd* b)
{
    // The ids are set before either end opens its socket, and a must name b by the same id, 2, in
    // ConnectToPeer and later in FindPeer.
    a->SetMyPeerId(1);
    b->SetMyPeerId(2);
    if (!a->TryToUDPConnect(0) || !b->TryToUDPConnect(0))
        return false;
    // Only a dials, so b's port is read after TryToUDPConnect has succeeded on it. Both ends are
    // then pumped in turn, because each has to handle what the other sends before both report a
    // connection. After two seconds the attempt counts as failed.
    a->ConnectToPeer(L"127.0.0.1", b->GetUDPPort(), 2);
    const double start = Seconds();
    while (!(a->connected && b->connected) && Seconds() - start < 2.0)
    {
        a->GetUDPConnector()->ReceivePacket();
        b->GetUDPConnector()->ReceivePacket();
    }
    return a->connected && b->connected;
}

// Messages from one connector to the other, as fast as the window lets them go; per second.
double MeasureUdpMessages(bool reliable)
{
    std::unique_ptr<UdpEnd> a(new UdpEnd);
    std::unique_ptr<UdpEnd> b(new UdpEnd);
    if (!ConnectUdpEnds(a.get(), b.get()))
        return 0;
    const CCommunicationInfo* peer = a->GetUDPConnector()->FindPeer(2);
    int32_t number = 0;
    const double start = Seconds();
    while (Seconds() - start < kUdpSeconds)
    {
        // Reliable messages beyond the window wait; a few waiting keep the window full.
        for (int i = 0; i < 16 && peer->GetWaitingCount() < 64; ++i)
        {
            CSendPacket packet = MakeUdpPacket(number++);
            a->SendToPeers(&packet, reliable);
        }
        // Both ends receive on each pass: b to count the messages, a to take in what b sends back,
        // without which its waiting messages would not go down. At most 16 sends a pass keep this
        // from being put off for long.
        b->GetUDPConnector()->ReceivePacket();
        a->GetUDPConnector()->ReceivePacket();
    }
    // Counts what reached b, not what a sent, so losses and messages still waiting do not raise
    // the rate.
    return double(b->received) / (Seconds() - start);
}

// The same datagrams between two bare sockets: what loopback itself allows.
double MeasureBareDatagrams()
{
    SOCKET ends[2];
    sockaddr_in addresses[2];
    for (int i = 0; i < 2; ++i)
    {
        ends[i] = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        addresses[i] = {};
        addresses[i].sin_family = AF_INET;
        addresses[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof addresses[i];
        bind(ends[i], reinterpret_cast<sockaddr*>(&addresses[i]), sizeof addresses[i]);
        // Replaces the port 0 given to bind with the one the system chose; addresses[1] is then
        // the destination of each send.
        getsockname(ends[i], reinterpret_cast<sockaddr*>(&addresses[i]), &length);
    }
    char bytes[4 + kUdpBodySize] = {};
    long long received = 0;
    const double start = Seconds();
    while (Seconds() - start < kUdpSeconds)
    {
        for (int i = 0; i < 16; ++i)
            sendto(ends[0], bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&addresses[1]), sizeof addresses[1]);
        for (;;)
        {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(ends[1], &readable);
            // A zero timeout only asks whether a datagram is there. The socket is blocking, so
            // calling recvfrom on an empty queue would hang the loop. Datagrams dropped on the way
            // are simply not counted.
            timeval noWait = { 0, 0 };
            if (select(0, &readable, nullptr, nullptr, &noWait) <= 0)
                break;
            if (recvfrom(ends[1], bytes, sizeof bytes, 0, nullptr, nullptr) > 0)
                ++received;
        }
    }
    const double rate = double(received) / (Seconds() - start);
    closesocket(ends[0]);
    closesocket(ends[1]);
    return rate;
}

const char* PeerName(NetSoakPeer kind)
{
    return kind == NetSoakPeer::kOurs ? "ours" : "literal";
}

// Datagrams both sides put on the wire per reliable message delivered, through the network
// simulator: match-like traffic, latency 50 +- 30 ms (so datagrams overtake each other); our
// connector against itself and against a peer that follows the protocol to the letter.
void MeasureDatagramsPerMessage()
{
    for (NetSoakPeer other : { NetSoakPeer::kOurs, NetSoakPeer::kLiteral })
    {
        for (int loss : { 0, 5, 20 })
        {
            NetSoakSettings settings;
            settings.peers[1] = other;
            // The same seed in each of the six runs, so results differ by peer and loss setting,
            // not by a new random sequence.
            settings.network.seed = 49;
            settings.network.lossPercent = loss;
            // Delays range from 20 to 80 ms. With a message every 50 ms, one sent at 0 may arrive
            // at 80 while the next, sent at 50, arrives at 70 and overtakes it.
            settings.network.latencyMs = 50;
            settings.network.jitterMs = 30;
            settings.reliableMessages = 500;
            settings.trickleEveryMs = 50;
            settings.burstEveryMs = 0;
            // Only reliable messages are sent, so unreliable datagrams do not blur the count per
            // reliable message.
            settings.unreliablePercent = 0;
            const NetSoakResult result = RunNetSoak(settings);
            const NetSimulator::Counts& a = result.sides[0].wire;
            const NetSimulator::Counts& b = result.sides[1].wire;
            // Acks and requests are summed over both sides, since each side acknowledges what the
            // other sends. With nothing delivered the divisor is 1, which avoids a division by
            // zero.
            printf("udp ours<->%-7s loss %2d%% with reordering: %s, %.2f datagrams per reliable message (%lld "
                   "datagrams: %lld resends, %lld acks, %lld requests; %d messages, simulated %.1f s); "
                   "ours->%s %.2f, %s->ours %.2f\n",
                   PeerName(other), loss, result.finished ? "all delivered in order" : "NOT ALL DELIVERED",
                   double(result.Datagrams()) / double(result.Delivered() > 0 ? result.Delivered() : 1),
                   result.Datagrams(), result.Resends(), a.acks + b.acks, a.requests + b.requests, result.Delivered(),
                   result.simulatedMs / 1000.0, PeerName(other), result.DatagramsPerMessageFrom(0), PeerName(other),
                   result.DatagramsPerMessageFrom(1));
        }
    }
}

// The zero defaults double as the result of a run whose ends could not open or connect.
struct Flood
{
    double rate = 0;   // reliable messages delivered in order a second
    double copies = 0; // reliable datagrams the sender put on the wire a message delivered
};

// One way, as fast as the sender's backlog allows, through a lossy simulator with no latency
// on the real clock: reliable messages delivered in order per second of wall time.
Flood MeasureFlood(NetSoakPeer senderKind, NetSoakPeer receiverKind, int lossPercent)
{
    // Under the window, and low enough for a sender with no window that follows the protocol to the
    // letter: with its send order about 32 past a lost copy across the wrap, it cannot resend it.
    const int kMaxBacklog = 24;
    std::unique_ptr<NetSoakEndpoint> ends[2] = { NetSoakEndpoint::Make(senderKind, 1),
                                                 NetSoakEndpoint::Make(receiverKind, 2) };
    std::unique_ptr<NetSimulator> networks[2];
    for (int side = 0; side < 2; ++side)
    {
        if (!ends[side]->Open())
            return Flood();
        NetSimulatorSettings network;
        // Seeds 7 and 8 give each direction its own random sequence, so the two do not lose
        // datagrams in step.
        network.seed = uint32_t(7 + side);
        network.lossPercent = lossPercent;
        // Needs the endpoint's open socket, so it comes after Open. The endpoint is handed a bare
        // pointer; this array keeps ownership, so it must outlive all pumping.
        networks[side].reset(new NetSimulator(ends[side]->GetSocket(), KepClock::GetCurrent(), network));
        ends[side]->SetNetwork(networks[side].get());
    }
    ends[0]->ConnectTo(ends[1]->GetPort(), 2);
    ends[1]->ConnectTo(ends[0]->GetPort(), 1);
    // Releases one side's datagrams, lets the other side receive them, then runs the first side's
    // timed work. What side 1 sends while receiving in the first half is flushed to side 0 in the
    // second, so a message and its answer can both pass in one call.
    auto pump = [&]()
    {
        for (int side = 0; side < 2; ++side)
        {
            networks[side]->Flush(64);
            ends[1 - side]->ReceivePackets();
            ends[side]->Pump(KepClock::GetCurrent()->GetMilliseconds());
        }
    };
    const double connectStart = Seconds();
    while (!(ends[0]->IsConnected() && ends[1]->IsConnected()) && Seconds() - connectStart < 10.0)
        pump();
    if (!ends[0]->IsConnected() || !ends[1]->IsConnected())
        return Flood();
    // Taken once connected, so reliable datagrams spent on connecting are not charged to the
    // messages.
    const long long copiesBefore = networks[0]->GetCounts().reliableData;
    int32_t number = 0;
    const double start = Seconds();
    while (Seconds() - start < kUdpSeconds)
    {
        // The backlog limit holds the sender back, and 16 a pass makes sure the pump runs often
        // even when the backlog stays low.
        for (int i = 0; i < 16 && ends[0]->GetBacklog() < kMaxBacklog; ++i)
            ends[0]->Send(NetSoakEndpoint::kReliableCommand, number++, kUdpBodySize, true);
        pump();
    }
    Flood flood;
    const double delivered = double(ends[1]->GetReceived().delivered);
    flood.rate = delivered / (Seconds() - start);
    // Counts resends too: 1250 datagrams for 1000 messages delivered give 1.25. Messages still
    // under way at the end are included in the copies, but with fewer than 25 in the backlog they
    // hardly show.
    flood.copies = double(networks[0]->GetCounts().reliableData - copiesBefore) / (delivered > 0 ? delivered : 1);
    return flood;
}

// Bare datagrams through the same simulator: what arrives of what loopback carries.
double MeasureBareFlood(int lossPercent)
{
    CUDPSocket ends[2];
    for (CUDPSocket& end : ends)
    {
        if (!end.Initialize(CSocketBase::kTypeDatagram, IPPROTO_UDP, 0, 0) || !end.Bind("127.0.0.1", 0))
            return 0;
    }
    NetSimulatorSettings settings;
    settings.lossPercent = lossPercent;
    NetSimulator network(&ends[0], KepClock::GetCurrent(), settings);
    sockaddr_in destination = {};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = inet_addr("127.0.0.1");
    destination.sin_port = htons(ends[1].GetPort());
    uint8_t bytes[4 + kUdpBodySize] = {};
    // Larger than the 28 bytes sent, so a datagram always fits whole.
    uint8_t buffer[64];
    long long received = 0;
    const double start = Seconds();
    while (Seconds() - start < kUdpSeconds)
    {
        for (int i = 0; i < 16; ++i)
            network.SendDatagram(bytes, int(sizeof bytes), destination);
        network.Flush(64);
        sockaddr_in source;
        // Polled first so that the receive is only tried when something is waiting, and the loop
        // returns to sending once the queue is empty.
        while (ends[1].PollReadable() > 0 && ends[1].ReceiveDatagram(buffer, int(sizeof buffer), &source) > 0)
            ++received;
    }
    return double(received) / (Seconds() - start);
}

// The figures swing with the machine's load: the middle one of three runs.
template <typename Measure>
double MiddleOfThree(Measure measure)
{
    // Three full runs one after another. With 400, 1000 and 900 the result is 900: one disturbed
    // run cannot pull it down as it would an average.
    double rates[3] = { measure(), measure(), measure() };
    std::sort(rates, rates + 3);
    return rates[1];
}

void MeasureFloods()
{
    struct Pair
    {
        NetSoakPeer sender;
        NetSoakPeer receiver;
    };
    const Pair pairs[] = { { NetSoakPeer::kOurs, NetSoakPeer::kOurs },
                           { NetSoakPeer::kOurs, NetSoakPeer::kLiteral },
                           { NetSoakPeer::kLiteral, NetSoakPeer::kOurs } };
    for (int loss : { 0, 20 })
    {
        for (const Pair& pair : pairs)
        {
            Flood floods[3];
            for (Flood& flood : floods)
                flood = MeasureFlood(pair.sender, pair.receiver, loss);
            // Sorts whole results by rate instead of using MiddleOfThree, so the copies printed
            // come from the same run as the middle rate.
            std::sort(floods, floods + 3, [](const Flood& a, const Flood& b) { return a.rate < b.rate; });
            printf("udp flood loss %2d%% %-7s -> %-7s: %8.0f reliable msg/s in order (%.2f copies sent a message)\n",
                   loss, PeerName(pair.sender), PeerName(pair.receiver), floods[1].rate, floods[1].copies);
        }
        printf("udp flood loss %2d%% raw datagrams    : %8.0f datagrams/s arrived\n", loss,
               MiddleOfThree([&]() { return MeasureBareFlood(loss); }));
    }
}

void MeasureUdp()
{
    // The three measurements run in turn, not together, so they do not compete for the processor
    // or the loopback.
    const double reliable = MeasureUdpMessages(true);
    const double unreliable = MeasureUdpMessages(false);
    const double bare = MeasureBareDatagrams();
    printf("udp %d-byte datagrams: reliable %8.0f msg/s, unreliable %8.0f msg/s, bare sendto/recvfrom %8.0f/s; "
           "ratio to bare: reliable %.2f, unreliable %.2f\n",
           4 + kUdpBodySize, reliable, unreliable, bare, reliable / bare, unreliable / bare);
}
}

// "floods" runs only the reliable floods beside raw datagrams.
int main(int argc, char** argv)
{
    // Winsock has to be started before any socket is created, so this precedes every measurement,
    // and each path after it ends with WSACleanup.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    if (argc > 1 && strcmp(argv[1], "floods") == 0)
    {
        MeasureFloods();
        WSACleanup();
        return 0;
    }
    const int16_t modes[] = { CPacketCoder::kModePlain, CPacketCoder::kModeXor, CPacketCoder::kModeBlowFish };
    for (int16_t mode : modes)
        MeasureCoder(mode);
    for (int16_t mode : modes)
        MeasureRoundTrips(mode);
    MeasureBareRoundTrips();
    MeasureUdp();
    MeasureFloods();
    MeasureDatagramsPerMessage();
    WSACleanup();
    return 0;
}
