#pragma once

#include <cstdint>

// The session's command numbers, the client build number and the built-in login service. The
// test servers and the development server use this very file, so both ends agree on them.
//
// Each command is listed once, as X(name, number): the list makes the constants below and the
// table of names through which the development server's scripts name commands.

// Session: login, channels, the server clock, the match's ping list and UDP test.
#define KORVEL_SESSION_COMMANDS(X)                                                                                     \
    X(kPingList, 2001)                                                                                                 \
    X(kRemoteObject, 3001)                                                                                             \
    X(kNetObject, 3003)                                                                                                \
    X(kNetObjectEvent, 3106)                                                                                           \
    X(kLogin, 4001)                                                                                                    \
    X(kLoginReply, 4002)                                                                                               \
    X(kKeepAlive, 4003)                                                                                                \
    X(kLogout, 4007)                                                                                                   \
    X(kLogoutReply, 4008)                                                                                              \
    X(kRelogin, 4009)                                                                                                  \
    X(kReloginReply, 4010)                                                                                             \
    X(kEnterGameServer, 4011)                                                                                          \
    X(kServerTime, 4012)                                                                                               \
    X(kChannelListRequest, 4111)                                                                                       \
    X(kChannelList, 4112)                                                                                              \
    X(kCharacterLogin, 4201)                                                                                           \
    X(kCharacterLoginReply, 4202)                                                                                      \
    X(kPeersConnected, 6107)                                                                                           \
    X(kQuestLogRequest, 8009)                                                                                          \
    X(kAddressAnswer, 5901)                                                                                            \
    X(kAddressRequest, 5902)                                                                                           \
    X(kUdpTestProbe, 5903)                                                                                             \
    X(kUdpTestStart, 5904)                                                                                             \
    X(kUdpTestReport, 5905)                                                                                            \
    X(kUdpTestResult, 5906)                                                                                            \
    X(kUdpTestAddress, 5908)                                                                                           \
    X(kDisconnectReason, 9001)                                                                                         \
    X(kRelayInfo, 9201)                                                                                                \
    X(kRelayLogin, 9202)

// Relay: game server to client, the client's answers, and the relay server's own.
#define KORVEL_RELAY_COMMANDS(X)                                                                                       \
    X(kRelayServer, 1002)                                                                                              \
    X(kRelayJoin, 1005)                                                                                                \
    X(kRelayJoinResult, 1007)                                                                                          \
    X(kRelayRefused, 1009)                                                                                             \
    X(kRelayJoined, 1011)                                                                                              \
    X(kRelayFailed, 1013)                                                                                              \
    X(kRelayHostServer, 1015)                                                                                          \
    X(kRelayHostJoin, 1025)                                                                                            \
    X(kRelayPeerInfo, 1027)                                                                                            \
    X(kRelayPeerAnswer, 1029)                                                                                          \
    X(kRelayWrapped, 1044)                                                                                             \
    X(kRelayClosed, 1046)

// Account, characters and pets (server to client unless noted). Bodies, little-endian, texts
// zero-terminated UTF-16 of at most 12 characters:
// 4101 i32 account value, i32 cash, u8 tutorial progress, i32 selected character id, u8 chat
//      mark, i8 count, count x {i32 id, text name, u8 level, u8 created, u8 deletable, i32 gold,
//      i8 character type, 12 x i32 part items}
// 4205 text guild name, u8 unused, 8 x i32 match record, i32 experience, i32 perfects, i32 guard
//      breaks, i32 HP, 5 x u8 STR STA DEX WIL points, i32 pet key
// 5401 u8 house level, i32 points, i32 fame, i32 furniture count, 4 x u8 bonuses
// 5402 client to server, no body: the pet list again (answered by 5403)
// 5403 u8 count, count x pet record {u8 type, text name, u8 level, i32 experience, i32 HP,
//      4 x u8 stats, i32 stomach, i32 energy, i32 life days, u32 life end low, u32 high, u8 alive,
//      8 x i32 match record}
// 5405 u8 type, the pet record without its type
// 5406 client to server: i32 the pet type to take along, -1 to leave the current pet at home
// 5407 i16 result, then on 0 i32 pet key
// 5408 the pet record without alive flag and match record
// 5409 client to server: u8 pet type whose life ended
// 5412 client to server: u32 rename item uid, u8 pet type, the new name (UTF-16, 16-bit 0)
// 5413 i16 result of the rename, 0 success
// 5414 client to server: u32 revival item uid, u8 pet type; 5415 i16 result, 0 success
// 7022 i32 HP, 5 x u8 STR STA DEX WIL points
// 7023 8 x i32 match record
#define KORVEL_ACCOUNT_COMMANDS(X)                                                                                     \
    X(kCharacterList, 4101)                                                                                            \
    X(kCurrentCharacter, 4205)                                                                                         \
    X(kHouseInfo, 5401)                                                                                                \
    X(kPetListRequest, 5402)                                                                                           \
    X(kPetList, 5403)                                                                                                  \
    X(kPetUpdate, 5405)                                                                                                \
    X(kPetSelect, 5406)                                                                                                \
    X(kPetSelectReply, 5407)                                                                                           \
    X(kNewPet, 5408)                                                                                                   \
    X(kPetLifeEnded, 5409)                                                                                             \
    X(kPetRename, 5412)                                                                                                \
    X(kPetRenameReply, 5413)                                                                                           \
    X(kPetRevive, 5414)                                                                                                \
    X(kPetReviveReply, 5415)                                                                                           \
    X(kStatsChanged, 7022)                                                                                             \
    X(kMatchRecordUpdate, 7023)                                                                                        \
    X(kAccountNotice1, 8101)                                                                                           \
    X(kAccountNotice2, 8102)

