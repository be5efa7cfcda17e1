#pragma once

#include <cstdint>
#include <vector>

class CReceivePacket;

// The match screen's packets, each read whole into a plain record before the match changes: a
// reader answers false, with its record untouched, when the body ends before what it announces
// (or announces a negative count). Ids are the sender's numbers as they come; the screen checks
// them before it indexes with them.
enum
{
    MatchNameUnits = 12,
};

// Bytes in a row: 3101 and 3203/3204 (one), 3201/3202 and 6210 (two), 3104, 3205 and 6220 (three),
// 6317 (one).
bool ReadMatchBytes(CReceivePacket* packet, uint8_t* bytes, int count);
// One i16: 6018 the player who left.
bool ReadMatchShort(CReceivePacket* packet, int* value);
// One i32: 6321 the player.
bool ReadMatchInt(CReceivePacket* packet, int32_t* value);

// 3100 {u8 id, u8 type, f32 x, f32 z}; 3206 {u8 area, u8 object, f32 x, f32 z}.
struct MatchBytePairPlace
{
    uint8_t m_first;
    uint8_t m_second;
    float m_x;
    float m_z;
};
bool ReadMatchBytePairPlace(CReceivePacket* packet, MatchBytePairPlace* record);

// 3102 {u8 item id, i32 player id}.
struct FieldItemPickupRecord
{
    uint8_t m_itemId;
    int32_t m_playerId;
};
bool ReadFieldItemPickup(CReceivePacket* packet, FieldItemPickupRecord* record);

// 3200 {u8 kind, u8 drop id, 3 x i16 position in hundredths}.
struct DropObjectRecord
{
    uint8_t m_kind;
    uint8_t m_dropId;
    int16_t m_position[3];
};
bool ReadDropObject(CReceivePacket* packet, DropObjectRecord* record);

// 6115 {i16 player id, i16 level (low byte used), i32 hit points, 4 stat bytes}.
struct LevelUpRecord
{
    int m_id;
    uint8_t m_level;
    int32_t m_value;
    uint8_t m_stats[4];
};
bool ReadLevelUp(CReceivePacket* packet, LevelUpRecord* record);

// 6116: i16 n, n x {i16 id, name, u8 level, i32 wins, i32 losses, i32 winning streak}.
struct GameRecordRow
{
    int m_id;
    wchar_t m_name[MatchNameUnits + 1];
    uint8_t m_level;
    int32_t m_wins;
    int32_t m_losses;
    int32_t m_streak;
};
bool ReadGameRecords(CReceivePacket* packet, std::vector<GameRecordRow>* rows);

// 6202: i16 n, n x i16 player id.
bool ReadTeamIds(CReceivePacket* packet, std::vector<int>* ids);

// 6206: i16 n, n x {i16 id, f32 x, f32 z, u8 role}; 6218 the same without the role.
struct RoundPlaceRow
{
    int m_id;
    float m_x;
    float m_z;
    uint8_t m_role;
};
bool ReadRoundPlaces(CReceivePacket* packet, bool withRole, std::vector<RoundPlaceRow>* rows);

// 6208 {i16 winning team, u8 game ended, u8 score A, u8 score B}.
struct PointRecord
{
    int m_team;
    uint8_t m_gameEnded;
    uint8_t m_scoreA;
    uint8_t m_scoreB;
};
bool ReadPoint(CReceivePacket* packet, PointRecord* record);

// 6214, the local player's result.
struct OwnResultRecord
{
    uint8_t m_result;
    uint8_t m_newLevel;
    int32_t m_baseExp;
    int32_t m_baseGold;
    int32_t m_bonusExp;
    int32_t m_bonusGold;
    int32_t m_totalExp;
    int32_t m_totalGold;
    uint8_t m_pointA;
    uint8_t m_pointB;
    // Play time in seconds, then the four values the detail shows beside it.
    int32_t m_values[5];
    uint8_t m_petLevel;
    int32_t m_petExp;
    int32_t m_petStomachCost;
    int32_t m_petEnergyCost;
};
bool ReadOwnResult(CReceivePacket* packet, OwnResultRecord* record);

// 6222 {i16 player id, i16 a, i16 b, u8 cause, f32 x, f32 z}.
struct PlayerDamageRecord
{
    int m_id;
    int m_hitPoints;
    int m_extra;
    uint8_t m_cause;
    float m_x;
    float m_z;
};
bool ReadPlayerDamage(CReceivePacket* packet, PlayerDamageRecord* record);

// 6316 {u8 caster, u8 target, u8 item, u8 seed, f32 x, f32 y, f32 z}.
struct CastSkillRecord
{
    uint8_t m_bytes[4];
    float m_position[3];
};
bool ReadCastSkill(CReceivePacket* packet, CastSkillRecord* record);

// 6319 {u8 player id, i16 hit points, 4 x u8, i16 bonus, 4 x u8}.
struct PlayerStatsRecord
{
    uint8_t m_id;
    int16_t m_hitPoints;
    uint8_t m_stats[4];
    int16_t m_hitPointBonus;
    uint8_t m_bonusStats[4];
};
bool ReadPlayerStats(CReceivePacket* packet, PlayerStatsRecord* record);

// 6320 {i32 player id, i8 value}.
struct ConditionSignRecord
{
    int32_t m_id;
    int8_t m_value;
};
bool ReadConditionSign(CReceivePacket* packet, ConditionSignRecord* record);
