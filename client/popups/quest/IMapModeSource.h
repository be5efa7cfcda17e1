#pragma once

#include "client/popups/quest/MapQuestRecords.h"

// What the single-mode popups (the location's challenges and the challenge log) read and ask of
// the single-mode stage that owns them: the map quest manager's locations, challenges and logs,
// and the stage's selected location.
class IMapModeSource
{
public:
    virtual ~IMapModeSource() = default;

    // MapQuestMgr::FindLocation and FindChallenge; null when there is none.
    virtual const MapQuestLocation* FindLocation(int mapLocation) = 0;
    virtual const MapQuestChallenge* FindChallenge(int index) = 0;
    // MapQuestMgr::GetQuestLogSize, GetQuestLogEntry (null past the end) and SortQuestLog.
    virtual int GetQuestLogSize(int log) = 0;
    virtual const MapQuestLogEntry* GetQuestLogEntry(int log, int n) = 0;
    virtual void SortQuestLog(int log, int column, bool ascending) = 0;
    // The stage forgets its selected location (-1).
    virtual void ResetSelectedLocation() = 0;
};