// The rooms. Chat both ways: 6007 u8 chat type, UTF-16 text (the types are below); 6008 u8 type,
// text sender (12), text line (83). Client to server: 6001 leave; 6003 back from a match; 6005 u8
// ready; 6011 start; 6021 u16 position; 6024 u8 court; 6027 u16 room id (kick); 5018 u16 room id,
// text name (a user's information); 6105 probes sent; 6103 (UDP) text name. Server to client:
// 5012 i16 n, n room users; 5014 one room user; 5016 i16 room id (left); 5019 i16 result, on 0
// i16 room id, text name, statistics; 6002 i16 reason (closed); 6004 i16 master id; 6006 i16 id,
// u8 ready; 6010 the room record; 6014 u8 host, on 0 i16 host peer id, text address (256), i16
// port; 6016 back to the room; 6020 u8 ready; 6022 i16 result, on 0 i16 old, i16 new; 6023 i16 a,
// i16 b; 6025 i8 court; 6028 text name (kicked); 6102 u8 host, when set i8 players; 6104 i16 n,
// n x text address (256); 6106 i16 host peer id, text address (256), i16 port; 6110 start; 6118
// i16 code (refused); 6323 u8 match type; the chat room's walk: 6306 client to server u8 0, f32 x,
// f32 z (where the avatar stands), f32 target x, f32 target z; 6307 i16 room id, u8, f32 target x,
// f32 target z (who walks where); 7014 i16 id, text name, i8 type, equipped parts; 7501
// one byte a card (closed); 7502 u8 position, u8 closed; 7503 3 x u8 guardian id; 7504 u8 n, n x
// {i8 slot, i16 value, 4 x u8}.
#define KORVEL_ROOM_COMMANDS(X)                                                                                        \
    X(kRoomLeave, 6001)                                                                                                \
    X(kRoomClosed, 6002)                                                                                               \
    X(kRoomBackFromMatch, 6003)                                                                                        \
    X(kRoomMaster, 6004)                                                                                               \
    X(kRoomReady, 6005)                                                                                                \
    X(kRoomReadyEcho, 6006)                                                                                            \
    X(kRoomChat, 6007)                                                                                                 \
    X(kRoomChatEcho, 6008)                                                                                             \
    X(kRoomInfo, 6010)                                                                                                 \
    X(kRoomStart, 6011)                                                                                                \
    X(kRoomHostPeer, 6014)                                                                                             \
    X(kRoomBack, 6016)                                                                                                 \
    X(kRoomAllReady, 6020)                                                                                             \
    X(kRoomMoveRequest, 6021)                                                                                          \
    X(kRoomMoved, 6022)                                                                                                \
    X(kRoomSwapped, 6023)                                                                                              \
    X(kRoomCourtRequest, 6024)                                                                                         \
    X(kRoomCourt, 6025)                                                                                                \
    X(kRoomKick, 6027)                                                                                                 \
    X(kRoomKicked, 6028)                                                                                               \
    X(kRoomUserList, 5012)                                                                                             \
    X(kRoomUserAdded, 5014)                                                                                            \
    X(kRoomUserLeft, 5016)                                                                                             \
    X(kRoomUserInfoRequest, 5018)                                                                                      \
    X(kRoomUserInfo, 5019)                                                                                             \
    X(kRoomMatchHost, 6102)                                                                                            \
    X(kRoomPeerHello, 6103)                                                                                            \
    X(kRoomProbeAddresses, 6104)                                                                                       \
    X(kRoomProbesSent, 6105)                                                                                           \
    X(kRoomHostAddress, 6106)                                                                                          \
    X(kRoomMatchStart, 6110)                                                                                           \
    X(kRoomStartRefused, 6118)                                                                                         \
    X(kRoomMatchType, 6323)                                                                                            \
    X(kChatRoomMove, 6306)                                                                                             \
    X(kChatRoomWalk, 6307)                                                                                             \
    X(kRoomEquipment, 7014)                                                                                            \
    X(kRoomPlacesClosed, 7501)                                                                                         \
    X(kRoomPlaceClosed, 7502)                                                                                          \
    X(kRoomGuardianSlots, 7503)                                                                                        \
    X(kRoomGuardianSlotInfo, 7504)

