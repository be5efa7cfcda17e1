/*
 * Plays a TCP server on its own thread, driven by closures the test queues. Calls that send, hold
 * the script or close queue an action and return at once; Run accepts a client, then ServeClient
 * runs the queue and reads what the client sent. The queue, the received packets and the flags are
 * shared under m_mutex, and m_changed wakes the test's waits. Coding happens inside the actions,
 * so key changes and packets take effect in script order.
 */
#include "tests/support/net/ScriptedServer.h"

#include <chrono>
#include <cstring>

WinsockSession::WinsockSession()
{
    WSADATA data;
    m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession()
{
    if (m_started)
        WSACleanup();
}

ScriptedServer::ScriptedServer()
    : m_listener(INVALID_SOCKET), m_client(INVALID_SOCKET), m_port(0), m_busy(false), m_stop(false),
      m_clientClosed(false), m_acceptCount(0)
{
}

ScriptedServer::~ScriptedServer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // Run checks m_stop between passes, so the join first waits out an action in progress and,
    // while a client is connected, those queued behind it.
    if (m_thread.joinable())
        m_thread.join();
    DropClient();
    if (m_listener != INVALID_SOCKET)
        closesocket(m_listener);
}

bool ScriptedServer::Listen()
{
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_listener == INVALID_SOCKET)
        return false;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = 0;
    int length = sizeof local;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        listen(m_listener, 4) == SOCKET_ERROR ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR)
        return false;
    m_port = ntohs(local.sin_port);
    // Started last, when the listener it polls and the port are set. Listen may succeed once per
    // server, as assigning over a running std::thread ends the program.
    m_thread = std::thread(&ScriptedServer::Run, this);
    return true;
}

void ScriptedServer::Enqueue(Action action)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_actions.push_back(std::move(action));
    }
    m_changed.notify_all();
}

template <typename Predicate>
bool ScriptedServer::WaitFor(DWORD milliseconds, Predicate predicate)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate runs with m_mutex held, so it reads the shared state directly and must not
    // lock again. On a timeout its value at that moment is the result.
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), predicate);
}

void ScriptedServer::Run()
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
        }
        // Read without the lock: while this thread runs, no other thread changes m_client.
        if (m_client == INVALID_SOCKET)
            AcceptClient();
        else
            ServeClient();
    }
}

void ScriptedServer::AcceptClient()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_listener, &readable);
    // Five milliseconds at most, so Run gets back to checking m_stop while no client comes.
    timeval wait = { 0, 5000 };
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return;
    const SOCKET client = accept(m_listener, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    const BOOL on = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // Every connection starts plain, as the client's does.
    m_coding.Reset();
    m_held.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = client;
    m_clientClosed = false;
    ++m_acceptCount;
    m_changed.notify_all();
}

void ScriptedServer::ServeClient()
{
    for (;;)
    {
        Action action;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // After a close, the remaining actions stay queued for the next client.
            if (m_actions.empty() || m_client == INVALID_SOCKET)
                break;
            action = std::move(m_actions.front());
            m_actions.pop_front();
            // Set under the same lock as the pop; otherwise WaitIdle could see an empty queue
            // while the action has yet to run.
            m_busy = true;
        }
        action();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_busy = false;
        }
        m_changed.notify_all();
    }
    if (m_client != INVALID_SOCKET)
        ReadClient();
}

void ScriptedServer::ReadClient()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_client, &readable);
    timeval wait = { 0, 2000 };
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return;
    const int received = recv(m_client, reinterpret_cast<char*>(m_coding.GetFreeTail()), m_coding.GetFreeLength(), 0);
    if (received <= 0)
    {
        // An orderly close and a receive error count alike. DropClient locks m_mutex itself, so
        // the lock here is taken after it. CloseClient leaves m_clientClosed alone: the flag tells
        // of an end seen while reading.
        DropClient();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clientClosed = true;
        m_changed.notify_all();
        return;
    }
    m_coding.Commit(received);
    Received record;
    while (m_coding.NextPacket(&record) == 1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(std::move(record));
        m_changed.notify_all();
    }
}

void ScriptedServer::DropClient()
{
    if (m_client == INVALID_SOCKET)
        return;
    closesocket(m_client);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = INVALID_SOCKET;
}

void ScriptedServer::WriteAll(const uint8_t* bytes, size_t length)
{
    while (length > 0 && m_client != INVALID_SOCKET)
    {
        // send may take fewer bytes than offered, so the rest is offered again; on an error the
        // remainder is dropped without a report.
        const int sent = send(m_client, reinterpret_cast<const char*>(bytes), int(length), 0);
        if (sent <= 0)
            return;
        bytes += sent;
        length -= size_t(sent);
    }
}

