#pragma once

#include "CGuiCtrlFrame.h"

struct QuestListRecord;

// One row of the quest list: a quest's text and level, and the button that asks to start it.
class CGuiCtrlQuestInfo : public CGuiCtrlFrame
{
public:
    enum
    {
        TypeId = 43,
        NotifyStartQuest = 74,
    };

    explicit CGuiCtrlQuestInfo(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

    void SetQuest(const QuestListRecord* quest) { m_quest = quest; }
    const QuestListRecord* GetQuest() const { return m_quest; }
    void Redraw();

private:
    const QuestListRecord* m_quest;
};