// Making (5001: text name (30), u8 kind, u8 mode, u8 match length, u8 size, u8 private, u8 court,
// u8 level range, then a password and a house owner's name) and entering (5003: i16 room, u8
// observer, then a password) a room. Lobby room list: 5005 client to server {u8 mode, u16 start room number, u8 2, u8 direction};
// 5006 i16 count (the lobby takes 0..6), then count x lobby room record; 5100 the second lobby's
// request {i32 room-kind mask, u16 start, u8 2, u8 direction}, answered by 5006 too. A quick join
// (5007: u8 kind, u8 mode (2 guardian), u8 size, each 255 or 0 for any, u8 observer) is answered
// as an entry (5004). The answers to making (5002) and entering (5004) a room: i16 result, u8
// kind, i32 chat kind, u8 court.
#define KORVEL_LOBBY_COMMANDS(X)                                                                                       \
    X(kMakeRoom, 5001)                                                                                                 \
    X(kMakeRoomResult, 5002)                                                                                           \
    X(kEnterRoom, 5003)                                                                                                \
    X(kEnterRoomResult, 5004)                                                                                          \
    X(kRoomListRequest, 5005)                                                                                          \
    X(kRoomList, 5006)                                                                                                 \
    X(kQuickJoin, 5007)                                                                                                \
    X(kFilteredRoomListRequest, 5100)

// What the stage manager reads whatever screen is up: 4006 UTF-16 notice; 7009 i32 cash, i32
// gold; 8501 u8 event kind (0 gold event, 8 bytes more; 2 buddy event).
#define KORVEL_STAGE_MANAGER_COMMANDS(X)                                                                               \
    X(kNotice, 4006)                                                                                                   \
    X(kMoneyUpdate, 7009)                                                                                              \
    X(kEventNotice, 8501)

// The dungeon gates of the house maps. Client to server: 9800 i32 quest index, u8 gate column,
// u8 gate row, u8 origin map (open a gate); 9802 no field (close it). Server to client: 9801 u8
// error, i32 quest index, i32 seed, u8 gate column, u8 gate row, u8 origin map; 9803 u8 value (0
// closes the gate).
#define KORVEL_DUNGEON_GATE_COMMANDS(X)                                                                                \
    X(kDungeonGateOpen, 9800)                                                                                          \
    X(kDungeonGateOpened, 9801)                                                                                        \
    X(kDungeonGateClose, 9802)                                                                                         \
    X(kDungeonGateClosed, 9803)

// The characters of the town and house maps. Client to server: 6309 u8 map index, u8 direction
// code, u16 column, u16 row, u8 motion, u8 value (a step of the local player); 9808 u8 item box id
// (the box picked up); 6410 u8 map index (0xFF unknown), i32 x, i32 y (a map event's or the
// dungeon gate's change of map); 6311 u16 monster id, u8 direction code, u16 column, u16 row, u8
// motion, u8 value (a monster's move); 9804 u8 map index, u16 count (1), u16 column, u16 row (a
// monster wanted at a spawn point). Server to client: 6310 u16 room position, then the step as
// 6309's; 6312 u16 monster id, u8 map index, u16 column, u16 row, u8 direction code, u8 motion.
#define KORVEL_MAP_CHARACTER_COMMANDS(X)                                                                               \
    X(kMapStep, 6309)                                                                                                  \
    X(kMapRemoteStep, 6310)                                                                                            \
    X(kMapMonsterMove, 6311)                                                                                           \
    X(kMapMonsterStep, 6312)                                                                                           \
    X(kMapSpawnRequest, 9804)                                                                                          \
    X(kMapPickupItem, 9808)                                                                                            \
    X(kMapChangeRequest, 6410)

