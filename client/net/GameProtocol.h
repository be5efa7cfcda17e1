#pragma once

#include <cstdint>

// The session's command numbers, the client build number and the built-in login service. The
// test servers use this very file, so both ends agree on them.
namespace GameProtocol
{
// The login server accepts this build.
constexpr int32_t kClientBuildNumber = 1001;
// The built-in login service, used when Save/Config.ini lists no servers.
constexpr const wchar_t* kLoginHost = L"127.0.0.1";
constexpr uint16_t kLoginPort = 5894;

constexpr int16_t kPingList = 2001;
constexpr int16_t kRemoteObject = 3001;
constexpr int16_t kNetObject = 3003;
constexpr int16_t kNetObjectEvent = 3106;
constexpr int16_t kLogin = 4001;
constexpr int16_t kLoginReply = 4002;
constexpr int16_t kKeepAlive = 4003;
constexpr int16_t kLogout = 4007;
constexpr int16_t kLogoutReply = 4008;
constexpr int16_t kRelogin = 4009;
constexpr int16_t kReloginReply = 4010;
constexpr int16_t kEnterGameServer = 4011;
constexpr int16_t kServerTime = 4012;
constexpr int16_t kChannelListRequest = 4111;
constexpr int16_t kChannelList = 4112;
constexpr int16_t kCharacterLogin = 4201;
constexpr int16_t kCharacterLoginReply = 4202;
constexpr int16_t kPeersConnected = 6107;
constexpr int16_t kQuestLogRequest = 8009;
constexpr int16_t kAddressAnswer = 5901;
constexpr int16_t kAddressRequest = 5902;
constexpr int16_t kUdpTestProbe = 5903;
constexpr int16_t kUdpTestStart = 5904;
constexpr int16_t kUdpTestReport = 5905;
constexpr int16_t kUdpTestResult = 5906;
constexpr int16_t kUdpTestAddress = 5908;
constexpr int16_t kDisconnectReason = 9001;
constexpr int16_t kRelayInfo = 9201;
constexpr int16_t kRelayLogin = 9202;

// Relay: game server to client, and the client's answers.
constexpr int16_t kRelayServer = 1002;
constexpr int16_t kRelayJoin = 1005;
constexpr int16_t kRelayJoinResult = 1007;
constexpr int16_t kRelayRefused = 1009;
constexpr int16_t kRelayJoined = 1011;
constexpr int16_t kRelayFailed = 1013;
constexpr int16_t kRelayHostServer = 1015;
constexpr int16_t kRelayHostJoin = 1025;
constexpr int16_t kRelayPeerInfo = 1027;
constexpr int16_t kRelayPeerAnswer = 1029;
constexpr int16_t kRelayWrapped = 1044;
constexpr int16_t kRelayClosed = 1046;

// UDP test reports.
constexpr uint8_t kUdpTestNoAnswer = 5;
constexpr uint8_t kUdpTestAnswered = 3;
}
