#pragma once

#include "tools/devserver/DevMatch.h"
#include "tools/devserver/DevScript.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the rooms need of the server beyond sending: the matches it plays and the UDP proxy that
// stands between a match's host and its guests.
class IDevRoomsLink : public IDevMatchLink
{
public:
    // The member on connection plays the first of the match's players (DevMatch).
    virtual void StartMatch(int connection, const ScriptMatch& settings) = 0;
    // A proxy port on 127.0.0.1 for the guest, forwarding to the host's match port on
    // 127.0.0.1; 0 when none could be opened.
    virtual uint16_t OpenProxyPort(int hostConnection, int guestConnection, uint16_t hostPort) = 0;
    // The port of the script's relay server on 127.0.0.1; 0 without one.
    virtual uint16_t GetRelayPort() const = 0;
};

// Game rooms shared by the game servers' connections, for scripts that ask for them: making
// (5001) and entering (5003) a room (a game room, or a pet room of two players whose user records
// carry their pets and whose pets play the match at their owners' places + 2), the lobby's list
// (5005 lists the pet rooms to the pet lobby, the others to the rest; 5100), the members' list (5012,
// 5014, 5016), ready (6005), chat (6007), leaving (6001) with a new master when the master left,
// and the master's start (6011): the peer set-up (6102, the host's address from its 6103 datagram
// or its answer 5901 to the 5902 asked with the start, 6106 naming the proxy, 6104, everyone's
// 6105 and the host's 6107) and then 6110 and the match (DevMatch) of the room's members. With
// the relay on, the match moves to the relay server once every 6105 came, without waiting for the
// peers: 1015 to the host and 1002 to the guests; each one's join on the relay server (1025, 1005)
// is answered on its game connection (1027, 1007), and the answers to those (1029, 1011) bring
// 6110. Each connection plays the script's character that its character login (4201) named.
// Single-threaded, like the server.
class DevRooms
{
public:
    static constexpr size_t kMaxRooms = 64;
    static constexpr int kMaxMembers = 4;
    static constexpr int16_t kRefused = -1;
    static constexpr size_t kNameUnits = 12;
    static constexpr size_t kRoomNameUnits = 30;
    static constexpr size_t kChatUnits = 83;
    static constexpr size_t kAddressUnits = 256;
    // The lobby shows six rows a page.
    static constexpr size_t kListRows = 6;
    // A pet room's kind (its game type); its members' pets play at their places + 2.
    static constexpr uint8_t kPetKind = 2;
    static constexpr int16_t kPetPlace = 2;

    // games: the length of every room's match (odd, 1-9); relay: the matches cross the relay
    // server.
    DevRooms(const std::vector<ScriptCharacter>& characters, int games, bool relay = false);

    // The commands the rooms answer instead of the script.
    static bool Takes(int16_t command);
    // A packet of a game server's connection. The rooms read the character login (4201) but
    // leave its answer to the script.
    void OnPacket(int connection, int16_t command, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    // A 6103 datagram that reached the server's UDP port from 127.0.0.1:sourcePort.
    void OnPeerHello(const std::vector<uint8_t>& body, uint16_t sourcePort, IDevRoomsLink* link);
    // The connection closed: it leaves its room as by 6001, without the answer.
    void OnLeft(int connection, IDevRoomsLink* link);
    // A join (1025 from a host, 1005 from a guest) on the relay server's relayConnection: the room
    // whose match it joins (its number: the relay forwards within it only), or 0 when it joins none.
    int16_t OnRelayJoin(int relayConnection, int16_t command, const std::vector<uint8_t>& body, IDevRoomsLink* link);

    // For tests and notes: the room a connection is in (0: none), and its id there (-1: none).
    int16_t GetRoomOf(int connection) const;
    int16_t GetRoomId(int connection) const;

private:
    enum Phase
    {
        kWaiting,
        // 6102 sent: waiting for the host's 6103 datagram.
        kHostAddress,
        // 6106 and 6104 sent: waiting for every 6105 and the host's 6107.
        kPeers,
        // 1015 and 1002 sent: waiting for the joins and everyone's answer (1029, 1011).
        kRelay,
        kPlaying,
    };

    struct Member
    {
        int connection;
        int16_t roomId;
        bool ready;
        bool probesSent;
        // Joined on the relay server, and its answer to the join's result taken.
        bool relayJoined;
        bool relayAnswered;
    };

    struct Room
    {
        int16_t number;
        std::wstring name;
        uint8_t gameType;
        uint8_t matchType;
        uint8_t matchLength;
        uint8_t size;
        uint8_t isPrivate;
        uint8_t court;
        int8_t levelRange;
        int master;
        std::vector<Member> members;
        Phase phase;
        bool peersConnected;
    };

    const ScriptCharacter* CharacterOf(int connection) const;
    Room* FindRoomOf(int connection);
    Member* FindMember(Room* room, int connection);
    void MakeRoom(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void EnterRoom(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void SendList(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void Leave(int connection, bool answer, IDevRoomsLink* link);
    void SetReady(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void Chat(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void Start(int connection, IDevRoomsLink* link);
    void OnProbesSent(int connection, IDevRoomsLink* link);
    void OnPeersConnected(int connection, IDevRoomsLink* link);
    void OnAddressAnswer(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void SetHostPort(Room* room, uint16_t port, const char* source, IDevRoomsLink* link);
    void CheckMatchStart(Room* room, IDevRoomsLink* link);
    void MoveToRelay(Room* room, uint16_t relayPort, IDevRoomsLink* link);
    void OnRelayAnswer(int connection, int16_t command, const std::vector<uint8_t>& body, IDevRoomsLink* link);
    void StartMatches(Room* room, IDevRoomsLink* link);
    void BackFromMatch(int connection, IDevRoomsLink* link);
    void Refuse(int connection, int16_t answer, const std::string& why, IDevRoomsLink* link);
    void SendUserList(const Room& room, int connection, IDevRoomsLink* link);
    void SendRoomInfo(const Room& room, int connection, IDevRoomsLink* link);
    void AddUserEntry(const Room& room, const Member& member, CSendPacket* packet) const;
    void SendToRoom(const Room& room, CSendPacket* packet, IDevRoomsLink* link, int except = 0);
    std::string Who(int connection) const;

    std::vector<ScriptCharacter> m_characters;
    int m_games;
    bool m_relay;
    // The character id each connection logged in with.
    std::map<int, int32_t> m_logins;
    std::vector<Room> m_rooms;
    int16_t m_nextNumber;
};
