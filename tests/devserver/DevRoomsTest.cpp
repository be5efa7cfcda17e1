#include "tools/devserver/DevRooms.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace GameProtocol;

namespace
{
// Connections 1 and 2 play Ria (master) and Tomas; 3 logs in with a character the accounts lack.
const int kRia = 1;
const int kTomas = 2;
const int kStranger = 3;
const uint16_t kHostPort = 40000;
const uint16_t kProxyPort = 50000;

struct Sent
{
    int connection;
    int16_t command;
    std::vector<uint8_t> body;
};

// The server as the rooms see it: what each connection was sent, the matches started and the
// proxy ports opened.
class RecordingRoomsLink : public IDevRoomsLink
{
public:
    void SendToConnection(int connection, CSendPacket* packet) override
    {
        sent.push_back({ connection, packet->GetCommand(),
                         std::vector<uint8_t>(packet->GetBuffer() + kPacketHeaderSize,
                                              packet->GetBuffer() + packet->GetPacketLength()) });
    }
    void Note(const std::string& text) override { notes += text + "\n"; }
    void StartMatch(int connection, const ScriptMatch& settings) override
    {
        std::string line = std::to_string(connection) + ": players";
        for (int16_t id : settings.players)
            line += " " + std::to_string(id);
        if (settings.matchType != ScriptMatch::kBasic)
            line += " type " + std::to_string(settings.matchType) + " hp " + std::to_string(settings.hitPoints);
        matches.push_back(line + " host " + std::to_string(settings.host) + " games " + std::to_string(settings.games) +
                          " level " + std::to_string(settings.level));
    }
    uint16_t OpenProxyPort(int host, int guest, uint16_t hostPort) override
    {
        proxies.push_back(std::to_string(host) + ">" + std::to_string(guest) + "@" + std::to_string(hostPort));
        return kProxyPort;
    }
    uint16_t GetRelayPort() const override { return relayPort; }

    // "connection:command" for each packet sent since the last call, in order.
    std::string Take()
    {
        std::string line;
        for (const Sent& packet : sent)
            line +=
                (line.empty() ? "" : " ") + std::to_string(packet.connection) + ":" + std::to_string(packet.command);
        last = sent;
        sent.clear();
        return line;
    }
    const Sent* Find(int connection, int16_t command) const
    {
        for (const Sent& packet : last)
        {
            if (packet.connection == connection && packet.command == command)
                return &packet;
        }
        return nullptr;
    }

