#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

struct CGuildInfo;
class KepGuiEditBox;

// Guild gold withdrawal: an amount of 5000 to 500000, sent as 8233 (the guild window reads 8234).
class CGuiPopGuildGoldWithdrawl : public CGuiDialogWindow
{
public:
    enum
    {
        MinAmount = 5000,
        MaxAmount = 500000
    };

    CGuiPopGuildGoldWithdrawl();
    ~CGuiPopGuildGoldWithdrawl() override;

    void OnCommand(int id) override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnEditEnter(int id) override;
    void OnEditEscape(int id) override;

    // The record whose guild gold is shown.
    void SetGuild(const CGuildInfo* guild) { m_guild = guild; }

private:
    const CGuildInfo* m_guild;
    KepGuiEditBox* m_amount;
};
