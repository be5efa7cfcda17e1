/*
 * Draws one guild ranking row from a record it does not own. SetRankingEntry keeps the caller's
 * pointer and Refresh reads through it again at each call, so the record must live until another,
 * or null, is set. Entries should be set after CacheChildren, since that hides the row through
 * OnInit while leaving m_row as it was.
 */
#include "client/popups/results/CGuiCtrlGuildRankingInfo.h"

#include "client/config/CClientContext.h"
#include "client/data/CRankingData.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/results/RankingRowText.h"

#include <new>

namespace
{

const GuiControlBinding kBindings[CGuiCtrlGuildRankingInfo::ChildCount] = {
    { 0, "stGuildRanking", 0 }, { 1, "stGuildMark", 0 },       { 2, "stGuildName", 0 },  { 3, "stGuildLevel", 0 },
    { 4, "stGuildPublic", 0 },  { 5, "stGuildWinPersent", 0 }, { 6, "stGuildPoint", 0 },
};

}

KepGuiControl* CreateGuiCtrlGuildRankingInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlGuildRankingInfo(owningLayout);
}

CGuiCtrlGuildRankingInfo::CGuiCtrlGuildRankingInfo(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_GuildRankingInfo.xml", kBindings, ChildCount), m_row(nullptr)
{
}

bool CGuiCtrlGuildRankingInfo::CacheChildren()
{
    return OnInit();
}

bool CGuiCtrlGuildRankingInfo::OnInit()
{
    Show(false);
    return true;
}

void CGuiCtrlGuildRankingInfo::SetRankingEntry(const CGuildRankingRow* row)
{
    m_row = row;
    Show(row != nullptr);
    Refresh();
}

void CGuiCtrlGuildRankingInfo::Refresh()
{
    if (m_row == nullptr || m_innerLayout == nullptr)
        return;
    GetChildStatic(IdGuildRanking)->SetTextFormat(L"%d", m_row->m_rank);
    // m_name may fill all NameUnits units without a terminator, so it is copied into a zeroed
    // buffer one unit longer, which ends the text in both cases.
    wchar_t name[CGuildRankingRow::NameUnits + 1] = {};
    for (int i = 0; i < CGuildRankingRow::NameUnits && m_row->m_name[i] != L'\0'; ++i)
        name[i] = m_row->m_name[i];
    GetChildStatic(IdGuildName)->SetText(name);
    GetChildStatic(IdGuildLevel)->SetTextFormat(L"%d", int(m_row->m_level));
    const wchar_t* visibility = g_clientContext.GetText(m_row->m_private != 0 ? "GUIPOP_CHANGEROOMOPTION_PRIVATE"
                                                                              : "GUIPOP_CHANGEROOMOPTION_PUBLIC");
    GetChildStatic(IdGuildPublic)->SetText(visibility != nullptr ? visibility : L"");
    // Large enough: three 32-bit numbers of up to 11 characters and four signs make 37.
    wchar_t percent[64];
    FormatWinPercent(percent, 64, m_row->m_wins, m_row->m_losses);
    GetChildStatic(IdWinPercent)->SetText(percent);
    GetChildStatic(IdGuildPoint)->SetTextFormat(L"%d", m_row->m_points);
}
