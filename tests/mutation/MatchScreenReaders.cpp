/*
 * Makes a sample of each match screen packet and reads input bytes back into the record its
 * command calls for. The makers write fields in wire order with values chosen to be told apart in
 * the summary. Every table entry uses the same reading function, which switches on the command
 * found in the input, so bytes whose command has become another match command go through that
 * other reader. Each case fills a local record or row list and prints part of it; list cases also
 * check the row count against the bytes available, and one cursor check after the switch covers
 * them all.
 */
#include "tests/mutation/MutationReaders.h"
#include "tests/mutation/PacketInputs.h"

#include "client/net/GameProtocol.h"
#include "client/stages/match/MatchPackets.h"

#include <algorithm>
#include <memory>

// The match screen's packets, each through its reader (client/stages/match/MatchPackets.h) as the
// screen reads them: one reading function chooses the reader by the packet's command.
namespace
{

using namespace GameProtocol;

void AddFloat(CSendPacket* packet, float value)
{
    // The float's own bytes go onto the wire unconverted, four for each value.
    packet->AddData(&value, int16_t(sizeof value));
}

std::string MakeGameRecords()
{
    CSendPacket sent(kMatchGameRecords);
    sent.AddShort(2);
    for (int id : { 0, 1 })
    {
        sent.AddShort(int16_t(id));
        sent.AddWString(id == 0 ? L"Cara" : L"Tomas", 12);
        sent.AddByte(uint8_t(10 + id));
        for (int value : { 5, 3, 2 })
            sent.AddInt(value);
    }
    return Bytes(sent);
}

std::string MakeTeams()
{
    CSendPacket sent(kMatchTeams);
    sent.AddShort(3);
    for (int id : { 0, 1, 2 })
        sent.AddShort(int16_t(id));
    return Bytes(sent);
}

std::string MakeRoundStart()
{
    // Each place here takes 11 bytes: a 2-byte id, two 4-byte floats and the role byte. MakeLineUp
    // writes the same place without the role, hence 10.
    CSendPacket sent(kMatchRoundStart);
    sent.AddShort(2);
    for (int id : { 0, 1 })
    {
        sent.AddShort(int16_t(id));
        AddFloat(&sent, id == 0 ? 10.0f : -10.0f);
        AddFloat(&sent, id == 0 ? -120.0f : 120.0f);
        sent.AddByte(uint8_t(id == 0 ? 1 : 2));
    }
    return Bytes(sent);
}

std::string MakeLineUp()
{
    CSendPacket sent(kMatchLineUp);
    sent.AddShort(1);
    sent.AddShort(1);
    AddFloat(&sent, 5.0f);
    AddFloat(&sent, 60.0f);
    return Bytes(sent);
}

std::string MakePoint()
{
    CSendPacket sent(kMatchPointResult);
    sent.AddShort(1);
    for (uint8_t value : { 1, 3, 2 })
        sent.AddByte(value);
    return Bytes(sent);
}

std::string MakeOwnResult()
{
    CSendPacket sent(kMatchOwnResult);
    sent.AddByte(1);
    sent.AddByte(12);
    // Six ints, then two bytes, five ints, a byte and three ints. The summary samples these
    // groups: 100 is the fifth int here, 95 opens the next group, and 9 is the last int of the
    // packet, so a shifted or short read shows up.
    for (int value : { 10, 20, 30, 40, 100, 200 })
        sent.AddInt(value);
    sent.AddByte(3);
    sent.AddByte(4);
    for (int value : { 95, 1, 2, 3, 4 })
        sent.AddInt(value);
    sent.AddByte(6);
    for (int value : { 7, 8, 9 })
        sent.AddInt(value);
    return Bytes(sent);
}

std::string MakeLevelUp()
{
    CSendPacket sent(kMatchLevelUp);
    sent.AddShort(1);
    // The word's high byte is set on purpose. The expected level is 19, which is 0x13, so only the
    // low byte may reach the level; the whole word would give 275.
    sent.AddShort(0x0113);
    sent.AddInt(480);
    for (uint8_t stat : { 9, 8, 7, 6 })
        sent.AddByte(stat);
    return Bytes(sent);
}

std::string MakeDamage()
{
    CSendPacket sent(kHitPointResult);
    for (int16_t value : { 1, 150, 0 })
        sent.AddShort(value);
    sent.AddByte(3);
    AddFloat(&sent, 0.5f);
    AddFloat(&sent, -0.5f);
    return Bytes(sent);
}

std::string MakeCast()
{
    CSendPacket sent(kSkillCastStart);
    for (uint8_t value : { 0, 1, 5, 77 })
        sent.AddByte(value);
    // The summary prints the third axis, the last field in the packet, so a correct 3 shows that
    // the fields before it were consumed at their right sizes.
    for (float axis : { 1.0f, 2.0f, 3.0f })
        AddFloat(&sent, axis);
    return Bytes(sent);
}

std::string MakeStats()
{
    CSendPacket sent(kPlayerStats);
    sent.AddByte(1);
    sent.AddShort(300);
    for (uint8_t stat : { 1, 2, 3, 4 })
        sent.AddByte(stat);
    // The bonus sits behind four stat bytes, so reading 20 here depends on those having been
    // stepped over exactly.
    sent.AddShort(20);
    for (uint8_t stat : { 5, 6, 7, 8 })
        sent.AddByte(stat);
    return Bytes(sent);
}

std::string MakeDropObject()
{
    CSendPacket sent(kDropObjectPlaced);
    sent.AddByte(0);
    sent.AddByte(9);
    // The negative axis needs a signed 16-bit read: taken as unsigned, -2500 would print as 63036.
    for (int16_t axis : { 1000, 0, -2500 })
        sent.AddShort(axis);
    return Bytes(sent);
}

std::string MakeFieldItemSpawn()
{
    CSendPacket sent(kFieldItemSpawn);
    sent.AddByte(4);
    sent.AddByte(0);
    AddFloat(&sent, -20.0f);
    AddFloat(&sent, 40.0f);
    return Bytes(sent);
}

std::string MakePickup()
{
    CSendPacket sent(kFieldItemPickup);
    sent.AddByte(4);
    sent.AddInt(2);
    return Bytes(sent);
}

std::string Number(float value)
{
    // Dropping the fraction keeps the expected texts short: 10.0 prints as 10, where to_string on
    // the float would give 10.000000.
    return std::to_string(int(value));
}

// Reads one match packet through the reader its command names.
MutationOutcome ReadMatchScreenPacket(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CReceivePacket* body = packet.get();
    // These references alias the outcome, so what a case assigns is already in place when the
    // function returns.
    std::string& summary = outcome.summary;
    std::string& fault = outcome.fault;
    bool& opened = outcome.opened;
    const size_t readable = ReadableSize(input, *packet);
    switch (packet->GetCommand())
    {
    case kMatchGameRecords:
    {
        std::vector<GameRecordRow> rows;
        opened = ReadGameRecords(body, &rows);
        summary = "records";
        for (const GameRecordRow& row : rows)
        {
            summary += " " + std::to_string(row.m_id) + ":" + Utf8Of(row.m_name) + " " + std::to_string(row.m_level);
            // The array holds MatchNameUnits + 1 units, and find returns its end when none of them
            // is zero. The search stays inside the array even if the terminator is gone.
            if (std::find(row.m_name, row.m_name + MatchNameUnits + 1, L'\0') == row.m_name + MatchNameUnits + 1)
                fault = "a name is not terminated";
        }
        // A name fault found in the loop is kept; the count is tested only when there is none. A
        // row needs at least 17 bytes: id 2, level 1, three ints 12, and 2 for the name.
        if (fault.empty())
            fault = CheckAtMost("record rows", rows.size(), readable / 17);
        break;
    }
    case kMatchTeams:
    {
        std::vector<int> ids;
        opened = ReadTeamIds(body, &ids);
        summary = "ids";
        for (int id : ids)
            summary += " " + std::to_string(id);
        // An id takes two bytes on the wire, so more ids than half the readable bytes cannot have
        // come from the packet.
        fault = CheckAtMost("team ids", ids.size(), readable / 2);
        break;
    }
    case kMatchRoundStart:
    case kMatchLineUp:
    {
        std::vector<RoundPlaceRow> rows;
        // Both commands share one reader, and this flag tells it whether a role byte follows each
        // place. Without it the role prints as 0, as in 1@5,60/0, and the divisor below drops from
        // 11 to 10.
        const bool withRole = packet->GetCommand() == kMatchRoundStart;
        opened = ReadRoundPlaces(body, withRole, &rows);
        summary = "places";
        for (const RoundPlaceRow& row : rows)
            summary += " " + std::to_string(row.m_id) + "@" + Number(row.m_x) + "," + Number(row.m_z) + "/" +
                       std::to_string(row.m_role);
        fault = CheckAtMost("places", rows.size(), readable / (withRole ? 11 : 10));
        break;
    }
    case kMatchPointResult:
    {
        // The 99s differ from the values MakePoint sends, so a field the reader leaves alone
        // stands out in the summary. The zeroed records in the later cases likewise give the
        // summary defined values to print after a refused read.
        PointRecord point = { 99, 99, 99, 99 };
        opened = ReadPoint(body, &point);
        summary = "team " + std::to_string(point.m_team) + " ended " + std::to_string(point.m_gameEnded) + " " +
                  std::to_string(point.m_scoreA) + "-" + std::to_string(point.m_scoreB);
        break;
    }
    case kMatchOwnResult:
    {
        OwnResultRecord own = {};
        opened = ReadOwnResult(body, &own);
        summary = "result " + std::to_string(own.m_result) + " level " + std::to_string(own.m_newLevel) + " exp " +
                  std::to_string(own.m_totalExp) + " seconds " + std::to_string(own.m_values[0]) + " pet " +
                  std::to_string(own.m_petLevel) + " energy " + std::to_string(own.m_petEnergyCost);
        break;
    }
    case kMatchLevelUp:
    {
        LevelUpRecord levelUp = {};
        opened = ReadLevelUp(body, &levelUp);
        summary = "id " + std::to_string(levelUp.m_id) + " level " + std::to_string(levelUp.m_level) + " value " +
                  std::to_string(levelUp.m_value);
        break;
    }
    case kHitPointResult:
    {
        PlayerDamageRecord damage = {};
        opened = ReadPlayerDamage(body, &damage);
        summary = "id " + std::to_string(damage.m_id) + " hp " + std::to_string(damage.m_hitPoints) + " cause " +
                  std::to_string(damage.m_cause);
        break;
    }
    case kSkillCastStart:
    {
        CastSkillRecord cast = {};
        opened = ReadCastSkill(body, &cast);
        summary = "cast " + std::to_string(cast.m_bytes[0]) + ">" + std::to_string(cast.m_bytes[1]) + " item " +
                  std::to_string(cast.m_bytes[2]) + " at " + Number(cast.m_position[2]);
        break;
    }
    case kPlayerStats:
    {
        PlayerStatsRecord stats = {};
        opened = ReadPlayerStats(body, &stats);
        summary = "id " + std::to_string(stats.m_id) + " hp " + std::to_string(stats.m_hitPoints) + " bonus " +
                  std::to_string(stats.m_hitPointBonus);
        break;
    }
    case kDropObjectPlaced:
    {
        DropObjectRecord drop = {};
        opened = ReadDropObject(body, &drop);
        summary = "drop " + std::to_string(drop.m_dropId) + " at " + std::to_string(drop.m_position[0]) + "," +
                  std::to_string(drop.m_position[2]);
        break;
    }
    case kFieldItemSpawn:
    {
        MatchBytePairPlace spawn = {};
        opened = ReadMatchBytePairPlace(body, &spawn);
        summary = "item " + std::to_string(spawn.m_first) + " at " + Number(spawn.m_x) + "," + Number(spawn.m_z);
        break;
    }
    case kFieldItemPickup:
    {
        FieldItemPickupRecord pickup = {};
        opened = ReadFieldItemPickup(body, &pickup);
        summary = "item " + std::to_string(pickup.m_itemId) + " by " + std::to_string(pickup.m_playerId);
        break;
    }
    // An altered command can match no case. The outcome then goes back unopened, with an empty
    // summary and no fault.
    default:
        return outcome;
    }
    // Runs after every case and replaces an earlier fault. For the single-record packets it is the
    // only check made here, as they have no count to test. A cursor equal to the length is a
    // packet read to its end.
    if (packet->GetCursor() > packet->GetPacketLength())
        fault = "the packet was read past its body";
    return outcome;
}

}

