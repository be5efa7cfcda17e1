#pragma once

#include "engine/include/KepPlatform.h"
#include "tools/devserver/DevHostile.h"
#include "tools/devserver/DevMatch.h"
#include "tools/devserver/DevRooms.h"
#include "tools/devserver/DevScript.h"
#include "tools/devserver/UdpProxy.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CSendPacket;
class DevFaults;
class ServerCoding;
struct DevFault;
struct ServerPacket;

// The server's clock in milliseconds; the tests hand in one they move.
class IDevServerClock
{
public:
    virtual ~IDevServerClock() = default;
    virtual uint32_t Now() = 0;
};

struct DevServerOptions
{
    // The client's settings file, whose server list names the login server's port.
    std::string configPath = "Save/Config.ini";
    // Empty: the transcript is only kept in memory.
    std::string transcriptPath;
    // 0: the script's limits.
    uint32_t idleLimit = 0;
    uint32_t lifetimeLimit = 0;
    // Null: the system's tick count.
    IDevServerClock* clock = nullptr;
    // Bursts of garbage sent to the game connection that asks for their trigger (DevHostile).
    std::vector<DevHostileSettings> hostile;
    // Faults on cue (DevFaults): requests that close or silence their connection, and the cue file.
    std::vector<std::string> faults;
    std::string cuePath;
};

// The server side of the game's protocols on 127.0.0.1, played from a script: login and game
// servers that answer commands as the script says, a relay server that forwards wrapped match
// packets between the relay clients that joined (a shared room's match among its own members
// only), and a UDP port that answers the client's UDP
// test probes. The script's match lines start matches the server plays with the game servers'
// clients (DevMatch). A script may share its game rooms among the connections (DevRooms); their
// matches' datagrams then cross an impaired UDP proxy whose counts the transcript gets when the
// match ends. Single-threaded: Run (or Step) serves every socket. It writes a transcript
// of every packet both ways and ends by itself (Run returns why).
class DevServer : private IDevRoomsLink
{
public:
    DevServer();
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds every server of the script on 127.0.0.1; false with the reason (a port in use, a
    // settings file without a login port).
    bool Start(const DevScript& script, const DevServerOptions& options, std::string* error);
    // The bound port of a server of the script (0 for an unknown name).
    uint16_t GetPort(const std::string& name) const;
    // Every bound address, as the sockets report them.
    std::vector<sockaddr_in> GetBoundAddresses() const;

    // Serves until the server ends by itself, and returns why: "done" (the script has nothing
    // left and every client has left), "idle" or "lifetime".
    std::string Run();
    // One round: waits at most the given time for traffic and serves it; false once ended.
    bool Step(uint32_t milliseconds);
    const std::string& GetEndReason() const { return m_endReason; }
    std::vector<std::string> GetTranscript() const { return m_transcript; }

private:
    struct Listener
    {
        SOCKET socket;
        size_t server;
        uint16_t port;
    };

    struct Connection
    {
        int id;
        SOCKET socket;
        size_t server;
        std::unique_ptr<ServerCoding> coding;
        // Each action with the body of the request that queued it (empty on connect).
        std::deque<std::pair<const ScriptAction*, std::shared_ptr<const std::vector<uint8_t>>>> pending;
        uint32_t resumeAt;
        bool relayJoined;
        // The relay forwards within a group: a shared room's match, or 0 for joins of no room.
        int16_t relayGroup;
        bool closed;
        // What the script's mark actions left on the connection (the room it is in, say).
        std::set<std::string> marks;
    };

    bool Bind(size_t serverIndex, std::string* error);
    bool ReadConfigPort(uint16_t* port, std::string* error) const;
    void Accept(const Listener& listener);
    void Read(Connection* connection);
    void Handle(Connection* connection, const ServerPacket& packet);
    void HandleRelay(Connection* connection, const ServerPacket& packet);
    // The core's hit-point arbiter, for connections in no match: each player id starts with
    // kStartHitPoints and the change is added, never below 0; the answer 6222 echoes cause and
    // direction.
    void AnswerHitPointChange(Connection* connection, const std::vector<uint8_t>& body);
    void ReadDatagram(const Listener& listener);
    void QueueHandlers(Connection* connection, bool onConnect, int16_t command, const std::vector<uint8_t>& body);
    void RunPending(Connection* connection);
    // A well-formed body of each command the script sends, for the hostile bursts to mutate.
    std::map<int16_t, std::vector<uint8_t>> ScriptBodies();
    bool BuildPacket(const ScriptAction& action, const std::vector<uint8_t>& request, CSendPacket* packet);
    bool AddFields(const std::vector<ScriptField>& fields, const std::vector<uint8_t>& request, CSendPacket* packet);
    void SendPacket(Connection* connection, CSendPacket* packet);
    void WriteAll(Connection* connection, const std::vector<uint8_t>& bytes);
    void Close(Connection* connection, const char* why);
    // The faults the cue file asked for since the last round (DevFaults).
    void ApplyCues();
    void ApplyFault(Connection* connection, const DevFault& fault, const std::string& cause);
    // A match line run on a connection: it joins the gathering match of the same players, else
    // starts one.
    void StartMatch(Connection* connection, const ScriptMatch& settings);
    void UpdateMatches();
    void StartMatch(int connection, const ScriptMatch& settings) override;
    uint16_t OpenProxyPort(int hostConnection, int guestConnection, uint16_t hostPort) override;
    uint16_t GetRelayPort() const override;
    void EndProxy(size_t index, const char* why);
    void SendToConnection(int connection, CSendPacket* packet) override;
    void RemoveClosed();
    bool CheckEnd();
    std::string Label(const Connection& connection) const;
    void Log(const std::string& connection, const char* direction, int16_t command, const std::vector<uint8_t>& body,
             const char* note = nullptr);
    void Note(const std::string& text) override;
    uint32_t Now() const;

    static constexpr int kStartHitPoints = ScriptMatch::kStartHitPoints;

    DevScript m_script;
    std::map<int, int> m_hitPoints;
    std::vector<std::unique_ptr<DevMatch>> m_matches;
    // Null unless the script shares its rooms.
    std::unique_ptr<DevRooms> m_rooms;
    // Null unless bursts of garbage were asked for.
    std::unique_ptr<DevHostileRun> m_hostile;
    // Each with the connection of the host it stands before.
    std::vector<std::pair<int, std::unique_ptr<UdpProxy>>> m_proxies;
    DevServerOptions m_options;
    std::vector<Listener> m_listeners;
    std::vector<std::unique_ptr<Connection>> m_connections;
    int m_nextConnectionId;
    uint32_t m_startTick;
    uint32_t m_lastActivity;
    uint32_t m_lastClose;
    bool m_everConnected;
    std::string m_endReason;
    std::vector<std::string> m_transcript;
    FILE* m_transcriptFile;
    bool m_winsockStarted;
    std::unique_ptr<DevFaults> m_faults;
};
