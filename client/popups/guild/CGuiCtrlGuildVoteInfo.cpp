/*
 * Builds a guild vote row from its layout: the factory creates the control, and LoadFromXml runs
 * the base load, the layout load and OnInit in that order, stopping with false at the first
 * failure. No record is kept.
 */
#include "client/popups/guild/CGuiCtrlGuildVoteInfo.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/guild/GuildTexts.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "stGuildVoteProgressState", 0 }, { 1, "stGuildVoteApplicant", 0 }, { 2, "stGuildVoteApprovalOrOpposition", 0 },
    { 3, "stGuildVoteEndDay", 0 },        { 4, "stGuildVoteResult", 0 },
};
}

KepGuiControl* CreateGuiCtrlGuildVoteInfo(KepGuiDialog* owningLayout, int)
{
    // Running out of memory gives nullptr here instead of an exception.
    return new (std::nothrow) CGuiCtrlGuildVoteInfo(owningLayout);
}

CGuiCtrlGuildVoteInfo::CGuiCtrlGuildVoteInfo(KepGuiDialog* owningLayout) : CGuiCustomControl(owningLayout, TypeId)
{
}

CGuiCtrlGuildVoteInfo::~CGuiCtrlGuildVoteInfo() = default;

bool CGuiCtrlGuildVoteInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                        const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    // The count is computed from the table, so an added binding is passed on without another edit.
    if (!LoadLayout("GuiCtrl_GuildVoteInfo.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr))
        return false;
    return OnInit();
}
