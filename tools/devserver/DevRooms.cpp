/*
 * Runs a development server's shared rooms, from login to the start of a match. OnPacket takes
 * each member's packet, finds its character through m_logins and its room by searching m_rooms for
 * the connection, changes that room and answers through the IDevRoomsLink it was given. A
 * connection must log in as a character the script names before it can make or enter a room. A
 * start takes the room from kWaiting to kHostAddress, then to kPeers once the host's port is
 * known, through kRelay if the relay is used, and to kPlaying, where StartMatches hands each
 * member its own ScriptMatch. Each handler checks the phase it needs and ignores, with a note, a
 * packet that comes out of turn; a member leaving during the set-up puts the room back to
 * kWaiting.
 */
#include "tools/devserver/DevRooms.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>
#include <cstring>

using namespace GameProtocol;

namespace
{
// A zero-terminated UTF-16 text at *at, of which at most `keep` units are kept; false when the
// body ends before its terminator.
bool ReadText(const std::vector<uint8_t>& body, size_t* at, size_t keep, std::wstring* text)
{
    // On success *at ends just behind the terminator, so the caller can go on with the fields that
    // follow. The bytes 41 00 00 00 07 read from 0 give "A" and leave *at at 4, on the 07.
    text->clear();
    for (size_t i = *at; i + 1 < body.size(); i += 2)
    {
        // The low byte comes first. The loop's i + 1 bound keeps this second read inside the body
        // when its length is odd.
        const wchar_t unit = wchar_t(body[i] | (body[i + 1] << 8));
        if (unit == 0)
        {
            *at = i + 2;
            return true;
        }
        // Units beyond keep are dropped but still scanned, since *at has to pass the whole text
        // and not just the part kept.
        if (text->size() < keep)
            *text += unit;
    }
    // Here *at is unchanged, while *text may already hold the units read so far; callers must go
    // by the result and not by the text.
    return false;
}

// Makes a name fit for the plain-text notes: a unit outside 0x20 to 0x7E becomes '?', one for one,
// so the length stays the same. The wire keeps the wide text.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t unit : text)
        narrow += unit >= 0x20 && unit < 0x7F ? char(unit) : '?';
    return narrow;
}

// What a room user's record carries beyond the character: full HP, even stats, no parts.
const int32_t kUserHitPoints = 400;
const uint8_t kUserStat = 10;
const int kUserParts = 12;
// A pet room's pet record: full HP, even stats, fed and rested.
const int32_t kPetHitPoints = 320;
const uint8_t kPetStat = 10;
const int32_t kPetStomach = 70;
const int32_t kPetEnergy = 85;
// Start sends this one code both for a player who is not ready and for an empty team; the note in
// the log covers the difference.
const int16_t kStartRefusedCode = 1;
// The four values a relay join carries back: the room's number and the member's id, then zeros.
const int kRelayValues = 4;
// Given to clients as the address of the host, its proxy and the relay. A client reaches its own
// machine by it, so the peers and the relay have to run on one machine.
const wchar_t kLoopback[] = L"127.0.0.1";
}

// Room numbers begin at 1 because 0 stands for "no room" in GetRoomOf and "no match" in
// OnRelayJoin.
DevRooms::DevRooms(const std::vector<ScriptCharacter>& characters, int games, bool relay)
    : m_characters(characters), m_games(games), m_relay(relay), m_nextNumber(1)
{
}

// kCharacterLogin is not listed although OnPacket acts on it: the rooms just note who logged in
// and send no answer. A login must therefore be passed to OnPacket whatever this returns. A new
// room command needs a case both here and there.
bool DevRooms::Takes(int16_t command)
{
    switch (command)
    {
    case kMakeRoom:
    case kEnterRoom:
    case kRoomListRequest:
    case kFilteredRoomListRequest:
    case kRoomLeave:
    case kRoomBackFromMatch:
    case kRoomReady:
    case kRoomChat:
    case kRoomStart:
    case kRoomProbesSent:
    case kPeersConnected:
    case kAddressAnswer:
    case kRelayPeerAnswer:
    case kRelayJoined:
    case kRelayRefused:
        return true;
    default:
        return false;
    }
}

