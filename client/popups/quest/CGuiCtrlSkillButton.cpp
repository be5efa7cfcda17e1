/*
 * Keeps a button's caption in step with two counters: CacheChildren finds the button, and Redraw
 * writes the text at initialisation and after any command.
 */
#include "client/popups/quest/CGuiCtrlSkillButton.h"

#include "client/gui/widgets/controls/KepGuiButton.h"

#include <new>

namespace
{

const GuiControlBinding kBindings[] = { { 0, "stSkill_Icon", 0 }, { 1, "btSkill_Use", 1 }, { 2, "btSkill_Count", 1 } };

}

KepGuiControl* CreateGuiCtrlSkillButton(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlSkillButton(owningLayout);
}

CGuiCtrlSkillButton::CGuiCtrlSkillButton(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_SkillButton.xml", kBindings, 3), m_count(nullptr), m_used(0),
      m_total(1)
{
}

bool CGuiCtrlSkillButton::CacheChildren()
{
    // Binding 2 is btSkill_Count. A missing button is reported as failure, and Redraw tests the
    // pointer as well.
    m_count = GetChildButton(2);
    return m_count != nullptr;
}

bool CGuiCtrlSkillButton::OnInit()
{
    Redraw();
    return CGuiCtrlFrame::OnInit();
}

void CGuiCtrlSkillButton::OnCommand(int)
{
    Redraw();
}

void CGuiCtrlSkillButton::Redraw()
{
    if (m_count != nullptr)
        m_count->SetTextFormat(L"%d/%d", m_used, m_total);
}
