#include "client/Tennis/TennisGameMgr.h"

// The mutation program carries no match manager (its sources are left out above): what asks for
// it finds none, as in the client between matches.
TennisGameMgr* TennisGameMgr::GetInstance()
{
    return nullptr;
}

// A map event's change of map on the quest map resets the camera of the match manager, of which
// there is none.
void TennisGameMgr::ResetCameraToLocalPlayer()
{
}
