/*
 * Runs a TCP server for one client at a time on the loopback address, driven by a script of queued
 * actions. The test's thread queues sends, key changes and closes; a worker thread accepts a
 * client, runs the actions in order and reads packets in between. The coders, the held bytes and
 * the serial index are used by the worker without a lock. The queue, the received records and the
 * flags are guarded by the mutex, and changes to them signal the condition that the wait methods
 * sleep on. Listen starts the worker, so actions stay queued until it has succeeded and a client
 * has connected.
 */
#include "ScriptedServer.h"

#include "CReceivePacket.h"
#include "PacketCodecTables.h"

#include <chrono>
#include <cstring>

WinsockSession::WinsockSession()
{
    WSADATA data;
    m_Started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession()
{
    // Each successful WSAStartup needs exactly one WSACleanup, and a failed one needs none.
    if (m_Started)
        WSACleanup();
}

ScriptedServer::ScriptedServer()
    : m_Listener(INVALID_SOCKET), m_Client(INVALID_SOCKET), m_Port(0), m_Busy(false), m_Stop(false),
      m_ClientClosed(false), m_AcceptCount(0), m_SendCoder(new CPacketBuffer), m_ReceiveCoder(new CPacketBuffer),
      m_ReceiveSerialIndex(0)
{
}

ScriptedServer::~ScriptedServer()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    // The worker uses the sockets and coders without a lock, so it must end before they are
    // released. It looks at the stop flag only between rounds, so a running AwaitCommand can hold
    // this up until its time-out. The thread is not joinable if Listen never got as far as
    // starting it.
    if (m_Thread.joinable())
        m_Thread.join();
    DropClient();
    if (m_Listener != INVALID_SOCKET)
        closesocket(m_Listener);
    delete m_SendCoder;
    delete m_ReceiveCoder;
}

bool ScriptedServer::Listen()
{
    m_Listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (m_Listener == INVALID_SOCKET)
        return false;
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back, so servers
    // running side by side do not collide.
    local.sin_port = 0;
    int length = sizeof local;
    if (bind(m_Listener, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        listen(m_Listener, 4) == SOCKET_ERROR ||
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR)
        return false;
    m_Port = ntohs(local.sin_port);
    // Started last, once the listener and the port that the worker and the test rely on are in
    // place.
    m_Thread = std::thread(&ScriptedServer::Run, this);
    return true;
}

void ScriptedServer::Enqueue(Action action)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Actions.push_back(std::move(action));
    }
    m_Changed.notify_all();
}

template <typename Predicate>
bool ScriptedServer::WaitFor(DWORD milliseconds, Predicate predicate)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate runs with the mutex held: it may read the guarded fields but must not lock the
    // mutex again.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), predicate);
}

void ScriptedServer::Run()
{
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Stop)
                return;
        }
        // Read without the lock, because while the worker runs it is the only thread that changes
        // the client socket.
        if (m_Client == INVALID_SOCKET)
            AcceptClient();
        else
            ServeClient();
    }
}

void ScriptedServer::AcceptClient()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_Listener, &readable);
    // 5000 microseconds: the wait is kept to 5 ms so that the loop soon sees a stop request.
    timeval wait = { 0, 5000 };
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return;
    const SOCKET client = accept(m_Listener, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    const BOOL on = TRUE;
    // Turns off the delay that merges small writes, so a short or partial message leaves at once.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // Every connection starts plain, as the client's does.
    for (CPacketBuffer* coder : { m_SendCoder, m_ReceiveCoder })
    {
        coder->SetMode(CPacketCoder::kModePlain);
        coder->SetSerialRow(-1);
        coder->Clear();
    }
    m_ReceiveSerialIndex = 0;
    m_Held.clear();
    // The client is announced only after the coders are reset. The closed flag describes the
    // current client and starts over here, while the accept count runs on across connections.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Client = client;
    m_ClientClosed = false;
    ++m_AcceptCount;
    m_Changed.notify_all();
}

void ScriptedServer::ServeClient()
{
    for (;;)
    {
        Action action;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // The client is checked again before each action because the last one may have closed
            // it. The remaining actions then wait for the next connection.
            if (m_Actions.empty() || m_Client == INVALID_SOCKET)
                break;
            action = std::move(m_Actions.front());
            m_Actions.pop_front();
            // Set under the same lock that empties the queue, so WaitIdle cannot see an empty
            // queue while its last action is still to run.
            m_Busy = true;
        }
        // Runs without the mutex, since actions such as AwaitCommand and CloseClient lock it
        // themselves and it is not recursive.
        action();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Busy = false;
        }
        m_Changed.notify_all();
    }
    if (m_Client != INVALID_SOCKET)
        ReadClient();
}

