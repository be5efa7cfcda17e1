/*
 * Declares a grid made wholly of child skill buttons and leaves its loading and commands to
 * CGuiCtrlFrame.
 */
#include "client/popups/quest/CGuiCtrlSkillTree.h"

#include <new>

namespace
{

// The two digits of a name are row and column, and the id is row * 4 + column: cSkillButton23 is 2
// * 4 + 3 = 11. The 44 is CGuiCtrlSkillButton's TypeId.
const GuiControlBinding kBindings[CGuiCtrlSkillTree::RowCount] = {
    { 0, "cSkillButton00", 44 },  { 1, "cSkillButton01", 44 },  { 2, "cSkillButton02", 44 },
    { 3, "cSkillButton03", 44 },  { 4, "cSkillButton10", 44 },  { 5, "cSkillButton11", 44 },
    { 6, "cSkillButton12", 44 },  { 7, "cSkillButton13", 44 },  { 8, "cSkillButton20", 44 },
    { 9, "cSkillButton21", 44 },  { 10, "cSkillButton22", 44 }, { 11, "cSkillButton23", 44 },
    { 12, "cSkillButton30", 44 }, { 13, "cSkillButton31", 44 }, { 14, "cSkillButton32", 44 },
    { 15, "cSkillButton33", 44 }, { 16, "cSkillButton40", 44 }, { 17, "cSkillButton41", 44 },
    { 18, "cSkillButton42", 44 }, { 19, "cSkillButton43", 44 },
};

}

KepGuiControl* CreateGuiCtrlSkillTree(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlSkillTree(owningLayout);
}

CGuiCtrlSkillTree::CGuiCtrlSkillTree(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_SkillTree.xml", kBindings, RowCount)
{
}
