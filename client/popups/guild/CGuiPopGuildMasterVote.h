#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// The vote on the guild master; nothing fills it and it sends nothing.
class CGuiPopGuildMasterVote : public CGuiDialogWindow
{
public:
    CGuiPopGuildMasterVote();
    ~CGuiPopGuildMasterVote() override;

    void OnCommand(int id) override;
    void CreateInParent(CGuiWindow* parent) override;
};
