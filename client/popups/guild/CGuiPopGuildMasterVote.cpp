/*
 * Shows the guild master vote dialog from its layout file, centred when that loads and closed
 * until its owner opens it.
 */
#include "client/popups/guild/CGuiPopGuildMasterVote.h"

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "stMasterName", 0 },
    { 1, "stVoteEndDay", 0 },
    { 2, "btApproval", 1 },
    { 3, "btOpposition", 1 },
};
}

CGuiPopGuildMasterVote::CGuiPopGuildMasterVote() = default;

CGuiPopGuildMasterVote::~CGuiPopGuildMasterVote()
{
    CGuiDialogWindow::Destroy();
}

void CGuiPopGuildMasterVote::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_GuildMasterVote.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr,
                   false))
        CenterInParent();
    SetOpen(false);
}

void CGuiPopGuildMasterVote::OnCommand(int id)
{
    // Ids 2 and 3 are the approval and opposition buttons; both just close the dialog.
    if (id == 2 || id == 3)
        SetOpen(false);
}
