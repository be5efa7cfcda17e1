#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// The proposal to vote the guild master out; the guild window never makes it reachable and it
// sends nothing.
class CGuiPopGuildVoteProposal : public CGuiDialogWindow
{
public:
    CGuiPopGuildVoteProposal();
    ~CGuiPopGuildVoteProposal() override;

    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
};