void DevRooms::OnPacket(int connection, int16_t command, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    switch (command)
    {
    case kCharacterLogin:
    {
        int32_t id = 0;
        // Checked before the copy, which reads four bytes from the body's start.
        if (body.size() < sizeof id)
        {
            link->Note(Who(connection) + " <- short character login: no character in the rooms");
            return;
        }
        memcpy(&id, body.data(), sizeof id);
        // Stored even when no script character has this id; CharacterOf then gives null, and
        // MakeRoom and EnterRoom refuse the connection. A second login on the connection replaces
        // the first.
        m_logins[connection] = id;
        if (CharacterOf(connection) == nullptr)
            link->Note(Who(connection) + " logged in as character " + std::to_string(id) +
                       ", which the script's accounts do not name: it cannot make or enter rooms");
        return;
    }
    case kMakeRoom:
        MakeRoom(connection, body, link);
        return;
    case kEnterRoom:
        EnterRoom(connection, body, link);
        return;
    case kRoomListRequest:
    case kFilteredRoomListRequest:
        // A filtered request is given an empty body, so SendList does not take its first byte for
        // a room kind and lists the rooms that are not pet rooms.
        SendList(connection, command == kRoomListRequest ? body : std::vector<uint8_t>(), link);
        return;
    case kRoomLeave:
        // The true asks for the kRoomClosed answer; OnLeft passes false, as a closed connection
        // has nobody to answer.
        Leave(connection, true, link);
        return;
    case kRoomBackFromMatch:
        BackFromMatch(connection, link);
        return;
    case kRoomReady:
        SetReady(connection, body, link);
        return;
    case kRoomChat:
        Chat(connection, body, link);
        return;
    case kRoomStart:
        Start(connection, link);
        return;
    case kRoomProbesSent:
        OnProbesSent(connection, link);
        return;
    case kPeersConnected:
        OnPeersConnected(connection, link);
        return;
    case kAddressAnswer:
        OnAddressAnswer(connection, body, link);
        return;
    case kRelayPeerAnswer:
    case kRelayJoined:
    case kRelayRefused:
        OnRelayAnswer(connection, command, body, link);
        return;
    default:
        return;
    }
}

// Null when the connection has not logged in or its id is not in the script. AddUserEntry, Chat
// and StartMatches use the result without a check, which is why a connection with null here must
// not be let into a room.
const ScriptCharacter* DevRooms::CharacterOf(int connection) const
{
    const auto login = m_logins.find(connection);
    if (login == m_logins.end())
        return nullptr;
    for (const ScriptCharacter& character : m_characters)
    {
        if (character.id == login->second)
            return &character;
    }
    return nullptr;
}

// The start of nearly every note. Without a character it falls back to the bare number, as in
// "rooms: connection 3", so it can be used before the login too.
std::string DevRooms::Who(int connection) const
{
    const ScriptCharacter* character = CharacterOf(connection);
    return "rooms: connection " + std::to_string(connection) +
           (character != nullptr ? " (" + Narrow(character->name) + ")" : std::string());
}

// The first hit is enough, because MakeRoom and EnterRoom refuse a connection that already has a
// room. The pointer leads into m_rooms: do not hold it across a room being added or closed.
DevRooms::Room* DevRooms::FindRoomOf(int connection)
{
    for (Room& room : m_rooms)
    {
        if (FindMember(&room, connection) != nullptr)
            return &room;
    }
    return nullptr;
}

// Null when the connection is not in this room. Callers that got the room from FindRoomOf with the
// same connection use the result unchecked, since that search has just found the member.
DevRooms::Member* DevRooms::FindMember(Room* room, int connection)
{
    for (Member& member : room->members)
    {
        if (member.connection == connection)
            return &member;
    }
    return nullptr;
}

// The cast lets this const query share the search with the handlers; nothing is changed through
// it.
int16_t DevRooms::GetRoomOf(int connection) const
{
    Room* room = const_cast<DevRooms*>(this)->FindRoomOf(connection);
    return room != nullptr ? room->number : 0;
}

// "No room" is -1 here and not 0, because 0 is a real place, the one a room's maker gets.
int16_t DevRooms::GetRoomId(int connection) const
{
    DevRooms* self = const_cast<DevRooms*>(this);
    Room* room = self->FindRoomOf(connection);
    return room != nullptr ? self->FindMember(room, connection)->roomId : -1;
}

// The body has the shape of the success answers to making and entering a room (i16 code, u8, i32,
// u8), so one helper serves both, with answer choosing the packet. It returns nothing, which lets
// callers refuse and leave in one statement.
void DevRooms::Refuse(int connection, int16_t answer, const std::string& why, IDevRoomsLink* link)
{
    link->Note(Who(connection) + ": " + why);
    CSendPacket refusal(answer);
    refusal.AddShort(kRefused);
    refusal.AddByte(0);
    refusal.AddInt(0);
    refusal.AddByte(0);
    link->SendToConnection(connection, &refusal);
}

