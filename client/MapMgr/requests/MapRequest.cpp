/*
 * Refuses a null request before the session is touched, then passes SendTCP's answer through, so
 * false does not tell which step refused.
 */
#include "client/MapMgr/requests/MapRequest.h"

#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/CClientNet.h"

bool SendMapRequest(CSendPacket* request)
{
    if (request == nullptr)
        return false;
    IMainSession* session = GetMainSession();
    const int mode = session->GetSessionMode();
    if (mode != CClientNet::kModeTCP && mode != CClientNet::kModeBoth)
        return false;
    return session->SendTCP(request);
}