// The house room (server to client unless noted): 6308 client to server u8 map, u16 column, u16
// row (the local player's new walk target); 6307 in a house room u16 room position, u8 map, f32
// column, f32 row (who walks where); 6409 u16 room position, i8 action (a motion); 6411 u16 room
// position, i8 map, i32 column, i32 row (a character changes map); 9551 the house's furniture (the
// house screen's, below); 9700 i32 owned
// id, i32 item index, i32 count (a material obtained); 9805 u16 monster id, u8 map, u16 column, u16
// row, u16 monster kind; 9806 u8 on (monster spawning); 9807 u8 map, u16 column, u16 row, u8 box
// id (an item box); 9810 u8 box id (the box taken).
#define KORVEL_HOUSE_ROOM_COMMANDS(X)                                                                                  \
    X(kHouseWalkRequest, 6308)                                                                                         \
    X(kHouseMotion, 6409)                                                                                              \
    X(kHouseMapMove, 6411)                                                                                             \
    X(kMaterialObtained, 9700)                                                                                         \
    X(kMonsterSpawn, 9805)                                                                                             \
    X(kMonsterSpawning, 9806)                                                                                          \
    X(kItemBoxSpawn, 9807)                                                                                             \
    X(kItemBoxRemove, 9810)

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
// The messenger window's requests: 8001 text name (a friend request, answered by 8002); 8031 text
// receiver, wstr(200) memo (answered by 8032); 8034 u8 box, u8 n, n x i32 memo id (no answer); 8039
// u8 box, i32 memo id; 8601 wstr(13) receiver, wstr(201) memo, i32 item uid (0 none), u8 gold type,
// i32 gold; 8606, 8608, 8610 i32 parcel id (cancel, return, accept), answered by 8607, 8609, 8611
// i16 result; 9031 and 9034 text friend name, u16 friend location (invite, go to).
#define KORVEL_MESSENGER_COMMANDS(X)                                                                                   \
    X(kFriendRequest, 8001)                                                                                            \
    X(kFriendRequestResult, 8002)                                                                                      \
    X(kFriendRequests, 8004)                                                                                           \
    X(kFriendRequestAnswer, 8005)                                                                                      \
    X(kFriendList, 8010)                                                                                               \
    X(kFriendAdded, 8018)                                                                                              \
    X(kFriendChannel, 8020)                                                                                            \
    X(kFriendDelete, 8021)                                                                                             \
    X(kFriendDeleted, 8022)                                                                                            \
    X(kFriendDeletedNotices, 8023)                                                                                     \
    X(kFriendDeletedSeen, 8024)                                                                                        \
    X(kMemoSend, 8031)                                                                                                 \
    X(kMemoSent, 8032)                                                                                                 \
    X(kMemoReceived, 8033)                                                                                             \
    X(kMemoDelete, 8034)                                                                                               \
    X(kMemoPageRequest, 8035)                                                                                          \
    X(kMemoPage, 8036)                                                                                                 \
    X(kMemoRead, 8039)                                                                                                 \
    X(kGiftReceived, 8053)                                                                                             \
    X(kParcelSend, 8601)                                                                                               \
    X(kParcelReceived, 8603)                                                                                           \
    X(kParcelPageRequest, 8604)                                                                                        \
    X(kParcelPage, 8605)                                                                                               \
    X(kParcelCancel, 8606)                                                                                             \
    X(kParcelCancelResult, 8607)                                                                                       \
    X(kParcelReturn, 8608)                                                                                             \
    X(kParcelReturnResult, 8609)                                                                                       \
    X(kParcelAccept, 8610)                                                                                             \
    X(kParcelAcceptResult, 8611)                                                                                       \
    X(kFriendInvite, 9031)                                                                                             \
    X(kHouseInviteResult, 9032)                                                                                        \
    X(kHouseInvite, 9033)                                                                                              \
    X(kFriendGoTo, 9034)                                                                                               \
    X(kHouseInviteAnswer, 9035)

// Guild: the list requests carry i32 id of the last record held (0: from the start; 8205 has no
// body); their answers are i16 result, then the records (8208 has no result word). The actions
// (texts are wstr(N): at most N UTF-16 units and a 16-bit 0):
// 8201 wstr(12) name -> 8202 i16; 8203 wstr(12) name, wstr(50) introduction, u8 public, u8 entry
// level, u8 n, n x u8 type -> 8204 i16; 8209 i32 guild id -> 8210 i16, i64 time; 8212 (none) ->
// 8213 i16; 8215 wstr(50) introduction, u8 public, u8 entry level, u8 n, n x u8 type (answered by
// 8206); 8221 u8 approve, i32 applicant -> 8222 u8 decision, i16; 8223 i32 member -> 8224 i16;
// 8225 u8 nominate, i32 member -> 8226 u8 mode, i16; 8227 i32 member -> 8228 i16; 8230 (none) ->
// 8231 i16; 8233 i32 amount -> 8234 i16, on 0 i32 guild gold.
#define KORVEL_GUILD_COMMANDS(X)                                                                                       \
    X(kGuildNameCheck, 8201)                                                                                           \
    X(kGuildNameCheckReply, 8202)                                                                                      \
    X(kGuildCreate, 8203)                                                                                              \
    X(kGuildCreateReply, 8204)                                                                                         \
    X(kGuildOwnRequest, 8205)                                                                                          \
    X(kGuildOwn, 8206)                                                                                                 \
    X(kGuildListRequest, 8207)                                                                                         \
    X(kGuildList, 8208)                                                                                                \
    X(kGuildJoin, 8209)                                                                                                \
    X(kGuildJoinReply, 8210)                                                                                           \
    X(kGuildLeave, 8212)                                                                                               \
    X(kGuildLeaveReply, 8213)                                                                                          \
    X(kGuildInfoChange, 8215)                                                                                          \
    X(kGuildApplicantsRequest, 8216)                                                                                   \
    X(kGuildApplicants, 8217)                                                                                          \
    X(kGuildMembersRequest, 8218)                                                                                      \
    X(kGuildMembers, 8219)                                                                                             \
    X(kGuildDecideApplicant, 8221)                                                                                     \
    X(kGuildDecideApplicantReply, 8222)                                                                                \
    X(kGuildNominateMaster, 8223)                                                                                      \
    X(kGuildNominateMasterReply, 8224)                                                                                 \
    X(kGuildSubMaster, 8225)                                                                                           \
    X(kGuildSubMasterReply, 8226)                                                                                      \
    X(kGuildExpel, 8227)                                                                                               \
    X(kGuildExpelReply, 8228)                                                                                          \
    X(kGuildDissolve, 8230)                                                                                            \
    X(kGuildDissolveReply, 8231)                                                                                       \
    X(kGuildWithdrawGold, 8233)                                                                                        \
    X(kGuildWithdrawGoldReply, 8234)                                                                                   \
    X(kGuildGoldLogRequest, 8236)                                                                                      \
    X(kGuildGoldLog, 8237)