void ScriptedServer::SendKeyPlain()
{
    Enqueue([this] { WriteAll(m_coding.KeyPlain()); });
}

void ScriptedServer::SendKeyXor(uint32_t clientSendKey, uint32_t clientReceiveKey, int32_t clientSendRow,
                                int32_t clientReceiveRow)
{
    Enqueue([=] { WriteAll(m_coding.KeyXor(clientSendKey, clientReceiveKey, clientSendRow, clientReceiveRow)); });
}

void ScriptedServer::SendKeyBlowFish(const uint8_t clientSendKey[16], const uint8_t clientReceiveKey[16])
{
    // The parameters are plain pointers, so the keys are copied here: the caller's arrays may be
    // gone when the action runs.
    std::vector<uint8_t> sendKey(clientSendKey, clientSendKey + 16);
    std::vector<uint8_t> receiveKey(clientReceiveKey, clientReceiveKey + 16);
    Enqueue([=] { WriteAll(m_coding.KeyBlowFish(sendKey.data(), receiveKey.data())); });
}

void ScriptedServer::Send(std::vector<Packet> packets, int holdBack)
{
    Enqueue(
        [this, packets, holdBack]() mutable
        {
            std::vector<uint8_t> bytes;
            for (Packet& entry : packets)
                m_coding.Encode(&entry.packet, entry.breakCheckSum, &bytes);
            // Ten bytes with holdBack 3 send seven and keep three; with holdBack 20 all ten are
            // kept. The assign below replaces what an earlier Send held, so ReleaseHeld has to be
            // queued before the next Send.
            const size_t kept = holdBack > 0 ? (size_t(holdBack) < bytes.size() ? size_t(holdBack) : bytes.size()) : 0;
            m_held.assign(bytes.end() - kept, bytes.end());
            WriteAll(bytes.data(), bytes.size() - kept);
        });
}

void ScriptedServer::ReleaseHeld()
{
    Enqueue(
        [this]
        {
            WriteAll(m_held.data(), m_held.size());
            m_held.clear();
        });
}

void ScriptedServer::AwaitCommand(int16_t command, DWORD milliseconds, size_t count)
{
    Enqueue(
        [this, command, milliseconds, count]
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            while (std::chrono::steady_clock::now() < deadline && m_client != INVALID_SOCKET)
            {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Counts from the start of m_received, so packets that came before this action
                    // count too: 2001, 2003, 2001 meets a count of 2 for 2001 at the third record.
                    size_t seen = 0;
                    for (const Received& record : m_received)
                    {
                        if (record.command == command && ++seen == count)
                            return;
                    }
                }
                // This action occupies the server thread, so it has to read the client itself or
                // no new packet would be recorded.
                ReadClient();
            }
        });
}

void ScriptedServer::SendRaw(std::vector<uint8_t> bytes)
{
    Enqueue([this, bytes] { WriteAll(bytes.data(), bytes.size()); });
}

void ScriptedServer::CloseClient()
{
    Enqueue(
        [this]
        {
            if (m_client != INVALID_SOCKET)
                shutdown(m_client, SD_SEND);
            DropClient();
        });
}

bool ScriptedServer::WaitIdle(DWORD milliseconds)
{
    // Actions run once a client is there, so without one a non-empty queue makes this time out
    // with false.
    return WaitFor(milliseconds, [this] { return m_actions.empty() && !m_busy; });
}

bool ScriptedServer::WaitForPackets(size_t count, DWORD milliseconds)
{
    // m_received is kept from one connection to the next, so count covers the server's whole life.
    return WaitFor(milliseconds, [this, count] { return m_received.size() >= count; });
}

bool ScriptedServer::ExpectCommands(const std::vector<int16_t>& commands, DWORD milliseconds)
{
    if (!WaitForPackets(commands.size(), milliseconds))
        return false;
    // The wait has released the lock, but m_received only grows, so the entries compared are still
    // there. Packets beyond the list are ignored: { 2001 } matches 2001, 2002.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < commands.size(); ++i)
    {
        if (m_received[i].command != commands[i])
            return false;
    }
    return true;
}

std::vector<ScriptedServer::Received> ScriptedServer::GetReceived()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

bool ScriptedServer::WaitForClientClose(DWORD milliseconds)
{
    return WaitFor(milliseconds, [this] { return m_clientClosed; });
}

int ScriptedServer::GetAcceptCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_acceptCount;
}
