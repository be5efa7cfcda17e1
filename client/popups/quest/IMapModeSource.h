#pragma once

#include "client/popups/quest/IMapQuests.h"

// What the single-mode popups (the location's challenges and the challenge log) read and ask of
// the single-mode stage that owns them: the map quest manager's locations, challenges and logs,
// and the stage's selected location.
class IMapModeSource : public IMapQuests
{
public:
    // The stage forgets its selected location (-1).
    virtual void ResetSelectedLocation() = 0;
};
