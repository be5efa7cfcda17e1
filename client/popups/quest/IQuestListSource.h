#pragma once

#include "client/popups/quest/QuestListRecord.h"

// What the quest list and its rows read: the quest list manager's quests and whether a dungeon
// gate is running. client/app hands down the one the popups use unless their owner hands its own.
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

// Until one is handed down a stand-in traces once and knows no quest and no gate.
IQuestListSource* GetQuestListSource();
// Null takes it back; answers the one before (null: the stand-in).
IQuestListSource* SetQuestListSource(IQuestListSource* source);