void ScriptedServer::ReadClient()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_Client, &readable);
    // 2 ms, so a newly queued action does not wait long behind a silent client.
    timeval wait = { 0, 2000 };
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return;
    const int received = recv(m_Client, reinterpret_cast<char*>(m_ReceiveCoder->GetFreeTail()),
                              m_ReceiveCoder->GetFreeLength(), 0);
    // Zero means the client closed its side and a negative value is an error; both end the
    // connection.
    if (received <= 0)
    {
        // Comes before the lock below because DropClient takes the same mutex.
        DropClient();
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ClientClosed = true;
        m_Changed.notify_all();
        return;
    }
    m_ReceiveCoder->Commit(received);
    CReceivePacket packet;
    // One read can bring several packets, so the loop goes on as long as the coder yields one.
    while (m_ReceiveCoder->GetPacket(&packet) == 1)
    {
        Received record;
        record.command = packet.GetCommand();
        record.serial = packet.GetSerial();
        record.body.assign(packet.GetBuffer() + kPacketHeaderSize, packet.GetBuffer() + packet.GetPacketLength());
        record.checkSumOk = packet.CalcCheckSum() == packet.GetCheckSum();
        const int row = m_ReceiveCoder->GetSerialRow();
        // Without a serial row there is no sequence to follow, and the serial must be 0.
        if (row < 0)
        {
            record.serialOk = record.serial == 0;
        }
        else
        {
            record.serialOk = record.serial == PacketCodecTables::kSerialTable[row][m_ReceiveSerialIndex];
            // The index moves on only after a match, so after a wrong serial the same table entry
            // is still expected. It wraps to 0 after the last column.
            if (record.serialOk)
                m_ReceiveSerialIndex = (m_ReceiveSerialIndex + 1) % PacketCodecTables::kSerialColumnCount;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Received.push_back(std::move(record));
        m_Changed.notify_all();
    }
}

void ScriptedServer::DropClient()
{
    if (m_Client == INVALID_SOCKET)
        return;
    closesocket(m_Client);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Client = INVALID_SOCKET;
}

void ScriptedServer::WriteAll(const uint8_t* bytes, size_t length)
{
    // A send may take only part of the bytes, so the rest is offered again. On an error the
    // remainder is given up without a report to the caller.
    while (length > 0 && m_Client != INVALID_SOCKET)
    {
        const int sent = send(m_Client, reinterpret_cast<const char*>(bytes), int(length), 0);
        if (sent <= 0)
            return;
        bytes += sent;
        length -= size_t(sent);
    }
}

void ScriptedServer::SendKeyMessage(const CSendPacket& key)
{
    // A copy, because AddPacket is given a packet it may change. Callers switch the coders only
    // after this returns, so the key message itself still goes out in the old mode.
    CSendPacket message(key);
    m_SendCoder->Clear();
    if (m_SendCoder->AddPacket(&message) == 1)
        WriteAll(m_SendCoder->GetData(), size_t(m_SendCoder->GetLength()));
    m_SendCoder->Clear();
}

void ScriptedServer::SendKeyPlain()
{
    Enqueue([this] {
        // The mode's value doubles as the command of the key message.
        SendKeyMessage(CSendPacket(CPacketCoder::kModePlain));
        m_SendCoder->SetMode(CPacketCoder::kModePlain);
        m_ReceiveCoder->SetMode(CPacketCoder::kModePlain);
    });
}

void ScriptedServer::SendKeyXor(uint32_t clientSendKey, uint32_t clientReceiveKey, int32_t clientSendRow,
                                int32_t clientReceiveRow)
{
    Enqueue([=] {
        CSendPacket key(CPacketCoder::kModeXor);
        key.AddInt(int32_t(clientSendKey));
        key.AddInt(int32_t(clientReceiveKey));
        key.AddInt(clientSendRow);
        key.AddInt(clientReceiveRow);
        SendKeyMessage(key);
        m_SendCoder->SetMode(CPacketCoder::kModeXor);
        // The keys cross over: what the client receives with, the server sends with. For a client
        // send key of 5 and receive key of 9, the server encodes with 9 and decodes with 5. The
        // serial rows cross in the same way.
        m_SendCoder->SetXorKey(clientReceiveKey);
        m_SendCoder->SetSerialRow(clientReceiveRow);
        m_ReceiveCoder->SetMode(CPacketCoder::kModeXor);
        m_ReceiveCoder->SetXorKey(clientSendKey);
        m_ReceiveCoder->SetSerialRow(clientSendRow);
        m_ReceiveSerialIndex = 0;
    });
}

