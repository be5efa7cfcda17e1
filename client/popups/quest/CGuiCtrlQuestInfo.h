#pragma once

#include "client/popups/quest/IQuestListSource.h"

#include "client/gui/windows/CGuiCtrlFrame.h"

class IQuestListSource;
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
    // The list's source, for the gate check; null goes back to the one client/app hands down.
    void SetSource(IQuestListSource* source);
    const QuestListRecord* GetQuest() const { return m_quest; }
    void Redraw();

private:
    // The owner's, else the one client/app hands down (null).
    IQuestListSource* Source() const { return m_source != nullptr ? m_source : GetQuestListSource(); }
    IQuestListSource* m_source;
    const QuestListRecord* m_quest;
};
