#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"
#include "client/popups/results/CGuardianRewardChoice.h"

class CReceivePacket;

// The guardian battle's reward choice: four cards shown, shuffled, turned face down and picked
// one per player with request 7506; each pick is revealed as the server reports it (7507).
class CGuiCtrlGuardianGameItem : public CGuiCtrlFrame
{
public:
    enum ChildId
    {
        IdFirstImage = 0,
        IdFirstOwnMark = 4,
        IdFirstCount = 8,
        IdFirstButton = 12,
        ChildCount = 16,
    };
    enum
    {
        TypeId = 58,
    };

    explicit CGuiCtrlGuardianGameItem(KepGuiDialog* owningLayout);

    bool OnInit() override;
    // The screen calls it with its milliseconds and the GUI with its seconds; both feed the timers.
    bool Update(float elapsed) override;
    void Refresh() override;
    void OnCommand(int childId) override;
    // 7505 and 7507.
    void ReadRewardItems(CReceivePacket* packet);
    void ReadItemChoice(CReceivePacket* packet);

    const CGuardianRewardChoice& GetChoice() const { return m_choice; }

private:
    void ShowCard(int card);
    void ShowReward(int card);

    CGuardianRewardChoice m_choice;
};
