#include "client/MapMgr/minigame/MiniGameRequest.h"

#include "client/MapMgr/minigame/FakeServer.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/CClientNet.h"

bool SendMiniGameRequest(CSendPacket* request)
{
    if (request == nullptr)
        return false;
    FakeServer::GetInstance()->ProcessPacket(*request);
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    if (mode != CClientNet::kModeTCP && mode != CClientNet::kModeBoth)
        return false;
    return session->SendTCP(request);
}
