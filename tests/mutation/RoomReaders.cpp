/*
 * Builds room and house-room packets with known contents and reads packet bytes back through the
 * client's readers, reducing what was read to a short text and noting a fault when a check on the
 * result fails. The makers write a packet and return its bytes; the reading functions turn bytes
 * into a received packet, choose a reader by command and fill an outcome. The table at the end
 * pairs a maker with its reading function and the text expected from the maker's own bytes. That
 * pairing matters because the member list command carries four different layouts here, which the
 * command cannot tell apart. A maker, its reading function and the expected text therefore have to
 * change together.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/data/UserInfo.h"
#include "client/net/GameProtocol.h"
#include "client/stages/rooms/HouseRoomPackets.h"
#include "client/stages/rooms/RoomPackets.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The rooms' packets, each through its reader (client/stages/rooms/RoomPackets.h) as the room
// stages read them: one reading function chooses the reader by the packet's command.
namespace
{

using namespace GameProtocol;

// Looks for the terminator inside the given units and nowhere beyond them. With 12 units a zero at
// index 11 still passes, while 12 filled units make the search end at the bound and return false.
bool Terminated(const wchar_t* text, int units)
{
    return std::find(text, text + units, L'\0') != text + units;
}

// Writes one user record, the block shared by the plain, pet, chat and house lists. The order and
// width of the fields are the wire layout, so a field added or dropped here shifts whatever a list
// puts behind the record.
void AddUser(CSendPacket* packet, int16_t id, const wchar_t* name)
{
    packet->AddShort(id);
    packet->AddWString(name, 12);
    for (uint8_t value : { 20, 0, 0, 1, 1, 0 })
        packet->AddByte(value);
    packet->AddInt(400);
    for (int stat = 0; stat < 4; ++stat)
        packet->AddByte(10);
    // Every slot gets its own index as value, so the parts differ from one another and their
    // number follows PartSlotCount.
    for (int part = 0; part < CCharInfo::PartSlotCount; ++part)
        packet->AddInt(part);
}

// Goes directly behind the AddUser block of the same user. The pet's name is the one field of this
// block that reaches the summary, as in "0:Cara+Mossy".
void AddPet(CSendPacket* packet, const wchar_t* name)
{
    packet->AddWString(name, 12);
    packet->AddByte(3);
    packet->AddByte(1);
    packet->AddInt(150);
    for (int stat = 0; stat < 4; ++stat)
        packet->AddByte(4);
    packet->AddInt(80);
    packet->AddInt(90);
}

std::string MakeUserList()
{
    // The leading short is the number of user records that follow. It must match the AddUser
    // calls, since the reading loop runs up to that count.
    CSendPacket sent(kRoomUserList);
    sent.AddShort(2);
    AddUser(&sent, 0, L"Cara");
    AddUser(&sent, 1, L"Tomas");
    return Bytes(sent);
}

std::string MakeUserAdded()
{
    // The same user record as in the list but with no count in front, which is why the reading
    // side passes a fixed count of 1.
    CSendPacket sent(kRoomUserAdded);
    AddUser(&sent, 2, L"Dee");
    return Bytes(sent);
}

// The pet rooms' list: each user with the pet's record behind.
std::string MakePetUserList()
{
    CSendPacket sent(kRoomUserList);
    sent.AddShort(2);
    AddUser(&sent, 0, L"Cara");
    AddPet(&sent, L"Mossy");
    AddUser(&sent, 1, L"Tomas");
    AddPet(&sent, L"Bolt");
    return Bytes(sent);
}

// Appends a user's place and walk target as four raw floats, followed by a short that does not
// show in the summary. The order is place x, place z, target x, target z.
void AddPlace(CSendPacket* packet, float x, float z, float targetX, float targetZ)
{
    for (float value : { x, z, targetX, targetZ })
        packet->AddData(&value, int16_t(sizeof value));
    packet->AddShort(0);
}

// The chat room's list: each user with his place and walk target behind.
std::string MakeChatUserList()
{
    // Cara's target equals her place, so she stands still, while Tomas goes from 0,0 to 40,35. The
    // negative z of -20 also shows that the sign survives the trip, giving "0:Cara@10,-20>10,-20".
    CSendPacket sent(kRoomUserList);
    sent.AddShort(2);
    AddUser(&sent, 0, L"Cara");
    AddPlace(&sent, 10, -20, 10, -20);
    AddUser(&sent, 1, L"Tomas");
    AddPlace(&sent, 0, 0, 40, 35);
    return Bytes(sent);
}

std::string MakeChatWalk()
{
    // The byte between the id and the target is not part of the chat room's summary. The house
    // room reads the same command and takes the byte in that position as the map.
    CSendPacket sent(kChatRoomWalk);
    sent.AddShort(1);
    sent.AddByte(0);
    for (float value : { 40.0f, 35.0f })
        sent.AddData(&value, int16_t(sizeof value));
    return Bytes(sent);
}

// Serves the commands whose whole body is one short. ReadRoomPacket handles them in one shared
// case and prints "value N".
std::string MakeShort(int16_t command, int16_t value)
{
    CSendPacket sent(command);
    sent.AddShort(value);
    return Bytes(sent);
}

// The counterpart of MakeShort for the commands whose whole body is one byte.
std::string MakeByte(int16_t command, uint8_t value)
{
    CSendPacket sent(command);
    sent.AddByte(value);
    return Bytes(sent);
}

std::string MakeUserLeft()
{
    return MakeShort(kRoomUserLeft, 1);
}
std::string MakeClosed()
{
    return MakeShort(kRoomClosed, 1);
}
std::string MakeMaster()
{
    return MakeShort(kRoomMaster, 2);
}
std::string MakeStartRefused()
{
    // A negative value checks that the short is read as signed: taken as unsigned, the same 16
    // bits would print 65533 instead of -3.
    return MakeShort(kRoomStartRefused, -3);
}
std::string MakeAllReady()
{
    return MakeByte(kRoomAllReady, 1);
}
std::string MakeCourt()
{
    return MakeByte(kRoomCourt, 5);
}
std::string MakeMatchType()
{
    return MakeByte(kRoomMatchType, 2);
}

// Two parts in one body: first the result, the id and the name, then the stats, which are read
// when the result is 0. The guild name comes last, so it reads back as "Lobbers" only if the ten
// integers before it were consumed exactly.
std::string MakeUserInfo()
{
    CSendPacket sent(kRoomUserInfo);
    sent.AddShort(0);
    sent.AddShort(1);
    sent.AddWString(L"Cara", 12);
    for (int32_t counter = 0; counter < 8; ++counter)
        sent.AddInt(counter);
    sent.AddInt(12);
    sent.AddInt(13);
    sent.AddWString(L"Lobbers", 12);
    return Bytes(sent);
}

std::string MakeReady()
{
    CSendPacket sent(kRoomReadyEcho);
    sent.AddShort(1);
    sent.AddByte(1);
    return Bytes(sent);
}

// The name and the text have fixed widths of 12 and 83 units, so the text's position does not
// depend on how long the name is.
std::string MakeChat()
{
    CSendPacket sent(kRoomChatEcho);
    sent.AddByte(0);
    sent.AddWString(L"Tomas", 12);
    sent.AddWString(L"Good game", 83);
    return Bytes(sent);
}

std::string MakeKicked()
{
    CSendPacket sent(kRoomKicked);
    sent.AddWString(L"Tomas", 12);
    return Bytes(sent);
}

// A host flag, then the peer's id, address and port. The flag of 0 is what makes the expected text
// begin with "guest".
std::string MakeHostPeer()
{
    CSendPacket sent(kRoomHostPeer);
    sent.AddByte(0);
    sent.AddShort(3);
    sent.AddWString(L"10.0.0.7", 256);
    sent.AddShort(29100);
    return Bytes(sent);
}

// The peer block of MakeHostPeer without the flag in front. The reading side fills just the peer
// part of the same record, so the summary says "guest" from the record's zeroed flag.
std::string MakeHostAddress()
{
    CSendPacket sent(kRoomHostAddress);
    sent.AddShort(2);
    sent.AddWString(L"10.0.0.9", 256);
    sent.AddShort(29200);
    return Bytes(sent);
}

// Result, old place and new place, giving "result 0 1 3".
std::string MakeMoved()
{
    CSendPacket sent(kRoomMoved);
    sent.AddShort(0);
    sent.AddShort(1);
    sent.AddShort(3);
    return Bytes(sent);
}

// Two shorts where a move has three, with the result and the summary's form staying the same. The
// pair 0 and 2 reads back as "result 0 0 2", so the leading 0 there comes from the reader and not
// from the body.
std::string MakeSwapped()
{
    CSendPacket sent(kRoomSwapped);
    sent.AddShort(0);
    sent.AddShort(2);
    return Bytes(sent);
}

std::string MakeMatchHost()
{
    CSendPacket sent(kRoomMatchHost);
    sent.AddByte(1);
    sent.AddByte(2);
    return Bytes(sent);
}

// The leading short counts the addresses that follow, and each takes a fixed 256 units however
// short its text is.
std::string MakeProbeAddresses()
{
    CSendPacket sent(kRoomProbeAddresses);
    sent.AddShort(2);
    sent.AddWString(L"10.0.0.7", 256);
    sent.AddWString(L"192.168.1.4", 256);
    return Bytes(sent);
}

std::string MakeEquipment()
{
    CSendPacket sent(kRoomEquipment);
    sent.AddShort(1);
    sent.AddWString(L"Cara", 12);
    sent.AddByte(2);
    // The parts count up from 100 so that a slip in position shows: the first part must read back
    // as 100, and starting one slot late would give 101.
    for (int part = 0; part < CCharInfo::PartSlotCount; ++part)
        sent.AddInt(100 + part);
    return Bytes(sent);
}

// One byte per place, eight in all, with no count in front. The reading side asks for the same
// eight.
std::string MakePlacesClosed()
{
    CSendPacket sent(kRoomPlacesClosed);
    for (uint8_t closed : { 0, 1, 0, 0, 1, 0, 0, 1 })
        sent.AddByte(closed);
    return Bytes(sent);
}

std::string MakePlaceClosed()
{
    CSendPacket sent(kRoomPlaceClosed);
    sent.AddByte(6);
    sent.AddByte(1);
    return Bytes(sent);
}

std::string MakeGuardianSlots()
{
    CSendPacket sent(kRoomGuardianSlots);
    for (uint8_t guardian : { 4, 7, 9 })
        sent.AddByte(guardian);
    return Bytes(sent);
}

// A count byte, then entries of seven bytes: the slot (1), the value (2) and four more bytes (4).
// The reading side divides by that seven to bound the number of entries, so the two have to agree.
std::string MakeGuardianSlotInfo()
{
    CSendPacket sent(kRoomGuardianSlotInfo);
    sent.AddByte(2);
    for (int slot = 0; slot < 2; ++slot)
    {
        sent.AddByte(uint8_t(slot));
        // Slot 0 carries 50 and slot 1 carries 51, which gives "slots 0=50 1=51".
        sent.AddShort(int16_t(50 + slot));
        for (uint8_t value : { 1, 2, 3, 4 })
            sent.AddByte(value);
    }
    return Bytes(sent);
}

std::string Narrow(const wchar_t* text)
{
    return Utf8Of(text);
}

// Reads up to count user records and lists them as text, with the pet or the place behind the name
// if the room's kind has one. It stops at the first record the reader refuses. A count of zero or
// less reads nothing and leaves the bare word "users", which the user-added case relies on to tell
// that no record was taken.
std::string Users(CReceivePacket* packet, int count, bool withPet, std::string* fault, bool chatRoom = false)
{
    std::string summary = "users";
    int read = 0;
    RoomUserEntry entry;
    // As the room does: the entries before a bad one stay.
    for (int index = 0; index < count && ReadRoomUserEntry(packet, chatRoom, withPet, &entry); ++index)
    {
        ++read;
        // The separating space comes before each entry, so one entry is enough to make the text
        // differ from "users".
        summary += " " + std::to_string(entry.m_user.m_roomId) + ":" + Narrow(entry.m_user.m_name);
        if (withPet)
            summary += "+" + Narrow(entry.m_user.m_pet.m_name);
        if (chatRoom)
        {
            summary += "@" + std::to_string(int(entry.m_x)) + "," + std::to_string(int(entry.m_z)) + ">" +
                       std::to_string(int(entry.m_targetX)) + "," + std::to_string(int(entry.m_targetZ));
            for (float value : { entry.m_x, entry.m_z, entry.m_targetX, entry.m_targetZ })
            {
                if (!std::isfinite(value))
                    *fault = "a place that is no number was taken";
            }
        }
        // A user's name is checked over NameUnits itself, while the packet records further down
        // are checked over their unit count plus one.
        if (!Terminated(entry.m_user.m_name, CCharInfo::NameUnits))
            *fault = "a user's name is not terminated";
        if (entry.m_user.m_roomId < 0)
            *fault = "a user with a negative id was taken";
    }
    // The size check runs only when the loop found nothing, so a more exact fault is not replaced.
    // The limit is a whole-number division: a packet length of 200 allows 3 users, as 200 / 66
    // rounds down.
    if (fault->empty())
        *fault = CheckAtMost("room users", size_t(read), size_t(packet->GetPacketLength()) / 66);
    return summary;
}

// Reads one room packet through the reader its command names.
MutationOutcome ReadRoomPacket(const std::string& input)
{
    MutationOutcome outcome;
    // Bytes that make no packet end here with an untouched outcome, which is not a fault.
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // Borrowed for the reader calls; the unique_ptr keeps ownership until the function returns.
    // The references after it write straight into the outcome.
    CReceivePacket* body = packet.get();
    std::string& summary = outcome.summary;
    std::string& fault = outcome.fault;
    bool& opened = outcome.opened;
    switch (packet->GetCommand())
    {
    case kRoomUserList:
    {
        int count = 0;
        // A list counts as opened once its count is read, even if a record behind it is then
        // refused. Without a count the records are not tried.
        opened = ReadRoomShort(body, &count);
        summary = opened ? Users(body, count, false, &fault) : "no count";
        break;
    }
    case kRoomUserAdded:
        summary = Users(body, 1, false, &fault);
        // Users returns no success flag, so success is taken from the text: "users" alone means
        // the single record was refused.
        opened = summary != "users";
        break;
    case kRoomUserLeft:
    case kRoomClosed:
    case kRoomMaster:
    case kRoomStartRefused:
    {
        // The starting value of 99 differs from what the makers send here (1, 2 and -3), so a
        // value that was not filled in stands out in the summary. The records below start from 99
        // for the same purpose.
        int value = 99;
        opened = ReadRoomShort(body, &value);
        summary = "value " + std::to_string(value);
        break;
    }
    case kRoomAllReady:
    case kRoomCourt:
    case kRoomMatchType:
    {
        uint8_t value = 99;
        opened = ReadRoomByte(body, &value);
        // The byte is promoted to int by to_string, so it prints as a number and not as a
        // character.
        summary = "value " + std::to_string(value);
        break;
    }
    case kRoomUserInfo:
    {
        RoomUserInfoRecord head = { 99, 99, {} };
        opened = ReadRoomUserInfo(body, &head);
        CCharInfo user;
        // The stats are read only behind a result of 0. With another result the packet still
        // counts as opened if its head was read, and the guild name is that of a fresh CCharInfo.
        if (opened && head.m_result == 0)
            opened = user.ReadRoomUserStats(body);
        summary = "result " + std::to_string(head.m_result) + " id " + std::to_string(head.m_id) + " " +
                  Narrow(head.m_name) + " guild " + Narrow(user.m_guildName);
        // The bounds differ because the two texts live in different types: the head's name is
        // RoomNameUnits plus a terminator, the guild name NameUnits in all.
        if (!Terminated(head.m_name, RoomNameUnits + 1) || !Terminated(user.m_guildName, CCharInfo::NameUnits))
            fault = "a text is not terminated";
        break;
    }
    case kRoomReadyEcho:
    {
        RoomReadyRecord ready = { 99, 99 };
        opened = ReadRoomReady(body, &ready);
        summary = "id " + std::to_string(ready.m_id) + " ready " + std::to_string(ready.m_ready);
        break;
    }
    case kRoomChatEcho:
    {
        RoomChatRecord line = {};
        opened = ReadRoomChat(body, &line);
        summary = "type " + std::to_string(line.m_type) + " " + Narrow(line.m_name) + ": " + Narrow(line.m_text);
        if (!Terminated(line.m_name, RoomNameUnits + 1) || !Terminated(line.m_text, RoomChatTextUnits + 1))
            fault = "a chat text is not terminated";
        break;
    }
    case kRoomKicked:
    {
        RoomNameRecord kicked = {};
        opened = ReadRoomName(body, &kicked);
        summary = "kicked " + Narrow(kicked.m_name);
        break;
    }
    case kRoomHostPeer:
    case kRoomHostAddress:
    {
        RoomHostPeerRecord record = {};
        // Both commands share one record. The host address has no flag in its body, so m_host
        // keeps its zero and the summary begins with "guest".
        if (packet->GetCommand() == kRoomHostPeer)
            opened = ReadRoomHostPeer(body, &record);
        else
            opened = ReadRoomPeer(body, &record.m_peer);
        summary = std::string(record.m_host ? "host" : "guest") + " peer " + std::to_string(record.m_peer.m_peerId) +
                  " " + Narrow(record.m_peer.m_address) + ":" + std::to_string(record.m_peer.m_port);
        if (!Terminated(record.m_peer.m_address, RoomAddressUnits + 1))
            fault = "an address is not terminated";
        break;
    }
    case kRoomMoved:
    case kRoomSwapped:
    {
        RoomMoveRecord move = { 99, 99, 99 };
        // A swap fills the same record as a move, which lets one summary serve both.
        opened = packet->GetCommand() == kRoomMoved ? ReadRoomMove(body, &move) : ReadRoomSwap(body, &move);
        summary = "result " + std::to_string(move.m_result) + " " + std::to_string(move.m_from) + " " +
                  std::to_string(move.m_to);
        break;
    }
    case kRoomMatchHost:
    {
        RoomMatchHostRecord host = { false, 99 };
        opened = ReadRoomMatchHost(body, &host);
        summary = std::string(host.m_host ? "host" : "guest") + " players " + std::to_string(host.m_players);
        break;
    }
    case kRoomProbeAddresses:
    {
        std::vector<std::wstring> addresses;
        opened = ReadRoomProbeAddresses(body, &addresses);
        summary = "addresses";
        for (const std::wstring& address : addresses)
            summary += " " + Narrow(address.c_str());
        // The count in the packet comes from the input, so the number of addresses actually kept
        // is what is held against the limit.
        if (addresses.size() > size_t(RoomMaxProbeAddresses))
            fault = "more than four addresses were taken";
        break;
    }
    case kRoomEquipment:
    {
        RoomEquipmentRecord record = {};
        opened = ReadRoomEquipment(body, &record);
        summary = "id " + std::to_string(record.m_id) + " " + Narrow(record.m_name) + " type " +
                  std::to_string(record.m_charType) + " first part " + std::to_string(record.m_parts[0]);
        break;
    }
    case kRoomPlacesClosed:
    {
        // Zeroed first, so the summary can print all eight places whether or not the reader filled
        // them.
        uint8_t closed[8] = {};
        opened = ReadRoomPlacesClosed(body, 8, closed);
        summary = "closed";
        for (uint8_t place : closed)
            summary += " " + std::to_string(place);
        break;
    }
    case kRoomPlaceClosed:
    {
        RoomPlaceRecord place = { 99, 99 };
        opened = ReadRoomPlaceClosed(body, &place);
        summary = "place " + std::to_string(place.m_position) + " closed " + std::to_string(place.m_closed);
        break;
    }
    case kRoomGuardianSlots:
    {
        uint8_t guardians[RoomGuardianSlots] = {};
        opened = ReadRoomGuardianSlots(body, guardians);
        summary = "guardians";
        for (uint8_t guardian : guardians)
            summary += " " + std::to_string(guardian);
        break;
    }
    case kRoomGuardianSlotInfo:
    {
        std::vector<RoomGuardianSlotInfo> entries;
        opened = ReadRoomGuardianSlotInfo(body, &entries);
        summary = "slots";
        for (const RoomGuardianSlotInfo& entry : entries)
            summary += " " + std::to_string(entry.m_slot) + "=" + std::to_string(entry.m_value);
        // An entry takes seven bytes, so 15 readable bytes, one for the count and 14 for entries,
        // allow two. This keeps a large count byte from producing more entries than the input can
        // hold.
        fault = CheckAtMost("guardian slot entries", entries.size(), ReadableSize(input, *packet) / 7);
        break;
    }
    default:
        // A command without a case leaves before the cursor check, with nothing read from the
        // body.
        return outcome;
    }
    // Checked last, after whichever case ran, and it replaces a fault set earlier. A cursor
    // exactly at the end is fine; that is a body read completely.
    if (packet->GetCursor() > packet->GetPacketLength())
        fault = "the packet was read past its body";
    return outcome;
}

// 5012 of the chat room, read as the chat room reads it; and its walks (6307).
MutationOutcome ReadChatRoomPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    if (packet->GetCommand() == kChatRoomWalk)
    {
        // The id and the two target values start at 99, in the order of the record's fields.
        ChatRoomWalkRecord walk = { 99, 99, 99 };
        outcome.opened = ReadChatRoomWalk(packet.get(), &walk);
        outcome.summary = "walk " + std::to_string(walk.m_id) + ">" + std::to_string(int(walk.m_targetX)) + "," +
                          std::to_string(int(walk.m_targetZ));
        if (!std::isfinite(walk.m_targetX) || !std::isfinite(walk.m_targetZ))
            outcome.fault = "a target that is no number was taken";
    }
    else if (packet->GetCommand() == kRoomUserList)
    {
        int count = 0;
        outcome.opened = ReadRoomShort(packet.get(), &count);
        // The last argument switches Users to the chat layout, with four floats behind each user;
        // the pet flag stays off.
        outcome.summary = outcome.opened ? Users(packet.get(), count, false, &outcome.fault, true) : "no count";
    }
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the packet was read past its body";
    return outcome;
}

// 5012 of the pet rooms, read as the room reads it in game type 2.
MutationOutcome ReadPetUserList(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    // The command is not looked at here: the bytes are taken as a pet list whatever it says, and
    // the pet flag makes Users expect a pet behind each user.
    int count = 0;
    outcome.opened = ReadRoomShort(packet.get(), &count);
    outcome.summary = outcome.opened ? Users(packet.get(), count, true, &outcome.fault) : "no count";
    if (packet->GetCursor() > packet->GetPacketLength())
        outcome.fault = "the packet was read past its body";
    return outcome;
}

// Writes the float's raw bytes, the form in which the house packets below carry places and the
// bite's strength.
void AddHouseFloat(CSendPacket* packet, float value)
{
    packet->AddData(&value, int16_t(sizeof value));
}

// A house room's member list: Cara in the hut, Tomas walking across its yard.
std::string MakeHouseUserList()
{
    CSendPacket sent(kRoomUserList);
    sent.AddShort(2);
    AddUser(&sent, 0, L"Cara");
    for (float value : { 6.0f, 10.0f, 6.0f, 10.0f })
        AddHouseFloat(&sent, value);
    // The first byte behind the place is the action and the second the map. Cara's 1 and 0
    // therefore print as "@0/6,10>6,10 a1", and Tomas's 0 and 1 as "@1/3,4>9,7 a0".
    sent.AddByte(1);
    sent.AddByte(0);
    AddUser(&sent, 1, L"Tomas");
    for (float value : { 3.0f, 4.0f, 9.0f, 7.0f })
        AddHouseFloat(&sent, value);
    sent.AddByte(0);
    sent.AddByte(1);
    return Bytes(sent);
}

// The same layout as MakeChatWalk, but read by the house room: the byte is the map and the floats
// are a cell, giving "walk 1 0/8,12".
std::string MakeHouseWalk()
{
    CSendPacket sent(kChatRoomWalk);
    sent.AddShort(1);
    sent.AddByte(0);
    AddHouseFloat(&sent, 8.0f);
    AddHouseFloat(&sent, 12.0f);
    return Bytes(sent);
}

std::string MakeHouseMotion()
{
    CSendPacket sent(kHouseMotion);
    sent.AddShort(2);
    sent.AddByte(5);
    return Bytes(sent);
}

// Here the cell travels as two integers, unlike the floats of a walk.
std::string MakeHouseMapMove()
{
    CSendPacket sent(kHouseMapMove);
    sent.AddShort(1);
    sent.AddByte(2);
    sent.AddInt(7);
    sent.AddInt(9);
    return Bytes(sent);
}

std::string MakeMaterialObtained()
{
    CSendPacket sent(kMaterialObtained);
    sent.AddInt(504);
    sent.AddInt(9002);
    sent.AddInt(14);
    return Bytes(sent);
}

// The kind comes last on the wire but second in the summary: 31, 3, 12, 14, 2 reads back as
// "monster 31 kind 2 @3/12,14".
std::string MakeMonsterSpawn()
{
    CSendPacket sent(kMonsterSpawn);
    sent.AddShort(31);
    sent.AddByte(3);
    sent.AddShort(12);
    sent.AddShort(14);
    sent.AddShort(2);
    return Bytes(sent);
}

// The map comes first and the box's id last, so the trailing 7 is what prints as "box 7".
std::string MakeItemBoxSpawn()
{
    CSendPacket sent(kItemBoxSpawn);
    sent.AddByte(3);
    sent.AddShort(10);
    sent.AddShort(11);
    sent.AddByte(7);
    return Bytes(sent);
}

std::string MakeFishBite()
{
    CSendPacket sent(kFishBite);
    sent.AddShort(1);
    sent.AddShort(4);
    // The strength does not appear in the summary; the reading side just checks that it is a
    // finite number.
    AddHouseFloat(&sent, 1.5f);
    sent.AddByte(2);
    return Bytes(sent);
}

// The last byte is the result. The map is not in this body and reads back as 0.
std::string MakeTreeReply()
{
    CSendPacket sent(kShakeTreeReply);
    sent.AddShort(1);
    sent.AddShort(4);
    sent.AddShort(5);
    sent.AddByte(1);
    return Bytes(sent);
}

// The same person and cell as in the tree reply, but the last field is a short and holds the map,
// so this one reads back as "result 0 map 1".
std::string MakeFruitDropped()
{
    CSendPacket sent(kFruitDropped);
    sent.AddShort(1);
    sent.AddShort(4);
    sent.AddShort(5);
    sent.AddShort(1);
    return Bytes(sent);
}

std::string CellText(int col, int row)
{
    return std::to_string(col) + "," + std::to_string(row);
}

// The house room's packets, each through its reader (client/stages/rooms/HouseRoomPackets.h); its
// furniture list is the house's reader, under mutation with the house's (HouseReaders.cpp).
MutationOutcome ReadHouseRoomPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CReceivePacket* body = packet.get();
    bool& opened = outcome.opened;
    std::string& summary = outcome.summary;
    std::string& fault = outcome.fault;
    switch (body->GetCommand())
    {
    case kRoomUserList:
    {
        int count = 0;
        opened = ReadRoomShort(body, &count);
        summary = "members";
        HouseRoomUserEntry entry;
        // The test of opened keeps the loop from running on a count that was not read. As in the
        // other lists, a refused member ends the loop and those before it stay in the text.
        for (int index = 0; opened && index < count && ReadHouseRoomUserEntry(body, &entry); ++index)
        {
            summary += " " + std::to_string(entry.m_user.m_roomId) + ":" + Narrow(entry.m_user.m_name) + "@" +
                       std::to_string(entry.m_map) + "/" + CellText(entry.m_col, entry.m_row) + ">" +
                       CellText(entry.m_targetCol, entry.m_targetRow) + " a" + std::to_string(entry.m_action);
            if (!Terminated(entry.m_user.m_name, CCharInfo::NameUnits))
                fault = "a member's name is not terminated";
        }
        break;
    }
    case kChatRoomWalk:
    {
        HouseWalkRecord walk = { 99, 99, 99, 99 };
        opened = ReadHouseWalk(body, &walk);
        summary = "walk " + std::to_string(walk.m_roomId) + " " + std::to_string(walk.m_map) + "/" +
                  CellText(walk.m_col, walk.m_row);
        break;
    }
    case kHouseMotion:
    {
        HouseMotionRecord motion = { 99, 99 };
        opened = ReadHouseMotion(body, &motion);
        summary = "motion " + std::to_string(motion.m_roomId) + " " + std::to_string(motion.m_action);
        break;
    }
    case kHouseMapMove:
    {
        HouseMapMoveRecord move = { 99, 99, 99, 99 };
        opened = ReadHouseMapMove(body, &move);
        summary = "move " + std::to_string(move.m_roomId) + " " + std::to_string(move.m_map) + "/" +
                  CellText(move.m_col, move.m_row);
        break;
    }
    case kMaterialObtained:
    {
        HouseItemObtainedRecord item = { 99, 99, 99 };
        opened = ReadHouseItemObtained(body, &item);
        summary = "material " + std::to_string(item.m_ownedId) + " " + std::to_string(item.m_itemIndex) + " x" +
                  std::to_string(item.m_count);
        break;
    }
    case kMonsterSpawn:
    {
        HouseMonsterSpawnRecord spawn = { 99, 99, 99, 99, 99 };
        opened = ReadHouseMonsterSpawn(body, &spawn);
        summary = "monster " + std::to_string(spawn.m_monsterId) + " kind " + std::to_string(spawn.m_kind) + " @" +
                  std::to_string(spawn.m_map) + "/" + CellText(spawn.m_col, spawn.m_row);
        break;
    }
    case kItemBoxSpawn:
    {
        HouseItemBoxRecord box = { 99, 99, 99, 99 };
        opened = ReadHouseItemBox(body, &box);
        summary = "box " + std::to_string(box.m_boxId) + " @" + std::to_string(box.m_map) + "/" +
                  CellText(box.m_col, box.m_row);
        break;
    }
    case kFishBite:
    {
        HouseFishingRecord bite = {};
        opened = ReadHouseFishing(body, &bite);
        summary = "bite " + std::to_string(bite.m_roomId) + " fish " + std::to_string(bite.m_fishId) + " group " +
                  std::to_string(bite.m_group);
        // Checked only after a successful read, since a refused packet's strength is not one the
        // reader accepted.
        if (opened && !std::isfinite(bite.m_strength))
            fault = "a strength that is no number was taken";
        break;
    }
    case kShakeTreeReply:
    case kFruitDropped:
    {
        // Zeroed rather than set to 99, because either command fills just one of result and map
        // and the other has to print as 0.
        HouseTreeRecord tree = {};
        opened = ReadHouseTree(body, &tree);
        summary = "tree " + std::to_string(tree.m_roomId) + " " + CellText(tree.m_col, tree.m_row) + " result " +
                  std::to_string(tree.m_result) + " map " + std::to_string(tree.m_map);
        break;
    }
    default:
        return outcome;
    }
    if (packet->GetCursor() > packet->GetPacketLength())
        fault = "the packet was read past its body";
    return outcome;
}

// Given to the table as both the start and the stop step of the rows that read user records, so
// that g_userInfo is reset on both sides of them.
void BeginRooms()
{
    g_userInfo.ResetForTests();
}

}

const std::vector<MutationReader>& RoomMutationReaders()
{
    // Built once, at the first call, so the returned reference stays valid for the rest of the
    // program. A row holds a name, a number that no other row here uses, the maker, the reading
    // function and the expected text, then optional start and stop steps. Rows for the same
    // command differ in their reading function, which has to fit the maker's layout.
    static const std::vector<MutationReader> readers = {
        { "room_user_list", 4601, MakeUserList, ReadRoomPacket, "users 0:Cara 1:Tomas", BeginRooms, BeginRooms },
        { "room_pet_user_list", 4602, MakePetUserList, ReadPetUserList, "users 0:Cara+Mossy 1:Tomas+Bolt", BeginRooms,
          BeginRooms },
        { "room_user_added", 4625, MakeUserAdded, ReadRoomPacket, "users 2:Dee", BeginRooms, BeginRooms },
        { "room_user_left", 4603, MakeUserLeft, ReadRoomPacket, "value 1" },
        { "room_user_info", 4604, MakeUserInfo, ReadRoomPacket, "result 0 id 1 Cara guild Lobbers", BeginRooms,
          BeginRooms },
        { "room_closed", 4605, MakeClosed, ReadRoomPacket, "value 1" },
        { "room_master", 4606, MakeMaster, ReadRoomPacket, "value 2" },
        { "room_ready_echo", 4607, MakeReady, ReadRoomPacket, "id 1 ready 1" },
        { "room_chat_echo", 4608, MakeChat, ReadRoomPacket, "type 0 Tomas: Good game" },
        { "room_kicked", 4609, MakeKicked, ReadRoomPacket, "kicked Tomas" },
        { "room_host_peer", 4610, MakeHostPeer, ReadRoomPacket, "guest peer 3 10.0.0.7:29100" },
        { "room_all_ready", 4611, MakeAllReady, ReadRoomPacket, "value 1" },
        { "room_moved", 4612, MakeMoved, ReadRoomPacket, "result 0 1 3" },
        { "room_swapped", 4613, MakeSwapped, ReadRoomPacket, "result 0 0 2" },
        { "room_court", 4614, MakeCourt, ReadRoomPacket, "value 5" },
        { "room_match_host", 4615, MakeMatchHost, ReadRoomPacket, "host players 2" },
        { "room_probe_addresses", 4616, MakeProbeAddresses, ReadRoomPacket, "addresses 10.0.0.7 192.168.1.4" },
        { "room_host_address", 4617, MakeHostAddress, ReadRoomPacket, "guest peer 2 10.0.0.9:29200" },
        { "room_start_refused", 4618, MakeStartRefused, ReadRoomPacket, "value -3" },
        { "room_match_type", 4619, MakeMatchType, ReadRoomPacket, "value 2" },
        { "room_equipment", 4620, MakeEquipment, ReadRoomPacket, "id 1 Cara type 2 first part 100" },
        { "room_places_closed", 4621, MakePlacesClosed, ReadRoomPacket, "closed 0 1 0 0 1 0 0 1" },
        { "room_place_closed", 4622, MakePlaceClosed, ReadRoomPacket, "place 6 closed 1" },
        { "room_guardian_slots", 4623, MakeGuardianSlots, ReadRoomPacket, "guardians 4 7 9" },
        { "room_guardian_slot_info", 4624, MakeGuardianSlotInfo, ReadRoomPacket, "slots 0=50 1=51" },
        { "room_chat_user_list", 4626, MakeChatUserList, ReadChatRoomPacket,
          "users 0:Cara@10,-20>10,-20 1:Tomas@0,0>40,35", BeginRooms, BeginRooms },
        { "room_chat_walk", 4627, MakeChatWalk, ReadChatRoomPacket, "walk 1>40,35" },
        { "house_room_user_list", 4660, MakeHouseUserList, ReadHouseRoomPacket,
          "members 0:Cara@0/6,10>6,10 a1 1:Tomas@1/3,4>9,7 a0", BeginRooms, BeginRooms },
        { "house_room_walk", 4661, MakeHouseWalk, ReadHouseRoomPacket, "walk 1 0/8,12" },
        { "house_room_motion", 4662, MakeHouseMotion, ReadHouseRoomPacket, "motion 2 5" },
        { "house_room_map_move", 4663, MakeHouseMapMove, ReadHouseRoomPacket, "move 1 2/7,9" },
        { "house_room_material", 4665, MakeMaterialObtained, ReadHouseRoomPacket, "material 504 9002 x14" },
        { "house_room_monster", 4666, MakeMonsterSpawn, ReadHouseRoomPacket, "monster 31 kind 2 @3/12,14" },
        { "house_room_item_box", 4667, MakeItemBoxSpawn, ReadHouseRoomPacket, "box 7 @3/10,11" },
        { "house_room_fish_bite", 4668, MakeFishBite, ReadHouseRoomPacket, "bite 1 fish 4 group 2" },
        { "house_room_tree_reply", 4669, MakeTreeReply, ReadHouseRoomPacket, "tree 1 4,5 result 1 map 0" },
        { "house_room_fruit_dropped", 4670, MakeFruitDropped, ReadHouseRoomPacket, "tree 1 4,5 result 0 map 1" },
    };
    return readers;
}
