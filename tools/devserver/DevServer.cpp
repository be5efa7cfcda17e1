/*
 * Runs a scripted development server on the loopback address: it accepts game clients over TCP,
 * reads datagrams, and answers them from a script, shared rooms, matches and injected faults.
 * Start must succeed first; after that Run, or a caller, repeats Step, which does the server's own
 * due work and then waits for sockets. A received packet goes from Read to Handle, which passes it
 * to the rooms, the matches or the script, and their answers go out through SendPacket and
 * WriteAll. Close only flags a connection, and RemoveClosed erases it later, so pointers held
 * while a packet is handled stay valid. Note timestamps each transcript line.
 */
#include "tools/devserver/DevServer.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CUDPPacketBuffer.h"
#include "tools/devserver/DevFaults.h"
#include "tools/devserver/ServerCoding.h"

#include <algorithm>
#include <cstring>

using namespace GameProtocol;

namespace
{
// The user id that opens a login record (UTF-16, zero-terminated), as printable ASCII: any other
// unit shows as '?'; a record without a terminator gives what it holds.
std::string LoginUserId(const std::vector<uint8_t>& body)
{
    std::string userId;
    // The bound at + 1 leaves out an odd last byte, which is only half a unit, and keeps an empty
    // body from being read.
    for (size_t at = 0; at + 1 < body.size(); at += 2)
    {
        const unsigned unit = body[at] | (unsigned(body[at + 1]) << 8);
        if (unit == 0)
            break;
        // The quote is masked as well because Log sets the id between quotes.
        userId += unit >= 0x20 && unit < 0x7F && unit != '"' ? char(unit) : '?';
    }
    return userId;
}

// Milliseconds Run offers to each Step, which itself waits 10 at most.
const uint32_t kLongestStep = 50;
// select takes at most FD_SETSIZE sockets; the listeners need their share.
const size_t kMaxConnections = FD_SETSIZE - DevScript::kMaxServers;

// Two lowercase digits for each byte, high half first: 1F A0 becomes "1fa0", and no bytes give an
// empty text.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t value : bytes)
    {
        text += digits[value >> 4];
        text += digits[value & 15];
    }
    return text;
}

// These words also select servers: a handler or a fault that names a kind instead of a server is
// compared with them. Udp is the default case, so a kind added to the enum would be taken for it
// until it gets a case of its own.
const char* KindName(ScriptServer::Kind kind)
{
    switch (kind)
    {
    case ScriptServer::Login:
        return "login";
    case ScriptServer::Game:
        return "game";
    case ScriptServer::Relay:
        return "relay";
    default:
        return "udp";
    }
}
}

