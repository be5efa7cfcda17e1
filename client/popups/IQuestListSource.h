#pragma once

#include "QuestListRecord.h"

// What the quest list and its rows read, handed in by the screen that owns the list: the quest
// list manager's quests and whether a dungeon gate is running.
class IQuestListSource
{
public:
    virtual ~IQuestListSource() = default;

    // KorvelQuestListMgr::GetCount and FindByIndex (null when there is none).
    virtual int GetQuestCount() = 0;
    virtual const QuestListRecord* FindQuestByIndex(int index) = 0;
    // Whether DungeonGateMgr has an active gate.
    virtual bool IsDungeonGateActive() = 0;
};
