/*
 * Reads the short into a local first, so a failed read never reaches the caller's result.
 */
#include "client/popups/messenger/ParcelReplies.h"

#include "client/net/packets/CReceivePacket.h"

bool ReadParcelReplyResult(CReceivePacket* packet, int16_t* result)
{
    if (packet == nullptr || result == nullptr)
        return false;
    const int16_t read = packet->GetShort();
    if (packet->HasReadError())
        return false;
    *result = read;
    return true;
}
