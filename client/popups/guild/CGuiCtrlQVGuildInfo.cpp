/*
 * Displays one guild as a list entry and sends a join request when its entry button is pressed.
 * SetGuild stores a pointer to the record, and RefreshRow derives the texts, the character icons
 * and a multi-line tooltip from it. OnCommand uses the same record for the guild id it sends, so
 * the pointer must stay valid for as long as the row can receive commands.
 */
#include "client/popups/guild/CGuiCtrlQVGuildInfo.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/guild/CGuildPackets.h"
#include "client/popups/guild/GuildTexts.h"

#include <new>

namespace
{
// Ids 4 to 8 must stay consecutive, since RefreshRow reaches the icons as 4 + k, and id 9 is the
// one OnCommand tests for the join request.
const GuiControlBinding kBindings[] = {
    { 0, "stQVGuildName", 0 },        { 1, "stQVGuildPublic", 0 },      { 2, "stQVGuildLevel", 0 },
    { 3, "stQVGuildEntryLevel", 0 },  { 4, "stQVGuildCharacter_0", 0 }, { 5, "stQVGuildCharacter_1", 0 },
    { 6, "stQVGuildCharacter_2", 0 }, { 7, "stQVGuildCharacter_3", 0 }, { 8, "stQVGuildCharacter_4", 0 },
    { 9, "btGuildEntry", 1 },
};
}

KepGuiControl* CreateGuiCtrlQVGuildInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlQVGuildInfo(owningLayout);
}

CGuiCtrlQVGuildInfo::CGuiCtrlQVGuildInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_record(nullptr)
{
}

CGuiCtrlQVGuildInfo::~CGuiCtrlQVGuildInfo() = default;

bool CGuiCtrlQVGuildInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                      const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_QVGuildInfo.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr))
        return false;
    return OnInit();
}

void CGuiCtrlQVGuildInfo::SetGuild(const CGuildInfo* record)
{
    m_record = record;
    Show(record != nullptr);
    RefreshRow();
}

void CGuiCtrlQVGuildInfo::RefreshRow()
{
    if (m_record == nullptr)
        return;
    const CGuildInfo& guild = *m_record;
    if (GetChildStatic(0) != nullptr)
        GetChildStatic(0)->SetText(guild.m_name.c_str());
    // Only the value 1 reads as public; any other value is shown as private.
    if (GetChildStatic(1) != nullptr)
        GetChildStatic(1)->SetText(
            GuildTexts::Text(guild.m_public == 1 ? "GUIPOP_CHANGEROOMOPTION_PUBLIC" : "GUIPOP_CHANGEROOMOPTION_PRIVATE")
                .c_str());
    if (GetChildStatic(2) != nullptr)
        GetChildStatic(2)->SetText(GuildTexts::TwoDigits(guild.m_level).c_str());
    if (GetChildStatic(3) != nullptr)
        GetChildStatic(3)->SetText(GuildTexts::TwoDigits(guild.m_entryLevel).c_str());
    // All five icons are hidden first because a row can be given another guild. Without this,
    // icons of a guild with more entries would remain when the next one has fewer.
    for (int k = 0; k < 5; ++k)
    {
        if (GetChild(4 + k) != nullptr)
            GetChild(4 + k)->Show(false);
    }
    // The list may be shorter or longer than the five icons, and entries past the fifth are
    // ignored. With two entries, children 4 and 5 are shown and 6 to 8 stay hidden.
    for (size_t k = 0; k < guild.m_entryChecks.size() && k < 5; ++k)
    {
        KepGuiControl* icon = GetChild(4 + int(k));
        if (icon == nullptr)
            continue;
        // The picture is chosen before the icon is shown again.
        SetElementSetChecked(icon, guild.m_entryChecks[k]);
        icon->Show(true);
    }
    // The tooltip is rebuilt in full on each refresh, so it follows the record like the row does.
    // Member count and limit are joined by hand as a pair, for example 12 of 30 gives "12/30"
    // after the label.
    const std::wstring tooltip =
        GuildTexts::Labelled("GUIPOP_GUILD_GUILD_NAME", guild.m_name) + L"\n\n" +
        GuildTexts::Labelled("GUIPOP_GUILD_MASTER", guild.m_masterName) + L"\n" +
        GuildTexts::Labelled("GUIPOP_GUILD_LEVEL", guild.m_level) + L"\n" +
        GuildTexts::Text("GUIPOP_GUILD_MEMBER_COUNT") + L" : " + std::to_wstring(guild.m_memberCount) + L"/" +
        std::to_wstring(guild.m_memberLimit) + L"\n" +
        GuildTexts::Labelled("GUIPOP_GUILD_CREATE_DAY", GuildTexts::Date(guild.m_creationDate)) + L"\n\n" +
        GuildTexts::WarRecord("GUIPOP_GUILD_WAR_RECORD", guild.m_warWins, guild.m_warLosses) + L"\n" +
        GuildTexts::WarRecord("GUIPOP_GUILD_LEAGUE_WAR_RECORD", guild.m_leagueRecord[0], guild.m_leagueRecord[1]) +
        L"\n\n" + GuildTexts::Text("GUIPOP_GUILD_INTRODUCE") + L" : \n" + guild.m_introduction + L"\n";
    SetTooltip(tooltip.c_str());
}

void CGuiCtrlQVGuildInfo::OnCommand(int childId)
{
    // The record test keeps a command on an empty row from reading a guild id through null.
    if (childId == 9 && m_record != nullptr)
        CGuildPackets::SendJoin(m_record->m_guildId);
    RefreshRow();
}
