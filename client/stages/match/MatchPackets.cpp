/*
 * Reads the match packets' bodies field by field, so the order of the statements in each reader is
 * the wire layout and must not be rearranged. A reader fills a local record, asks the packet once
 * the fields are read whether a read failed, and copies the result out only if none did. The list
 * readers first pass their count through ReadCount, which limits how much memory a packet can make
 * them allocate.
 */
#include "client/stages/match/MatchPackets.h"

#include "client/net/packets/CReceivePacket.h"

#include <cstring>

namespace
{

float GetFloat(CReceivePacket* packet)
{
    // A failed read gives 0, which is also a valid coordinate. Callers must therefore rely on
    // HasReadError and not on the value.
    float value = 0.0f;
    if (!packet->GetData(&value, int16_t(sizeof value)))
        return 0.0f;
    return value;
}

// A count the body could hold: at least minimumEntry bytes an entry must remain.
bool ReadCount(CReceivePacket* packet, int minimumEntry, int* count)
{
    const int read = packet->GetShort();
    // The remaining size is taken after the count itself was read. With 17 bytes an entry, a count
    // of 3 needs 51 bytes and is refused when 50 are left. A count of 0 passes. The largest short
    // times these small sizes stays well within an int.
    if (packet->HasReadError() || read < 0 || read * minimumEntry > packet->GetRemaining())
        return false;
    *count = read;
    return true;
}

}

bool ReadMatchBytes(CReceivePacket* packet, uint8_t* bytes, int count)
{
    uint8_t read[8] = {};
    // A count outside 0 to 8 is refused before a byte is consumed. The caller's buffer must have
    // room for count bytes, as its size is not known here.
    if (count < 0 || count > int(sizeof read))
        return false;
    for (int index = 0; index < count; ++index)
        read[index] = packet->GetByte();
    if (packet->HasReadError())
        return false;
    std::memcpy(bytes, read, size_t(count));
    return true;
}

bool ReadMatchShort(CReceivePacket* packet, int* value)
{
    const int read = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *value = read;
    return true;
}

bool ReadMatchInt(CReceivePacket* packet, int32_t* value)
{
    const int32_t read = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *value = read;
    return true;
}

