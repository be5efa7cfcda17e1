/*
 * Decodes two server replies from a received packet into the caller's variables. Each reader
 * checks how many bytes remain before it takes them, and a short body is traced and answered with
 * false.
 */
#include "client/popups/character/CharacterReplies.h"

#include "client/net/packets/CReceivePacket.h"
#include "engine/include/KepExports.h"

namespace
{

const int ResultBytes = 2;
const int SelectedCharacterBytes = 4 + 1;

}

bool ReadCharacterResult(CReceivePacket* packet, int16_t* result)
{
    if (packet == nullptr || result == nullptr)
        return false;
    if (packet->GetRemaining() < ResultBytes)
    {
        KepTraceA("Reply %d: no result; nothing applied.\n", packet->GetCommand());
        return false;
    }
    *result = packet->GetShort();
    return true;
}

bool ReadSelectModelReply(CReceivePacket* packet, SelectModelReply* reply)
{
    if (packet == nullptr || reply == nullptr)
        return false;
    if (packet->GetRemaining() < ResultBytes)
    {
        KepTraceA("Reply %d: no result; nothing applied.\n", packet->GetCommand());
        return false;
    }
    const int16_t result = packet->GetShort();
    // Fields gather in a local copy so that a body cut off after the result leaves the caller's
    // reply as it was. A nonzero result is complete by itself and gives id and model type 0.
    SelectModelReply read = { result, 0, 0 };
    if (result == 0)
    {
        if (packet->GetRemaining() < SelectedCharacterBytes)
        {
            KepTraceA("Reply %d: selected character cut short; nothing applied.\n", packet->GetCommand());
            return false;
        }
        read.m_charId = packet->GetInt();
        read.m_modelType = packet->GetByte();
    }
    *reply = read;
    return true;
}
