/*
 * Fills a guild-war ranking row from a guild record. SetGuild stores the pointer, sets the row's
 * visibility and calls RefreshRow, which formats the values into the children made by LoadFromXml.
 * A command sends nothing and just repeats the refresh, so the record has to remain valid while
 * the row holds it.
 */
#include "client/popups/guild/CGuiCtrlQVGuildWarInfo.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/guild/GuildTexts.h"

#include <new>

namespace
{
// The ids are fixed by their use in RefreshRow; the order of the entries in a line has no other
// meaning there.
const GuiControlBinding kBindings[] = {
    { 0, "stQVGuildRanking", 0 },     { 1, "stQVGuildMark", 0 },       { 2, "stQVGuildName", 0 },
    { 3, "stQVGuildMasterName", 0 },  { 4, "stQVGuildWinPersent", 0 }, { 5, "stQVGuildLevel", 0 },
    { 6, "stQVGuildLeaguePoint", 0 },
};
}

KepGuiControl* CreateGuiCtrlQVGuildWarInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlQVGuildWarInfo(owningLayout);
}

CGuiCtrlQVGuildWarInfo::CGuiCtrlQVGuildWarInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_record(nullptr)
{
}

CGuiCtrlQVGuildWarInfo::~CGuiCtrlQVGuildWarInfo() = default;

bool CGuiCtrlQVGuildWarInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                         const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_QVGuildWarInfo.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr))
        return false;
    return OnInit();
}

void CGuiCtrlQVGuildWarInfo::SetGuild(const CGuildInfo* record)
{
    // Passing null is the way to drop a record before it is destroyed, since RefreshRow then
    // returns before reading anything.
    m_record = record;
    Show(record != nullptr);
    RefreshRow();
}

void CGuiCtrlQVGuildWarInfo::RefreshRow()
{
    // This return leaves the previous texts in place, which does not show because SetGuild has
    // already hidden the row.
    if (m_record == nullptr)
        return;
    const CGuildInfo& guild = *m_record;
    // The list's ranking travels in the guild id field, the league points in the second one.
    if (GetChildStatic(0) != nullptr)
        GetChildStatic(0)->SetText(GuildTexts::TwoDigits(guild.m_guildId).c_str());
    if (GetChildStatic(2) != nullptr)
        GetChildStatic(2)->SetText(guild.m_name.c_str());
    if (GetChildStatic(3) != nullptr)
        GetChildStatic(3)->SetText(guild.m_masterName.c_str());
    // A guild without wins gets 0 without a call to WinPercent, which also covers one with no
    // matches at all, where wins and losses are both 0.
    const int percent = guild.m_warWins < 1 ? 0 : GuildTexts::WinPercent(guild.m_warWins, guild.m_warLosses);
    // The percent sign is appended as plain text, so 75 is shown as "75%".
    if (GetChildStatic(4) != nullptr)
        GetChildStatic(4)->SetText((std::to_wstring(percent) + L"%").c_str());
    if (GetChildStatic(5) != nullptr)
        GetChildStatic(5)->SetText(GuildTexts::TwoDigits(guild.m_level).c_str());
    if (GetChildStatic(6) != nullptr)
        GetChildStatic(6)->SetText(std::to_wstring(guild.m_secondValue).c_str());
}

void CGuiCtrlQVGuildWarInfo::OnCommand(int)
{
    RefreshRow();
}
