/*
 * Reads the two character selection replies and reports a body that ends early by a null or false
 * answer.
 */
#include "client/stages/CharSelectPackets.h"

#include "client/data/CCharInfo.h"
#include "client/data/UserInfo.h"
#include "client/net/packets/CReceivePacket.h"

CCharInfo* ReadCharDetails(CReceivePacket* packet)
{
    const int32_t charId = packet->GetInt();
    if (packet->HasReadError())
        return nullptr;
    CCharInfo* character = g_userInfo.FindCharById(charId);
    if (character == nullptr || !character->ReadGoldAndEquipment(packet))
        return nullptr;
    return character;
}

bool ReadCharDeletedReply(CReceivePacket* packet, int16_t* result, int32_t* charId)
{
    *result = packet->GetShort();
    *charId = -1;
    // Result 0 alone is followed by an id; another result leaves charId at -1.
    if (*result == 0)
        *charId = packet->GetInt();
    return !packet->HasReadError();
}
