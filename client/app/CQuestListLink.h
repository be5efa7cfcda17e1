#pragma once

#include "client/popups/quest/IQuestListSource.h"

// The quest popups' questions answered by the quest list manager and the dungeon gate.
class CQuestListLink : public IQuestListSource
{
public:
    int GetQuestCount() override;
    const QuestListRecord* FindQuestByIndex(int index) override;
    bool IsDungeonGateActive() override;
};
