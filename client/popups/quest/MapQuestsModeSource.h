#pragma once

#include "client/popups/quest/IMapModeSource.h"

// The single-mode popups' source until the single-mode stage hands its own: the quests client/app
// hands down (GetMapQuests), and no selected location.
class MapQuestsModeSource : public IMapModeSource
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

    static MapQuestsModeSource* Get()
    {
        static MapQuestsModeSource source;
        return &source;
    }
};
