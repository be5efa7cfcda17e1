#pragma once

#include "client/popups/quest/IMapModeSource.h"
#include "client/config/NotBuiltYetTrace.h"

// What the popups call of managers and screens that later work builds: each entry traces its
// first use and answers nothing found or no gate until its owner replaces the call. The popups'
// data sources stand on them until their owners hand their own.

// The single-mode popups' source until the single-mode stage hands its own: what client/app
// hands down (GetMapQuests), and no selected location.
class NotBuiltYetMapModeSource : public IMapModeSource
{
public:
    const MapQuestLocation* FindLocation(int mapLocation) override { return GetMapQuests()->FindLocation(mapLocation); }
    const MapQuestChallenge* FindChallenge(int index) override { return GetMapQuests()->FindChallenge(index); }
    int GetQuestLogSize(int log) override { return GetMapQuests()->GetQuestLogSize(log); }
    const MapQuestLogEntry* GetQuestLogEntry(int log, int n) override
    {
        return GetMapQuests()->GetQuestLogEntry(log, n);
    }
    void SortQuestLog(int log, int column, bool ascending) override
    {
        GetMapQuests()->SortQuestLog(log, column, ascending);
    }
    // Without an owning stage there is no selected location to forget.
    void ResetSelectedLocation() override {}

    static NotBuiltYetMapModeSource* Get()
    {
        static NotBuiltYetMapModeSource source;
        return &source;
    }
};
