/*
 * Gives default packet handlers that return false and touch no arguments.
 */
#include "client/net/CNetObject.h"

bool CNetObject::GetSendPacket(CSendPacket*, bool*)
{
    return false;
}

bool CNetObject::ReceivePacket(CReceivePacket*)
{
    return false;
}