// All the refusals come before the first change, so a refused request leaves no room behind and
// uses up no number.
void DevRooms::MakeRoom(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    // Text name, u8 kind, mode, match length, size, private, court, level range.
    size_t at = 0;
    std::wstring name;
    // Seven single bytes must follow the name. ReadText has to come first: after its success at is
    // no larger than the body's size, so the unsigned subtraction cannot wrap.
    const bool read = ReadText(body, &at, kRoomNameUnits, &name) && body.size() - at >= 7;
    if (!read)
        return Refuse(connection, kMakeRoomResult, "a room request cut short is refused", link);
    // The kind is the record's game type (pets in kind 2); the mode is its match type (0 basic,
    // 1 battle, 2 guardian), which the room's members play.
    const uint8_t kind = body[at];
    const uint8_t matchType = body[at + 1];
    const uint8_t size = body[at + 3];
    if (CharacterOf(connection) == nullptr)
        return Refuse(connection, kMakeRoomResult, "no character of the script's: room refused", link);
    // Keeps the rule that FindRoomOf rests on, one room at most for a connection.
    if (FindRoomOf(connection) != nullptr)
        return Refuse(connection, kMakeRoomResult, "already in a room: room refused", link);
    if (kind != 0 && kind != kPetKind)
        return Refuse(connection, kMakeRoomResult, "the shared rooms are game and pet rooms: room refused", link);
    if (kind == kPetKind && CharacterOf(connection)->petLevel == 0)
        return Refuse(connection, kMakeRoomResult, "a pet room without the character's pet is refused", link);
    // A pet room's two players each bring their pet: two teams of two.
    if (size < 2 || size > kMaxMembers || size % 2 != 0 || (kind == kPetKind && size != 2))
        return Refuse(connection, kMakeRoomResult, "a room of " + std::to_string(size) + " players is refused", link);
    if (m_rooms.size() >= kMaxRooms)
        return Refuse(connection, kMakeRoomResult, "too many rooms: room refused", link);
    // The values go by position and must follow the order of Room's fields. The maker becomes both
    // the master and the sole member, at place 0, not ready and with no set-up step done.
    Room room = { m_nextNumber,
                  name,
                  kind,
                  matchType,
                  body[at + 2],
                  size,
                  body[at + 4],
                  body[at + 5],
                  int8_t(body[at + 6]),
                  connection,
                  { { connection, 0, false, false, false, false } },
                  kWaiting,
                  false };
    // Numbers stay positive; one used again long after its room closed harms nothing.
    m_nextNumber = m_nextNumber == INT16_MAX ? 1 : int16_t(m_nextNumber + 1);
    // The room is stored before the answers go out, because the user list and the room info below
    // are built from the stored copy.
    m_rooms.push_back(room);
    link->Note(Who(connection) + " makes room " + std::to_string(room.number) + " \"" + Narrow(name) + "\" for " +
               std::to_string(size) + " players");
    // The answer comes first, then the list and the info, the same order EnterRoom uses. Nobody
    // else is in the room to be told.
    CSendPacket result(kMakeRoomResult);
    result.AddShort(0);
    result.AddByte(kind);
    result.AddInt(0);
    result.AddByte(room.court);
    link->SendToConnection(connection, &result);
    SendUserList(m_rooms.back(), connection, link);
    SendRoomInfo(m_rooms.back(), connection, link);
}

// Refusals come first, then the newcomer gets a place, the answer, the user list and the room
// info, and last the others learn of it by one kRoomUserAdded.
void DevRooms::EnterRoom(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    int16_t number = 0;
    if (body.size() < sizeof number)
        return Refuse(connection, kEnterRoomResult, "an entry request cut short is refused", link);
    memcpy(&number, body.data(), sizeof number);
    if (CharacterOf(connection) == nullptr)
        return Refuse(connection, kEnterRoomResult, "no character of the script's: entry refused", link);
    if (FindRoomOf(connection) != nullptr)
        return Refuse(connection, kEnterRoomResult, "already in a room: entry refused", link);
    Room* room = nullptr;
    for (Room& candidate : m_rooms)
        room = candidate.number == number ? &candidate : room;
    if (room == nullptr)
        return Refuse(connection, kEnterRoomResult, "no room " + std::to_string(number) + ": entry refused", link);
    // A set-up counts as playing here: its peers, flags and player count were fixed by Start, and
    // a newcomer would have had no part in it.
    if (room->phase != kWaiting)
        return Refuse(connection, kEnterRoomResult, "room " + std::to_string(number) + " is playing: entry refused",
                      link);
    if (room->members.size() >= room->size)
        return Refuse(connection, kEnterRoomResult, "room " + std::to_string(number) + " is full: entry refused", link);
    if (room->gameType == kPetKind && CharacterOf(connection)->petLevel == 0)
        return Refuse(connection, kEnterRoomResult, "a pet room without the character's pet: entry refused", link);
    // The lowest free place.
    int16_t place = 0;
    // Tries a place, and moves one up as long as a member holds it. With 0 and 2 taken, the first
    // pass moves to 1 and the second finds 1 free. The room has fewer members than its size here,
    // so the place stays below the size. Its parity is the player's team.
    for (bool taken = true; taken;)
    {
        taken = false;
        for (const Member& member : room->members)
            taken = taken || member.roomId == place;
        place = taken ? int16_t(place + 1) : place;
    }
    // Members stand in the order they came, not by place, so code that needs the lowest place has
    // to search for it. The kRoomUserAdded entry below relies on the newcomer being at the back.
    room->members.push_back({ connection, place, false, false, false, false });
    link->Note(Who(connection) + " enters room " + std::to_string(number) + " at place " + std::to_string(place));
    CSendPacket result(kEnterRoomResult);
    result.AddShort(0);
    result.AddByte(0);
    result.AddInt(0);
    result.AddByte(room->court);
    link->SendToConnection(connection, &result);
    SendUserList(*room, connection, link);
    SendRoomInfo(*room, connection, link);
    // The newcomer is left out, as the user list it was just sent already has its own entry.
    CSendPacket added(kRoomUserAdded);
    AddUserEntry(*room, room->members.back(), &added);
    SendToRoom(*room, &added, link, connection);
}

