/*
 * Asks for an amount of guild gold and sends the withdrawal request. OnOpen presets the smallest
 * amount and Refresh shows the guild's gold if a guild is set. Confirming parses the edit text,
 * checks it against MinAmount and MaxAmount, and either sends and closes or shows the limits and
 * stays open.
 */
#include "client/popups/guild/CGuiPopGuildGoldWithdrawl.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/guild/CGuildPackets.h"
#include "client/popups/guild/GuildTexts.h"

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "btOK", 1 },           { 1, "btCancel", 1 },          { 2, "stGuildPopMessage", 0 },
    { 3, "stMaxGoldEnter", 0 }, { 4, "imeGuildNameEnter", 7 },
};

// Digits only, so the amount is read without overflow: anything past the limit stays past it.
int64_t AmountOf(const wchar_t* text)
{
    int64_t amount = 0;
    // Reading stops at the first character that is not a digit, so "12a5" gives 12, while null or
    // empty text gives 0.
    for (const wchar_t* digit = text; digit != nullptr && *digit >= L'0' && *digit <= L'9'; ++digit)
    {
        amount = amount * 10 + (*digit - L'0');
        // Before each multiplication the amount is at most ten times MaxAmount, so it stays small
        // for 64 bits. Stopping early still returns a value above MaxAmount, which is all the
        // range check needs.
        if (amount > int64_t(CGuiPopGuildGoldWithdrawl::MaxAmount) * 10)
            break;
    }
    return amount;
}
}

CGuiPopGuildGoldWithdrawl::CGuiPopGuildGoldWithdrawl() : m_guild(nullptr), m_amount(nullptr)
{
}

CGuiPopGuildGoldWithdrawl::~CGuiPopGuildGoldWithdrawl()
{
    CGuiDialogWindow::Destroy();
}

void CGuiPopGuildGoldWithdrawl::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_GuildGoldWithdrawl.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr,
                   false))
    {
        // Stays null if the control is missing or is no edit box, so each later use tests it.
        m_amount = GetControl(4) != nullptr ? GetControl(4)->AsEditBox() : nullptr;
        if (m_amount != nullptr)
            m_amount->SetNumbersOnly(true);
        CenterInParent();
    }
    SetOpen(false);
}

bool CGuiPopGuildGoldWithdrawl::OnOpen()
{
    if (m_amount != nullptr)
        m_amount->SetText(std::to_wstring(int(MinAmount)).c_str(), false);
    Refresh();
    return true;
}

void CGuiPopGuildGoldWithdrawl::Refresh()
{
    if (m_guild != nullptr && GetStatic(3) != nullptr)
        GetStatic(3)->SetText(
            GuildTexts::Labelled("MSG_CURRENT_WITHDRAWL_POSSIBLE_GOLD", m_guild->m_guildGold).c_str());
}

void CGuiPopGuildGoldWithdrawl::OnCommand(int id)
{
    if (id == 1)
    {
        SetOpen(false);
        return;
    }
    if (id != 0)
        return;
    const int64_t amount = AmountOf(m_amount != nullptr ? m_amount->GetText() : nullptr);
    // The popup stays open after the message, so the amount can be corrected.
    if (amount < MinAmount || amount > MaxAmount)
    {
        const std::wstring limits = GuildTexts::Labelled("MSG_MIN_WITHDRAWL_GOLD", MinAmount) + L"\n" +
                                    GuildTexts::Labelled("MSG_MAX_WITHDRAWL_GOLD", MaxAmount);
        ShowPopupMessage(limits.c_str(), 1);
        return;
    }
    // Narrowing to 32 bits comes after the range check, so only amounts within the limits reach
    // it.
    CGuildPackets::SendWithdrawGold(int32_t(amount));
    SetOpen(false);
}

void CGuiPopGuildGoldWithdrawl::OnEditEnter(int)
{
    // Enter takes the same path as the OK button, including the range check.
    OnCommand(0);
}

void CGuiPopGuildGoldWithdrawl::OnEditEscape(int)
{
    // Focus is released before the cancel path closes the popup.
    KepGuiDialog::ClearFocus();
    OnCommand(1);
}
