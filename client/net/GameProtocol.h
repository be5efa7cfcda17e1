#pragma once

#include <cstdint>

// The session's command numbers, the client build number and the built-in login service. The
// test servers and the development server use this very file, so both ends agree on them.
//
// Each command is listed once, as X(name, number): the list makes the constants below and the
// table of names through which the development server's scripts name commands.

// Session: login, channels, the server clock, the match's ping list and UDP test.
#define KORVEL_SESSION_COMMANDS(X) \
    X(kPingList, 2001) \
    X(kRemoteObject, 3001) \
    X(kNetObject, 3003) \
    X(kNetObjectEvent, 3106) \
    X(kLogin, 4001) \
    X(kLoginReply, 4002) \
    X(kKeepAlive, 4003) \
    X(kLogout, 4007) \
    X(kLogoutReply, 4008) \
    X(kRelogin, 4009) \
    X(kReloginReply, 4010) \
    X(kEnterGameServer, 4011) \
    X(kServerTime, 4012) \
    X(kChannelListRequest, 4111) \
    X(kChannelList, 4112) \
    X(kCharacterLogin, 4201) \
    X(kCharacterLoginReply, 4202) \
    X(kPeersConnected, 6107) \
    X(kQuestLogRequest, 8009) \
    X(kAddressAnswer, 5901) \
    X(kAddressRequest, 5902) \
    X(kUdpTestProbe, 5903) \
    X(kUdpTestStart, 5904) \
    X(kUdpTestReport, 5905) \
    X(kUdpTestResult, 5906) \
    X(kUdpTestAddress, 5908) \
    X(kDisconnectReason, 9001) \
    X(kRelayInfo, 9201) \
    X(kRelayLogin, 9202)

// Relay: game server to client, the client's answers, and the relay server's own.
#define KORVEL_RELAY_COMMANDS(X) \
    X(kRelayServer, 1002) \
    X(kRelayJoin, 1005) \
    X(kRelayJoinResult, 1007) \
    X(kRelayRefused, 1009) \
    X(kRelayJoined, 1011) \
    X(kRelayFailed, 1013) \
    X(kRelayHostServer, 1015) \
    X(kRelayHostJoin, 1025) \
    X(kRelayPeerInfo, 1027) \
    X(kRelayPeerAnswer, 1029) \
    X(kRelayWrapped, 1044) \
    X(kRelayClosed, 1046)

// The account's record: characters, the current character, house and pets; the lobby's rooms.
#define KORVEL_ACCOUNT_COMMANDS(X) \
    X(kCharacterList, 4101) \
    X(kCurrentCharacter, 4205) \
    X(kHouseInfo, 5401) \
    X(kPetList, 5403) \
    X(kPetUpdate, 5405) \
    X(kCurrentPetReply, 5407) \
    X(kNewPet, 5408) \
    X(kPetLifeEnded, 5409) \
    X(kStatsChanged, 7022) \
    X(kMatchRecord, 7023) \
    X(kAccountNotice1, 8101) \
    X(kAccountNotice2, 8102) \
    X(kRoomListRequest, 5005) \
    X(kRoomList, 5006)

// The messenger's first requests after the game server connection, and their answers.
#define KORVEL_MESSENGER_COMMANDS(X) \
    X(kFriendList, 8010) \
    X(kMemoPageRequest, 8035) \
    X(kMemoPage, 8036)

#define KORVEL_GAME_COMMANDS(X) \
    KORVEL_SESSION_COMMANDS(X) KORVEL_RELAY_COMMANDS(X) KORVEL_ACCOUNT_COMMANDS(X) KORVEL_MESSENGER_COMMANDS(X)

namespace GameProtocol
{
// The login server accepts this build.
constexpr int32_t kClientBuildNumber = 1001;
// The built-in login service, used when Save/Config.ini lists no servers.
constexpr const wchar_t* kLoginHost = L"127.0.0.1";
constexpr uint16_t kLoginPort = 5894;

#define KORVEL_DEFINE_COMMAND(name, number) constexpr int16_t name = number;
KORVEL_GAME_COMMANDS(KORVEL_DEFINE_COMMAND)
#undef KORVEL_DEFINE_COMMAND

struct CommandName
{
    const char* name;
    int16_t command;
};

#define KORVEL_NAME_COMMAND(name, number) { #name, number },
constexpr CommandName kCommandNames[] = { KORVEL_GAME_COMMANDS(KORVEL_NAME_COMMAND) };
#undef KORVEL_NAME_COMMAND

// UDP test reports.
constexpr uint8_t kUdpTestNoAnswer = 5;
constexpr uint8_t kUdpTestAnswered = 3;
}