    std::vector<Sent> sent;
    std::vector<Sent> last;
    std::vector<std::string> matches;
    std::vector<std::string> proxies;
    std::string notes;
    uint16_t relayPort = 0;
};

std::vector<uint8_t> Text(const std::wstring& text)
{
    std::vector<uint8_t> bytes;
    for (wchar_t unit : text)
    {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::vector<uint8_t> I32(int32_t value)
{
    std::vector<uint8_t> bytes(4);
    memcpy(bytes.data(), &value, 4);
    return bytes;
}

// 5001: name, kind, mode, match length, size, private, court, level range.
std::vector<uint8_t> MakeRequest(int size, int kind = 0, int mode = 0)
{
    std::vector<uint8_t> body = Text(L"Ria's court");
    const uint8_t tail[] = { uint8_t(kind), uint8_t(mode), 1, uint8_t(size), 0, 2, 0xFF };
    body.insert(body.end(), tail, tail + sizeof tail);
    return body;
}

std::vector<uint8_t> I16(int16_t value)
{
    return { uint8_t(value & 0xFF), uint8_t(uint16_t(value) >> 8) };
}

std::vector<uint8_t> Join(std::vector<uint8_t> head, const std::vector<uint8_t>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

std::vector<uint8_t> EnterRequest(int16_t room)
{
    return { uint8_t(room & 0xFF), uint8_t(room >> 8), 0 };
}

int16_t I16At(const std::vector<uint8_t>& body, size_t at)
{
    int16_t value = 0;
    if (at + 2 <= body.size())
        memcpy(&value, body.data() + at, 2);
    return value;
}

class DevRoomsTest : public testing::Test
{
protected:
    DevRoomsTest() : m_rooms(Characters(), 3)
    {
        m_rooms.OnPacket(kRia, kCharacterLogin, I32(1001), &m_link);
        m_rooms.OnPacket(kTomas, kCharacterLogin, I32(1002), &m_link);
        m_rooms.OnPacket(kStranger, kCharacterLogin, I32(4242), &m_link);
        m_link.Take();
    }

    static std::vector<ScriptCharacter> Characters()
    {
        ScriptCharacter ria;
        ria.id = 1001;
        ria.name = L"Ria";
        ria.model = 1;
        ria.level = 12;
        ria.petType = 1;
        ria.petName = L"Mossy";
        ria.petLevel = 14;
        ScriptCharacter tomas;
        tomas.id = 1002;
        tomas.name = L"Tomas";
        tomas.model = 2;
        tomas.level = 27;
        tomas.petType = 0;
        tomas.petName = L"Bolt";
        tomas.petLevel = 6;
        return { ria, tomas };
    }

    void Send(int connection, int16_t command, const std::vector<uint8_t>& body = {})
    {
        m_rooms.OnPacket(connection, command, body, &m_link);
    }

    // Tomas ready, Ria starts, the host's address known and both sides' probes done: the match
    // goes out to both.
    void StartReadyMatch()
    {
        Send(kTomas, kRoomReady, { 1 });
        Send(kRia, kRoomStart);
        m_rooms.OnPeerHello(Text(L"Ria"), kHostPort, &m_link);
        Send(kTomas, kRoomProbesSent);
        Send(kRia, kRoomProbesSent);
        Send(kRia, kPeersConnected);
    }

    // Ria masters room 1, Tomas joined it and is ready.
    void Gather()
    {
        Send(kRia, kMakeRoom, MakeRequest(2));
        Send(kTomas, kEnterRoom, EnterRequest(1));
        Send(kTomas, kRoomReady, { 1 });
        m_link.Take();
    }

    // Gathered, started and the host's address known.
    void SetUpPeers()
    {
        Gather();
        Send(kRia, kRoomStart);
        m_rooms.OnPeerHello(Text(L"Ria"), kHostPort, &m_link);
        m_link.Take();
    }

    RecordingRoomsLink m_link;
    DevRooms m_rooms;
};

TEST_F(DevRoomsTest, TheMasterMakesARoomTheOtherFindsItInTheListAndJoins)
{
    Send(kRia, kMakeRoom, MakeRequest(2));
    EXPECT_EQ("1:5002 1:5012 1:6010", m_link.Take());
    EXPECT_EQ(0, I16At(m_link.Find(kRia, kMakeRoomResult)->body, 0));
    // One user: place 0, "Ria", level 12, no chat mark, master, not ready, model 1.
    const std::vector<uint8_t>& list = m_link.Find(kRia, kRoomUserList)->body;
    ASSERT_GE(list.size(), 4u + 8 + 6);
    EXPECT_EQ(1, I16At(list, 0));
    EXPECT_EQ(0, I16At(list, 2));
    EXPECT_EQ(std::vector<uint8_t>({ 12, 0, 1, 0, 1 }), std::vector<uint8_t>(list.begin() + 12, list.begin() + 17));

    Send(kTomas, kRoomListRequest, { 0, 0, 0, 2, 1 });
    EXPECT_EQ("2:5006", m_link.Take());
    const std::vector<uint8_t>& rooms = m_link.Find(kTomas, kRoomList)->body;
    EXPECT_EQ(1, I16At(rooms, 0));
    EXPECT_EQ(1, I16At(rooms, 2));

    Send(kTomas, kEnterRoom, EnterRequest(1));
    EXPECT_EQ("2:5004 2:5012 2:6010 1:5014", m_link.Take());
    EXPECT_EQ(2, I16At(m_link.Find(kTomas, kRoomUserList)->body, 0));
    EXPECT_EQ(1, I16At(m_link.Find(kRia, kRoomUserAdded)->body, 0));
    EXPECT_EQ(1, m_rooms.GetRoomOf(kTomas));
    EXPECT_EQ(1, m_rooms.GetRoomId(kTomas));
}

// The request's mode is the match the room plays: the room's record (6010) and its row in the list
// (5006) carry it as the match type after game type 0, here for a battle and a guardian room.
TEST_F(DevRoomsTest, TheRequestsModeIsTheRoomsMatchType)
{
    const size_t matchTypeAt = 2 + Text(L"Ria's court").size() + 1;
    const struct
    {
        int maker;
        uint8_t mode;
    } rooms[] = { { kRia, 1 }, { kTomas, 2 } };
    for (const auto& room : rooms)
    {
        Send(room.maker, kMakeRoom, MakeRequest(4, 0, room.mode));
        m_link.Take();
        const auto* info = m_link.Find(room.maker, kRoomInfo);
        ASSERT_NE(nullptr, info) << int(room.mode);
        ASSERT_GT(info->body.size(), matchTypeAt);
        EXPECT_EQ(0, info->body[matchTypeAt - 1]) << int(room.mode);
        EXPECT_EQ(room.mode, info->body[matchTypeAt]);
    }
    Send(kTomas, kRoomListRequest, { 0, 0, 0, 2, 1 });
    m_link.Take();
    const auto* list = m_link.Find(kTomas, kRoomList);
    ASSERT_NE(nullptr, list);
    const size_t secondRow = 2 + 2 + Text(L"Ria's court").size() + 8;
    ASSERT_GT(list->body.size(), secondRow + matchTypeAt);
    EXPECT_EQ(1, list->body[2 + matchTypeAt]);
    EXPECT_EQ(2, list->body[secondRow + matchTypeAt]);
}

// A battle room plays a battle with the hit points its users show; a guardian room's match is not
// played as one, so it plays basic points.
TEST_F(DevRoomsTest, ABattleRoomsStartPlaysABattleWithTheUsersHitPoints)
{
    const struct
    {
        uint8_t mode;
        const char* guest;
    } cases[] = {
        { 0, "2: players 1 0 host 0 games 3 level 27" },
        { 1, "2: players 1 0 type 1 hp 400 host 0 games 3 level 27" },
        { 2, "2: players 1 0 host 0 games 3 level 27" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        Send(kRia, kMakeRoom, MakeRequest(2, 0, c.mode));
        m_link.Take();
        const int16_t number = I16At(m_link.Find(kRia, kRoomInfo)->body, 0);
        Send(kTomas, kEnterRoom, EnterRequest(number));
        StartReadyMatch();
        ASSERT_EQ(2u, m_link.matches.size());
        EXPECT_EQ(c.guest, m_link.matches[1]);
        m_link.matches.clear();
        Send(kTomas, kRoomLeave);
        Send(kRia, kRoomLeave);
        m_link.Take();
    }
}

// A pet room's record: name, level, type, HP 320, four stats of 10, stomach 70, energy 85.
std::vector<uint8_t> PetRecord(const std::wstring& name, uint8_t level, uint8_t type)
{
    std::vector<uint8_t> record = Join(Text(name), { level, type });
    record = Join(record, I32(320));
    record = Join(record, { 10, 10, 10, 10 });
    return Join(Join(record, I32(70)), I32(85));
}

bool EndsWith(const std::vector<uint8_t>& body, const std::vector<uint8_t>& tail)
{
    return body.size() >= tail.size() && std::equal(tail.begin(), tail.end(), body.end() - long(tail.size()));
}

// A pet room (kind 2) is listed to the pet lobby only; each user's record carries the pet behind
// it, and the match plays each pet at its owner's place + 2, on its owner's team.
TEST_F(DevRoomsTest, APetRoomCarriesEachUsersPetAndItsMatchPlaysThePetsBesideTheirOwners)
{
    Send(kRia, kMakeRoom, MakeRequest(2, 2));
    EXPECT_EQ("1:5002 1:5012 1:6010", m_link.Take());
    EXPECT_EQ(0, I16At(m_link.Find(kRia, kMakeRoomResult)->body, 0));
    EXPECT_EQ(2, m_link.Find(kRia, kMakeRoomResult)->body.at(2));
    EXPECT_TRUE(EndsWith(m_link.Find(kRia, kRoomUserList)->body, PetRecord(L"Mossy", 14, 1)));

    // The match lobby does not list it; the pet lobby does.
    Send(kTomas, kRoomListRequest, { 0, 0, 0, 2, 1 });
    m_link.Take();
    EXPECT_EQ(0, I16At(m_link.Find(kTomas, kRoomList)->body, 0));
    Send(kTomas, kRoomListRequest, { 2, 0, 0, 2, 1 });
    m_link.Take();
    EXPECT_EQ(1, I16At(m_link.Find(kTomas, kRoomList)->body, 0));

    Send(kTomas, kEnterRoom, EnterRequest(1));
    EXPECT_EQ("2:5004 2:5012 2:6010 1:5014", m_link.Take());
    EXPECT_TRUE(EndsWith(m_link.Find(kRia, kRoomUserAdded)->body, PetRecord(L"Bolt", 6, 0)));
    const std::vector<uint8_t>& list = m_link.Find(kTomas, kRoomUserList)->body;
    EXPECT_TRUE(EndsWith(list, PetRecord(L"Bolt", 6, 0)));
    const std::vector<uint8_t> mossy = PetRecord(L"Mossy", 14, 1);
    EXPECT_NE(list.end(), std::search(list.begin(), list.end(), mossy.begin(), mossy.end()));

    StartReadyMatch();
    EXPECT_EQ(std::vector<std::string>(
                  { "1: players 0 1 2 3 host 0 games 3 level 12", "2: players 1 0 2 3 host 0 games 3 level 27" }),
              m_link.matches);
}

// A character without a pet can neither make a pet room nor enter one.
TEST(DevPetRooms, ACharacterWithoutAPetStaysOutOfPetRooms)
{
    ScriptCharacter ria;
    ria.id = 1001;
    ria.name = L"Ria";
    ria.petName = L"Mossy";
    ria.petLevel = 14;
    ScriptCharacter tomas;
    tomas.id = 1002;
    tomas.name = L"Tomas";
    DevRooms rooms({ ria, tomas }, 1);
    RecordingRoomsLink link;
    rooms.OnPacket(kRia, kCharacterLogin, I32(1001), &link);
    rooms.OnPacket(kTomas, kCharacterLogin, I32(1002), &link);
    rooms.OnPacket(kTomas, kMakeRoom, MakeRequest(2, 2), &link);
    EXPECT_EQ("2:5002", link.Take());
    EXPECT_EQ(DevRooms::kRefused, I16At(link.last.front().body, 0));
    rooms.OnPacket(kRia, kMakeRoom, MakeRequest(2, 2), &link);
    link.Take();
    rooms.OnPacket(kTomas, kEnterRoom, EnterRequest(1), &link);
    EXPECT_EQ("2:5004", link.Take());
    EXPECT_EQ(DevRooms::kRefused, I16At(link.last.front().body, 0));
    EXPECT_EQ(0, rooms.GetRoomOf(kTomas));
}

TEST_F(DevRoomsTest, ReadyAndChatReachTheWholeRoom)
{
    Send(kRia, kMakeRoom, MakeRequest(2));
    Send(kTomas, kEnterRoom, EnterRequest(1));
    m_link.Take();
    Send(kTomas, kRoomReady, { 1 });
    EXPECT_EQ("1:6006 2:6006", m_link.Take());
    EXPECT_EQ(std::vector<uint8_t>({ 1, 0, 1 }), m_link.Find(kRia, kRoomReadyEcho)->body);

    std::vector<uint8_t> chat = { 0 };
    const std::vector<uint8_t> text = Text(L"hi");
    chat.insert(chat.end(), text.begin(), text.end());
    Send(kTomas, kRoomChat, chat);
    EXPECT_EQ("1:6008 2:6008", m_link.Take());
    std::vector<uint8_t> expected = { 0 };
    const std::vector<uint8_t> name = Text(L"Tomas");
    expected.insert(expected.end(), name.begin(), name.end());
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(expected, m_link.Find(kRia, kRoomChatEcho)->body);
}

TEST_F(DevRoomsTest, TheMasterLeavingHandsTheRoomToTheNextAndTheLastClosesIt)
{
    Gather();
    Send(kRia, kRoomLeave);
    EXPECT_EQ("1:6002 2:5016 2:6004", m_link.Take());
    EXPECT_EQ(0, I16At(m_link.Find(kTomas, kRoomUserLeft)->body, 0));
    EXPECT_EQ(1, I16At(m_link.Find(kTomas, kRoomMaster)->body, 0));
    EXPECT_EQ(0, m_rooms.GetRoomOf(kRia));

    // Ria comes back at the free place 0; Tomas, now master, can start once she is ready.
    Send(kRia, kEnterRoom, EnterRequest(1));
    EXPECT_EQ(0, m_rooms.GetRoomId(kRia));
    Send(kRia, kRoomReady, { 1 });
    m_link.Take();
    Send(kTomas, kRoomStart);
    EXPECT_EQ("2:6102 1:6102 2:5902", m_link.Take());

    // A connection lost is a leave without the answer; the room closes with its last member.
    m_rooms.OnLeft(kTomas, &m_link);
    EXPECT_EQ("1:5016 1:6004", m_link.Take());
    Send(kRia, kRoomLeave);
    EXPECT_EQ("1:6002", m_link.Take());
    Send(kTomas, kRoomListRequest);
    m_link.Take();
    EXPECT_EQ(0, I16At(m_link.Find(kTomas, kRoomList)->body, 0));
}

TEST_F(DevRoomsTest, TheStartSetsUpThePeersThroughTheProxyThenStartsEveryMembersMatch)
{
    Gather();
    Send(kRia, kRoomStart);
    EXPECT_EQ("1:6102 2:6102 1:5902", m_link.Take());
    EXPECT_EQ(std::vector<uint8_t>({ 1, 2 }), m_link.Find(kRia, kRoomMatchHost)->body);
    EXPECT_EQ(std::vector<uint8_t>({ 0 }), m_link.Find(kTomas, kRoomMatchHost)->body);

    // The host's datagram names it; the guest is sent to its proxy port.
    m_rooms.OnPeerHello(Text(L"Ria"), kHostPort, &m_link);
    EXPECT_EQ("2:6106 1:6104 2:6104", m_link.Take());
    EXPECT_EQ(std::vector<std::string>({ "1>2@40000" }), m_link.proxies);
    std::vector<uint8_t> address = { 0, 0 };
    const std::vector<uint8_t> host = Text(L"127.0.0.1");
    address.insert(address.end(), host.begin(), host.end());
    address.push_back(kProxyPort & 0xFF);
    address.push_back(kProxyPort >> 8);
    EXPECT_EQ(address, m_link.Find(kTomas, kRoomHostAddress)->body);
    EXPECT_EQ(std::vector<uint8_t>({ 0, 0 }), m_link.Find(kRia, kRoomProbeAddresses)->body);

    // 6110 waits for every member's probes and the host's peers.
    Send(kTomas, kRoomProbesSent);
    Send(kRia, kRoomProbesSent);
    EXPECT_EQ("", m_link.Take());
    EXPECT_TRUE(m_link.matches.empty());
    Send(kRia, kPeersConnected);
    EXPECT_EQ("1:6110 2:6110", m_link.Take());
    EXPECT_EQ(std::vector<std::string>(
                  { "1: players 0 1 host 0 games 3 level 12", "2: players 1 0 host 0 games 3 level 27" }),
              m_link.matches);

    // Back from the match: the member gets the room again, everyone unready.
    Send(kTomas, kRoomBackFromMatch);
    EXPECT_EQ("2:5012 2:6010", m_link.Take());
    // Behind the count and Ria's 72-byte entry: Tomas's id, name, level, chat mark, master, ready.
    EXPECT_EQ(0, m_link.Find(kTomas, kRoomUserList)->body.at(2 + 72 + 2 + 12 + 3));
}

TEST_F(DevRoomsTest, TheSetUpIgnoresWhatComesOutOfTurnAndADepartureDropsIt)
{
    Gather();
    // Hellos before a start, or naming a character that hosts nothing, are notes only.
    m_rooms.OnPeerHello(Text(L"Ria"), kHostPort, &m_link);
    Send(kRia, kRoomStart);
    m_link.Take();
    m_rooms.OnPeerHello(Text(L"Tomas"), kHostPort, &m_link);
    m_rooms.OnPeerHello({ 'R', 0, 'i' }, kHostPort, &m_link);
    // The guest's start and its peers connected are not the host's.
    Send(kTomas, kRoomStart);
    Send(kTomas, kPeersConnected);
    EXPECT_EQ("", m_link.Take());
    EXPECT_TRUE(m_link.proxies.empty());

    m_rooms.OnPeerHello(Text(L"Ria"), kHostPort, &m_link);
    m_link.Take();
    m_rooms.OnLeft(kTomas, &m_link);
    Send(kRia, kRoomProbesSent);
    Send(kRia, kPeersConnected);
    EXPECT_EQ("1:5016", m_link.Take());
    EXPECT_TRUE(m_link.matches.empty());
}

TEST_F(DevRoomsTest, TheHostsAddressAnswerNamesItsPortWhenItsDatagramIsLost)
{
    Gather();
    Send(kRia, kRoomStart);
    m_link.Take();
    struct Case
    {
        const char* name;
        int connection;
        std::vector<uint8_t> body;
    };
    // Each is a note only: the set-up still waits for the host's address.
    const Case ignored[] = {
        { "the guest's answer", kTomas, Join(Text(L"10.0.0.5"), I16(kHostPort)) },
        { "an address without its end", kRia, { '1', 0, '0', 0 } },
        { "no port behind the address", kRia, Join(Text(L"10.0.0.5"), { 7 }) },
        { "port 0", kRia, Join(Text(L"10.0.0.5"), I16(0)) },
    };
    for (const Case& c : ignored)
    {
        SCOPED_TRACE(c.name);
        Send(c.connection, kAddressAnswer, c.body);
        EXPECT_EQ("", m_link.Take());
    }
    EXPECT_TRUE(m_link.proxies.empty());

    // Its own address may be any of the host's: the proxy forwards to the port on the loopback.
    Send(kRia, kAddressAnswer, Join(Text(L"10.0.0.5"), I16(kHostPort)));
    EXPECT_EQ("2:6106 1:6104 2:6104", m_link.Take());
    EXPECT_EQ(std::vector<std::string>({ "1>2@40000" }), m_link.proxies);
    EXPECT_EQ(Join(Join(I16(0), Text(L"127.0.0.1")), I16(kProxyPort)), m_link.Find(kTomas, kRoomHostAddress)->body);
    // The datagram that comes after all changes nothing.
    m_rooms.OnPeerHello(Text(L"Ria"), kHostPort + 1, &m_link);
    EXPECT_EQ("", m_link.Take());
    EXPECT_EQ(1u, m_link.proxies.size());
}

class DevRelayRoomsTest : public DevRoomsTest
{
protected:
    DevRelayRoomsTest() : m_relayRooms(Characters(), 1, true)
    {
        m_link.relayPort = kRelayPort;
        m_relayRooms.OnPacket(kRia, kCharacterLogin, I32(1001), &m_link);
        m_relayRooms.OnPacket(kTomas, kCharacterLogin, I32(1002), &m_link);
        m_relayRooms.OnPacket(kRia, kMakeRoom, MakeRequest(2, 0, 1), &m_link);
        m_relayRooms.OnPacket(kTomas, kEnterRoom, EnterRequest(1), &m_link);
        m_relayRooms.OnPacket(kTomas, kRoomReady, { 1 }, &m_link);
        m_relayRooms.OnPacket(kRia, kRoomStart, {}, &m_link);
        m_relayRooms.OnPeerHello(Text(L"Ria"), kHostPort, &m_link);
        m_link.Take();
    }

    void Send(int connection, int16_t command, const std::vector<uint8_t>& body = {})
    {
        m_relayRooms.OnPacket(connection, command, body, &m_link);
    }

    // The guest's 1005: key, observer flag, the four values of its 1002.
    static std::vector<uint8_t> GuestJoin(int32_t key)
    {
        std::vector<uint8_t> body = I32(key);
        body.push_back(0);
        for (int32_t value : { 1, 1, 0, 0 })
            body = Join(body, I32(value));
        return body;
    }

    static constexpr uint16_t kRelayPort = 41000;
    static constexpr int kRiaRelay = 10;
    static constexpr int kTomasRelay = 11;
    DevRooms m_relayRooms;
};

TEST_F(DevRelayRoomsTest, EveryonesProbesMoveTheMatchToTheRelayAndTheAnswersToTheJoinsStartIt)
{
    // The host's peers are not waited for: the proxy may drop everything.
    Send(kTomas, kRoomProbesSent);
    EXPECT_EQ("", m_link.Take());
    Send(kRia, kRoomProbesSent);
    EXPECT_EQ("1:1015 2:1002", m_link.Take());
    // Host: address, i32 port, u8 value, i16 relay id; guest: address, i16 port, i32 key, four values.
    std::vector<uint8_t> host = Join(Text(L"127.0.0.1"), I32(kRelayPort));
    host.push_back(1);
    EXPECT_EQ(Join(host, I16(1)), m_link.Find(kRia, kRelayHostServer)->body);
    std::vector<uint8_t> guest = Join(Text(L"127.0.0.1"), I16(kRelayPort));
    for (int32_t value : { kTomas, 1, 1, 0, 0 })
        guest = Join(guest, I32(value));
    EXPECT_EQ(guest, m_link.Find(kTomas, kRelayServer)->body);

    // Each join is answered on its game connection and names the room, whose match it carries.
    EXPECT_EQ(1, m_relayRooms.OnRelayJoin(kRiaRelay, kRelayHostJoin, { 1 }, &m_link));
    EXPECT_EQ("1:1027", m_link.Take());
    std::vector<uint8_t> info = { 0 };
    for (int32_t value : { 1, 1, 0, 0, 0 })
        info = Join(info, I32(value));
    EXPECT_EQ(info, m_link.Find(kRia, kRelayPeerInfo)->body);
    EXPECT_EQ(1, m_relayRooms.OnRelayJoin(kTomasRelay, kRelayJoin, GuestJoin(kTomas), &m_link));
    EXPECT_EQ("2:1007", m_link.Take());
    EXPECT_EQ(std::vector<uint8_t>({ 0 }), m_link.Find(kTomas, kRelayJoinResult)->body);

    // The host's 1029 (its relay id first) and the guest's 1011 bring 6110 and the matches.
    std::vector<uint8_t> answer = Join(I16(1), I32(1));
    for (int32_t value : { 1, 0, 0, 0 })
        answer = Join(answer, I32(value));
    Send(kRia, kRelayPeerAnswer, answer);
    EXPECT_EQ("", m_link.Take());
    Send(kTomas, kRelayJoined);
    EXPECT_EQ("1:6110 2:6110", m_link.Take());
    EXPECT_EQ(std::vector<std::string>({ "1: players 0 1 type 1 hp 400 host 0 games 1 level 12",
                                         "2: players 1 0 type 1 hp 400 host 0 games 1 level 27" }),
              m_link.matches);
}

TEST_F(DevRelayRoomsTest, JoinsAndAnswersOutOfTurnChangeNothingAndARefusalDropsTheSetUp)
{
    // Before the move nobody joins; the answers are notes.
    EXPECT_EQ(0, m_relayRooms.OnRelayJoin(kRiaRelay, kRelayHostJoin, { 1 }, &m_link));
    Send(kTomas, kRelayJoined);
    Send(kTomas, kRoomProbesSent);
    Send(kRia, kRoomProbesSent);
    m_link.Take();
    struct Case
    {
        const char* name;
        int16_t command;
        std::vector<uint8_t> body;
    };
    const Case joins[] = {
        { "a host join of another value", kRelayHostJoin, { 2 } },
        { "a host join without its value", kRelayHostJoin, {} },
        { "a guest join of an unknown key", kRelayJoin, GuestJoin(kStranger) },
        { "the host's key as a guest", kRelayJoin, GuestJoin(kRia) },
        { "a guest join cut short", kRelayJoin, I32(kTomas) },
    };
    for (const Case& c : joins)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, m_relayRooms.OnRelayJoin(kTomasRelay, c.command, c.body, &m_link));
        EXPECT_EQ("", m_link.Take());
    }
    // Answers before the joins, and the host's of another relay id, start nothing.
    Send(kTomas, kRelayJoined);
    EXPECT_EQ(1, m_relayRooms.OnRelayJoin(kRiaRelay, kRelayHostJoin, { 1 }, &m_link));
    EXPECT_EQ(0, m_relayRooms.OnRelayJoin(kRiaRelay, kRelayHostJoin, { 1 }, &m_link));
    EXPECT_EQ(1, m_relayRooms.OnRelayJoin(kTomasRelay, kRelayJoin, GuestJoin(kTomas), &m_link));
    m_link.Take();
    Send(kRia, kRelayPeerAnswer, Join(I16(2), I32(1)));
    EXPECT_EQ("", m_link.Take());
    EXPECT_TRUE(m_link.matches.empty());

    // The guest could not reach the relay: the room waits for a new start.
    Send(kTomas, kRelayRefused);
    Send(kTomas, kRelayJoined);
    Send(kRia, kRelayPeerAnswer, Join(I16(1), I32(1)));
    EXPECT_EQ("", m_link.Take());
    EXPECT_TRUE(m_link.matches.empty());
    Send(kRia, kRoomStart);
    EXPECT_EQ("1:6102 2:6102 1:5902", m_link.Take());
}

TEST_F(DevRelayRoomsTest, WithoutARelayServerTheMatchWaitsForItsPeers)
{
    m_link.relayPort = 0;
    Send(kTomas, kRoomProbesSent);
    Send(kRia, kRoomProbesSent);
    EXPECT_EQ("", m_link.Take());
    Send(kRia, kPeersConnected);
    EXPECT_EQ("1:6110 2:6110", m_link.Take());
}

TEST_F(DevRoomsTest, RequestsTheRoomsCannotGrantAreRefused)
{
    struct Case
    {
        const char* name;
        int connection;
        int16_t command;
        std::vector<uint8_t> body;
        const char* answer;
    };
    const Case cases[] = {
        { "a character the accounts lack", kStranger, kMakeRoom, MakeRequest(2), "3:5002" },
        { "a name without its end", kRia, kMakeRoom, { 'R', 0, 'i', 0 }, "1:5002" },
        { "the fields after the name cut short", kRia, kMakeRoom, Text(L"court"), "1:5002" },
        { "a chat room", kRia, kMakeRoom, MakeRequest(2, 1), "1:5002" },
        { "a pet room of four players", kRia, kMakeRoom, MakeRequest(4, 2), "1:5002" },
        { "a house room's kind", kRia, kMakeRoom, MakeRequest(2, 3), "1:5002" },
        { "an odd size", kRia, kMakeRoom, MakeRequest(3), "1:5002" },
        { "a size beyond four", kRia, kMakeRoom, MakeRequest(6), "1:5002" },
        { "no such room", kTomas, kEnterRoom, EnterRequest(9), "2:5004" },
        { "an entry cut short", kTomas, kEnterRoom, { 1 }, "2:5004" },
        { "a stranger's entry", kStranger, kEnterRoom, EnterRequest(1), "3:5004" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Send(c.connection, c.command, c.body);
        EXPECT_EQ(c.answer, m_link.Take());
        EXPECT_EQ(DevRooms::kRefused, I16At(m_link.last.front().body, 0));
    }

    // A full room, a second room of one member, a start before the guest is ready.
    Send(kRia, kMakeRoom, MakeRequest(2));
    m_link.Take();
    Send(kRia, kMakeRoom, MakeRequest(2));
    EXPECT_EQ("1:5002", m_link.Take());
    EXPECT_EQ(DevRooms::kRefused, I16At(m_link.Find(kRia, kMakeRoomResult)->body, 0));
    Send(kTomas, kEnterRoom, EnterRequest(1));
    m_link.Take();
    Send(kRia, kRoomStart);
    EXPECT_EQ("1:6118", m_link.Take());
    // Cara has a character, but the room of two is full.
    std::vector<ScriptCharacter> characters = Characters();
    ScriptCharacter cara;
    cara.id = 4243;
    cara.name = L"Cara";
    characters.push_back(cara);
    DevRooms rooms(characters, 1);
    rooms.OnPacket(kRia, kCharacterLogin, I32(1001), &m_link);
    rooms.OnPacket(kTomas, kCharacterLogin, I32(1002), &m_link);
    rooms.OnPacket(kStranger, kCharacterLogin, I32(4243), &m_link);
    rooms.OnPacket(kRia, kMakeRoom, MakeRequest(2), &m_link);
    rooms.OnPacket(kTomas, kEnterRoom, EnterRequest(1), &m_link);
    m_link.Take();
    rooms.OnPacket(kStranger, kEnterRoom, EnterRequest(1), &m_link);
    EXPECT_EQ("3:5004", m_link.Take());
}
}

#include "client/net/sockets/CUDPPacketBuffer.h"
#include "tests/support/net/LoopbackUdpPeer.h"
#include "tests/support/net/RawDevClient.h"

namespace
{
class ManualRoomsClock : public IDevServerClock
{
public:
    uint32_t Now() override { return m_now; }
    void Advance(uint32_t milliseconds) { m_now += milliseconds; }

private:
    uint32_t m_now = 100000;
};

// Two characters, one-game matches, a proxy that loses nothing; the script answers only the
// character login.
const char* const kSharedRoomsScript = "rooms shared games 1\n"
                                       "character 1001 \"Ria\" model 1 level 12\n"
                                       "character 1002 \"Tomas\" model 2 level 27\n"
                                       "proxy loss 0 seed 3\n"
                                       "server game a free\n"
                                       "server udp u free\n"
                                       "on a kCharacterLogin\n  send kCharacterLoginReply\n    i16 0 u8 1\n  end\nend\n"
                                       "on a kRoomLeave\n  send kRoomClosed\n    i16 7\n  end\nend\n";

class DevRoomsServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DevScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(kSharedRoomsScript, &error)) << error;
        DevServerOptions options;
        options.clock = &m_clock;
        ASSERT_TRUE(m_server.Start(script, options, &error)) << error;
    }

    // Connected, its key message read and logged in as the character.
    void LogIn(RawClient* client, int32_t character)
    {
        ASSERT_TRUE(client->Connect(m_server.GetPort("a")));
        ASSERT_EQ(1u, client->Read(&m_server, 1).size());
        client->Write(PlainPacket(kCharacterLogin, false, I32(character)));
        ASSERT_EQ("4202", Commands(client, 1));
    }

    std::string Commands(RawClient* client, size_t count)
    {
        std::string line;
        m_last.clear();
        for (const CReceivePacket& packet : client->Read(&m_server, count))
        {
            line += (line.empty() ? "" : " ") + std::to_string(packet.GetCommand());
            m_last.push_back(Body(packet));
        }
        return line;
    }

    bool TranscriptHas(const std::string& text) const
    {
        for (const std::string& line : m_server.GetTranscript())
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    ManualRoomsClock m_clock;
    DevServer m_server;
    std::vector<std::vector<uint8_t>> m_last;
};

TEST_F(DevRoomsServerTest, TwoConnectionsShareARoomPlayItsMatchThroughTheProxyAndGetItsCounts)
{
    RawClient ria;
    RawClient tomas;
    LogIn(&ria, 1001);
    LogIn(&tomas, 1002);
    ria.Write(PlainPacket(kMakeRoom, false, MakeRequest(2)));
    ASSERT_EQ("5002 5012 6010", Commands(&ria, 3));
    tomas.Write(PlainPacket(kEnterRoom, false, EnterRequest(1)));
    ASSERT_EQ("5004 5012 6010", Commands(&tomas, 3));
    ASSERT_EQ("5014", Commands(&ria, 1));
    tomas.Write(PlainPacket(kRoomReady, false, { 1 }));
    ASSERT_EQ("6006", Commands(&ria, 1));
    ASSERT_EQ("6006", Commands(&tomas, 1));
    ria.Write(PlainPacket(kRoomStart, false, {}));
    ASSERT_EQ("6102 5902", Commands(&ria, 2));
    ASSERT_EQ("6102", Commands(&tomas, 1));

    // The host's hello names its match port; the guest is sent to a proxy port instead.
    LoopbackUdpPeer hostUdp;
    CSendPacket hello(kRoomPeerHello);
    hello.AddWString(L"Ria", 12);
    CUDPPacketBuffer datagram;
    ASSERT_GT(datagram.AddPacket(&hello), 0);
    hostUdp.SendTo(m_server.GetPort("u"),
                   std::string(reinterpret_cast<const char*>(datagram.GetData()), size_t(datagram.GetLength())));
    ASSERT_EQ("6106 6104", Commands(&tomas, 2));
    const uint16_t proxyPort = uint16_t(I16At(m_last[0], m_last[0].size() - 2));
    EXPECT_NE(hostUdp.Port(), proxyPort);
    ASSERT_EQ("6104", Commands(&ria, 1));

    // The guest's datagram reaches the host through the proxy.
    LoopbackUdpPeer guestUdp;
    guestUdp.SendTo(proxyPort, "hello host");
    const DWORD start = GetTickCount();
    std::string arrived;
    while (arrived.empty() && GetTickCount() - start < kWait)
    {
        m_server.Step(5);
        arrived = hostUdp.TryReceive();
    }
    EXPECT_EQ("hello host", arrived);

    ria.Write(PlainPacket(kRoomProbesSent, false, {}));
    tomas.Write(PlainPacket(kRoomProbesSent, false, {}));
    ria.Write(PlainPacket(kPeersConnected, false, {}));
    ASSERT_EQ("6110", Commands(&ria, 1));
    ASSERT_EQ("6110", Commands(&tomas, 1));

    // One game of four points to the host's team, then the results and the proxy's counts.
    ria.Write(PlainPacket(kMatchReady, false, {}));
    tomas.Write(PlainPacket(kMatchReady, false, {}));
    ASSERT_EQ("6202 6112", Commands(&ria, 2));
    ria.Write(PlainPacket(kMatchIntroDone, false, {}));
    tomas.Write(PlainPacket(kMatchIntroDone, false, {}));
    ASSERT_EQ("6206", Commands(&ria, 1));
    for (int point = 0; point < 3; ++point)
    {
        ria.Write(PlainPacket(kMatchPoint, false, { 0, 0, 1, 4 }));
        ASSERT_EQ("6208", Commands(&ria, 1));
        m_clock.Advance(DevMatch::kNextPointMs);
        ASSERT_EQ("6206", Commands(&ria, 1));
    }
    ria.Write(PlainPacket(kMatchPoint, false, { 0, 0, 1, 4 }));
    ASSERT_EQ("6208 6210 6212 6214 6216", Commands(&ria, 5));
    EXPECT_FALSE(TranscriptHas("proxy of host connection"));
    m_clock.Advance(DevMatch::kBackToRoomMs);
    ASSERT_EQ("6016", Commands(&ria, 1));
    EXPECT_TRUE(
        TranscriptHas("proxy of host connection 1 ends (the match ended): forwarded 1, dropped 0, duplicated 0"));

    // Back in the room, then the master leaves: the rooms answer, not the script's handler.
    // Teams, intro, first placement, three points with placements, the last point's five, 6016.
    tomas.Write(PlainPacket(kRoomBackFromMatch, false, {}));
    const std::string seen = Commands(&tomas, 2 + 1 + 3 * 2 + 5 + 1 + 2);
    EXPECT_EQ("6016 5012 6010", seen.substr(seen.size() - 14));
    ria.Write(PlainPacket(kRoomLeave, false, {}));
    ASSERT_EQ("6002", Commands(&ria, 1));
    EXPECT_EQ(0, I16At(m_last[0], 0));
}
}

namespace
{
// The same rooms with the relay on, a relay server beside them.
const char* const kRelayRoomsScript = "rooms shared games 1 relay on\n"
                                      "character 1001 \"Ria\" model 1 level 12\n"
                                      "character 1002 \"Tomas\" model 2 level 27\n"
                                      "proxy loss 100 seed 3\n"
                                      "server game a free\n"
                                      "server relay r free\n"
                                      "on a kCharacterLogin\n  send kCharacterLoginReply\n    i16 0 u8 1\n  end\nend\n";

class DevRelayRoomsServerTest : public DevRoomsServerTest
{
protected:
    void SetUp() override
    {
        DevScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(kRelayRoomsScript, &error)) << error;
        ASSERT_TRUE(script.m_roomRelay);
        DevServerOptions options;
        options.clock = &m_clock;
        ASSERT_TRUE(m_server.Start(script, options, &error)) << error;
    }

