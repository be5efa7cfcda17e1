#pragma once

#include "engine/include/KepPlatform.h"

#include "client/net/packets/CSendPacket.h"
#include "tools/devserver/ServerCoding.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Winsock for the length of a test (start-up is counted, so these nest).
class WinsockSession
{
public:
    WinsockSession();
    ~WinsockSession();
    bool IsStarted() const { return m_started; }

private:
    bool m_started;
};

// A game server played from a script, on 127.0.0.1 in a thread of the test program, coding with
// the development server's ServerCoding. It accepts
// one client at a time; the actions queued by the test run in order once a client is there,
// and every packet the client sends is decoded with the server's half of the coding and kept.
//
//     ScriptedServer server;
//     server.Listen();
//     server.SendKeyXor(...);                          // the client's coding from now on
//     server.Send({ ScriptedServer::Packet(4001) });
//     connector.Connect("127.0.0.1", server.GetPort(), true);
//     server.ExpectCommands({ 2001 }, 5000);
//     server.CloseClient();
class ScriptedServer
{
public:
    static constexpr DWORD kDefaultWait = 5000;

    // One packet to send; breakCheckSum sends it with a wrong header checksum.
    struct Packet
    {
        explicit Packet(int16_t command) : packet(command) {}
        Packet(const CSendPacket& source, bool breakCheckSum = false) : packet(source), breakCheckSum(breakCheckSum) {}
        CSendPacket packet;
        bool breakCheckSum = false;
    };

    // A packet from the client, after the server's checks.
    typedef ServerPacket Received;

    ScriptedServer();
    ~ScriptedServer();

    // Listens on 127.0.0.1 at a free port and starts the server thread.
    bool Listen();
    uint16_t GetPort() const { return m_port; }

    // Key messages, as the client sees them: "send" is client to server. The message itself
    // goes out in the coding in force; the new coding applies to what follows.
    void SendKeyPlain();
    void SendKeyXor(uint32_t clientSendKey, uint32_t clientReceiveKey, int32_t clientSendRow, int32_t clientReceiveRow);
    void SendKeyBlowFish(const uint8_t clientSendKey[16], const uint8_t clientReceiveKey[16]);

    // Stamps serial and checksum, codes the packets and writes them with one send. The last
    // holdBack bytes are kept back until ReleaseHeld, to split a packet across reads.
    void Send(std::vector<Packet> packets, int holdBack = 0);
    void ReleaseHeld();
    // Holds the script until the client has sent `count` packets with this command (or the time
    // is up).
    void AwaitCommand(int16_t command, DWORD milliseconds = kDefaultWait, size_t count = 1);
    void SendRaw(std::vector<uint8_t> bytes);
    // Closes the connection to the client (the server goes on listening).
    void CloseClient();

    // Waits until every queued action has run.
    bool WaitIdle(DWORD milliseconds = kDefaultWait);
    bool WaitForPackets(size_t count, DWORD milliseconds = kDefaultWait);
    // True when the first packets received carry exactly these commands (waits for them).
    bool ExpectCommands(const std::vector<int16_t>& commands, DWORD milliseconds = kDefaultWait);
    std::vector<Received> GetReceived();
    bool WaitForClientClose(DWORD milliseconds = kDefaultWait);
    int GetAcceptCount();

private:
    typedef std::function<void()> Action;

    void Enqueue(Action action);
    void Run();
    void AcceptClient();
    void ServeClient();
    void ReadClient();
    void DropClient();
    void WriteAll(const uint8_t* bytes, size_t length);
    void WriteAll(const std::vector<uint8_t>& bytes) { WriteAll(bytes.data(), bytes.size()); }
    template <typename Predicate>
    bool WaitFor(DWORD milliseconds, Predicate predicate);

    SOCKET m_listener;
    SOCKET m_client;
    uint16_t m_port;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Action> m_actions;
    bool m_busy;
    bool m_stop;
    bool m_clientClosed;
    int m_acceptCount;
    std::vector<Received> m_received;

    // Server thread only.
    ServerCoding m_coding;
    std::vector<uint8_t> m_held;
    WinsockSession m_winsock;
};
