/*
 * Turns fish commands into the two message structs, whichever side sent them. Each reader first
 * resets the output to its defaults, so fields outside the command keep values such as bait index
 * -1. The server readers consume fields in wire order from the packet's cursor and check for a
 * short body once, at the end; the local readers go through the answer structs of the mini-game
 * packets and copy the fields over. The output may be used only when the result is true.
 */
#include "client/MapMgr/minigame/fishing/FishMessages.h"

#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <cstring>

namespace
{

// The float travels as the bit pattern of a 32-bit integer and is copied, not converted:
// 0x3F800000 becomes 1.0, where a cast would give 1065353216.
float GetFloat(CReceivePacket* packet)
{
    const int32_t pattern = packet->GetInt();
    float value = 0.0f;
    memcpy(&value, &pattern, sizeof value);
    return value;
}

// The order of these reads is the wire layout, so moving one line shifts every field after it. The
// two bytes are taken as signed, which makes 255 a -1.
void ReadFishState(CReceivePacket* packet, FishMessage* out)
{
    out->mapIndex = static_cast<int8_t>(packet->GetByte());
    out->state = static_cast<int8_t>(packet->GetByte());
    out->spawnX = GetFloat(packet);
    out->spawnY = GetFloat(packet);
    out->spawnZ = GetFloat(packet);
    out->positionX = GetFloat(packet);
    out->positionZ = GetFloat(packet);
    out->headingX = GetFloat(packet);
    out->headingZ = GetFloat(packet);
    out->targetX = GetFloat(packet);
    out->targetZ = GetFloat(packet);
    out->speed = GetFloat(packet);
    out->baitIndex = packet->GetShort();
}

}

bool ReadServerFishMessage(CReceivePacket* packet, FishMessage* out)
{
    *out = FishMessage();
    out->command = packet->GetCommand();
    // The id is read before the command is judged, so the cursor has moved by one short even when
    // the command turns out to be unknown.
    out->fishId = static_cast<uint16_t>(packet->GetShort());
    switch (out->command)
    {
    case GameProtocol::kFishState:
        ReadFishState(packet, out);
        break;
    case GameProtocol::kFishDestroy:
        break;
    case GameProtocol::kFishGoes:
        out->state = static_cast<int8_t>(packet->GetByte());
        out->targetX = GetFloat(packet);
        out->targetZ = GetFloat(packet);
        out->speed = GetFloat(packet);
        break;
    case GameProtocol::kFishDashes:
        out->baitIndex = packet->GetShort();
        out->speed = GetFloat(packet);
        break;
    case GameProtocol::kFishCaught:
        out->state = static_cast<int8_t>(packet->GetByte());
        break;
    default:
        return false;
    }
    // Reads past the end are not checked one by one; a body cut off at any field is caught here,
    // after the output has been partly filled.
    return !packet->HasReadError();
}

bool ReadServerFishSpawn(CReceivePacket* packet, FishSpawnMessage* out)
{
    *out = FishSpawnMessage();
    // Checked before the first read, so another command leaves the cursor where it was.
    if (packet->GetCommand() != GameProtocol::kFishSpawn)
        return false;
    out->fishId = static_cast<uint16_t>(packet->GetShort());
    out->x = GetFloat(packet);
    out->y = GetFloat(packet);
    out->z = GetFloat(packet);
    out->heading = GetFloat(packet);
    out->mapIndex = packet->GetByte();
    return !packet->HasReadError();
}

bool ReadLocalFishMessage(const CSendPacket& packet, FishMessage* out)
{
    *out = FishMessage();
    out->command = packet.GetCommand();
    switch (out->command)
    {
    case GameProtocol::kFishGoes:
    {
        FishGoesAnswer goes = {};
        if (!ReadFishGoes(packet, &goes))
            return false;
        out->fishId = goes.fishId;
        out->state = static_cast<int8_t>(goes.state);
        out->targetX = goes.targetX;
        out->targetZ = goes.targetZ;
        out->speed = goes.speed;
        return true;
    }
    case GameProtocol::kFishDashes:
    {
        FishDashAnswer dash = {};
        if (!ReadFishDash(packet, &dash))
            return false;
        out->fishId = dash.fishId;
        out->baitIndex = static_cast<int16_t>(dash.baitIndex);
        out->speed = dash.speed;
        return true;
    }
    case GameProtocol::kFishCaught:
    {
        FishCaughtAnswer caught = {};
        if (!ReadFishCaught(packet, &caught))
            return false;
        out->fishId = caught.fishId;
        out->state = static_cast<int8_t>(caught.state);
        return true;
    }
    // The whole-fish state and the destroy command are handled only in the server reader; here
    // they return false like any unknown command.
    default:
        return false;
    }
}

bool ReadLocalFishSpawn(const CSendPacket& packet, FishSpawnMessage* out)
{
    *out = FishSpawnMessage();
    FishSpawnAnswer spawn = {};
    if (!ReadFishSpawn(packet, &spawn))
        return false;
    out->fishId = spawn.fishId;
    out->x = spawn.x;
    out->y = spawn.y;
    out->z = spawn.z;
    out->heading = spawn.heading;
    out->mapIndex = spawn.mapIndex;
    return true;
}