void DevRooms::SendList(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    // The pet lobby asks for pet rooms (its kind byte first), the others for the rest.
    const bool pets = !body.empty() && body[0] == kPetKind;
    // The rows are chosen before the packet is written because their count goes ahead of them.
    std::vector<const Room*> listed;
    for (const Room& room : m_rooms)
    {
        // The limit counts rows of the wanted kind, so a crowd of game rooms cannot push the pet
        // rooms off the pet lobby's list.
        if ((room.gameType == kPetKind) == pets && listed.size() < kListRows)
            listed.push_back(&room);
    }
    // Number, name, game type, match type, rule, players, private, court, users, a byte.
    CSendPacket list(kRoomList);
    list.AddShort(int16_t(listed.size()));
    for (const Room* shown : listed)
    {
        const Room& room = *shown;
        list.AddShort(room.number);
        list.AddWString(room.name.c_str(), int16_t(kRoomNameUnits));
        list.AddByte(room.gameType);
        list.AddByte(room.matchType);
        list.AddByte(room.matchLength);
        list.AddByte(room.size);
        list.AddByte(room.isPrivate);
        list.AddByte(room.court);
        list.AddByte(uint8_t(room.members.size()));
        list.AddByte(0);
    }
    link->SendToConnection(connection, &list);
}

// Used both for a member's request and for a closed connection, which differ just in the answer.
// The order matters: the member is removed first, so what follows addresses those who stay, and an
// emptied room is closed before anything looks for a new master.
void DevRooms::Leave(int connection, bool answer, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr)
    {
        if (answer)
            link->Note(Who(connection) + " leaves no room");
        return;
    }
    // Read before the erase, since kRoomUserLeft needs the place after the member is gone.
    const int16_t roomId = FindMember(room, connection)->roomId;
    room->members.erase(std::remove_if(room->members.begin(), room->members.end(),
                                       [connection](const Member& member) { return member.connection == connection; }),
                        room->members.end());
    link->Note(Who(connection) + " leaves room " + std::to_string(room->number));
    if (answer)
    {
        CSendPacket closed(kRoomClosed);
        closed.AddShort(0);
        link->SendToConnection(connection, &closed);
    }
    if (room->members.empty())
    {
        link->Note("rooms: room " + std::to_string(room->number) + " closes, nobody is left");
        // Copied because remove_if moves rooms about while it compares, and room may then point at
        // another one. For the same reason room must not be used after the erase.
        const int16_t number = room->number;
        m_rooms.erase(std::remove_if(m_rooms.begin(), m_rooms.end(),
                                     [number](const Room& candidate) { return candidate.number == number; }),
                      m_rooms.end());
        return;
    }
    CSendPacket left(kRoomUserLeft);
    left.AddShort(roomId);
    SendToRoom(*room, &left, link);
    // A set-up without one of its peers cannot finish: the room waits for a new start. A match
    // in play learns of it from the server (DevMatch).
    if (room->phase == kHostAddress || room->phase == kPeers || room->phase == kRelay)
    {
        link->Note("rooms: room " + std::to_string(room->number) + "'s set-up is dropped, a member left");
        room->phase = kWaiting;
    }
    // From here on the leaver was the master, and at least one member is left to take over.
    if (room->master != connection)
        return;
    // The lowest place takes over, whatever the order of arrival: with members at 3, 1 and 2, the
    // one at 1 becomes master.
    Member* next = &room->members.front();
    for (Member& member : room->members)
        next = member.roomId < next->roomId ? &member : next;
    room->master = next->connection;
    // A master carries no ready flag: SetReady ignores it from a master, and Start counts the
    // master as ready without it.
    next->ready = false;
    link->Note(Who(next->connection) + " masters room " + std::to_string(room->number) + " now");
    CSendPacket master(kRoomMaster);
    master.AddShort(next->roomId);
    SendToRoom(*room, &master, link);
}

// The login is erased last, because the notes written while leaving still look up the character's
// name by it.
void DevRooms::OnLeft(int connection, IDevRoomsLink* link)
{
    Leave(connection, false, link);
    m_logins.erase(connection);
}

void DevRooms::SetReady(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr || body.empty())
        return link->Note(Who(connection) + ": ready outside a room, or without its flag; ignored");
    Member* member = FindMember(room, connection);
    // The flags are frozen from the start on, and the master shows readiness by starting.
    if (room->master == connection || room->phase != kWaiting)
        return link->Note(Who(connection) + ": ready from the master or during a start; ignored");
    // Any value but 0 means ready, and the echo sends it on as exactly 1 or 0. The sender gets the
    // echo too.
    member->ready = body[0] != 0;
    CSendPacket echo(kRoomReadyEcho);
    echo.AddShort(member->roomId);
    echo.AddByte(member->ready ? 1 : 0);
    SendToRoom(*room, &echo, link);
}

