/*
 * Fills one personal ranking row: place, emblem, name, level, experience, win record and points.
 * The record is borrowed, not copied, so whoever calls SetRankingEntry has to keep it alive while
 * the row points at it. Passing null drops the pointer, and Refresh then returns before touching
 * the texts.
 */
#include "client/popups/results/CGuiCtrlRankingInfo.h"

#include "client/data/CRankingData.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/results/RankingRowText.h"

#include <new>

namespace
{

const GuiControlBinding kBindings[CGuiCtrlRankingInfo::ChildCount] = {
    { 0, "stRanking", 0 }, { 1, "stEmblemMark", 0 }, { 2, "stUserName", 0 },     { 3, "stUserLevel", 0 },
    { 4, "stUserExp", 0 }, { 5, "stWinPersent", 0 }, { 6, "stRankingPoint", 0 },
};

}

KepGuiControl* CreateGuiCtrlRankingInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlRankingInfo(owningLayout);
}

CGuiCtrlRankingInfo::CGuiCtrlRankingInfo(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_RankingInfo.xml", kBindings, ChildCount), m_row(nullptr)
{
}

bool CGuiCtrlRankingInfo::CacheChildren()
{
    return OnInit();
}

bool CGuiCtrlRankingInfo::OnInit()
{
    // Reached from CacheChildren too, so the row starts hidden once its children exist; an entry
    // given earlier would need SetRankingEntry again to show.
    Show(false);
    return true;
}

void CGuiCtrlRankingInfo::SetRankingEntry(const CRankingRow* row)
{
    m_row = row;
    Show(row != nullptr);
    Refresh();
}

void CGuiCtrlRankingInfo::Refresh()
{
    if (m_row == nullptr || m_innerLayout == nullptr)
        return;
    GetChildStatic(IdRanking)->SetTextFormat(L"%d", m_row->m_rank);
    SetElementSetChecked(GetChild(IdEmblemMark), m_row->m_emblem);
    // The extra zeroed unit guarantees an end: a name using all NameUnits units has no terminator
    // of its own.
    wchar_t name[CRankingRow::NameUnits + 1] = {};
    for (int i = 0; i < CRankingRow::NameUnits && m_row->m_name[i] != L'\0'; ++i)
        name[i] = m_row->m_name[i];
    GetChildStatic(IdUserName)->SetText(name);
    GetChildStatic(IdUserLevel)->SetTextFormat(L"%d", int(m_row->m_level));
    GetChildStatic(IdUserExp)->SetTextFormat(L"%d", m_row->m_experience);
    wchar_t percent[64];
    FormatWinPercent(percent, 64, m_row->m_wins, m_row->m_losses);
    GetChildStatic(IdWinPercent)->SetText(percent);
    GetChildStatic(IdRankingPoint)->SetTextFormat(L"%d", m_row->m_points);
}
