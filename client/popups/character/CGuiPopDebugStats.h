#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class CGuiCtrlCharStats;
class IMatchStatsPlayer;

// The tutorial's test panel: picks one of the match's four players and gives it new stats.
class CGuiPopDebugStats : public CGuiDialogWindow
{
public:
    enum
    {
        IdFirstPlayer = 0,
        IdStats = 4,
        BindingCount = 5,
        NotifyApply = 3,
        TestPoints = 255,
    };

    CGuiPopDebugStats();
    ~CGuiPopDebugStats() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    void SetPlayer(IMatchStatsPlayer* player);
    IMatchStatsPlayer* GetPlayer() const { return m_player; }

private:
    void ApplyStats();

    IMatchStatsPlayer* m_player;
    CGuiCtrlCharStats* m_stats;
};
