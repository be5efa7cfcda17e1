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

// Messenger (server to client unless noted). Texts: name 12, memo text 200 characters.
// friend: i32 character id, text name, u8 character type, i16 channel (-1 offline)
// received memo: i32 id, text name, u8 read, text, u32 time low, u32 high
// sent memo: i32 id, text name, text, u32 time low, u32 high
// received gift and memo-page memo: the received memo, then i32 product, u8 product option
// sent gift (the shop's answer): i32 id, text name, text, i32 product, u8 option, u32 low, u32 high
// parcel: i32 id, text name, u32 time low, u32 high, text, u8, i32, i32, u8, i32
// 8002 i16 result; 8004 i8 count, count x text name; 8010 i8 count, count x friend; 8018 friend;
// 8020 i32 character id, i16 channel; 8022 i32 character id; 8023 i8 count, count x {i32
// character id, text name}; 8032 i16 result, on 0 sent memo; 8033 received memo; 8036 i8 box,
// i8 count, count x memo-page memo; 8053 received gift; 8603 parcel; 8605 i8 box, u8 count,
// count x parcel; 9032 i16 result; 9033 text friend name, i16 channel, i32 value; 9035 i16
// result, text friend name, i16 channel, i32 value.
// Client to server: 8005 u8 accept, text name; 8021 and 8024 i32 character id; 8035 and 8604
// u8 box, i32 id of the oldest record held (0: first page).
constexpr int16_t kFriendRequestResult = 8002;
constexpr int16_t kFriendRequests = 8004;
constexpr int16_t kFriendRequestAnswer = 8005;
constexpr int16_t kFriendList = 8010;
constexpr int16_t kFriendAdded = 8018;
constexpr int16_t kFriendChannel = 8020;
constexpr int16_t kFriendDelete = 8021;
constexpr int16_t kFriendDeleted = 8022;
constexpr int16_t kFriendDeletedNotices = 8023;
constexpr int16_t kFriendDeletedSeen = 8024;
constexpr int16_t kMemoSent = 8032;
constexpr int16_t kMemoReceived = 8033;
constexpr int16_t kMemoPageRequest = 8035;
constexpr int16_t kMemoPage = 8036;
constexpr int16_t kGiftReceived = 8053;
constexpr int16_t kParcelReceived = 8603;
constexpr int16_t kParcelPageRequest = 8604;
constexpr int16_t kParcelPage = 8605;
constexpr int16_t kHouseInviteResult = 9032;
constexpr int16_t kHouseInvite = 9033;
constexpr int16_t kHouseInviteAnswer = 9035;

// Guild: requests carry i32 id of the last record held (0: from the start; 8205 has no body);
// answers are i16 result, then the records (8208 has no result word).
constexpr int16_t kGuildOwnRequest = 8205;
constexpr int16_t kGuildOwn = 8206;
constexpr int16_t kGuildListRequest = 8207;
constexpr int16_t kGuildList = 8208;
constexpr int16_t kGuildApplicantsRequest = 8216;
constexpr int16_t kGuildApplicants = 8217;
constexpr int16_t kGuildMembersRequest = 8218;
constexpr int16_t kGuildMembers = 8219;
constexpr int16_t kGuildGoldLogRequest = 8236;
constexpr int16_t kGuildGoldLog = 8237;

// Ranking: 8301 i32 season, u8 kind (0 personal, 1 guild), u8 sub, text name; 8303 i32 season,
// u8 kind, u8 sub, i32 page (from 1); 8304 i16 result, on 0 i32 season, u8 kind, u8 sub, i8
// count, count x {i32 rank, u8 emblem, i32 value, text name, u8 level, i32 experience, i32 wins,
// i32 losses, i32 points}.
constexpr int16_t kRankingSearch = 8301;
constexpr int16_t kRankingSearchAnswer = 8302;
constexpr int16_t kRankingPageRequest = 8303;
constexpr int16_t kRankingPage = 8304;
}