bool ReadMatchBytePairPlace(CReceivePacket* packet, MatchBytePairPlace* record)
{
    MatchBytePairPlace read;
    read.m_first = packet->GetByte();
    read.m_second = packet->GetByte();
    read.m_x = GetFloat(packet);
    read.m_z = GetFloat(packet);
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadFieldItemPickup(CReceivePacket* packet, FieldItemPickupRecord* record)
{
    FieldItemPickupRecord read;
    read.m_itemId = packet->GetByte();
    read.m_playerId = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadDropObject(CReceivePacket* packet, DropObjectRecord* record)
{
    DropObjectRecord read;
    read.m_kind = packet->GetByte();
    read.m_dropId = packet->GetByte();
    // The axes stay in raw hundredths here; OnBattleSkillPacket scales them.
    for (int16_t& axis : read.m_position)
        axis = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadLevelUp(CReceivePacket* packet, LevelUpRecord* record)
{
    LevelUpRecord read;
    read.m_id = packet->GetShort();
    // The level takes two bytes in the body but only the low one is kept: 0x0105 becomes 5.
    read.m_level = uint8_t(packet->GetShort() & 0xFF);
    read.m_value = packet->GetInt();
    for (uint8_t& stat : read.m_stats)
        stat = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadGameRecords(CReceivePacket* packet, std::vector<GameRecordRow>* rows)
{
    int count = 0;
    // i16 id, a name of at least its terminator, u8 level and three i32.
    if (!ReadCount(packet, 2 + 2 + 1 + 12, &count))
        return false;
    std::vector<GameRecordRow> read(static_cast<size_t>(count));
    for (GameRecordRow& row : read)
    {
        // Zeroes the name as well. Its array has one unit more than the limit passed to
        // GetWString, which leaves room for the terminator.
        std::memset(&row, 0, sizeof row);
        row.m_id = packet->GetShort();
        packet->GetWString(row.m_name, MatchNameUnits);
        row.m_level = packet->GetByte();
        row.m_wins = packet->GetInt();
        row.m_losses = packet->GetInt();
        row.m_streak = packet->GetInt();
        // Checked for each row, because names vary in length and ReadCount only proved that the
        // shortest possible rows would fit. A long name can still exhaust the body before the last
        // row.
        if (packet->HasReadError())
            return false;
    }
    rows->swap(read);
    return true;
}

bool ReadTeamIds(CReceivePacket* packet, std::vector<int>* ids)
{
    int count = 0;
    if (!ReadCount(packet, 2, &count))
        return false;
    // Entries have a fixed size of two bytes, so ReadCount has already established that all of
    // them fit, and one check after the loop is enough.
    std::vector<int> read(static_cast<size_t>(count));
    for (int& id : read)
        id = packet->GetShort();
    if (packet->HasReadError())
        return false;
    ids->swap(read);
    return true;
}

bool ReadRoundPlaces(CReceivePacket* packet, bool withRole, std::vector<RoundPlaceRow>* rows)
{
    int count = 0;
    // A row is a two-byte id and two four-byte floats, 10 bytes, plus one for the role. Four
    // players thus need 44 bytes with roles and 40 without.
    if (!ReadCount(packet, withRole ? 11 : 10, &count))
        return false;
    std::vector<RoundPlaceRow> read(static_cast<size_t>(count));
    for (RoundPlaceRow& row : read)
    {
        row.m_id = packet->GetShort();
        row.m_x = GetFloat(packet);
        row.m_z = GetFloat(packet);
        // withRole has to match the packet's command. With the wrong value each row after the
        // first would be read from a shifted position.
        row.m_role = withRole ? packet->GetByte() : 0;
    }
    if (packet->HasReadError())
        return false;
    rows->swap(read);
    return true;
}

bool ReadPoint(CReceivePacket* packet, PointRecord* record)
{
    PointRecord read;
    read.m_team = packet->GetShort();
    read.m_gameEnded = packet->GetByte();
    read.m_scoreA = packet->GetByte();
    read.m_scoreB = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadOwnResult(CReceivePacket* packet, OwnResultRecord* record)
{
    OwnResultRecord read;
    read.m_result = packet->GetByte();
    read.m_newLevel = packet->GetByte();
    read.m_baseExp = packet->GetInt();
    read.m_baseGold = packet->GetInt();
    read.m_bonusExp = packet->GetInt();
    read.m_bonusGold = packet->GetInt();
    read.m_totalExp = packet->GetInt();
    read.m_totalGold = packet->GetInt();
    read.m_pointA = packet->GetByte();
    read.m_pointB = packet->GetByte();
    // The array's length sets how many integers are taken from the body, so resizing m_values
    // would also shift the pet fields behind it.
    for (int32_t& value : read.m_values)
        value = packet->GetInt();
    // The pet fields are part of the body even without a pet, when the level is 0. The full body
    // is 61 bytes, and one that stops before the pet part is refused as a whole.
    read.m_petLevel = packet->GetByte();
    read.m_petExp = packet->GetInt();
    read.m_petStomachCost = packet->GetInt();
    read.m_petEnergyCost = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadPlayerDamage(CReceivePacket* packet, PlayerDamageRecord* record)
{
    PlayerDamageRecord read;
    read.m_id = packet->GetShort();
    read.m_hitPoints = packet->GetShort();
    read.m_extra = packet->GetShort();
    read.m_cause = packet->GetByte();
    read.m_x = GetFloat(packet);
    read.m_z = GetFloat(packet);
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadCastSkill(CReceivePacket* packet, CastSkillRecord* record)
{
    CastSkillRecord read;
    for (uint8_t& value : read.m_bytes)
        value = packet->GetByte();
    for (float& axis : read.m_position)
        axis = GetFloat(packet);
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadPlayerStats(CReceivePacket* packet, PlayerStatsRecord* record)
{
    PlayerStatsRecord read;
    read.m_id = packet->GetByte();
    read.m_hitPoints = packet->GetShort();
    // The two groups of four bytes are not adjacent: the hit point bonus lies between them, so the
    // loops cannot be merged.
    for (uint8_t& stat : read.m_stats)
        stat = packet->GetByte();
    read.m_hitPointBonus = packet->GetShort();
    for (uint8_t& stat : read.m_bonusStats)
        stat = packet->GetByte();
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}

bool ReadConditionSign(CReceivePacket* packet, ConditionSignRecord* record)
{
    ConditionSignRecord read;
    read.m_id = packet->GetInt();
    // The byte is reinterpreted as signed, so 255 is stored as -1.
    read.m_value = int8_t(packet->GetByte());
    if (packet->HasReadError())
        return false;
    *record = read;
    return true;
}
