/*
 * Draws the local player's result while its figures count up. SetResult passes the values to the
 * count-up, and Update advances it each frame and calls Refresh when the figures changed. Refresh
 * reads the fixed parts, such as the names and the result banner, from the stored values and the
 * moving parts from the shown ones. It needs the gauge found by CacheChildren and draws nothing
 * before that.
 */
#include "client/popups/results/CGuiCtrlGameResultDetail.h"

#include "client/config/CLevelExpTable.h"
#include "client/config/RunTrace.h"
#include "client/gui/widgets/controls/KepGuiGauge.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/results/ResultBonusFlags.h"

#include <new>

namespace
{

// The gauge works in whole percent: a level progress of 0.375 sets it to 37.
const int kGaugeRange = 100;

// The numbers must match ChildId, and the order of some ids matters: Refresh walks 6 to 9 for the
// guild controls and 12 to 19 for the amounts, and the bonus flags are addressed from 20 on.
const GuiControlBinding kBindings[CGuiCtrlGameResultDetail::ChildCount] = {
    { 0, "stResult", 0 },
    { 1, "stPlayTime", 0 },
    { 2, "stName", 0 },
    { 3, "stLevel", 0 },
    { 4, "stWinRecord", 0 },
    { 5, "stRankingPoint", 0 },
    { 6, "stGuildPointTXT", 0 },
    { 7, "stGuildGoldTXT", 0 },
    { 8, "stGuildPoint", 0 },
    { 9, "stGuildGold", 0 },
    { 10, "gExpBar", 6 },
    { 11, "stLevelUp", 0 },
    { 12, "stBaseEXP", 0 },
    { 13, "stBonusEXP", 0 },
    { 14, "stSpecialBonusEXP", 0 },
    { 15, "stTotalEXP", 0 },
    { 16, "stBaseGold", 0 },
    { 17, "stBonusGold", 0 },
    { 18, "stSpecialBonusGold", 0 },
    { 19, "stTotalGold", 0 },
    { 20, "stFlagPerfect", 0 },
    { 21, "stFlagGBreak", 0 },
    { 22, "stFlagTime", 0 },
    { 23, "stFlagTeam", 0 },
    { 24, "stFlagLevel", 0 },
    { 25, "stFlagHouse", 0 },
    { 26, "stFlagGuardian", 0 },
    { 27, "stFlagExp", 0 },
    { 28, "stFlagGold", 0 },
    { 29, "stFlagEvent", 0 },
    { 30, "stFlagPCBang", 0 },
};

}

KepGuiControl* CreateGuiCtrlGameResultDetail(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlGameResultDetail(owningLayout);
}

CGuiCtrlGameResultDetail::CGuiCtrlGameResultDetail(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_GameResultDetail.xml", kBindings, ChildCount),
      m_countUp(&g_playerLevelTable), m_expBar(nullptr)
{
}

// The count-up's own destructor stops a sound still looping when the result is left early.
CGuiCtrlGameResultDetail::~CGuiCtrlGameResultDetail() = default;

// A child that is not a gauge makes this fail, and m_expBar stays null, which Refresh checks.
bool CGuiCtrlGameResultDetail::CacheChildren()
{
    m_expBar = GetChild(IdExpBar)->AsGauge();
    if (m_expBar == nullptr)
        return false;
    m_expBar->SetRange(kGaugeRange);
    ApplyInternetCafeSwitch(this, IdFirstFlag);
    return true;
}

bool CGuiCtrlGameResultDetail::OnInit()
{
    // The count-up goes back to idle, so a reopened detail starts with zeroed figures and no sound
    // from an earlier result.
    m_countUp.Reset();
    m_finalTraced = false;
    Refresh();
    return true;
}

void CGuiCtrlGameResultDetail::SetResult(const GameResultValues& values)
{
    m_countUp.SetResult(values);
    // Cleared for each result, so that every one gets its own trace line.
    m_finalTraced = false;
    Refresh();
}

bool CGuiCtrlGameResultDetail::Update(float seconds)
{
    if (m_countUp.Update(seconds))
    {
        Refresh();
    }
    else if (m_countUp.GetPhase() == CGameResultCountUp::PhaseDone && !m_finalTraced)
    {
        // A frame after the last change, so its figures are on the screen: the automated runs'
        // pictures of the detail wait for this line.
        m_finalTraced = true;
        TraceRunLine("match result detail counted: experience %d, gold %d\n", m_countUp.GetShown().m_totalExperience,
                     m_countUp.GetShown().m_totalGold);
    }
    // The base class is updated on every frame, whether or not the count-up changed.
    return CGuiCtrlFrame::Update(seconds);
}

void CGuiCtrlGameResultDetail::ShowNumber(int id, int value)
{
    GetChildStatic(id)->SetTextFormat(L"%d", value);
}

void CGuiCtrlGameResultDetail::Refresh()
{
    // Both pointers are needed below; a call that comes too early is dropped, and the values stay
    // in the count-up for the next Refresh.
    if (m_innerLayout == nullptr || m_expBar == nullptr)
        return;
    const GameResultValues& values = m_countUp.GetValues();
    const GameResultShown& shown = m_countUp.GetShown();
    SetElementSetChecked(GetChild(IdResult), m_countUp.GetResultSet());
    // 125 seconds show as 02:05. Minutes are not split into hours, so 3600 seconds show as 60:00.
    GetChildStatic(IdPlayTime)->SetTextFormat(L"%02d:%02d", shown.m_playSeconds / 60, shown.m_playSeconds % 60);
    GetChildStatic(IdName)->SetText(values.m_name);
    ShowNumber(IdLevel, shown.m_level);
    // The table is used without a null check: the constructor always passes the address of
    // g_playerLevelTable.
    const CLevelExpTable* table = m_countUp.GetLevelTable();
    // Level and experience come from the same shown state, so the bar and its text start over
    // within the new level when the count crosses a level boundary.
    const int inLevel = table->GetExpInLevel(shown.m_level, shown.m_experience);
    m_expBar->SetTextFormat(L"%d/%d", inLevel, table->GetLevelExpRange(shown.m_level));
    m_expBar->SetValue(int(table->GetLevelProgress(shown.m_level, shown.m_experience) * kGaugeRange));
    GetChild(IdLevelUp)->Show(shown.m_levelUp);
    GetChildStatic(IdWinRecord)->SetTextFormat(L"%d/%d", shown.m_currentWins, shown.m_bestWins);
    ShowNumber(IdRankingPoint, shown.m_rankingPoints);
    ShowNumber(IdGuildPoint, shown.m_guildPoints);
    ShowNumber(IdGuildGold, shown.m_guildGold);
    // The order must follow the ids from IdBaseExp to IdTotalGold, since the loop adds the index
    // to the first id: amounts[3], the total experience, goes to id 15.
    const int amounts[] = { shown.m_baseExperience,  shown.m_bonusExperience, shown.m_specialExperience,
                            shown.m_totalExperience, shown.m_baseGold,        shown.m_bonusGold,
                            shown.m_specialGold,     shown.m_totalGold };
    for (int i = 0; i < 8; ++i)
        ShowNumber(IdBaseExp + i, amounts[i]);
    // An empty guild name means no guild: both captions and both numbers are hidden, although the
    // numbers were written above.
    const bool guild = values.m_guildName[0] != L'\0';
    for (int id = IdGuildPointText; id <= IdGuildGold; ++id)
        GetChild(id)->Show(guild);
    // The shown flags are zero during the wait and take their final value when the count starts,
    // so the marks appear together with the first counted figures.
    ShowResultBonusFlags(this, IdFirstFlag, shown.m_bonusFlags);
}
