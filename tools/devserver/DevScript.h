#pragma once

#include "tools/netsim/NetImpairment.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// One field of a packet the script sends.
struct ScriptField
{
    enum Kind
    {
        Int8,
        Int16,
        Int32,
        Int64,
        Text,
        NarrowText,
        Bytes,
        Port,
        Records,
        Echo,
    };

    Kind kind;
    int64_t number = 0;
    std::wstring text;
    std::string narrow;
    std::vector<uint8_t> bytes;
    // Port: the server whose port is written (i16). Records: the width of the count (Int8/16/32).
    // Echo: the width (Int8/16/32, in countKind; Bytes: the rest) of the request's bytes copied
    // from offset number; with echoAsFloat, the request's u16 there written as an f32.
    std::string serverName;
    Kind countKind = Int8;
    bool echoAsFloat = false;
    std::vector<std::vector<ScriptField>> records;
};

// A match the server plays with the room's members (DevMatch): its player ids, the first the
// member whose handler starts it; the player who hosts it (the first unless named); best of
// games; the level each member's result keeps; the room's match type (0 basic, 1 battle, 2
// guardian) and, in a battle, each player's hit points at the start. A guardian battle's players
// are all on team 0, against the computer partners the room's guardian slots made (ids 10 to
// 12 for slots 0 to 2): their hit points, as the room's 7504 gave them.
struct ScriptMatch
{
    static constexpr size_t kMaxPlayers = 4;
    static constexpr int kMaxGames = 9;
    static constexpr int kBasic = 0;
    static constexpr int kBattle = 1;
    static constexpr int kGuardian = 2;
    static constexpr int kStartHitPoints = 200;
    static constexpr size_t kMaxPartners = 3;
    static constexpr int16_t kFirstPartnerId = 10;
    // The match's hit points travel as i16 (6222, and 7504 for a partner's).
    static constexpr int kMaxHitPoints = 32767;

    std::vector<int16_t> players;
    int16_t host = 0;
    int games = 1;
    int level = 1;
    int matchType = kBasic;
    int hitPoints = kStartHitPoints;
    std::vector<int> partnerHitPoints;
};

// A character of the script's accounts, as the shared rooms show it: the connection whose
// character login names its id plays it.
struct ScriptCharacter
{
    static constexpr int kPetTypes = 5;
    static constexpr int kPetMaxLevel = 50;

    int32_t id = 0;
    std::wstring name;
    int model = 1;
    int level = 1;
    // The pet it takes into a pet room (kind 2); none when petLevel is 0.
    int petType = 0;
    std::wstring petName;
    int petLevel = 0;
};

struct ScriptAction
{
    enum Kind
    {
        Send,
        Wait,
        Close,
        Match,
        Mark,
        Unmark,
    };

    Kind kind;
    int line;
    int16_t command = 0;
    std::vector<ScriptField> fields;
    uint32_t milliseconds = 0;
    ScriptMatch match;
    // Mark, Unmark: the connection's mark set or cleared.
    std::string mark;
};

// A request field a handler is chosen by: a number (i8, i16 or i32, little-endian) or a
// zero-terminated UTF-16 text at a byte offset of the body; or a mark the connection holds, for
// requests whose bodies look alike in every room (a start, a return from the match).
struct ScriptCondition
{
    bool present = false;
    ScriptField::Kind kind = ScriptField::Int8;
    size_t offset = 0;
    int64_t number = 0;
    std::wstring text;
    // Not empty: the condition is this mark, not a field.
    std::string mark;

    // False also for a body too short for the field.
    bool Matches(const std::vector<uint8_t>& body, const std::set<std::string>& marks) const;
};

// What a server does when a client connects (connect) or sends a command.
struct ScriptHandler
{
    std::string serverName;
    bool onConnect;
    int16_t command;
    std::vector<ScriptAction> actions;
    // Not empty: only requests whose body starts with these bytes.
    std::vector<uint8_t> bodyStart;
    // Present: among the handlers of its server and command with a condition, the first whose
    // field matches runs alone; the handlers without one run only when none matched.
    ScriptCondition when;
};

struct ScriptServer
{
    enum Kind
    {
        Login,
        Game,
        Relay,
        Udp,
    };
    enum PortKind
    {
        FreePort,
        ConfigPort,
        FixedPort,
    };

    Kind kind;
    std::string name;
    PortKind portKind;
    uint16_t port;
    int line;
};

