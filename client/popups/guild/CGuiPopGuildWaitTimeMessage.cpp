/*
 * Runs a timed confirmation in which the player types the guild's name before a serious action is
 * sent. SetMode stores the action, the guild record and the member and fills in the texts; OnOpen
 * restarts the clock and empties the box; FrameMove counts down and closes the dialog at zero.
 * OnCommand compares the typed name and sends the request for the stored mode, so SetMode must
 * have run before a confirmation can have any effect.
 */
#include "client/popups/guild/CGuiPopGuildWaitTimeMessage.h"

#include "client/data/CGuildData.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/popups/guild/CGuildPackets.h"
#include "client/popups/guild/GuildTexts.h"

namespace
{
const GuiControlBinding kBindings[] = {
    { 0, "btOK", 1 },         { 1, "btCancel", 1 },          { 2, "stWindowCaption", 0 }, { 3, "stGuildPopMessage", 0 },
    { 4, "stRemainTime", 0 }, { 5, "imeGuildNameEnter", 8 },
};
}

CGuiPopGuildWaitTimeMessage::CGuiPopGuildWaitTimeMessage()
    : m_mode(0), m_elapsedSeconds(0.0f), m_guild(nullptr), m_memberId(0), m_name(nullptr)
{
}

CGuiPopGuildWaitTimeMessage::~CGuiPopGuildWaitTimeMessage()
{
    CGuiDialogWindow::Destroy();
}

void CGuiPopGuildWaitTimeMessage::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (LoadLayout("GuiPop_GuildWaitTimeMessage.xml", kBindings, int(sizeof kBindings / sizeof kBindings[0]), nullptr,
                   false))
    {
        // Stays null if the layout fails or the control is no edit box; OnOpen and OnCommand both
        // allow for that.
        m_name = GetControl(5) != nullptr ? GetControl(5)->AsEditBox() : nullptr;
        CenterInParent();
    }
    SetOpen(false);
}

void CGuiPopGuildWaitTimeMessage::SetMode(int mode, const CGuildInfo* guild, const wchar_t* name, int memberId)
{
    m_mode = mode;
    // Only the pointer is kept, so the record must stay alive until the dialog is done with it.
    m_guild = guild;
    m_memberId = memberId;
    std::wstring caption;
    std::wstring message;
    switch (mode)
    {
    case ModeSecession:
        caption = GuildTexts::Text("GUIPOP_GUILD_SECESSION");
        message = GuildTexts::Text("GUIPOP_DO_YOU_SECESSION_YOUR_GUILD");
        break;
    case ModeMasterNomination:
        caption = GuildTexts::Text("GUIPOP_GUILD_MASTER_NOMINATION");
        message = GuildTexts::Text("GUIPOP_DO_YOU_GUILD_MASTER_NOMINATION") + L"\n\n" +
                  GuildTexts::Text("GUIPOP_NEXT_GUILD_MASTER") + L": " + (name != nullptr ? name : L"");
        break;
    case ModeDissolve:
        caption = GuildTexts::Text("GUIPOP_GUILD_SHUT_UP");
        message = GuildTexts::Text("GUIPOP_DO_YOU_GUILD_SHUT_UP");
        break;
    // An unknown mode is still stored but leaves the previous texts in place, and OnCommand has no
    // branch that sends anything for it.
    default:
        return;
    }
    if (GetStatic(2) != nullptr)
        GetStatic(2)->SetText(caption.c_str());
    if (GetStatic(3) != nullptr)
        GetStatic(3)->SetText(message.c_str());
}

bool CGuiPopGuildWaitTimeMessage::OnOpen()
{
    // Each opening grants the full time again, however much the last one used.
    m_elapsedSeconds = 0.0f;
    if (m_name != nullptr)
        m_name->ClearText();
    Refresh();
    return true;
}

bool CGuiPopGuildWaitTimeMessage::FrameMove(float elapsed)
{
    // Milliseconds become seconds: a 16 ms frame adds 0.016, leaving 29.984, which the cast to int
    // below shows as 29.
    m_elapsedSeconds += elapsed * 0.001f;
    float remaining = TimeLimitSeconds - m_elapsedSeconds;
    // Written as a negation so that a NaN also ends the countdown; remaining is then set to 0 and
    // the label never shows a negative number.
    if (!(remaining > 0.0f))
    {
        SetOpen(false);
        remaining = 0.0f;
    }
    if (GetStatic(4) != nullptr)
        GetStatic(4)->SetText(
            (GuildTexts::Labelled("GUIPOP_GUILD_REMAIN_TIME", int(remaining)) + GuildTexts::Text("GUI_SECONDS"))
                .c_str());
    return CGuiDialogWindow::FrameMove(elapsed);
}

void CGuiPopGuildWaitTimeMessage::OnCommand(int id)
{
    if (id == 1)
    {
        SetOpen(false);
        return;
    }
    // Only a nomination needs a member, so an id below 1 blocks that mode alone. The dialog stays
    // open when this test returns.
    if (id != 0 || m_guild == nullptr || (m_mode == ModeMasterNomination && m_memberId < 1))
        return;
    // A missing box or null text becomes an empty string, because comparing the name with a null
    // pointer would be undefined.
    const wchar_t* typed = m_name != nullptr && m_name->GetText() != nullptr ? m_name->GetText() : L"";
    // Exact comparison: a name in another letter case confirms nothing.
    if (m_guild->m_name == typed)
    {
        if (m_mode == ModeSecession)
            CGuildPackets::SendLeave();
        else if (m_mode == ModeMasterNomination)
            CGuildPackets::SendNominateMaster(m_memberId);
        else if (m_mode == ModeDissolve)
            CGuildPackets::SendDissolve();
    }
    // A wrong name closes the dialog too, so another try means opening it again.
    SetOpen(false);
}

void CGuiPopGuildWaitTimeMessage::OnNotify(int, void*, int)
{
}
