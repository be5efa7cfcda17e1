#pragma once

#include <cstdint>

class CReceivePacket;
class CSendPacket;

// 6310: a step of another player in the house room, by room position.
struct MapRemoteStepRecord
{
    uint16_t m_roomId;
    uint8_t m_map;
    uint8_t m_direction;
    int16_t m_col;
    int16_t m_row;
    uint8_t m_motion;
    uint8_t m_value;
};

// 6312: a step of a monster of the random floors, by monster id.
struct MapMonsterStepRecord
{
    uint16_t m_monsterId;
    uint8_t m_map;
    uint16_t m_col;
    uint16_t m_row;
    uint8_t m_direction;
    uint8_t m_motion;
};

// Each reads the whole body before it fills the record: false, the record untouched, when the
// body ends first. Codes and motions are the receiver's to judge.
bool ReadMapRemoteStep(CReceivePacket* packet, MapRemoteStepRecord* out);
bool ReadMapMonsterStep(CReceivePacket* packet, MapMonsterStepRecord* out);

// 6309 and 9808 as the local player sends them.
void WriteMapStep(CSendPacket* packet, uint8_t map, uint8_t direction, uint16_t col, uint16_t row, uint8_t motion,
                  uint8_t value);
void WriteMapPickupItem(CSendPacket* packet, uint8_t itemBoxId);
// 6311, a monster's move as the client running its AI sends it, and 9804, a monster wanted at a
// spawn point of a random floor.
void WriteMonsterMove(CSendPacket* packet, uint16_t monsterId, uint8_t direction, uint16_t col, uint16_t row,
                      uint8_t motion, uint8_t value);
void WriteSpawnRequest(CSendPacket* packet, uint8_t map, uint16_t col, uint16_t row);
