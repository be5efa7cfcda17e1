/*
 * Draws one line of the finishing order from its own copy of the entry, so the caller's entry may
 * go away after SetEntry. CacheChildren does the setup of colours and of the internet cafe flag;
 * Refresh rewrites the rest from m_entry and does nothing until the layout exists.
 */
#include "client/popups/results/CGuiCtrlUserRankResult.h"

#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/results/CGuiCtrlGameRecord.h"
#include "client/popups/results/ResultBonusFlags.h"

#include <cstring>
#include <new>

namespace
{

// Ids 7 to 17 are the flags in the order of ResultBonusFlags.cpp: stFlagExp is 14, so position 7
// there, which is bit 16.
const GuiControlBinding kBindings[CGuiCtrlUserRankResult::ChildCount] = {
    { 0, "stLayout", 0 },     { 1, "stTeamMark", 0 },      { 2, "stRanking", 0 },   { 3, "stCharIcon", 0 },
    { 4, "stName", 0 },       { 5, "stEXP", 0 },           { 6, "stGold", 0 },      { 7, "stFlagPerfect", 0 },
    { 8, "stFlagGBreak", 0 }, { 9, "stFlagTime", 0 },      { 10, "stFlagTeam", 0 }, { 11, "stFlagLevel", 0 },
    { 12, "stFlagHouse", 0 }, { 13, "stFlagGuardian", 0 }, { 14, "stFlagExp", 0 },  { 15, "stFlagGold", 0 },
    { 16, "stFlagEvent", 0 }, { 17, "stFlagPCBang", 0 },
};

}

KepGuiControl* CreateGuiCtrlUserRankResult(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlUserRankResult(owningLayout);
}

CGuiCtrlUserRankResult::CGuiCtrlUserRankResult(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_UserRankResult.xml", kBindings, ChildCount)
{
    std::memset(&m_entry, 0, sizeof m_entry);
}

bool CGuiCtrlUserRankResult::CacheChildren()
{
    // The normal-state colours of the control's own element are handed to stLayout and stName;
    // without such an element both keep what the layout gave them.
    KepGuiElement* own = GetElement(0);
    if (own != nullptr)
    {
        GetChild(IdLayout)->SetElementColor(own->State(KEPGUI_STATE_NORMAL).m_color, -1, 0);
        GetChild(IdName)->SetTextColor(own->State(KEPGUI_STATE_NORMAL).m_textColor, -1);
    }
    // Not repeated in Refresh, which only enables or disables the flags and leaves their
    // visibility alone.
    ApplyInternetCafeSwitch(this, IdFirstFlag);
    return true;
}

void CGuiCtrlUserRankResult::SetEntry(const GameResultRankEntry& entry)
{
    m_entry = entry;
    // Forces an end on the fixed 13-unit name, so at most 12 characters are shown.
    m_entry.m_name[GameResultRankEntry::NameUnits - 1] = L'\0';
    Refresh();
}

void CGuiCtrlUserRankResult::Refresh()
{
    if (m_innerLayout == nullptr)
        return;
    SetElementSetChecked(GetChild(IdTeamMark), MatchTeamOf(m_entry.m_playerId));
    SetElementSetChecked(GetChild(IdRanking), m_entry.m_finishingIndex);
    // Type 2 gives icon 2 for a character and 2 + 6 = 8 for a pet.
    const int icon = m_entry.m_characterType + (m_entry.m_kind == KindPet ? PetIconOffset : 0);
    SetElementSetChecked(GetChild(IdCharIcon), icon);
    GetChildStatic(IdName)->SetText(m_entry.m_name);
    GetChildStatic(IdExperience)->SetTextFormat(L"%d", m_entry.m_experience);
    GetChildStatic(IdGold)->SetTextFormat(L"%d", m_entry.m_gold);
    ShowResultBonusFlags(this, IdFirstFlag, m_entry.m_bonusFlags);
}