void ScriptedServer::SendKeyBlowFish(const uint8_t clientSendKey[16], const uint8_t clientReceiveKey[16])
{
    // Copied now because the action runs later on the worker, when the caller's arrays may be
    // gone.
    std::vector<uint8_t> sendKey(clientSendKey, clientSendKey + 16);
    std::vector<uint8_t> receiveKey(clientReceiveKey, clientReceiveKey + 16);
    Enqueue([=] {
        CSendPacket key(CPacketCoder::kModeBlowFish);
        key.AddData(sendKey.data(), 16);
        key.AddData(receiveKey.data(), 16);
        SendKeyMessage(key);
        m_SendCoder->SetMode(CPacketCoder::kModeBlowFish);
        m_SendCoder->SetKey(receiveKey.data(), 16);
        m_ReceiveCoder->SetMode(CPacketCoder::kModeBlowFish);
        m_ReceiveCoder->SetKey(sendKey.data(), 16);
    });
}

void ScriptedServer::Send(std::vector<Packet> packets, int holdBack)
{
    // Mutable, since serials and checksums are written into the captured packets.
    Enqueue([this, packets, holdBack]() mutable {
        std::vector<uint8_t> bytes;
        for (Packet& entry : packets)
        {
            CSendPacket& packet = entry.packet;
            int16_t serial = packet.GetSerial();
            m_SendCoder->GetNextSerial(&serial);
            packet.SetSerial(serial);
            packet.SetCheckSum();
            // Done after SetCheckSum, which would otherwise run over the altered packet.
            if (entry.breakCheckSum)
                packet.GetBuffer()[2] ^= 0x5A;
            m_SendCoder->Clear();
            // Each packet is encoded alone and appended, so the whole batch is written as one
            // block.
            if (m_SendCoder->AddPacket(&packet) == 1)
                bytes.insert(bytes.end(), m_SendCoder->GetData(), m_SendCoder->GetData() + m_SendCoder->GetLength());
        }
        m_SendCoder->Clear();
        // Holding back 3 of 20 bytes sends 17 and keeps 3; asking for 50 keeps all 20, and zero or
        // less keeps none. Each Send replaces the held bytes, so ReleaseHeld belongs before the
        // next one.
        const size_t kept = holdBack > 0 ? (size_t(holdBack) < bytes.size() ? size_t(holdBack) : bytes.size()) : 0;
        m_Held.assign(bytes.end() - kept, bytes.end());
        WriteAll(bytes.data(), bytes.size() - kept);
    });
}

void ScriptedServer::ReleaseHeld()
{
    Enqueue([this] {
        WriteAll(m_Held.data(), m_Held.size());
        m_Held.clear();
    });
}

// Holds up the script, not the caller: later actions wait until the command has come. A packet
// recorded earlier also counts, and after a time-out the script simply carries on.
void ScriptedServer::AwaitCommand(int16_t command, DWORD milliseconds)
{
    Enqueue([this, command, milliseconds] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline && m_Client != INVALID_SOCKET)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                for (const Received& record : m_Received)
                {
                    if (record.command == command)
                        return;
                }
            }
            // The worker is busy with this action, so it has to do its own reading here or the
            // awaited packet would not be recorded.
            ReadClient();
        }
    });
}

void ScriptedServer::SendRaw(std::vector<uint8_t> bytes)
{
    // Bypasses the coder: the bytes go out exactly as given, and the serial sequence does not
    // move.
    Enqueue([this, bytes] { WriteAll(bytes.data(), bytes.size()); });
}

void ScriptedServer::CloseClient()
{
    Enqueue([this] {
        if (m_Client != INVALID_SOCKET)
            shutdown(m_Client, SD_SEND);
        DropClient();
    });
}

bool ScriptedServer::WaitIdle(DWORD milliseconds)
{
    // True means the actions have run, not that the client has read their bytes. With no client
    // connected, queued actions do not run and the wait times out.
    return WaitFor(milliseconds, [this] { return m_Actions.empty() && !m_Busy; });
}

bool ScriptedServer::WaitForPackets(size_t count, DWORD milliseconds)
{
    // A new connection does not clear the records, so packets from earlier ones count too.
    return WaitFor(milliseconds, [this, count] { return m_Received.size() >= count; });
}

bool ScriptedServer::ExpectCommands(const std::vector<int16_t>& commands, DWORD milliseconds)
{
    if (!WaitForPackets(commands.size(), milliseconds))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Compares only the first entries, in order: further packets do not make it fail, and an empty
    // list succeeds at once.
    for (size_t i = 0; i < commands.size(); ++i)
    {
        if (m_Received[i].command != commands[i])
            return false;
    }
    return true;
}

std::vector<ScriptedServer::Received> ScriptedServer::GetReceived()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Received;
}

bool ScriptedServer::WaitForClientClose(DWORD milliseconds)
{
    return WaitFor(milliseconds, [this] { return m_ClientClosed; });
}

int ScriptedServer::GetAcceptCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_AcceptCount;
}
