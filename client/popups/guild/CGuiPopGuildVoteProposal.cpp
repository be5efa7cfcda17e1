/*
 * Builds a small dialog from its layout, empties the name box at each opening and closes on either
 * button without looking at what was typed.
 */
#include "client/popups/guild/CGuiPopGuildVoteProposal.h"

#include "client/gui/widgets/text/KepGuiEditBox.h"

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "btVoteApproval", 1 },
    { 1, "btCancel", 1 },
    { 2, "stGuildMasterName", 0 },
    { 3, "imeGuildNameEnter", 8 },
};
}

CGuiPopGuildVoteProposal::CGuiPopGuildVoteProposal() = default;

CGuiPopGuildVoteProposal::~CGuiPopGuildVoteProposal()
{
    CGuiDialogWindow::Destroy();
}

void CGuiPopGuildVoteProposal::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_GuildVoteProposal.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr,
                   false))
        CenterInParent();
    // Runs whether or not the layout loaded, so the dialog starts closed in both cases.
    SetOpen(false);
}

bool CGuiPopGuildVoteProposal::OnOpen()
{
    // Id 3 is the name box in kBindings; the ids there and in OnCommand must change together.
    KepGuiControl* name = GetControl(3);
    if (name != nullptr && name->AsEditBox() != nullptr)
        name->AsEditBox()->ClearText();
    Refresh();
    return true;
}

void CGuiPopGuildVoteProposal::OnCommand(int id)
{
    if (id == 0 || id == 1)
        SetOpen(false);
}

void CGuiPopGuildVoteProposal::OnNotify(int, void*, int)
{
}