// Ranking: 8301 i32 season, u8 kind (0 personal, 1 guild), u8 sub, text name; 8303 i32 season,
// u8 kind, u8 sub, i32 page (from 1); 8304 i16 result, on 0 i32 season, u8 kind, u8 sub, i8
// count, count x {i32 rank, u8 emblem, i32 value, text name, u8 level, i32 experience, i32 wins,
// i32 losses, i32 points}.
#define KORVEL_RANKING_COMMANDS(X)                                                                                     \
    X(kRankingSearch, 8301)                                                                                            \
    X(kRankingSearchAnswer, 8302)                                                                                      \
    X(kRankingPageRequest, 8303)                                                                                       \
    X(kRankingPage, 8304)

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
// 7130 client to server: i32 uid of the pet item fed to the current pet
#define KORVEL_INVENTORY_COMMANDS(X)                                                                                   \
    X(kInventoryList, 4206)                                                                                            \
    X(kItemsRemoved, 4207)                                                                                             \
    X(kWearReply, 7012)                                                                                                \
    X(kItemsChanged, 7017)                                                                                             \
    X(kSpecialSlots, 7025)                                                                                             \
    X(kItemCount, 7027)                                                                                                \
    X(kItemRemoved, 7028)                                                                                              \
    X(kItemExpired, 7100)                                                                                              \
    X(kQuickSlots, 7129)                                                                                               \
    X(kFeedPet, 7130)                                                                                                  \
    X(kPetItemSlots, 7132)                                                                                             \
    X(kInventoryIgnored, 7133)                                                                                         \
    X(kCardSlots, 7202)                                                                                                \
    X(kToolSlots, 7429)                                                                                                \
    X(kItemsReceived, 8064)

// Match results: 6216 the finishing order, u8 n, n x {i16 player id, i16, i32 experience, i32
// gold, i32 bonus flags}. Guardian battle rewards: 7505 u8 status, on 0 four x {u8 kind (0
// product, 1 material), i32 item index, i32 count}; 7506 client to server: u8 card index 0..3;
// 7507 i8 room slot of the picking player, i8 card index, u8 kind, i32 item index, i32 count.
#define KORVEL_MATCH_RESULT_COMMANDS(X)                                                                                \
    X(kGameResultRank, 6216)                                                                                           \
    X(kGuardianRewards, 7505)                                                                                          \
    X(kGuardianPick, 7506)                                                                                             \
    X(kGuardianChoice, 7507)

// Character creation and room options, sent by the popups and slot cards (client to server
// unless noted); texts UTF-16, zero-terminated, at most 12 characters:
// 4121 text name; 4122 i16 result (0 free)
// 4123 i32 character id, text name, 5 x u8 STR STA DEX WIL points; 4124 i16 result (0 created,
//      -1 name taken)
// 4126 u8 model type; 4127 i16 result, then on 0 i32 character id, u8 model type
// 4103 i32 character id; 4104 i32 character id, u8 unused, i32 gold, i8 character type, 12 x i32
//      part items, 4 x u8 STR STA DEX WIL, i32 HP
// 7019 i32 character id; 7020 i16 result, then on 0 i32 character id
// 6030 text password (empty: none); 6031 u8 level range (255 off); 6322 u8 guardian flag
// 7021 5 x u8 STR STA DEX WIL points left
// 7500 u8 place, u8 1 when the place was open (close it), 0 when closed (open it)
#define KORVEL_CHARACTER_POPUP_COMMANDS(X)                                                                             \
    X(kNameCheck, 4121)                                                                                                \
    X(kNameCheckReply, 4122)                                                                                           \
    X(kCreateCharacter, 4123)                                                                                          \
    X(kCreateCharacterReply, 4124)                                                                                     \
    X(kSelectModel, 4126)                                                                                              \
    X(kSelectModelReply, 4127)                                                                                         \
    X(kCharDetailsRequest, 4103)                                                                                       \
    X(kCharDetails, 4104)                                                                                              \
    X(kDeleteCharacter, 7019)                                                                                          \
    X(kDeleteCharacterReply, 7020)                                                                                     \
    X(kRoomPassword, 6030)                                                                                             \
    X(kRoomLevelRange, 6031)                                                                                           \
    X(kRoomGuardianMode, 6322)                                                                                         \
    X(kApplyStats, 7021)                                                                                               \
    X(kRoomPlaceClose, 7500)

// The shop, client to server unless noted:
// 7015 u8 n, n x {u32 product index, u8 option}: a purchase; 7016 i16 result, on 0 an item list
// 8503 text coupon number (at most 16 characters); 8504 i16 result, on 0 text number, i32
//      product index, u8 option
// 7008 (no body): the money, answered by 7009; 7011 12 x i32 part item indices: wear them
// 8051 wstr(13) receiver, wstr(201) memo, i32 product index, u8 option: a gift; 8052 i16 result,
//      on 0 a sent-memo record; 9083 (no body): the shop was opened
#define KORVEL_SHOP_COMMANDS(X)                                                                                        \
    X(kMoneyRequest, 7008)                                                                                             \
    X(kWearLook, 7011)                                                                                                 \
    X(kBuyProducts, 7015)                                                                                              \
    X(kBuyProductsReply, 7016)                                                                                         \
    X(kGiftProduct, 8051)                                                                                              \
    X(kGiftProductReply, 8052)                                                                                         \
    X(kCouponNumber, 8503)                                                                                             \
    X(kCouponReply, 8504)                                                                                              \
    X(kShopOpened, 9083)