const std::vector<MutationReader>& MatchScreenMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "match_game_records", 4701, MakeGameRecords, ReadMatchScreenPacket, "records 0:Cara 10 1:Tomas 11" },
        { "match_teams", 4702, MakeTeams, ReadMatchScreenPacket, "ids 0 1 2" },
        { "match_round_start", 4703, MakeRoundStart, ReadMatchScreenPacket, "places 0@10,-120/1 1@-10,120/2" },
        { "match_line_up", 4704, MakeLineUp, ReadMatchScreenPacket, "places 1@5,60/0" },
        { "match_point", 4705, MakePoint, ReadMatchScreenPacket, "team 1 ended 1 3-2" },
        { "match_own_result", 4706, MakeOwnResult, ReadMatchScreenPacket,
          "result 1 level 12 exp 100 seconds 95 pet 6 energy 9" },
        { "match_level_up", 4707, MakeLevelUp, ReadMatchScreenPacket, "id 1 level 19 value 480" },
        { "match_player_damage", 4708, MakeDamage, ReadMatchScreenPacket, "id 1 hp 150 cause 3" },
        { "match_cast_skill", 4709, MakeCast, ReadMatchScreenPacket, "cast 0>1 item 5 at 3" },
        { "match_player_stats", 4710, MakeStats, ReadMatchScreenPacket, "id 1 hp 300 bonus 20" },
        { "match_drop_object", 4711, MakeDropObject, ReadMatchScreenPacket, "drop 9 at 1000,-2500" },
        { "match_field_item_spawn", 4712, MakeFieldItemSpawn, ReadMatchScreenPacket, "item 4 at -20,40" },
        { "match_field_item_pickup", 4713, MakePickup, ReadMatchScreenPacket, "item 4 by 2" },
    };
    return readers;
}