// The line goes to the whole room, its sender included.
void DevRooms::Chat(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    // The text begins behind one leading byte, which is passed on unchanged in the echo.
    size_t at = 1;
    std::wstring text;
    // The order of the tests matters: body[0] is read below, and ReadText has already cut the text
    // to kChatUnits.
    if (room == nullptr || body.empty() || !ReadText(body, &at, kChatUnits, &text))
        return link->Note(Who(connection) + ": chat outside a room, or cut short; ignored");
    CSendPacket line(kRoomChatEcho);
    line.AddByte(body[0]);
    // The name is taken from the sender's character and not from the packet, which carries none.
    line.AddWString(CharacterOf(connection)->name.c_str(), int16_t(kNameUnits));
    line.AddWString(text.c_str(), int16_t(kChatUnits));
    SendToRoom(*room, &line, link);
}

// Opens the set-up: it checks the players, clears what an earlier set-up left, tells each member
// its role and asks the host for its port. The room then waits in kHostAddress for OnPeerHello or
// OnAddressAnswer.
void DevRooms::Start(int connection, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr || room->master != connection || room->phase != kWaiting)
        return link->Note(Who(connection) + ": start from no master of a waiting room; ignored");
    // Starts from the count, so a master alone is refused although no other member is unready.
    bool allReady = room->members.size() >= 2;
    for (const Member& member : room->members)
        allReady = allReady && (member.connection == connection || member.ready);
    // Both teams must play: ids of both parities.
    bool teams[2] = { false, false };
    // Places 0 and 2 are both team 0 and cannot start; 0 and 1 can. It is the places held that
    // count, not the number of players.
    for (const Member& member : room->members)
        teams[member.roomId % 2] = true;
    if (!allReady || !teams[0] || !teams[1])
    {
        link->Note(Who(connection) + ": start refused, not every player is ready or a team is empty");
        CSendPacket refused(kRoomStartRefused);
        refused.AddShort(kStartRefusedCode);
        link->SendToConnection(connection, &refused);
        return;
    }
    // Flags left from an earlier or dropped set-up would let CheckMatchStart or OnRelayAnswer move
    // on before this set-up's members have reported.
    room->phase = kHostAddress;
    room->peersConnected = false;
    for (Member& member : room->members)
    {
        member.probesSent = false;
        member.relayJoined = false;
        member.relayAnswered = false;
    }
    link->Note("rooms: room " + std::to_string(room->number) + " starts, hosted by " + Who(connection));
    for (const Member& member : room->members)
    {
        // The two bodies differ in length: the host gets 1 and the number of players, a guest a
        // single 0.
        CSendPacket host(kRoomMatchHost);
        host.AddByte(member.connection == room->master ? 1 : 0);
        if (member.connection == room->master)
            host.AddByte(uint8_t(room->members.size()));
        link->SendToConnection(member.connection, &host);
    }
    // The host's datagram may be lost on the way: its address answer names the same port.
    CSendPacket request(kAddressRequest);
    link->SendToConnection(connection, &request);
}

// A hello comes with a name and a source port but no connection, so the room is found by its
// host's character name among those in kHostAddress. The source port is taken as the port the host
// listens on. Once SetHostPort has moved the room on, a repeated hello matches nothing and is just
// noted.
void DevRooms::OnPeerHello(const std::vector<uint8_t>& body, uint16_t sourcePort, IDevRoomsLink* link)
{
    size_t at = 0;
    std::wstring name;
    if (!ReadText(body, &at, kNameUnits, &name))
        return link->Note("rooms: a peer hello without a name; ignored");
    for (Room& room : m_rooms)
    {
        const ScriptCharacter* host = CharacterOf(room.master);
        if (room.phase == kHostAddress && host != nullptr && host->name == name)
            return SetHostPort(&room, sourcePort, "its hello", link);
    }
    link->Note("rooms: a peer hello from \"" + Narrow(name) + "\", no room's host waiting for it; ignored");
}

// The second way to learn the host's port. Whichever of the hello and this answer comes first
// moves the room to kPeers; the later one fails the phase test and is ignored.
void DevRooms::OnAddressAnswer(int connection, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    // Text address, u16 port. The host's socket takes datagrams on any address: the port is all
    // the proxy needs.
    size_t at = 0;
    std::wstring address;
    Room* room = FindRoomOf(connection);
    if (room == nullptr || room->master != connection || room->phase != kHostAddress)
        return link->Note(Who(connection) + ": an address answer from no host of a set-up; ignored");
    // The address is read just to bring at to the port behind it; its text is not used.
    if (!ReadText(body, &at, kAddressUnits, &address) || body.size() - at < 2)
        return link->Note(Who(connection) + ": an address answer cut short; ignored");
    // Low byte first: 39 30 in hex gives 0x3039, port 12345.
    const uint16_t port = uint16_t(body[at] | (body[at + 1] << 8));
    if (port == 0)
        return link->Note(Who(connection) + ": an address answer without a port; ignored");
    SetHostPort(room, port, "its address answer", link);
}

