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

// Account, characters and pets (server to client unless noted). Bodies, little-endian, texts
// zero-terminated UTF-16 of at most 12 characters:
// 4101 i32 account value, i32 cash, u8 tutorial progress, i32 selected character id, u8 chat
//      mark, i8 count, count x {i32 id, text name, u8 level, u8 created, u8 deletable, i32 gold,
//      i8 character type, 12 x i32 part items}
// 4205 text guild name, u8 unused, 8 x i32 match record, i32 experience, i32 perfects, i32 guard
//      breaks, i32 HP, 5 x u8 STR STA DEX WIL points, i32 pet key
// 5401 u8 house level, i32 points, i32 fame, i32 furniture count, 4 x u8 bonuses
// 5403 u8 count, count x pet record {u8 type, text name, u8 level, i32 experience, i32 HP,
//      4 x u8 stats, i32 stomach, i32 energy, i32 life days, u32 life end low, u32 high, u8 alive,
//      8 x i32 match record}
// 5405 u8 type, the pet record without its type
// 5407 i16 result, then on 0 i32 pet key
// 5408 the pet record without alive flag and match record
// 5409 client to server: u8 pet type whose life ended
// 7022 i32 HP, 5 x u8 STR STA DEX WIL points
// 7023 8 x i32 match record
constexpr int16_t kCharacterList = 4101;
constexpr int16_t kCurrentCharacter = 4205;
constexpr int16_t kHouseInfo = 5401;
constexpr int16_t kPetList = 5403;
constexpr int16_t kPetUpdate = 5405;
constexpr int16_t kPetSelectReply = 5407;
constexpr int16_t kNewPet = 5408;
constexpr int16_t kPetLifeEnded = 5409;
constexpr int16_t kStatsChanged = 7022;
constexpr int16_t kMatchRecordUpdate = 7023;
constexpr int16_t kAccountNotice1 = 8101;
constexpr int16_t kAccountNotice2 = 8102;

// Room chat, both ways: u8 chat type, UTF-16 text. Types: 0 all, 1 team, 2 and 3 all chat
// blocked and unblocked, 4 and 5 a user blocked and unblocked, 6 chat with the special mark.
constexpr int16_t kRoomChat = 6007;
constexpr int16_t kRoomChatEcho = 6008;
constexpr uint8_t kChatAll = 0;
constexpr uint8_t kChatTeam = 1;
constexpr uint8_t kChatAllBlocked = 2;
constexpr uint8_t kChatAllUnblocked = 3;
constexpr uint8_t kChatUserBlocked = 4;
constexpr uint8_t kChatUserUnblocked = 5;
constexpr uint8_t kChatMarked = 6;

// Lobby room list: i16 count (the lobby takes 0..6), then count x lobby room record.
constexpr int16_t kRoomList = 5006;

// The inventory. An item list is an i16 count and count x 22-byte record {i32 uid, u8 category,
// i32 item index, u8 use type, i32 count, u32 expiry low, u32 expiry high}.
// 4206 item list: the full inventory
// 4207 i16 n, n x i32 uid: items removed
// 7012 i16 result, then on 0 12 x i32 part item indices: the wear answer
// 7017 item list: items added or changed
// 7025 2 x i32 uid: special slots; 7129 5 x i32 uid: quick slots; 7132 2 x i32 uid: pet-item
//      slots; 7429 5 x i32 uid: tool slots; 7202 2 x i32 card item indices
// 7027 i32 uid, i32 count: an item's new count
// 7028 i32 uid: an item removed
// 7133 i16, unused
// 8064 i16 result, then on 0 an item list: items received
// 7100 client to server: i32 uid of a timed item whose expiry passed
constexpr int16_t kInventoryList = 4206;
constexpr int16_t kItemsRemoved = 4207;
constexpr int16_t kWearReply = 7012;
constexpr int16_t kItemsChanged = 7017;
constexpr int16_t kSpecialSlots = 7025;
constexpr int16_t kItemCount = 7027;
constexpr int16_t kItemRemoved = 7028;
constexpr int16_t kItemExpired = 7100;
constexpr int16_t kQuickSlots = 7129;
constexpr int16_t kPetItemSlots = 7132;
constexpr int16_t kInventoryIgnored = 7133;
constexpr int16_t kCardSlots = 7202;
constexpr int16_t kToolSlots = 7429;
constexpr int16_t kItemsReceived = 8064;
constexpr int kOwnedItemWireSize = 22;
}
