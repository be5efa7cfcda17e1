/*
 * Answers the room's game type and mode from the client context, and tests points against bounds
 * whose edges count as inside.
 */
#include "client/Tennis/match/IMatch.h"

#include "client/config/CClientContext.h"

int IMatch::GetGameType()
{
    return g_clientContext.GetGameMode();
}

int IMatch::GetGuardianMode()
{
    return g_clientContext.GetMatchType();
}

// Height is ignored: a point at any y passes when x and z fit.
bool IMatch::IsInsideBox(const D3DXVECTOR3& max, const D3DXVECTOR3& min, const D3DXVECTOR3& point)
{
    return min.x <= point.x && point.x <= max.x && min.z <= point.z && point.z <= max.z;
}

bool IMatch::IsInsideRect(const D3DXVECTOR2& max, const D3DXVECTOR2& min, const D3DXVECTOR2& point)
{
    return min.x <= point.x && point.x <= max.x && min.y <= point.y && point.y <= max.y;
}
