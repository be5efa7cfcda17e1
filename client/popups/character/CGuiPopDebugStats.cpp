/*
 * Edits the stats of a player in the running match. SetPlayer loads the chosen player's base stats
 * into the stats control, and the control's apply notification returns through OnNotify to
 * ApplyStats, which writes the edited values into that player. m_player links the two steps; while
 * it is null, applying does nothing.
 */
#include "client/popups/character/CGuiPopDebugStats.h"

#include "client/data/CCharInfo.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/IMatchStatsSource.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopDebugStats::BindingCount] = {
    { 0, "bt1p", 3 }, { 1, "bt2p", 3 }, { 2, "bt3p", 3 }, { 3, "bt4p", 3 }, { 4, "cStats", 26 },
};
}

CGuiPopDebugStats::CGuiPopDebugStats() : m_player(nullptr), m_stats(nullptr)
{
}

CGuiPopDebugStats::~CGuiPopDebugStats()
{
    Destroy();
}

void CGuiPopDebugStats::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_DebugStats.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_stats = static_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    m_stats->SetApplyNotify(NotifyApply, nullptr, 0);
    CenterInParent();
    SetOpen(false);
}

void CGuiPopDebugStats::SetPlayer(IMatchStatsPlayer* player)
{
    m_player = player;
    if (m_stats == nullptr)
        return;
    if (player == nullptr)
    {
        // With no player the control shows zero stats and offers no points.
        m_stats->SetBaseStats(0, 0);
        return;
    }
    uint8_t stats[CGuiCtrlCharStats::StatCount];
    for (int stat = 0; stat < CGuiCtrlCharStats::StatCount; ++stat)
        stats[stat] = uint8_t(player->GetBaseStatCapped(stat));
    m_stats->SetBaseStats(CGuiCtrlCharStats::PackStats(stats), TestPoints);
}

bool CGuiPopDebugStats::OnOpen()
{
    // A player chosen earlier is kept, but its stats are read again, as they may have changed
    // since.
    SetPlayer(m_player != nullptr ? m_player : GetMatchStatsSource()->GetPlayer(0));
    return true;
}

void CGuiPopDebugStats::OnCommand(int id)
{
    IMatchStatsSource* match = GetMatchStatsSource();
    // The button ids double as player indexes: id 2 needs a player count of at least 3, otherwise
    // the choice is emptied. Any id outside the four buttons empties it too.
    if (id == IdFirstPlayer)
        SetPlayer(match->GetPlayer(0));
    else if (id > IdFirstPlayer && id < IdFirstPlayer + 4)
        SetPlayer(match->GetPlayerCount() > id ? match->GetPlayer(id) : nullptr);
    else
        SetPlayer(nullptr);
}

void CGuiPopDebugStats::OnNotify(int code, void* object, int value)
{
    if (code == NotifyApply)
    {
        ApplyStats();
        return;
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

void CGuiPopDebugStats::ApplyStats()
{
    if (m_player == nullptr || m_stats == nullptr)
        return;
    CCharInfo info;
    info.SetDefaults();
    // The player's current record is copied over the defaults first, so writing the whole record
    // back changes only its stats.
    m_player->CopyCharInfo(&info);
    for (int stat = 0; stat < CGuiCtrlCharStats::StatCount; ++stat)
        info.m_stats[stat] = m_stats->GetStat(stat);
    m_player->SetCharInfo(info);
    m_player->RecalcStats();
}