// The pocket's item popups and the lottery machine, client to server unless noted (no request
// waits; the pocket screen reads the sell, split and mix answers):
// 7432 u32 uid: sell the item; 7435 u32 uid, u32 count: take count pieces off a stack
// 9150 u32 uid of the recipe item: mix
// 8070 u32 uid of the lottery coin: pull; 8071 (server to client) u8 result, on 0 u8 ball colour
//      (0-4) and an item list: the prizes, each record the item's new state
// The pocket screen's own: 9084 (no body) on entry; the equipment on leaving: 7201 2 x i32 card
// item indices, 7024 2 x i32 special uids, 7128 5 x i32 quick uids, 7428 5 x i32 tool uids, 7131
// 2 x i32 pet-item uids; 7430 i32 uid: the sell price, answered by 7431 u8 result, on 0 i32 uid,
// i32 price; 7437 i32 uid: merge its stacks. Answers: 7433 i8 sale result; 7434 i16 n, n x i32
// uid sold; 7436 (split) and 7438 (merge) i16 result, on 0 an item list; 8602 i16 result, on 0
// the sent parcel; 9151 i16 result, on 0 an item list (the mix).
#define KORVEL_POCKET_COMMANDS(X)                                                                                      \
    X(kSendSpecialSlots, 7024)                                                                                         \
    X(kSendQuickSlots, 7128)                                                                                           \
    X(kSendPetItemSlots, 7131)                                                                                         \
    X(kSendCards, 7201)                                                                                                \
    X(kSendToolSlots, 7428)                                                                                            \
    X(kSellPriceRequest, 7430)                                                                                         \
    X(kSellPrice, 7431)                                                                                                \
    X(kSellItem, 7432)                                                                                                 \
    X(kSellReply, 7433)                                                                                                \
    X(kItemsSold, 7434)                                                                                                \
    X(kSplitItem, 7435)                                                                                                \
    X(kSplitReply, 7436)                                                                                               \
    X(kMergeItem, 7437)                                                                                                \
    X(kMergeReply, 7438)                                                                                               \
    X(kParcelSendReply, 8602)                                                                                          \
    X(kPocketOpened, 9084)                                                                                             \
    X(kTransmute, 9150)                                                                                                \
    X(kTransmuteReply, 9151)                                                                                           \
    X(kLotteryPull, 8070)                                                                                              \
    X(kLotteryResult, 8071)

