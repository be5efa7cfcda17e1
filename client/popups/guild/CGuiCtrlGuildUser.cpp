/*
 * Presents one guild member as a row whose first column changes with the member's grade. SetMember
 * stores the record pointer and RefreshRow spreads its values over the children that LoadFromXml
 * created. A command on any child just fills the row again from the same record, which therefore
 * has to outlive its use here.
 */
#include "client/popups/guild/CGuiCtrlGuildUser.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupChecks.h"
#include "client/popups/guild/GuildTexts.h"

#include <new>

namespace
{
// Ids 0 to 2 are the alternative marks and must stay in this order, because RefreshRow uses them
// as indexes into its marks array.
const GuiControlBinding kBindings[] = {
    { 0, "stRanking", 0 },   { 1, "stMaster", 0 }, { 2, "stSubMaster", 0 },         { 3, "stLevel", 0 },
    { 4, "stCharacter", 0 }, { 5, "stName", 0 },   { 6, "stContributionPoint", 0 },
};
}

KepGuiControl* CreateGuiCtrlGuildUser(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlGuildUser(owningLayout);
}

CGuiCtrlGuildUser::CGuiCtrlGuildUser(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_record(nullptr)
{
}

CGuiCtrlGuildUser::~CGuiCtrlGuildUser() = default;

bool CGuiCtrlGuildUser::LoadFromXml(const char* name, IKepXmlParser* parser,
                                    const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_GuildUser.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr))
        return false;
    return OnInit();
}

void CGuiCtrlGuildUser::SetMember(const CGuildMember* record)
{
    m_record = record;
    Show(record != nullptr);
    RefreshRow();
}

void CGuiCtrlGuildUser::RefreshRow()
{
    if (m_record == nullptr)
        return;
    // Grades 0 none, 1 member (numbered), 2 sub-master, 3 master: which of the three marks shows.
    const uint8_t grade = m_record->m_grade;
    // The array follows the child ids, not the grades, so grade 3 comes before grade 2. Grade 3
    // gives { false, true, false } and shows child 1; grade 0 hides all three.
    const bool marks[3] = { grade == 1, grade == 3, grade == 2 };
    for (int id = 0; id < 3; ++id)
    {
        if (GetChild(id) != nullptr)
            GetChild(id)->Show(marks[id]);
    }
    // The number is written just for grade 1. For other grades child 0 is hidden, so an older
    // number left in it does not show.
    if (grade == 1 && GetChildStatic(0) != nullptr)
        GetChildStatic(0)->SetText(GuildTexts::TwoDigits(m_record->m_runningNumber).c_str());
    if (GetChildStatic(3) != nullptr)
        GetChildStatic(3)->SetText(GuildTexts::TwoDigits(m_record->m_level).c_str());
    SetElementSetChecked(GetChild(4), m_record->m_charType);
    if (GetChildStatic(5) != nullptr)
        GetChildStatic(5)->SetText(m_record->m_name);
    if (GetChildStatic(6) != nullptr)
        GetChildStatic(6)->SetText(std::to_wstring(m_record->m_points).c_str());
}

void CGuiCtrlGuildUser::OnCommand(int)
{
    RefreshRow();
}
