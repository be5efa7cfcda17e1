#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

class KepGuiButton;

// One skill of the skill grid: its icon, a use button and two counters shown as "%d/%d". Nothing
// feeds it yet: the counters stay 0 and 1.
class CGuiCtrlSkillButton : public CGuiCtrlFrame
{
public:
    enum
    {
        TypeId = 44,
    };

    explicit CGuiCtrlSkillButton(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void OnCommand(int id) override;

protected:
    bool CacheChildren() override;

private:
    void Redraw();

    KepGuiButton* m_count;
    int m_used;
    int m_total;
};