// Sends the guests to the host, each through a proxy port of its own, then tells the whole room to
// probe and moves it to kPeers. The host gets no address, being the one the others connect to.
void DevRooms::SetHostPort(Room* room, uint16_t port, const char* source, IDevRoomsLink* link)
{
    link->Note(Who(room->master) + " hosts room " + std::to_string(room->number) +
               "'s match at 127.0.0.1:" + std::to_string(port) + " (from " + source + ")");
    const int16_t hostId = FindMember(room, room->master)->roomId;
    for (const Member& member : room->members)
    {
        if (member.connection == room->master)
            continue;
        const uint16_t proxyPort = link->OpenProxyPort(room->master, member.connection, port);
        // A 0 means no proxy could be had; the guest is then given the host's own port, so the
        // set-up goes on without one.
        if (proxyPort == 0)
            link->Note("rooms: no proxy port for " + Who(member.connection) + "; the guest goes to the host direct");
        CSendPacket address(kRoomHostAddress);
        address.AddShort(hostId);
        address.AddWString(kLoopback, int16_t(kAddressUnits));
        // The cast keeps the 16 bits as they are: port 40000 becomes -25536, which is the same two
        // bytes on the wire.
        address.AddShort(int16_t(proxyPort != 0 ? proxyPort : port));
        link->SendToConnection(member.connection, &address);
    }
    // No address is worth probing on the loopback.
    CSendPacket probes(kRoomProbeAddresses);
    // The count of addresses is 0, but the packet is still needed: CheckMatchStart waits for
    // kRoomProbesSent from each member, the host included.
    probes.AddShort(0);
    SendToRoom(*room, &probes, link);
    room->phase = kPeers;
}

void DevRooms::OnProbesSent(int connection, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr || room->phase != kPeers)
        return link->Note(Who(connection) + ": probes sent outside a set-up; ignored");
    FindMember(room, connection)->probesSent = true;
    CheckMatchStart(room, link);
}

// Just the host's report counts. It may come before or after the last probe report, as both
// handlers end in CheckMatchStart.
void DevRooms::OnPeersConnected(int connection, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr || room->phase != kPeers || room->master != connection)
        return link->Note(Who(connection) + ": peers connected from no host of a set-up; ignored");
    room->peersConnected = true;
    CheckMatchStart(room, link);
}

// Called after each report in kPeers, and does nothing until every member has probed. Then the
// room goes to the relay if that is switched on and has a port; otherwise it starts as soon as the
// host has also reported its peers.
void DevRooms::CheckMatchStart(Room* room, IDevRoomsLink* link)
{
    bool probed = true;
    for (const Member& member : room->members)
        probed = probed && member.probesSent;
    // The relay does not wait for the peers: it stands for them where they cannot meet.
    const uint16_t relayPort = m_relay ? link->GetRelayPort() : 0;
    if (probed && relayPort != 0)
        return MoveToRelay(room, relayPort, link);
    // Without a relay port the room is not given up: it falls through to the direct start below.
    if (probed && m_relay)
        link->Note("rooms: no relay server in the script: room " + std::to_string(room->number) +
                   " waits for its peers");
    if (probed && room->peersConnected)
        StartMatches(room, link);
}

// Tells the members where the relay is and gives each something to be known by when it joins
// there: the host a byte of the room's number, a guest its connection id. OnRelayJoin compares
// with the same values, so the two must change together.
void DevRooms::MoveToRelay(Room* room, uint16_t relayPort, IDevRoomsLink* link)
{
    room->phase = kRelay;
    link->Note("rooms: room " + std::to_string(room->number) +
               "'s match moves to the relay server at 127.0.0.1:" + std::to_string(relayPort));
    // Host: address, i32 port, u8 value (its join brings it back), i16 relay id. The room's number
    // is both.
    CSendPacket host(kRelayHostServer);
    host.AddWString(kLoopback, int16_t(kAddressUnits));
    host.AddInt(relayPort);
    // One byte is all this field holds: room 300 sends 300 & 0xFF = 44, and OnRelayJoin cuts the
    // number down in the same way.
    host.AddByte(uint8_t(room->number & 0xFF));
    host.AddShort(room->number);
    link->SendToConnection(room->master, &host);
    // Guests: address, i16 port, i32 key (their connection), four values.
    for (const Member& member : room->members)
    {
        if (member.connection == room->master)
            continue;
        CSendPacket guest(kRelayServer);
        guest.AddWString(kLoopback, int16_t(kAddressUnits));
        guest.AddShort(int16_t(relayPort));
        guest.AddInt(member.connection);
        guest.AddInt(room->number);
        guest.AddInt(member.roomId);
        // Starts at 2 because the room's number and the member's place already fill the first two
        // of the four values.
        for (int i = 2; i < kRelayValues; ++i)
            guest.AddInt(0);
        link->SendToConnection(member.connection, &guest);
    }
}

