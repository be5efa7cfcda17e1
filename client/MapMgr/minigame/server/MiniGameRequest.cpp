/*
 * Refuses a null request, then lets the local server process the packet before SendMapRequest,
 * whose result alone is returned.
 */
#include "client/MapMgr/minigame/server/MiniGameRequest.h"

#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/requests/MapRequest.h"

bool SendMiniGameRequest(CSendPacket* request)
{
    if (request == nullptr)
        return false;
    FakeServer::GetInstance()->ProcessPacket(*request);
    return SendMapRequest(request);
}
