/*
 * Shows one entry of the guild's gold log as a row of four texts. After LoadFromXml has built the
 * children, SetGoldRecord stores the record pointer, shows or hides the row and copies the values
 * into the texts. There is no command handler here, so a record changed in place appears only
 * after another SetGoldRecord or RefreshRow call.
 */
#include "client/popups/guild/CGuiCtrlGuildGoldUseInfo.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/guild/GuildTexts.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "stGuildGoldUseDay", 0 },
    { 1, "stGuildGoldUseMoney", 0 },
    { 2, "stGuildGoldUseUserName", 0 },
    { 3, "stGuildGoldRemainMoney", 0 },
};
}

KepGuiControl* CreateGuiCtrlGuildGoldUseInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlGuildGoldUseInfo(owningLayout);
}

CGuiCtrlGuildGoldUseInfo::CGuiCtrlGuildGoldUseInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_record(nullptr)
{
}

CGuiCtrlGuildGoldUseInfo::~CGuiCtrlGuildGoldUseInfo() = default;

bool CGuiCtrlGuildGoldUseInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                           const KepGuiControlTemplate* controlTemplate)
{
    // Each failed step ends the load with false, so OnInit runs only once both the base control
    // and the layout have loaded.
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_GuildGoldUseInfo.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr))
        return false;
    return OnInit();
}

void CGuiCtrlGuildGoldUseInfo::SetGoldRecord(const CGuildGoldLog* record)
{
    m_record = record;
    Show(record != nullptr);
    RefreshRow();
}

void CGuiCtrlGuildGoldUseInfo::RefreshRow()
{
    if (m_record == nullptr)
        return;
    if (GetChildStatic(0) != nullptr)
        GetChildStatic(0)->SetText(GuildTexts::Date(m_record->m_date).c_str());
    // The temporary string lives until the end of this statement, so its pointer is good only
    // during the SetText call.
    if (GetChildStatic(1) != nullptr)
        GetChildStatic(1)->SetText(std::to_wstring(m_record->m_amount).c_str());
    if (GetChildStatic(2) != nullptr)
        GetChildStatic(2)->SetText(m_record->m_userName);
    if (GetChildStatic(3) != nullptr)
        GetChildStatic(3)->SetText(std::to_wstring(m_record->m_remainingGold).c_str());
}