// Ties a connection made to the relay back to a room member, who has another connection here. It
// marks the member as joined, tells it so over its room connection and returns the room's number,
// or 0 when the join fits nobody.
int16_t DevRooms::OnRelayJoin(int relayConnection, int16_t command, const std::vector<uint8_t>& body,
                              IDevRoomsLink* link)
{
    const std::string who = "rooms: relay connection " + std::to_string(relayConnection);
    // 1025 u8 value; 1005 i32 key, u8 observer, four values.
    const bool hostJoin = command == kRelayHostJoin;
    // A guest's least body is 4 bytes of key, 1 of observer and 4 values of 4 bytes, 21 in all;
    // the host needs its one byte.
    if ((hostJoin && body.empty()) || (!hostJoin && body.size() < 5 + 4 * kRelayValues))
    {
        link->Note(who + ": a join cut short; it joins no match");
        return 0;
    }
    int32_t key = 0;
    if (!hostJoin)
        memcpy(&key, body.data(), sizeof key);
    for (Room& room : m_rooms)
    {
        if (room.phase != kRelay)
            continue;
        for (Member& member : room.members)
        {
            const bool isHost = member.connection == room.master;
            const bool match =
                hostJoin ? isHost && body[0] == uint8_t(room.number & 0xFF) : !isHost && member.connection == key;
            // A member who has joined is passed over, so a repeated join cannot take the same seat
            // twice.
            if (!match || member.relayJoined)
                continue;
            // Has to be set before the member's answer arrives, since OnRelayAnswer ignores one
            // from a member who has not joined.
            member.relayJoined = true;
            const ScriptCharacter* character = CharacterOf(member.connection);
            link->Note(who + " joins room " + std::to_string(room.number) + "'s match for connection " +
                       std::to_string(member.connection) +
                       (character != nullptr ? " (" + Narrow(character->name) + ")" : std::string()));
            if (isHost)
            {
                // u8 error, i32 value, four values: the host answers with its relay id and these.
                CSendPacket info(kRelayPeerInfo);
                info.AddByte(0);
                // The number goes out twice: first as the packet's value, then as the first of the
                // four values, the same four a guest is given.
                info.AddInt(room.number);
                info.AddInt(room.number);
                info.AddInt(member.roomId);
                for (int i = 2; i < kRelayValues; ++i)
                    info.AddInt(0);
                link->SendToConnection(member.connection, &info);
            }
            else
            {
                CSendPacket result(kRelayJoinResult);
                result.AddByte(0);
                link->SendToConnection(member.connection, &result);
            }
            return room.number;
        }
    }
    link->Note(who + ": a join no moving match waits for; it joins none");
    return 0;
}

// Collects the members' confirmations, and the last one starts the match. A refusal from any
// member ends the set-up for the whole room.
void DevRooms::OnRelayAnswer(int connection, int16_t command, const std::vector<uint8_t>& body, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr || room->phase != kRelay)
        return link->Note(Who(connection) + ": a relay answer outside a move to the relay; ignored");
    Member* member = FindMember(room, connection);
    const bool isHost = connection == room->master;
    if (command == kRelayRefused)
    {
        link->Note(Who(connection) + " could not reach the relay: room " + std::to_string(room->number) +
                   "'s set-up is dropped");
        // The room can be started again at once; Start clears the joined and answered flags this
        // attempt leaves.
        room->phase = kWaiting;
        return;
    }
    // The host answers 1027 with 1029 (i16 relay id first), a guest 1007 with 1011.
    int16_t relayId = 0;
    // A shorter body leaves relayId at 0, which is no room's number, so the host's answer is then
    // turned down.
    if (body.size() >= sizeof relayId)
        memcpy(&relayId, body.data(), sizeof relayId);
    // The host must name this room's number as the relay id; a guest is judged by the command
    // alone.
    const bool expected = isHost ? command == kRelayPeerAnswer && relayId == room->number : command == kRelayJoined;
    if (!expected || !member->relayJoined)
        return link->Note(Who(connection) + ": a relay answer out of turn, or of another match; ignored");
    member->relayAnswered = true;
    bool answered = true;
    for (const Member& other : room->members)
        answered = answered && other.relayAnswered;
    if (answered)
        StartMatches(room, link);
}