// A constructor has no way to return an error, so a failed WSAStartup is only remembered here and
// Start reports it.
DevServer::DevServer()
    : m_nextConnectionId(1), m_startTick(0), m_lastActivity(0), m_lastClose(0), m_everConnected(false),
      m_transcriptFile(nullptr), m_winsockStarted(false), m_faults(new DevFaults)
{
    WSADATA data;
    m_winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

DevServer::~DevServer()
{
    // A closed connection already gave up its socket in Close. Windows may have handed the same
    // handle value out again, so it must not be closed twice.
    for (std::unique_ptr<Connection>& connection : m_connections)
    {
        if (!connection->closed)
            closesocket(connection->socket);
    }
    for (const Listener& listener : m_listeners)
        closesocket(listener.socket);
    if (m_transcriptFile)
        fclose(m_transcriptFile);
    // Balances a successful WSAStartup only, and comes after the closesocket calls above, which
    // need Winsock running.
    if (m_winsockStarted)
        WSACleanup();
}

// The clock from the options, when there is one, replaces the system tick for all timing here.
// Ticks are 32-bit milliseconds and wrap after about 49.7 days, so times are compared by their
// difference, not by their size.
uint32_t DevServer::Now() const
{
    return m_options.clock != nullptr ? m_options.clock->Now() : GetTickCount();
}

// Stops at the first failure with the reason in error. Listeners bound by then stay open until the
// destructor closes them.
bool DevServer::Start(const DevScript& script, const DevServerOptions& options, std::string* error)
{
    m_script = script;
    m_options = options;
    // An idle or lifetime limit of 0 in the options means that the script's own limit holds.
    if (m_options.idleLimit == 0)
        m_options.idleLimit = m_script.m_idleLimit;
    if (m_options.lifetimeLimit == 0)
        m_options.lifetimeLimit = m_script.m_lifetimeLimit;
    if (!m_winsockStarted)
    {
        *error = "Winsock did not start";
        return false;
    }
    // The faults are read before any port is bound, so a fault text that cannot be read fails the
    // start without opening a socket.
    for (const std::string& fault : m_options.faults)
    {
        if (!m_faults->AddRequestFault(fault, error))
            return false;
    }
    m_faults->SetCuePath(m_options.cuePath);
    for (size_t i = 0; i < m_script.m_servers.size(); ++i)
    {
        if (!Bind(i, error))
            return false;
    }
    if (!m_options.transcriptPath.empty())
    {
        m_transcriptFile = fopen(m_options.transcriptPath.c_str(), "w");
        if (!m_transcriptFile)
        {
            *error = "cannot write the transcript " + m_options.transcriptPath;
            return false;
        }
    }
    if (m_script.m_sharedRooms)
        m_rooms.reset(new DevRooms(m_script.m_characters, m_script.m_roomGames, m_script.m_roomRelay));
    // ScriptBodies fills in port fields through GetPort, so this has to come after the Bind loop.
    if (!m_options.hostile.empty())
        m_hostile.reset(new DevHostileRun(m_options.hostile, ScriptBodies()));
    // Note counts its stamps from m_startTick, so it is set before the first line is noted. The
    // idle time also runs from here, which lets a server nobody connects to end by itself.
    m_startTick = Now();
    m_lastActivity = m_startTick;
    for (const Listener& listener : m_listeners)
    {
        const ScriptServer& server = m_script.m_servers[listener.server];
        // The listener's port is the one really bound, so a server with a free port shows its
        // usable number here.
        Note(std::string(KindName(server.kind)) + " server " + server.name +
             " on 127.0.0.1:" + std::to_string(listener.port));
    }
    for (const std::string& fault : m_options.faults)
        Note("fault: " + fault);
    if (!m_options.cuePath.empty())
        Note("cue file: " + m_options.cuePath);
    return true;
}

bool DevServer::ReadConfigPort(uint16_t* port, std::string* error) const
{
    char fullPath[MAX_PATH];
    // GetPrivateProfileIntA looks for a bare file name in the Windows directory, not the current
    // one, so the path is made absolute first.
    const DWORD length = GetFullPathNameA(m_options.configPath.c_str(), MAX_PATH, fullPath, nullptr);
    // GetFullPathNameA returns 0 on failure and the size it needs when the buffer is too small.
    // The file is checked by hand because the profile call reports a missing file only as its
    // default value.
    if (length == 0 || length >= MAX_PATH || GetFileAttributesA(fullPath) == INVALID_FILE_ATTRIBUTES)
    {
        *error = "cannot read the settings file " + m_options.configPath;
        return false;
    }
    // A missing key gives the default 0, which the range check refuses. The check comes before the
    // cast to 16 bits, where 65537 would turn into port 1.
    const UINT value = GetPrivateProfileIntA("ServerInfo", "Port_1", 0, fullPath);
    if (value < 1 || value > 65535)
    {
        *error = m_options.configPath + " names no login port ([ServerInfo] Port_1)";
        return false;
    }
    *port = uint16_t(value);
    return true;
}

// Opens one listener for the server at this index of the script and records its real port. On
// failure nothing is added to m_listeners and the socket is closed again.
bool DevServer::Bind(size_t serverIndex, std::string* error)
{
    const ScriptServer& server = m_script.m_servers[serverIndex];
    // Port 0 lets the system pick a free one. It is also the starting value for a config port,
    // which ReadConfigPort then replaces.
    uint16_t port = server.portKind == ScriptServer::FixedPort ? server.port : 0;
    if (server.portKind == ScriptServer::ConfigPort && !ReadConfigPort(&port, error))
        return false;
    const bool datagram = server.kind == ScriptServer::Udp;
    SOCKET socketHandle =
        datagram ? socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP) : socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socketHandle == INVALID_SOCKET)
    {
        *error = "no socket for server " + server.name;
        return false;
    }
    // Another program on the port must make the start fail, not share the port.
    const BOOL exclusive = TRUE;
    setsockopt(socketHandle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    // Bound to loopback, so only programs on this machine can reach the server.
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    int length = sizeof local;
    // A datagram socket is ready once bound and must not be listened on. getsockname reads the
    // address back because with port 0 only the system knows the number it chose.
    if (bind(socketHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        (!datagram && listen(socketHandle, 8) == SOCKET_ERROR) ||
        getsockname(socketHandle, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR)
    {
        *error = "port " + std::to_string(port) + " of server " + server.name + " is in use (error " +
                 std::to_string(WSAGetLastError()) + ")";
        closesocket(socketHandle);
        return false;
    }
    m_listeners.push_back({ socketHandle, serverIndex, ntohs(local.sin_port) });
    return true;
}

// Gives 0 when no listener has the name. AddFields writes this number into a packet's port field,
// which is how a client is told where the next server is.
uint16_t DevServer::GetPort(const std::string& name) const
{
    for (const Listener& listener : m_listeners)
    {
        if (m_script.m_servers[listener.server].name == name)
            return listener.port;
    }
    return 0;
}

// Asks the sockets themselves. One that cannot answer is left out, so the list can be shorter than
// the listeners.
std::vector<sockaddr_in> DevServer::GetBoundAddresses() const
{
    std::vector<sockaddr_in> addresses;
    for (const Listener& listener : m_listeners)
    {
        sockaddr_in address = {};
        int length = sizeof address;
        if (getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length) != SOCKET_ERROR)
            addresses.push_back(address);
    }
    return addresses;
}

// Blocks until the server ends. Step returns false only once CheckEnd has set the reason, so the
// result is "lifetime", "idle" or "done".
std::string DevServer::Run()
{
    while (Step(kLongestStep))
    {
    }
    return m_endReason;
}

// One turn of the server: cues, due script actions, matches and the hostile run come first, then
// one short wait for sockets and the reading of those that are ready. It returns false once the
// server has ended, and on each call after that.
bool DevServer::Step(uint32_t milliseconds)
{
    if (!m_endReason.empty())
        return false;
    ApplyCues();
    for (std::unique_ptr<Connection>& connection : m_connections)
        RunPending(connection.get());
    UpdateMatches();
    if (m_hostile)
        m_hostile->Update(Now(), this);
    // Must come before the set is filled: the loop below adds each connection without looking at
    // its closed flag, and a closed handle in the set makes select fail for all of them.
    RemoveClosed();
    if (CheckEnd())
        return false;

    fd_set readable;
    FD_ZERO(&readable);
    for (const Listener& listener : m_listeners)
        FD_SET(listener.socket, &readable);
    for (const std::unique_ptr<Connection>& connection : m_connections)
        FD_SET(connection->socket, &readable);
    for (const auto& proxy : m_proxies)
        proxy.second->AddToSet(&readable);
    // A script's wait must not be overslept by much.
    const uint32_t step = std::min<uint32_t>(milliseconds, 10);
    // The timeval takes seconds and microseconds, so a step of 10 milliseconds becomes 10000.
    timeval wait = { 0, long(step) * 1000 };
    // After an error the set still holds all sockets, and reading one with no data would block the
    // whole server. Emptying it makes the checks below skip them.
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        FD_ZERO(&readable);
    // Served on each turn, also after a timeout when the set is empty, so the proxies get the
    // current time even without traffic.
    for (const auto& proxy : m_proxies)
        proxy.second->Serve(readable, Now());
    for (const Listener& listener : m_listeners)
    {
        if (!FD_ISSET(listener.socket, &readable))
            continue;
        if (m_script.m_servers[listener.server].kind == ScriptServer::Udp)
            ReadDatagram(listener);
        else
            Accept(listener);
    }
    for (size_t i = 0; i < m_connections.size(); ++i)
    {
        Connection* connection = m_connections[i].get();
        // A connection can be closed earlier in the same step, for example by a failed send while
        // another client's packet was handled. Its handle must not be read any more.
        if (!connection->closed && FD_ISSET(connection->socket, &readable))
            Read(connection);
    }
    RemoveClosed();
    return !CheckEnd();
}

// Sets the end reason when a limit is reached; if several are reached at once, lifetime goes
// before idle and idle before done. The unsigned differences stay right across the tick's wrap:
// from 0xFFFFFFF0 to 0x10 is 32 milliseconds.
bool DevServer::CheckEnd()
{
    const uint32_t now = Now();
    if (now - m_startTick >= m_options.lifetimeLimit)
        m_endReason = "lifetime";
    else if (now - m_lastActivity >= m_options.idleLimit)
        m_endReason = "idle";
    else if (m_everConnected && m_connections.empty() && now - m_lastClose >= m_script.m_linger)
        m_endReason = "done";
    if (m_endReason.empty())
        return false;
    // EndProxy erases the entry, so taking index 0 again and again empties the list. Each proxy's
    // summary thus stands in the transcript before the closing line.
    while (!m_proxies.empty())
        EndProxy(0, "the server ends");
    Note("ended: " + m_endReason);
    return true;
}

void DevServer::Accept(const Listener& listener)
{
    const SOCKET client = accept(listener.socket, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    // A socket beyond what an fd_set holds could not be waited on, so the client is accepted and
    // closed at once rather than left in the queue.
    if (m_connections.size() >= kMaxConnections)
    {
        closesocket(client);
        Note(m_script.m_servers[listener.server].name + " refused a connection: too many clients");
        return;
    }
    // Turns off Nagle's algorithm, which would hold back small packets while earlier data is not
    // yet acknowledged.
    const BOOL on = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    std::unique_ptr<Connection> connection(new Connection{ m_nextConnectionId++,
                                                           client,
                                                           listener.server,
                                                           std::unique_ptr<ServerCoding>(new ServerCoding),
                                                           {},
                                                           0,
                                                           false,
                                                           0,
                                                           false,
                                                           {} });
    m_everConnected = true;
    m_lastActivity = Now();
    // The pointer is taken before the move. It stays valid as the vector grows, since the vector
    // holds only the owning pointers, not the connections.
    Connection* added = connection.get();
    m_connections.push_back(std::move(connection));
    Note(Label(*added) + " connected");
    // Every connection starts plain; its key message chooses the script's coding.
    std::vector<uint8_t> key;
    const char* coding = "plain";
    switch (m_script.m_coding)
    {
    case DevScript::CodingXor:
        key = added->coding->KeyXor(m_script.m_xorKeys[0], m_script.m_xorKeys[1], m_script.m_serialRows[0],
                                    m_script.m_serialRows[1]);
        coding = "xor";
        break;
    case DevScript::CodingBlowFish:
        key = added->coding->KeyBlowFish(m_script.m_blowFishKeys[0], m_script.m_blowFishKeys[1]);
        coding = "blowfish";
        break;
    default:
        key = added->coding->KeyPlain();
        break;
    }
    // The key message goes out as it is, without SendPacket's coding or its silence check. It has
    // to precede the packets of the connect handlers queued below, which are already coded with
    // the new key.
    WriteAll(added, key);
    Note(Label(*added) + " -> key message, " + coding);
    // Connecting brings no request, so the handlers get an empty body: one that asks for certain
    // first bytes or for a field is not chosen.
    QueueHandlers(added, true, 0, std::vector<uint8_t>());
}

// Receives straight into the free space of the connection's coding, then handles each packet that
// is complete by then. TCP keeps no packet borders, so one read may bring several packets or only
// a part of one, which waits there for the next read.
void DevServer::Read(Connection* connection)
{
    const int received = recv(connection->socket, reinterpret_cast<char*>(connection->coding->GetFreeTail()),
                              connection->coding->GetFreeLength(), 0);
    // 0 is an orderly end from the client and a negative result an error. Both count as the client
    // leaving.
    if (received <= 0)
    {
        Close(connection, "left");
        return;
    }
    m_lastActivity = Now();
    connection->coding->Commit(received);
    for (;;)
    {
        ServerPacket packet;
        const int result = connection->coding->NextPacket(&packet);
        if (result == 0)
            return;
        if (result < 0)
        {
            Note(Label(*connection) + " <- malformed stream, its bytes dropped");
            return;
        }
        Handle(connection, packet);
        // Handling a packet can close the connection, by a script's close or by a fault. Packets
        // still buffered are then left unhandled.
        if (connection->closed)
            return;
    }
}

// The order matters. A packet that is damaged, or that comes from a silenced connection, is logged
// and goes no further; a fault on the request replaces every answer. What remains may reach
// several parties in turn: relay, hit points, rooms, matches, script and hostile run.
void DevServer::Handle(Connection* connection, const ServerPacket& packet)
{
    const char* note = nullptr;
    if (!packet.checkSumOk)
        note = "bad checksum, dropped";
    else if (!packet.serialOk)
        note = "bad serial, dropped";
    if (note == nullptr && m_faults->IsSilenced(connection->id))
        note = "silenced, not answered";
    Log(Label(*connection), "<-", packet.command, packet.body, note);
    if (note)
        return;
    const ScriptServer& server = m_script.m_servers[connection->server];
    if (const DevFault* fault = m_faults->FindRequestFault(server.name, KindName(server.kind), packet.command))
    {
        ApplyFault(connection, *fault, "on " + GetCommandName(packet.command));
        return;
    }
    if (m_script.m_servers[connection->server].kind == ScriptServer::Relay)
        HandleRelay(connection, packet);
    const bool game = m_script.m_servers[connection->server].kind == ScriptServer::Game;
    // A match answers its members' hit-point changes to all of them.
    bool matchHitPoints = false;
    // True as soon as one match takes the hit-point changes of this connection. The server's own
    // answer is then left out, so the client does not get two results for one change.
    for (const std::unique_ptr<DevMatch>& match : m_matches)
        matchHitPoints = matchHitPoints || match->TakesHitPoints(connection->id);
    if (game && packet.command == kHitPointChange && !matchHitPoints)
        AnswerHitPointChange(connection, packet.body);
    // The shared rooms answer their commands instead of the script.
    bool rooms = false;
    if (game && m_rooms && (DevRooms::Takes(packet.command) || packet.command == kCharacterLogin))
    {
        m_rooms->OnPacket(connection->id, packet.command, packet.body, this);
        // Only Takes decides whether the script stays quiet. A character login is shown to the
        // rooms in any case, and if Takes does not name it, the script's handlers still answer it.
        rooms = DevRooms::Takes(packet.command);
    }
    for (std::unique_ptr<DevMatch>& match : m_matches)
    {
        if (match->HasMember(connection->id))
            match->OnPacket(connection->id, packet.command, packet.body, Now(), this);
    }
    if (!rooms)
        QueueHandlers(connection, false, packet.command, packet.body);
    // Comes last, so the regular answers to the request have been sent or queued before the
    // hostile run hears of it.
    if (game && m_hostile)
        m_hostile->OnRequest(connection->id, packet.command, Now(), this);
}

// Passes a client's wrapped packet on to the other joined connections of the same relay server and
// group; the sender gets no copy. Nothing is passed on before the client has joined.
void DevServer::HandleRelay(Connection* connection, const ServerPacket& packet)
{
    if (packet.command == kRelayJoin || packet.command == kRelayHostJoin)
    {
        connection->relayJoined = true;
        // Without shared rooms the group keeps its initial value, so everyone who joined the same
        // relay server hears everyone else.
        if (m_rooms)
            connection->relayGroup = m_rooms->OnRelayJoin(connection->id, packet.command, packet.body, this);
        return;
    }
    if (packet.command != kRelayWrapped || !connection->relayJoined)
        return;
    // The body is a whole packet: its header's size must match what follows it.
    const std::vector<uint8_t>& body = packet.body;
    int16_t command = 0;
    // Stays -1 when the body is too short for a header, so the check below refuses it together
    // with negative sizes.
    int16_t bodySize = -1;
    if (body.size() >= size_t(kPacketHeaderSize))
    {
        memcpy(&command, body.data() + 4, 2);
        memcpy(&bodySize, body.data() + 6, 2);
    }
    if (bodySize < 0 || size_t(bodySize) + kPacketHeaderSize != body.size())
    {
        Note(Label(*connection) + " <- malformed wrapped packet, dropped");
        return;
    }
    for (std::unique_ptr<Connection>& other : m_connections)
    {
        if (other.get() == connection || other->closed || !other->relayJoined || other->server != connection->server ||
            other->relayGroup != connection->relayGroup)
            continue;
        // The inner packet is built anew rather than copied whole, so it gets a header of its own
        // and the coding of the connection it goes to.
        CSendPacket inner(command);
        inner.AddData(body.data() + kPacketHeaderSize, bodySize);
        SendPacket(other.get(), &inner);
    }
}

// Keeps a running total for each player id, shared by all the server's connections, and answers
// the sender alone. Used when no match takes the connection's changes.
void DevServer::AnswerHitPointChange(Connection* connection, const std::vector<uint8_t>& body)
{
    // u16 player id, u16 signed change, u16 source, u8 cause, f32 x, f32 z.
    const size_t kRequestSize = 15;
    if (body.size() < kRequestSize)
    {
        Note(Label(*connection) + " <- short hit-point change, not answered");
        return;
    }
    int16_t playerId = 0;
    int16_t change = 0;
    int16_t source = 0;
    memcpy(&playerId, body.data(), 2);
    memcpy(&change, body.data() + 2, 2);
    memcpy(&source, body.data() + 4, 2);
    const auto known = m_hitPoints.find(playerId);
    // A player id not seen before starts from the full starting value.
    const int before = known != m_hitPoints.end() ? known->second : kStartHitPoints;
    // The total stops at 0: 30 with a change of -50 gives 0, while 30 with +20 gives 50.
    const int after = std::max(0, before + change);
    m_hitPoints[playerId] = after;
    CSendPacket result(kHitPointResult);
    result.AddShort(playerId);
    result.AddShort(static_cast<int16_t>(after));
    // The extra field carries the source, as the petrification's damage needs it.
    result.AddShort(source);
    // Cause, x and z go back unchanged: 1 + 4 + 4 bytes from offset 6, which end exactly at the 15
    // checked above.
    result.AddData(body.data() + 6, 9);
    SendPacket(connection, &result);
}

// Takes one datagram per call, which is one whole packet. A peer hello goes to the rooms with its
// source port, and a test probe is answered over TCP.
void DevServer::ReadDatagram(const Listener& listener)
{
    CUDPPacketBuffer buffer;
    sockaddr_in source = {};
    int sourceLength = sizeof source;
    const int received =
        recvfrom(listener.socket, reinterpret_cast<char*>(buffer.GetData()), CUDPPacketBuffer::kBufferSize, 0,
                 reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (received <= 0)
        return;
    m_lastActivity = Now();
    const std::string label = m_script.m_servers[listener.server].name;
    buffer.SetLength(received);
    CReceivePacket packet;
    if (!buffer.GetPacket(&packet))
    {
        Note(label + " <- malformed datagram, dropped");
        return;
    }
    const std::vector<uint8_t> body(packet.GetBuffer() + kPacketHeaderSize,
                                    packet.GetBuffer() + packet.GetPacketLength());
    Log(label, "<-", packet.GetCommand(), body);
    if (packet.GetCommand() == kRoomPeerHello && m_rooms && source.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
        m_rooms->OnPeerHello(body, ntohs(source.sin_port), this);
    if (packet.GetCommand() != kUdpTestProbe)
        return;
    // The probe got through: the game servers tell their clients over TCP.
    for (std::unique_ptr<Connection>& connection : m_connections)
    {
        // Nothing in the datagram is used to tell which client sent it, so each open game
        // connection gets the result.
        if (connection->closed || m_script.m_servers[connection->server].kind != ScriptServer::Game)
            continue;
        CSendPacket result(kUdpTestResult);
        SendPacket(connection.get(), &result);
    }
}

// Picks the script's handlers for a connect or a command and queues their actions. With one
// handler "when i16 0 3" and one without a condition, a body starting 03 00 runs only the first
// and 04 00 only the second.
void DevServer::QueueHandlers(Connection* connection, bool onConnect, int16_t command, const std::vector<uint8_t>& body)
{
    // One copy of the body is shared by all the queued actions. A wait can delay them to a later
    // step, when the received packet no longer exists, and an echo field still needs its bytes.
    const std::shared_ptr<const std::vector<uint8_t>> request = std::make_shared<const std::vector<uint8_t>>(body);
    const ScriptServer& server = m_script.m_servers[connection->server];
    std::vector<const ScriptHandler*> fallbacks;
    const ScriptHandler* chosen = nullptr;
    for (const ScriptHandler& handler : m_script.m_handlers)
    {
        const bool forServer = handler.serverName == server.name || handler.serverName == KindName(server.kind);
        if (!forServer || handler.onConnect != onConnect || (!onConnect && handler.command != command))
            continue;
        // The size is compared first because std::equal would otherwise read past a shorter body.
        // An empty bodyStart lets every body through.
        if (body.size() < handler.bodyStart.size() ||
            !std::equal(handler.bodyStart.begin(), handler.bodyStart.end(), body.begin()))
            continue;
        if (!handler.when.present)
            fallbacks.push_back(&handler);
        else if (chosen == nullptr && handler.when.Matches(body, connection->marks))
            chosen = &handler;
    }
    if (chosen != nullptr)
        fallbacks = { chosen };
    for (const ScriptHandler* handler : fallbacks)
    {
        // The queue holds pointers into m_script, so the script must not change while actions are
        // pending.
        for (const ScriptAction& action : handler->actions)
            connection->pending.push_back({ &action, request });
    }
    // Runs at once what can run. If an earlier request's wait is still open, the new actions stay
    // queued behind it.
    RunPending(connection);
}

// Carries out the connection's actions in order until the queue is empty, a wait is not over or
// the connection closes. Step calls it each turn to pick up after a wait.
void DevServer::RunPending(Connection* connection)
{
    while (!connection->closed && !connection->pending.empty())
    {
        const uint32_t now = Now();
        if (int32_t(now - connection->resumeAt) < 0)
            return;
        const ScriptAction& action = *connection->pending.front().first;
        // The request is copied out and the entry removed before the action runs, because Close
        // empties the queue. The action itself lives in the script and is not affected.
        const std::shared_ptr<const std::vector<uint8_t>> request = connection->pending.front().second;
        connection->pending.pop_front();
        switch (action.kind)
        {
        case ScriptAction::Wait:
            // Holds back all that is queued on this connection, also the answers to later
            // requests. Other connections go on meanwhile.
            connection->resumeAt = now + action.milliseconds;
            // Waiting is activity of the script's own.
            m_lastActivity = now;
            break;
        case ScriptAction::Close:
            Close(connection, "closed by the script");
            break;
        case ScriptAction::Match:
            StartMatch(connection, action.match);
            break;
        case ScriptAction::Mark:
            connection->marks.insert(action.mark);
            Note(Label(*connection) + " marked " + action.mark);
            break;
        case ScriptAction::Unmark:
            // Clearing a mark that the connection does not hold does nothing and is not noted.
            if (connection->marks.erase(action.mark) != 0)
                Note(Label(*connection) + " unmarked " + action.mark);
            break;
        case ScriptAction::Send:
        {
            CSendPacket packet(action.command);
            // A packet that cannot be built is skipped alone; the actions after it still run.
            if (BuildPacket(action, *request, &packet))
                SendPacket(connection, &packet);
            break;
        }
        }
    }
}

// Builds a sample body for each command the script sends, as material for the hostile run. Port
// fields get the ports really bound.
std::map<int16_t, std::vector<uint8_t>> DevServer::ScriptBodies()
{
    std::map<int16_t, std::vector<uint8_t>> bodies;
    for (const ScriptHandler& handler : m_script.m_handlers)
    {
        for (const ScriptAction& action : handler.actions)
        {
            CSendPacket packet(action.command);
            // The first body of each command; replies that echo their request have none.
            if (action.kind != ScriptAction::Send || bodies.count(action.command) != 0 ||
                !AddFields(action.fields, std::vector<uint8_t>(), &packet))
                continue;
            bodies[action.command].assign(packet.GetBuffer() + kPacketHeaderSize,
                                          packet.GetBuffer() + packet.GetPacketLength());
        }
    }
    return bodies;
}

// On false the packet may hold the fields added before the one that failed, so the caller must
// drop it.
bool DevServer::BuildPacket(const ScriptAction& action, const std::vector<uint8_t>& request, CSendPacket* packet)
{
    if (AddFields(action.fields, request, packet))
        return true;
    Note("line " + std::to_string(action.line) +
         ": the packet does not fit 8184 bytes, or its request is too short to echo; not sent");
    return false;
}

// Appends the fields in order and stops at the first that fails. It calls itself for records, so
// these can be nested and can echo the request too.
bool DevServer::AddFields(const std::vector<ScriptField>& fields, const std::vector<uint8_t>& request,
                          CSendPacket* packet)
{
    for (const ScriptField& field : fields)
    {
        bool added = false;
        switch (field.kind)
        {
        case ScriptField::Int8:
            added = packet->AddByte(uint8_t(field.number));
            break;
        case ScriptField::Int16:
            added = packet->AddShort(int16_t(field.number));
            break;
        case ScriptField::Int32:
            added = packet->AddInt(int32_t(field.number));
            break;
        case ScriptField::Int64:
            // Passes the low half first: 0x100000002 goes in as 2 and 1.
            added = packet->AddInt64(uint32_t(uint64_t(field.number)), uint32_t(uint64_t(field.number) >> 32));
            break;
        case ScriptField::Text:
            // 4091 units and a terminator are 4092 units, or 8184 bytes, the body's limit. The
            // narrow text below gets there with 8183 characters and one terminator.
            added = packet->AddWString(field.text.c_str(), int16_t(std::min<size_t>(field.text.size(), 4091)));
            break;
        case ScriptField::NarrowText:
            added = packet->AddString(field.narrow.c_str(), int16_t(std::min<size_t>(field.narrow.size(), 8183)));
            break;
        case ScriptField::Bytes:
            // The size is tested before the cast to 16 bits, where 65537 bytes would pass as 1.
            added = field.bytes.size() <= size_t(kPacketMaxBodySize) &&
                    packet->AddData(field.bytes.data(), int16_t(field.bytes.size()));
            break;
        case ScriptField::Port:
            added = packet->AddShort(int16_t(GetPort(field.serverName)));
            break;
        case ScriptField::Records:
        {
            const int64_t count = int64_t(field.records.size());
            added = field.countKind == ScriptField::Int8    ? packet->AddByte(uint8_t(count))
                    : field.countKind == ScriptField::Int16 ? packet->AddShort(int16_t(count))
                                                            : packet->AddInt(int32_t(count));
            // The count is written first. The test of added ends the loop at the first record that
            // does not fit.
            for (size_t i = 0; added && i < field.records.size(); ++i)
                added = AddFields(field.records[i], request, packet);
            break;
        }
        case ScriptField::Echo:
        {
            const size_t offset = size_t(field.number);
            size_t width = field.countKind == ScriptField::Int8 ? 1 : field.countKind == ScriptField::Int16 ? 2 : 4;
            if (field.countKind == ScriptField::Bytes)
                width = offset <= request.size() ? request.size() - offset : 0;
            // The offset is checked first so that the subtraction cannot go below zero. In a
            // 6-byte request, 2 bytes at offset 4 are allowed and at offset 5 they are not; the
            // rest from offset 6 is an empty but valid echo.
            added = offset <= request.size() && width <= request.size() - offset;
            if (added && field.echoAsFloat)
            {
                // Reads the u16 low byte first, so 2C 01 becomes 300.0. It reads two bytes, so it
                // relies on the width checked above covering both.
                const float place = float(uint16_t(request[offset] | request[offset + 1] << 8));
                added = packet->AddData(&place, int16_t(sizeof place));
            }
            else if (added)
            {
                added = packet->AddData(request.data() + offset, int16_t(width));
            }
            break;
        }
        }
        if (!added)
            return false;
    }
    return true;
}

void DevServer::SendPacket(Connection* connection, CSendPacket* packet)
{
    std::vector<uint8_t> bytes;
    // Copied before Encode, so the transcript shows the plain body whatever the coding does to the
    // packet.
    const std::vector<uint8_t> body(packet->GetBuffer() + kPacketHeaderSize,
                                    packet->GetBuffer() + packet->GetPacketLength());
    if (m_faults->IsSilenced(connection->id))
    {
        Log(Label(*connection), "->", packet->GetCommand(), body, "silenced, not sent");
        return;
    }
    if (!connection->coding->Encode(packet, false, &bytes))
    {
        Log(Label(*connection), "->", packet->GetCommand(), body, "does not code, not sent");
        return;
    }
    Log(Label(*connection), "->", packet->GetCommand(), body);
    WriteAll(connection, bytes);
}

// Repeats send until all bytes are taken, as one call may accept only a part. A failure closes the
// connection, so callers that go on using it must look at its closed flag.
void DevServer::WriteAll(Connection* connection, const std::vector<uint8_t>& bytes)
{
    size_t written = 0;
    while (written < bytes.size() && !connection->closed)
    {
        const int sent = send(connection->socket, reinterpret_cast<const char*>(bytes.data() + written),
                              int(bytes.size() - written), 0);
        if (sent <= 0)
        {
            Close(connection, "lost");
            return;
        }
        written += size_t(sent);
    }
}

// Calling it again has no effect. The object stays in m_connections until RemoveClosed, so callers
// further up may still look at it.
void DevServer::Close(Connection* connection, const char* why)
{
    if (connection->closed)
        return;
    // Ends the sending side first, so data already queued is followed by an orderly end of the
    // stream.
    shutdown(connection->socket, SD_SEND);
    closesocket(connection->socket);
    connection->closed = true;
    connection->pending.clear();
    // The linger time in CheckEnd counts from the latest close.
    m_lastClose = Now();
    Note(Label(*connection) + " " + why);
}

void DevServer::ApplyCues()
{
    std::vector<std::string> unreadable;
    const std::vector<DevFault> cues = m_faults->TakeCues(Now(), &unreadable);
    for (const std::string& line : unreadable)
        Note("cue not taken: " + line);
    for (const DevFault& cue : cues)
    {
        // "proxy" stands for the UDP proxies rather than for a server. They are all silenced,
        // whatever action the cue names.
        if (cue.server == "proxy")
        {
            for (const auto& proxy : m_proxies)
                proxy.second->SetSilent(true);
            Note("fault: " + cue.Describe() + " on cue, " + std::to_string(m_proxies.size()) + " proxies");
            continue;
        }
        size_t hit = 0;
        for (std::unique_ptr<Connection>& connection : m_connections)
        {
            const ScriptServer& server = m_script.m_servers[connection->server];
            if (connection->closed || !cue.Names(server.name, KindName(server.kind)))
                continue;
            ApplyFault(connection.get(), cue, "on cue");
            ++hit;
        }
        // A cue that hits nothing is noted, so a wrong server name or a cue given too early shows
        // in the transcript.
        if (hit == 0)
            Note("fault: " + cue.Describe() + " on cue found no connection");
    }
}

// Either closes the connection or silences it. A silenced one keeps its socket open and its
// requests are still read and logged, so to the client the server seems to hang.
void DevServer::ApplyFault(Connection* connection, const DevFault& fault, const std::string& cause)
{
    if (fault.action == DevFault::Close)
    {
        Close(connection, ("closed by a fault " + cause).c_str());
        return;
    }
    m_faults->Silence(connection->id);
    // What the script had still to send goes unsent.
    connection->pending.clear();
    Note(Label(*connection) + " silenced by a fault " + cause);
}

// Adds the connection to a waiting match that accepts it, or else starts a new one. UpdateMatches
// then moves the match along on each step.
void DevServer::StartMatch(Connection* connection, const ScriptMatch& settings)
{
    // All matches are searched before joining any, since a connection can be in only one running
    // match. One that is over but not yet erased does not count.
    for (std::unique_ptr<DevMatch>& match : m_matches)
    {
        if (match->HasMember(connection->id) && !match->IsOver())
        {
            Note(Label(*connection) + " is in a match already; its match line is skipped");
            return;
        }
    }
    std::string players;
    for (int16_t id : settings.players)
        players += " " + std::to_string(id);
    for (std::unique_ptr<DevMatch>& match : m_matches)
    {
        if (match->Join(settings, connection->id))
        {
            Note(Label(*connection) + " joins the match of players" + players + " as player " +
                 std::to_string(settings.players.front()));
            return;
        }
    }
    m_matches.emplace_back(new DevMatch(settings, connection->id));
    Note(Label(*connection) + " starts a match of players" + players + ", best of " + std::to_string(settings.games) +
         ", hosting as player " + std::to_string(settings.players.front()));
}

// For callers that know a connection only by its id. An id that is unknown or closed does nothing.
void DevServer::StartMatch(int connectionId, const ScriptMatch& settings)
{
    for (std::unique_ptr<Connection>& connection : m_connections)
    {
        if (connection->id == connectionId && !connection->closed)
            StartMatch(connection.get(), settings);
    }
}

// A proxy belongs to one host connection and gives each guest a port of its own in front of the
// host's. Returns 0, with the reason noted, when no port could be opened.
uint16_t DevServer::OpenProxyPort(int hostConnection, int guestConnection, uint16_t hostPort)
{
    size_t index = 0;
    while (index < m_proxies.size() && m_proxies[index].first != hostConnection)
        ++index;
    // A host that starts again, or at another port, gets a fresh proxy.
    if (index < m_proxies.size() && m_proxies[index].second->GetHostPort() != hostPort)
        EndProxy(index, "its host starts another match");
    if (index >= m_proxies.size())
    {
        m_proxies.emplace_back(hostConnection, std::unique_ptr<UdpProxy>(new UdpProxy(m_script.m_proxy, hostPort)));
        index = m_proxies.size() - 1;
    }
    std::string error;
    const uint16_t port = m_proxies[index].second->AddGuest(guestConnection, &error);
    if (port == 0)
        Note("proxy: " + error);
    else
        Note("proxy: port " + std::to_string(port) + " for connection " + std::to_string(guestConnection) +
             " to the host's 127.0.0.1:" + std::to_string(hostPort));
    return port;
}

// The first relay server in the script's order counts; 0 means that the script has none.
uint16_t DevServer::GetRelayPort() const
{
    for (const Listener& listener : m_listeners)
    {
        if (m_script.m_servers[listener.server].kind == ScriptServer::Relay)
            return listener.port;
    }
    return 0;
}

void DevServer::EndProxy(size_t index, const char* why)
{
    // Describe is called before the erase, which destroys the proxy. The proxies behind it move
    // down by one index.
    Note("proxy of host connection " + std::to_string(m_proxies[index].first) + " ends (" + why +
         "): " + m_proxies[index].second->Describe());
    m_proxies.erase(m_proxies.begin() + std::ptrdiff_t(index));
}

// The order is update, end proxies, erase matches: a proxy is found to be finished through its
// host's membership in a match that is over, so such a match must still be in the list.
void DevServer::UpdateMatches()
{
    const uint32_t now = Now();
    for (std::unique_ptr<DevMatch>& match : m_matches)
        match->Update(now, this);
    // The index moves on only when nothing was erased, since otherwise the next proxy already
    // stands at this index.
    for (size_t index = 0; index < m_proxies.size();)
    {
        bool ended = false;
        for (const std::unique_ptr<DevMatch>& match : m_matches)
            ended = ended || (match->IsOver() && match->HasMember(m_proxies[index].first));
        if (ended)
            EndProxy(index, "the match ended");
        else
            ++index;
    }
    m_matches.erase(std::remove_if(m_matches.begin(), m_matches.end(),
                                   [](const std::unique_ptr<DevMatch>& match) { return match->IsOver(); }),
                    m_matches.end());
}

void DevServer::SendToConnection(int connectionId, CSendPacket* packet)
{
    for (std::unique_ptr<Connection>& connection : m_connections)
    {
        if (connection->id != connectionId || connection->closed)
            continue;
        // Each connection stamps its own serial on a copy.
        CSendPacket copy(packet->GetCommand());
        // Only the body is copied; the copy writes a header of its own from the command.
        copy.AddData(packet->GetBuffer() + kPacketHeaderSize, int16_t(packet->GetPacketLength() - kPacketHeaderSize));
        SendPacket(connection.get(), &copy);
        // What rooms and matches send counts as activity, so a match the server plays does not run
        // into the idle limit while its clients are quiet.
        m_lastActivity = Now();
        return;
    }
}

// Tells the matches, the rooms and the faults that a connection has gone before erasing it,
// because they know it only by its id. Rooms hear only of game connections.
void DevServer::RemoveClosed()
{
    // A match learns of a member gone here, never while it is sending to its members.
    for (const std::unique_ptr<Connection>& connection : m_connections)
    {
        if (!connection->closed)
            continue;
        for (std::unique_ptr<DevMatch>& match : m_matches)
        {
            if (match->HasMember(connection->id))
                match->OnLeft(connection->id, Now(), this);
        }
        if (m_rooms && m_script.m_servers[connection->server].kind == ScriptServer::Game)
            m_rooms->OnLeft(connection->id, this);
        m_faults->Forget(connection->id);
    }
    // The one place where connections are erased. Step calls it outside its loops over them, so
    // none of those loops loses its place.
    m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                       [](const std::unique_ptr<Connection>& c) { return c->closed; }),
                        m_connections.end());
}

// Gives for example "channel1#3". Ids count up over all servers together and are not used again,
// so a label means one connection for the whole run.
std::string DevServer::Label(const Connection& connection) const
{
    return m_script.m_servers[connection.server].name + "#" + std::to_string(connection.id);
}

// Writes one line per packet: the label, direction, command and size, then the body in hex and any
// note in brackets.
void DevServer::Log(const std::string& connection, const char* direction, int16_t command,
                    const std::vector<uint8_t>& body, const char* note)
{
    char head[160];
    // snprintf cuts the head at 159 characters. The hex is added to a string afterwards and is not
    // cut.
    snprintf(head, sizeof head, "%s %s %s %d, %u bytes", connection.c_str(), direction, GetCommandName(command).c_str(),
             int(command), unsigned(body.size()));
    std::string line = head;
    // The login record carries the typed password: the transcript holds its user id only.
    if (command == kLogin)
        line += " (user \"" + LoginUserId(body) + "\"; the rest withheld: it carries the password)";
    else if (!body.empty())
        line += ": " + Hex(body);
    if (note)
        line += std::string(" (") + note + ")";
    Note(line);
}

void DevServer::Note(const std::string& text)
{
    char stamp[32];
    // Seconds since Start with three decimals: 12345 milliseconds show as 12.345, padded to a
    // width of nine so that the lines align.
    snprintf(stamp, sizeof stamp, "%9.3f ", double(Now() - m_startTick) / 1000.0);
    const std::string line = stamp + text;
    m_transcript.push_back(line);
    // The line is already kept in m_transcript, so the transcript can be had from memory without a
    // file.
    if (!m_transcriptFile)
        return;
    fprintf(m_transcriptFile, "%s\n", line.c_str());
    // Flushed line by line, so the file is complete up to the last event even if the process is
    // killed.
    fflush(m_transcriptFile);
}
