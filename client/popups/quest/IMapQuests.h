#pragma once

#include "client/popups/quest/MapQuestRecords.h"

// The map quest manager as the single-mode popups read it: its locations, challenges and logs.
// client/MapMgr answers it; client/app hands it down.
class IMapQuests
{
public:
    virtual ~IMapQuests() = default;

    // MapQuestMgr::FindLocation and FindChallenge; null when there is none.
    virtual const MapQuestLocation* FindLocation(int mapLocation) = 0;
    virtual const MapQuestChallenge* FindChallenge(int index) = 0;
    // MapQuestMgr::GetQuestLogSize, GetQuestLogEntry (null past the end) and SortQuestLog.
    virtual int GetQuestLogSize(int log) = 0;
    virtual const MapQuestLogEntry* GetQuestLogEntry(int log, int n) = 0;
    virtual void SortQuestLog(int log, int column, bool ascending) = 0;
};

// Until one is handed down a stand-in traces once and knows no quest.
IMapQuests* GetMapQuests();
// Null takes it back; answers the one before (null: the stand-in).
IMapQuests* SetMapQuests(IMapQuests* quests);