// Announces the start to the room, then describes the match once for each member, from that
// member's side: host and games are the same for all, while the level and the order of the players
// are its own.
void DevRooms::StartMatches(Room* room, IDevRoomsLink* link)
{
    room->phase = kPlaying;
    const int16_t hostId = FindMember(room, room->master)->roomId;
    CSendPacket start(kRoomMatchStart);
    SendToRoom(*room, &start, link);
    for (Member& member : room->members)
    {
        // Cleared so that the next match needs a fresh ready from each player.
        member.ready = false;
        ScriptMatch match;
        // The member's own place must come first, since a match takes the first player as the one
        // this connection plays. With places 0, 1 and 2, the member at 1 gets 1, 0, 2.
        match.players.push_back(member.roomId);
        for (const Member& other : room->members)
        {
            if (other.connection != member.connection)
                match.players.push_back(other.roomId);
        }
        // A pet room's pets play beside their owners, each at its owner's place + 2 (its team);
        // each owner's client runs its own pet as its partner.
        for (const Member& owner : room->members)
        {
            // In a pet room with owners at 0 and 1 the pets are 2 and 3: adding 2 keeps the
            // parity, and so the owner's team. They follow the players, so the first entry stays
            // the member itself.
            if (room->gameType == kPetKind)
                match.players.push_back(int16_t(owner.roomId + kPetPlace));
        }
        match.host = hostId;
        match.games = m_games;
        match.level = CharacterOf(member.connection)->level;
        // A battle room plays battle rounds with the hit points its user list shows; the others
        // play basic points (the guardian rooms' rounds are not played here).
        match.matchType = room->matchType == ScriptMatch::kBattle ? ScriptMatch::kBattle : ScriptMatch::kBasic;
        match.hitPoints = kUserHitPoints;
        link->StartMatch(member.connection, match);
    }
}

// The first member back opens the room to entries and to a new start, as both ask for kWaiting.
// The list and the info go just to the one who came back.
void DevRooms::BackFromMatch(int connection, IDevRoomsLink* link)
{
    Room* room = FindRoomOf(connection);
    if (room == nullptr)
        return link->Note(Who(connection) + ": back from a match outside a room; ignored");
    room->phase = kWaiting;
    SendUserList(*room, connection, link);
    SendRoomInfo(*room, connection, link);
}

// Writes one member's record for both kRoomUserList and kRoomUserAdded, so the two cannot drift
// apart. Its length depends on the room: pet rooms add a pet block to each entry.
void DevRooms::AddUserEntry(const Room& room, const Member& member, CSendPacket* packet) const
{
    // Room id, name, level, chat mark, master, ready, character type, observer, HP, four stats,
    // the twelve parts.
    const ScriptCharacter* character = CharacterOf(member.connection);
    packet->AddShort(member.roomId);
    packet->AddWString(character->name.c_str(), int16_t(kNameUnits));
    packet->AddByte(uint8_t(character->level));
    packet->AddByte(0);
    packet->AddByte(room.master == member.connection ? 1 : 0);
    packet->AddByte(member.ready ? 1 : 0);
    packet->AddByte(uint8_t(character->model));
    packet->AddByte(0);
    // StartMatches gives the match the same constant, so the hit points shown in the room are
    // those a battle begins with.
    packet->AddInt(kUserHitPoints);
    for (int i = 0; i < 4; ++i)
        packet->AddByte(kUserStat);
    for (int i = 0; i < kUserParts; ++i)
        packet->AddInt(0);
    // Past this point the character has a pet, because making or entering a pet room is refused
    // when petLevel is 0.
    if (room.gameType != kPetKind)
        return;
    // The pet: name, level, type, HP, four stats, stomach, energy.
    packet->AddWString(character->petName.c_str(), int16_t(kNameUnits));
    packet->AddByte(uint8_t(character->petLevel));
    packet->AddByte(uint8_t(character->petType));
    packet->AddInt(kPetHitPoints);
    for (int i = 0; i < 4; ++i)
        packet->AddByte(kPetStat);
    packet->AddInt(kPetStomach);
    packet->AddInt(kPetEnergy);
}

// Entries follow the order of arrival, so a reader must place each user by the room id in its
// entry and not by its position.
void DevRooms::SendUserList(const Room& room, int connection, IDevRoomsLink* link)
{
    CSendPacket list(kRoomUserList);
    list.AddShort(int16_t(room.members.size()));
    for (const Member& member : room.members)
        AddUserEntry(room, member, &list);
    link->SendToConnection(connection, &list);
}

void DevRooms::SendRoomInfo(const Room& room, int connection, IDevRoomsLink* link)
{
    // Number, name, game type, match type, rule, players, private, level, level range, court.
    CSendPacket info(kRoomInfo);
    info.AddShort(room.number);
    info.AddWString(room.name.c_str(), int16_t(kRoomNameUnits));
    info.AddByte(room.gameType);
    info.AddByte(room.matchType);
    info.AddByte(room.matchLength);
    info.AddByte(room.size);
    info.AddByte(room.isPrivate);
    // The level shown is the current master's, so it can change when the master leaves and another
    // takes over.
    info.AddByte(uint8_t(CharacterOf(room.master)->level));
    // The signed range goes out as the byte it came in as: -1 is sent as 0xFF.
    info.AddByte(uint8_t(room.levelRange));
    info.AddByte(room.court);
    link->SendToConnection(connection, &info);
}

// One packet object serves all the receivers, so it must be complete before the call. The member
// to leave out is named by connection, not by place.
void DevRooms::SendToRoom(const Room& room, CSendPacket* packet, IDevRoomsLink* link, int except)
{
    for (const Member& member : room.members)
    {
        if (member.connection != except)
            link->SendToConnection(member.connection, packet);
    }
}
