#pragma once

#include <cstdint>

class CReceivePacket;
class CSendPacket;

// One fish command as the client fish applies it, whichever way it came: from the game server
// (a received packet) or from the quest map's local server (a built packet read in place). Only
// the fields of its command are meaningful.
struct FishMessage
{
    int16_t command = 0;
    uint16_t fishId = 0;
    // 11020, 11503, 11507.
    int state = 0;
    // 11020 and 11503.
    float targetX = 0.0f, targetZ = 0.0f;
    // 11020, 11503 and 11505.
    float speed = 0.0f;
    // 11020 and 11505.
    int16_t baitIndex = -1;
    // 11020 only: the whole fish.
    int mapIndex = -1;
    float spawnX = 0.0f, spawnY = 0.0f, spawnZ = 0.0f;
    float positionX = 0.0f, positionZ = 0.0f;
    float headingX = 0.0f, headingZ = 0.0f;
};

// 11005 as the game server sends it (no trailing byte) or the local server builds it (one u8 0).
struct FishSpawnMessage
{
    uint16_t fishId = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float heading = 0.0f;
    uint8_t mapIndex = 0;
};

// The game server's fish commands from the cursor: 11020, 11135, 11503, 11505, 11507, or 11005.
// False, with nothing meaningful read, for another command or a body too short for its fields.
bool ReadServerFishMessage(CReceivePacket* packet, FishMessage* out);
bool ReadServerFishSpawn(CReceivePacket* packet, FishSpawnMessage* out);
// The local server's 11503, 11505 and 11507, read in place from the body start.
bool ReadLocalFishMessage(const CSendPacket& packet, FishMessage* out);
bool ReadLocalFishSpawn(const CSendPacket& packet, FishSpawnMessage* out);
