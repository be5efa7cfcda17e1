/*
 * Turns one guild applicant record into a visible list row. The factory makes the row, LoadFromXml
 * builds its children from a layout, and SetApplicant then gives it a record to show. The row
 * keeps the pointer rather than a copy and reads it again on each command, so the record must stay
 * valid until SetApplicant replaces it or passes null.
 */
#include "client/popups/guild/CGuiCtrlGuildApplicationUser.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/guild/GuildTexts.h"

#include <new>

namespace
{
// RefreshRow addresses the children by these ids, so renumbering an entry means changing the calls
// there too.
const GuiControlBinding kBindings[] = {
    { 0, "stLevel", 0 },
    { 1, "stCharacter", 0 },
    { 2, "stName", 0 },
    { 3, "stApplicationDay", 0 },
};
}

KepGuiControl* CreateGuiCtrlGuildApplicationUser(KepGuiDialog* owningLayout, int)
{
    // The nothrow form gives nullptr when memory runs out, so a caller must be ready for a null
    // row.
    return new (std::nothrow) CGuiCtrlGuildApplicationUser(owningLayout);
}

CGuiCtrlGuildApplicationUser::CGuiCtrlGuildApplicationUser(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_record(nullptr)
{
}

CGuiCtrlGuildApplicationUser::~CGuiCtrlGuildApplicationUser() = default;

bool CGuiCtrlGuildApplicationUser::LoadFromXml(const char* name, IKepXmlParser* parser,
                                               const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_GuildApplicationUser.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]),
                    nullptr))
        return false;
    return OnInit();
}

void CGuiCtrlGuildApplicationUser::SetApplicant(const CGuildApplicant* record)
{
    // The pointer is stored before RefreshRow reads it. With null the row is hidden and the
    // children keep their old texts.
    m_record = record;
    Show(record != nullptr);
    RefreshRow();
}

void CGuiCtrlGuildApplicationUser::RefreshRow()
{
    if (m_record == nullptr)
        return;
    if (GetChildStatic(0) != nullptr)
        GetChildStatic(0)->SetText(GuildTexts::TwoDigits(m_record->m_level).c_str());
    SetElementSetChecked(GetChild(1), m_record->m_charType);
    if (GetChildStatic(2) != nullptr)
        GetChildStatic(2)->SetText(m_record->m_name);
    if (GetChildStatic(3) != nullptr)
        GetChildStatic(3)->SetText(GuildTexts::Date(m_record->m_date).c_str());
}

void CGuiCtrlGuildApplicationUser::OnCommand(int)
{
    RefreshRow();
}
