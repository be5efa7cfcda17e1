#include "client/Tennis/TennisGameMgr.h"

// The mutation program carries no match manager (its sources are left out above): the map
// characters' attached items, which draw their trails with its shared item texture, find none,
// as they do in the client between matches.
TennisGameMgr* TennisGameMgr::GetInstance()
{
    return nullptr;
}

IKepTextureHandle* TennisGameMgr::GetSharedItemTexture(int) const
{
    return nullptr;
}

// A map event's change of map on the quest map resets the camera of the match manager, of which
// there is none.
void TennisGameMgr::ResetCameraToLocalPlayer()
{
}