// The match, client to server: 6109 ready (the intro may start), sent once 2 s into the wait for
// the intro of an online match; 6113 the intro camera is skipped or over (both without a body);
// 6224 a shot the local player hit and 6313 a battle item picked up (no body). The host's referee:
// 6207 u16 winning team, u8 reason (1 out, 2 serve returned by a player who is not the receiver, 3
// serve volleyed, 4 second bounce), u8 scorer (the hitter's id for reason 4, else 4); 6221 u16
// player id, u16 hit-point change (signed), u16 source id, u8 cause, f32 x, f32 z (also the battle
// skills'). With bodies: 6315 skill cast (u8 caster, u8 target, u8 skill value, u8 random value,
// f32 x, f32 y, f32 z, i32 item); 6318 stats report (u16 maximum hit points, u8 STR, STA, DEX,
// WIL); 7031 u8: the tutorial's furthest lesson, sent when a lesson is completed in order. Server
// to client, the match's course: 6202 i16 n, n x i16 player id (the teams: id modulo 2); 6112 the
// intro starts; 6206 i16 n, n x {i16 player id, f32 x, f32 z, u8 round role (1 server, 2 its
// partner, 3 receiver, 4 its partner)}: a point's placement; 6208 i16 winning team, u8 game ended,
// u8 points of team A, u8 points of team B; 6210 u8 games of team A, u8 games of team B; 6212 the
// match is over; 6214 the member's own result (u8 result: 1 won, 0 lost, 2 no record; u8 new
// level; i32 base, bonus and total EXP and gold, as base EXP, base gold, bonus EXP, bonus gold,
// total EXP, total gold; u8 two match-point counts; i32 play time in seconds and four more i32;
// u8 pet level (0: no pet update); i32 pet EXP gain, stomach cost, energy cost); then 6216 and,
// back to the room, 6016. Also: 6222 hit-point result (i16 player id, i16 new hit points, i16 extra, u8 cause, f32 x,
// f32 z); 6316 cast (u8 caster, u8 target, u8 item, u8 seed, f32 x, f32 y, f32 z); 6317 cast block
// (u8 net id); 6319 stats (u8 net id, i16 hit points, 4 x u8 stats, i16 hit-point bonus, 4 x u8
// bonus stats). Player to player (reliable): 6320 struggle direction (i32 net id, i8 direction);
// 6321 struggled free of the stone (i32 net id). The field items between the match players
// (reliable): 3100 host: spawned (u8 id, u8 type, f32 x, f32 z); 3101 host: expired (u8 id); 3102
// to the host: pickup request (u8 id, i32 player id); 3104 host: given (u8 id, 0xFF without a
// field item; u8 player id; u8 battle item). The battle skills' court objects, the host's
// 3200 drop object placed (u8 kind, u8 drop id, i16 x, y, z in hundredths), 3201 drop object
// triggered (u8 player id, 4 for a projectile; u8 drop id), 3204 area object removed (u8 object
// id), 3205 area skill placed (u8 area id, u8 owner id, u8 item), 3206 area object spawned (u8 area
// id, u8 object id, f32 x, f32 z), and the others' touches for the host to act on, 3202 drop object
// touched (u8 player id, u8 drop id) and 3203 area object touched (u8 object id).
// The match screen's other packets from the server: 6018 i16 player id (left the match); 6114 the
// camera resets; 6115 i16 player id, i16 level, i32 hit points, 4 x u8 stats (level up); 6116 i16
// n, n x {i16 player id, text name, u8 level, i32 wins, i32 losses, i32 streak}; 6204 the score
// board resets; 6218 i16 n, n x {i16 player id, f32 x, f32 z} (line-up); 6220 u8 team, u8 line-up
// slot, u8 guardian value (a guardian round); 7508 i16 error, on 0 an item list (guardian rewards).
#define KORVEL_MATCH_COMMANDS(X)                                                                                       \
    X(kFieldItemSpawn, 3100)                                                                                           \
    X(kFieldItemExpire, 3101)                                                                                          \
    X(kFieldItemPickup, 3102)                                                                                          \
    X(kFieldItemGive, 3104)                                                                                            \
    X(kMatchReady, 6109)                                                                                               \
    X(kMatchIntro, 6112)                                                                                               \
    X(kMatchIntroDone, 6113)                                                                                           \
    X(kMatchTeams, 6202)                                                                                               \
    X(kMatchRoundStart, 6206)                                                                                          \
    X(kMatchPoint, 6207)                                                                                               \
    X(kMatchPointResult, 6208)                                                                                         \
    X(kMatchGameScore, 6210)                                                                                           \
    X(kMatchOver, 6212)                                                                                                \
    X(kMatchOwnResult, 6214)                                                                                           \
    X(kHitPointChange, 6221)                                                                                           \
    X(kHitPointResult, 6222)                                                                                           \
    X(kShotReport, 6224)                                                                                               \
    X(kItemPickup, 6313)                                                                                               \
    X(kSkillCast, 6315)                                                                                                \
    X(kSkillCastStart, 6316)                                                                                           \
    X(kCastBlock, 6317)                                                                                                \
    X(kStatsReport, 6318)                                                                                              \
    X(kPlayerStats, 6319)                                                                                              \
    X(kStruggleDirection, 6320)                                                                                        \
    X(kStruggleFree, 6321)                                                                                             \
    X(kDropObjectPlaced, 3200)                                                                                         \
    X(kDropObjectTriggered, 3201)                                                                                      \
    X(kDropObjectTouched, 3202)                                                                                        \
    X(kAreaObjectTouched, 3203)                                                                                        \
    X(kAreaObjectRemoved, 3204)                                                                                        \
    X(kAreaSkillPlaced, 3205)                                                                                          \
    X(kAreaObjectSpawned, 3206)                                                                                        \
    X(kTutorialProgress, 7031)                                                                                         \
    X(kMatchPlayerLeft, 6018)                                                                                          \
    X(kMatchCameraReset, 6114)                                                                                         \
    X(kMatchLevelUp, 6115)                                                                                             \
    X(kMatchGameRecords, 6116)                                                                                         \
    X(kMatchScoreReset, 6204)                                                                                          \
    X(kMatchLineUp, 6218)                                                                                              \
    X(kMatchGuardianRound, 6220)                                                                                       \
    X(kGuardianItemsAdded, 7508)

