#pragma once

#include "client/popups/quest/IMapModeSource.h"
#include "client/popups/quest/IQuestListSource.h"
#include "client/config/NotBuiltYetTrace.h"

// What the popups call of managers and screens that later work builds: each entry traces its
// first use and answers nothing found, an empty log or no gate until its owner replaces the call.
// The popups' data sources stand on them until their owners hand their own.

// MapQuestMgr::FindLocation: waits for the map quests.
inline const MapQuestLocation* FindMapQuestLocation(int)
{
    TraceNotBuiltYetOnce("the map quests (FindLocation)");
    return nullptr;
}

// MapQuestMgr::FindChallenge: waits for the map quests.
inline const MapQuestChallenge* FindMapQuestChallenge(int)
{
    TraceNotBuiltYetOnce("the map quests (FindChallenge)");
    return nullptr;
}

// MapQuestMgr::GetQuestLogSize: waits for the map quests.
inline int GetMapQuestLogSize(int)
{
    TraceNotBuiltYetOnce("the map quests (GetQuestLogSize)");
    return 0;
}

// MapQuestMgr::GetQuestLogEntry: waits for the map quests.
inline const MapQuestLogEntry* GetMapQuestLogEntry(int, int)
{
    TraceNotBuiltYetOnce("the map quests (GetQuestLogEntry)");
    return nullptr;
}

// MapQuestMgr::SortQuestLog: waits for the map quests.
inline void SortMapQuestLog(int, int, bool)
{
    TraceNotBuiltYetOnce("the map quests (SortQuestLog)");
}

// KorvelQuestListMgr::GetCount: waits for the quest list.
inline int GetQuestListCount()
{
    TraceNotBuiltYetOnce("the quest list (GetCount)");
    return 0;
}

// KorvelQuestListMgr::FindByIndex: waits for the quest list.
inline const QuestListRecord* FindQuestListRecord(int)
{
    TraceNotBuiltYetOnce("the quest list (FindByIndex)");
    return nullptr;
}

// Whether DungeonGateMgr has an active gate: waits for the dungeon gates.
inline bool IsDungeonGateActive()
{
    TraceNotBuiltYetOnce("the dungeon gates (active gate)");
    return false;
}

// The single-mode popups' source until the single-mode stage hands its own.
class NotBuiltYetMapModeSource : public IMapModeSource
{
public:
    const MapQuestLocation* FindLocation(int mapLocation) override { return FindMapQuestLocation(mapLocation); }
    const MapQuestChallenge* FindChallenge(int index) override { return FindMapQuestChallenge(index); }
    int GetQuestLogSize(int log) override { return GetMapQuestLogSize(log); }
    const MapQuestLogEntry* GetQuestLogEntry(int log, int n) override { return GetMapQuestLogEntry(log, n); }
    void SortQuestLog(int log, int column, bool ascending) override { SortMapQuestLog(log, column, ascending); }
    // Without an owning stage there is no selected location to forget.
    void ResetSelectedLocation() override {}

    static NotBuiltYetMapModeSource* Get()
    {
        static NotBuiltYetMapModeSource source;
        return &source;
    }
};

// The quest list's source until the screen that owns the list hands its own.
class NotBuiltYetQuestListSource : public IQuestListSource
{
public:
    int GetQuestCount() override { return GetQuestListCount(); }
    const QuestListRecord* FindQuestByIndex(int index) override { return FindQuestListRecord(index); }
    bool IsDungeonGateActive() override { return ::IsDungeonGateActive(); }

    static NotBuiltYetQuestListSource* Get()
    {
        static NotBuiltYetQuestListSource source;
        return &source;
    }
};