    // Connected to the relay server, its key message read.
    void ConnectRelay(RawClient* client)
    {
        ASSERT_TRUE(client->Connect(m_server.GetPort("r")));
        ASSERT_EQ(1u, client->Read(&m_server, 1).size());
    }
};

TEST_F(DevRelayRoomsServerTest, TheMatchMovesToTheRelayWhichForwardsWithinItOnly)
{
    RawClient ria;
    RawClient tomas;
    LogIn(&ria, 1001);
    LogIn(&tomas, 1002);
    ria.Write(PlainPacket(kMakeRoom, false, MakeRequest(2, 0, 1)));
    ASSERT_EQ("5002 5012 6010", Commands(&ria, 3));
    tomas.Write(PlainPacket(kEnterRoom, false, EnterRequest(1)));
    ASSERT_EQ("5004 5012 6010", Commands(&tomas, 3));
    tomas.Write(PlainPacket(kRoomReady, false, { 1 }));
    ASSERT_EQ("5014 6006", Commands(&ria, 2));
    ria.Write(PlainPacket(kRoomStart, false, {}));
    ASSERT_EQ("6102 5902", Commands(&ria, 2));
    // No datagram: the address answer names the host's port.
    ria.Write(PlainPacket(kAddressAnswer, false, Join(Text(L"10.0.0.5"), I16(kHostPort))));
    ASSERT_EQ("6104", Commands(&ria, 1));
    ASSERT_EQ("6006 6102 6106 6104", Commands(&tomas, 4));
    ria.Write(PlainPacket(kRoomProbesSent, false, {}));
    tomas.Write(PlainPacket(kRoomProbesSent, false, {}));
    ASSERT_EQ("1015", Commands(&ria, 1));
    ASSERT_EQ("1002", Commands(&tomas, 1));

    // A stranger on the relay, joined with a key of no match, and both players.
    RawClient stranger;
    RawClient riaRelay;
    RawClient tomasRelay;
    ConnectRelay(&stranger);
    ConnectRelay(&riaRelay);
    ConnectRelay(&tomasRelay);
    std::vector<uint8_t> join = I32(99);
    join.resize(5 + 16);
    stranger.Write(PlainPacket(kRelayJoin, false, join));
    riaRelay.Write(PlainPacket(kRelayHostJoin, false, { 1 }));
    ASSERT_EQ("1027", Commands(&ria, 1));
    std::vector<uint8_t> guestJoin = I32(2);
    guestJoin.resize(5 + 16);
    tomasRelay.Write(PlainPacket(kRelayJoin, false, guestJoin));
    ASSERT_EQ("1007", Commands(&tomas, 1));
    std::vector<uint8_t> answer = Join(I16(1), I32(1));
    answer.resize(2 + 4 + 16);
    ria.Write(PlainPacket(kRelayPeerAnswer, false, answer));
    tomas.Write(PlainPacket(kRelayJoined, false, {}));
    ASSERT_EQ("6110", Commands(&ria, 1));
    ASSERT_EQ("6110", Commands(&tomas, 1));

    // A match packet wrapped whole reaches the other player only.
    CSendPacket shot(kNetObject);
    shot.AddByte(1);
    shot.AddByte(7);
    const std::vector<uint8_t> wrapped(shot.GetBuffer(), shot.GetBuffer() + shot.GetPacketLength());
    tomasRelay.Write(PlainPacket(kRelayWrapped, false, wrapped));
    ASSERT_EQ("3003", Commands(&riaRelay, 1));
    EXPECT_EQ(std::vector<uint8_t>({ 1, 7 }), m_last[0]);
    EXPECT_TRUE(stranger.Read(&m_server, 1, 300).empty());
    EXPECT_TRUE(TranscriptHas("rooms: relay connection 4 joins room 1's match for connection 1 (Ria)"));
    EXPECT_TRUE(TranscriptHas("rooms: relay connection 3: a join no moving match waits for; it joins none"));
}
}