// A development server's script: readable text, one statement a line, '#' starts a comment.
//
//     limits idle 60000 lifetime 600000 linger 3000
//     coding xor 0x11223344 0x55667788 3 5        (or: coding plain / coding blowfish <32 hex> <32 hex>)
//     server login login config                    (kind, name, port: config, free or a number)
//     server game channel1 free
//     server relay relay free
//     server udp udptest free
//     rooms shared games 1 relay off               (the game rooms are the server's, shared by its
//                                                  connections; their matches last that many games;
//                                                  with relay on they move to the relay server first)
//     character 1001 "Ria" model 1 level 12        (the rooms' character of that id: name, model, level)
//     character 1001 "Ria" model 1 level 12 pet 1 "Mossy" level 14
//                                                  (the same with its pet for pet rooms: type 0-4, name,
//                                                  level 1-50)
//     proxy loss 20 duplicate 5 latency 50 jitter 30 seed 7
//                                                  (the rooms' matches cross a UDP proxy with those
//                                                  impairments; percentages, milliseconds)
//     on login kLogin                              (or: on <server> connect; a kind names all its servers)
//                                                  (on game kGuildListRequest body 00000000: only
//                                                  requests whose body starts with those bytes)
//                                                  (on game kEnterRoom when i16 0 3: the first
//                                                  handler whose field matches runs alone; the
//                                                  ones without when are the fallback. Fields:
//                                                  i8, i16, i32 <offset> <number>, text <offset>
//                                                  "<text>"; a request too short matches none)
//       send kLoginReply
//         i16 0
//         guid {12345678-9ABC-DEF0-0102-030405060708}
//         bytes 0102030405060708
//       end
//       wait 100
//       close
//       match players 0 1 games 1 level 27         (the server plays a match: player ids 0-3, the
//                                                  first this client's, both teams (id modulo 2)
//                                                  present; best of an odd 1-9 games; then
//                                                  optionally level <n> (its result keeps it,
//                                                  default 1), host <id> (default the first
//                                                  id; a host no client plays is stood in for),
//                                                  hp <n> (each player's hit points at the start,
//                                                  default 200) and type <0|1|2> (the room's match
//                                                  type: 1, a battle, plays guardian rounds; 2, a
//                                                  guardian battle, plays them with every player on
//                                                  team 0 against the computer partners, each named
//                                                  by partner <hit points> in slot order; default 0).
//                                                  Another client's line with the same players
//                                                  joins it while it waits for the members' ready)
//       mark guardian                              (the connection holds the mark until unmark
//                                                  guardian; on game kRoomStart when marked
//                                                  guardian: a handler chosen by the mark, as by a
//                                                  field)
//     end
//
// Fields: i8/u8, i16/u16, i32/u32, i64 numbers; text "..." (UTF-16, zero-terminated); str "..."
// (8-bit, zero-terminated); guid {...}; bytes <hex>; port <server> (its i16 port); and
// records <i8|i16|i32> ... end, a count followed by its records, each a line "record <fields>";
// echo <i8|i16|i32> <offset>: that many bytes of the request's body from the offset (a reply to a
// request too short for them is not sent); echo rest <offset>: the body from the offset on;
// echo u16f32 <offset>: the request's u16 there as an f32 (a cell asked for, answered as a place).
// Commands are named as in the shared protocol header.
class DevScript
{
public:
    enum Coding
    {
        CodingPlain,
        CodingXor,
        CodingBlowFish,
    };

    // The server waits on every socket at once, so their number is bounded.
    static constexpr size_t kMaxServers = 16;

    // False with "line N: reason" in error.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);

    const ScriptServer* FindServer(const std::string& name) const;

    Coding m_coding = CodingPlain;
    uint32_t m_xorKeys[2] = {};
    int32_t m_serialRows[2] = { -1, -1 };
    uint8_t m_blowFishKeys[2][16] = {};
    uint32_t m_idleLimit = 60000;
    uint32_t m_lifetimeLimit = 600000;
    uint32_t m_linger = 3000;
    std::vector<ScriptServer> m_servers;
    std::vector<ScriptHandler> m_handlers;
    bool m_sharedRooms = false;
    int m_roomGames = 1;
    // The rooms' matches move to the script's relay server before they start.
    bool m_roomRelay = false;
    std::vector<ScriptCharacter> m_characters;
    NetImpairmentSettings m_proxy;
};

// The command's number from its name in the shared protocol header; false when unknown.
bool FindCommandNumber(const std::string& name, int16_t* command);
// The command's name, or its number as text.
std::string GetCommandName(int16_t command);
