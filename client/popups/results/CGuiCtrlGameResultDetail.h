#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"
#include "client/popups/results/CGameResultCountUp.h"

class KepGuiGauge;

// The local player's result: the result banner, then after a short wait the time, experience,
// gold and points counted up to their final values, with the level following the experience.
class CGuiCtrlGameResultDetail : public CGuiCtrlFrame
{
public:
    enum ChildId
    {
        IdResult = 0,
        IdPlayTime,
        IdName,
        IdLevel,
        IdWinRecord,
        IdRankingPoint,
        IdGuildPointText,
        IdGuildGoldText,
        IdGuildPoint,
        IdGuildGold,
        IdExpBar,
        IdLevelUp,
        IdBaseExp,
        IdBonusExp,
        IdSpecialExp,
        IdTotalExp,
        IdBaseGold,
        IdBonusGold,
        IdSpecialGold,
        IdTotalGold,
        IdFirstFlag,
        ChildCount = IdFirstFlag + 11,
    };
    enum
    {
        TypeId = 56,
    };

    explicit CGuiCtrlGameResultDetail(KepGuiDialog* owningLayout);
    ~CGuiCtrlGameResultDetail() override;

    bool OnInit() override;
    bool Update(float seconds) override;
    void Refresh() override;
    void SetResult(const GameResultValues& values);

    const CGameResultCountUp& GetCountUp() const { return m_countUp; }

protected:
    bool CacheChildren() override;

private:
    void ShowNumber(int id, int value);

    CGameResultCountUp m_countUp;
    KepGuiGauge* m_expBar;
    // The final figures have been drawn and traced once (for the automated runs' pictures).
    bool m_finalTraced = false;
};
