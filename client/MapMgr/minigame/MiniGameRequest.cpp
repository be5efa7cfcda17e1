/*
 * Hands a request to the local server first, then sends it on; null gives false.
 */
#include "client/MapMgr/minigame/MiniGameRequest.h"

#include "client/MapMgr/MapRequest.h"
#include "client/MapMgr/minigame/FakeServer.h"

bool SendMiniGameRequest(CSendPacket* request)
{
    if (request == nullptr)
        return false;
    FakeServer::GetInstance()->ProcessPacket(*request);
    return SendMapRequest(request);
}