// The event mini-games of the town and quest maps: fishing and fruit trees. Requests (client to
// server): 11205 start fishing; 11208 f32 x, f32 y, f32 z where the float came down; 11212 reel
// in; 11226 land the fish; 11305 u16 column, u16 row of the tree shaken; 11312 end the shake;
// 11326 u8 song, u16 score of the rhythm game; 11010 u16 fish id (re-sync). Answers: 11005 u16
// fish id, f32 x, f32 y, f32 z, f32 heading, u8 map index (the quest map's local server adds a
// u8 0); 11020 the whole fish; 11124 u16 bait index, u16 fish id, f32 struggle time, u8 group;
// 11125 u16 bait index; 11135 u16 fish id; 11206 u16 room position, u8 refused; 11209 a remote
// float; 11306 u16 room position, u16 column, u16 row, u8 has fruit; 11325 and 11330 u16 room
// position, u16 column, u16 row, u16 map index; 11503 u16 fish id, u8 state, f32 target x, f32
// target z, f32 speed; 11505 u16 fish id, u16 bait index, f32 speed; 11507 u16 fish id, u8 state.
#define KORVEL_MINIGAME_COMMANDS(X)                                                                                    \
    X(kFishSpawn, 11005)                                                                                               \
    X(kFishResyncRequest, 11010)                                                                                       \
    X(kFishState, 11020)                                                                                               \
    X(kFishBite, 11124)                                                                                                \
    X(kBaitRemoved, 11125)                                                                                             \
    X(kFishDestroy, 11135)                                                                                             \
    X(kStartFishing, 11205)                                                                                            \
    X(kStartFishingReply, 11206)                                                                                       \
    X(kCreateBait, 11208)                                                                                              \
    X(kRemoteFloat, 11209)                                                                                             \
    X(kReelIn, 11212)                                                                                                  \
    X(kLandFish, 11226)                                                                                                \
    X(kShakeTree, 11305)                                                                                               \
    X(kShakeTreeReply, 11306)                                                                                          \
    X(kEndShake, 11312)                                                                                                \
    X(kTreeShakeEnded, 11325)                                                                                          \
    X(kTreeResult, 11326)                                                                                              \
    X(kFruitDropped, 11330)                                                                                            \
    X(kFishGoes, 11503)                                                                                                \
    X(kFishDashes, 11505)                                                                                              \
    X(kFishCaught, 11507)

// The single-player map quests: 8710 asks for the quest log (no body); 8711 u16 count, count x
// {i16 challenge index, i16 successes, u16 attempts}; 8712 i16 challenge index: a challenge begins
// (no answer).
#define KORVEL_MAP_QUEST_COMMANDS(X)                                                                                   \
    X(kMapQuestLogRequest, 8710)                                                                                       \
    X(kMapQuestLog, 8711)                                                                                              \
    X(kChallengeStart, 8712)

// The house screen, client to server unless noted: 9550 (no body) asks for the arrangement;
// 9551 (server to client) i16 n, n x {i32 placed-item id, i32 item index, u8 map, u8 rotation,
// u8 col, u8 row}: the arrangement; 9552 u16 n, n x {i32 owned-item id, i32 placed-item id, i32
// item index, u8 map, u8 rotation, u8 col, u8 row}: new and moved pieces, or a house part used;
// 9553 i32 placed-item id: a listed piece back in the pocket; 9554 (no body): the house cleared;
// 9701 (server to client) u16 (unused), then an item list: items come into the inventory.
#define KORVEL_HOUSE_COMMANDS(X)                                                                                       \
    X(kHouseFurnitureRequest, 9550)                                                                                    \
    X(kHouseFurnitureList, 9551)                                                                                       \
    X(kHouseFurnitureArrange, 9552)                                                                                    \
    X(kHouseFurnitureRemove, 9553)                                                                                     \
    X(kHouseFurnitureClear, 9554)                                                                                      \
    X(kHouseItemsAdded, 9701)

// clang-format off
#define KORVEL_GAME_COMMANDS(X) \
    KORVEL_SESSION_COMMANDS(X) \
    KORVEL_RELAY_COMMANDS(X) \
    KORVEL_ACCOUNT_COMMANDS(X) \
    KORVEL_ROOM_COMMANDS(X) \
    KORVEL_LOBBY_COMMANDS(X) \
    KORVEL_STAGE_MANAGER_COMMANDS(X) \
    KORVEL_DUNGEON_GATE_COMMANDS(X) \
    KORVEL_MAP_CHARACTER_COMMANDS(X) \
    KORVEL_HOUSE_ROOM_COMMANDS(X) \
    KORVEL_MESSENGER_COMMANDS(X) \
    KORVEL_GUILD_COMMANDS(X) \
    KORVEL_RANKING_COMMANDS(X) \
    KORVEL_INVENTORY_COMMANDS(X) \
    KORVEL_MATCH_RESULT_COMMANDS(X) \
    KORVEL_CHARACTER_POPUP_COMMANDS(X) \
    KORVEL_SHOP_COMMANDS(X) \
    KORVEL_POCKET_COMMANDS(X) \
    KORVEL_MATCH_COMMANDS(X) \
    KORVEL_MINIGAME_COMMANDS(X) \
    KORVEL_MAP_QUEST_COMMANDS(X) \
    KORVEL_HOUSE_COMMANDS(X)
// clang-format on

namespace GameProtocol
{
// The login server accepts this build.
constexpr int32_t kClientBuildNumber = 1001;
// The built-in login service, used when Save/Config.ini lists no servers.
constexpr const wchar_t* kLoginHost = L"127.0.0.1";
constexpr uint16_t kLoginPort = 5894;
// One record of an item list.
constexpr int kOwnedItemWireSize = 22;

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

// Room chat types: 0 all, 1 team, 2 and 3 all chat blocked and unblocked, 4 and 5 a user blocked
// and unblocked, 6 chat with the special mark.
constexpr uint8_t kChatAll = 0;
constexpr uint8_t kChatTeam = 1;
constexpr uint8_t kChatAllBlocked = 2;
constexpr uint8_t kChatAllUnblocked = 3;
constexpr uint8_t kChatUserBlocked = 4;
constexpr uint8_t kChatUserUnblocked = 5;
constexpr uint8_t kChatMarked = 6;
}
