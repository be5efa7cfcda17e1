#pragma once

#include <cstdint>

class CSendPacket;

// The mini-games' packets as the quest map's local server builds them: its answers never touch
// the network, so the receivers read them where they were built, from the body start, in the
// server's own layouts (little-endian, packed).

// Reads a built packet's body in order; a field that runs past the body's end reads nothing and
// fails, and so does every later one.
class CSendPacketReader
{
public:
    explicit CSendPacketReader(const CSendPacket& packet);

    bool ReadU8(uint8_t* out);
    bool ReadU16(uint16_t* out);
    bool ReadFloat(float* out);

private:
    bool Read(void* out, int size);

    const uint8_t* m_body;
    int m_size;
    int m_offset;
    bool m_failed;
};

// A float travels as its 32-bit pattern.
bool AddFloat(CSendPacket* packet, float value);

// Each Read... answers false, leaving nothing meaningful, for a packet of another command or a
// body too short for its fields.

// 11005 fish spawn (the local server's form, ending in a u8 0).
struct FishSpawnAnswer
{
    uint16_t fishId;
    float x, y, z;
    float heading;
    uint8_t mapIndex;
};
bool ReadFishSpawn(const CSendPacket& packet, FishSpawnAnswer* out);

// 11503 a fish goes somewhere: its state, target and speed.
struct FishGoesAnswer
{
    uint16_t fishId;
    uint8_t state;
    float targetX, targetZ;
    float speed;
};
bool ReadFishGoes(const CSendPacket& packet, FishGoesAnswer* out);

// 11505 an attacking fish dashes at the bait.
struct FishDashAnswer
{
    uint16_t fishId;
    uint16_t baitIndex;
    float speed;
};
bool ReadFishDash(const CSendPacket& packet, FishDashAnswer* out);

// 11507 a fish bites (4) or is captured (5).
struct FishCaughtAnswer
{
    uint16_t fishId;
    uint8_t state;
};
bool ReadFishCaught(const CSendPacket& packet, FishCaughtAnswer* out);

// 11124 a bait is bitten; the group is the fishing bar's difficulty (-1 travels as 255).
struct FishBiteAnswer
{
    uint16_t baitIndex;
    uint16_t fishId;
    float struggleTime;
    uint8_t group;
};
bool ReadFishBite(const CSendPacket& packet, FishBiteAnswer* out);

// 11125 a bait is removed; 11206 the start of fishing is answered.
bool ReadBaitRemoved(const CSendPacket& packet, uint16_t* baitIndex);
struct StartFishingReply
{
    uint16_t roomPosition;
    uint8_t refused;
};
bool ReadStartFishingReply(const CSendPacket& packet, StartFishingReply* out);

// 11306 a shake is answered.
struct ShakeTreeReply
{
    uint16_t roomPosition;
    uint16_t column, row;
    uint8_t hasFruit;
};
bool ReadShakeTreeReply(const CSendPacket& packet, ShakeTreeReply* out);

// 11325 a shake ended, 11330 a fruit dropped: whose, where.
struct TreeCellAnswer
{
    uint16_t roomPosition;
    uint16_t column, row;
    uint16_t mapIndex;
};
bool ReadTreeCell(const CSendPacket& packet, TreeCellAnswer* out);

// The requests' bodies: 11208 where the float came down, 11305 the tree's cell.
struct BaitPointRequest
{
    float x, y, z;
};
bool ReadBaitPoint(const CSendPacket& packet, BaitPointRequest* out);
struct ShakeTreeRequest
{
    uint16_t column, row;
};
bool ReadShakeTree(const CSendPacket& packet, ShakeTreeRequest* out);
