/*
 * Lets the player pick a model, shows its base stats and takes the choice through a question to
 * the server. OK only raises the question; the agreement comes back through OnNotify, which sends
 * the selection, and OnPacket hands the reply to OnSelectReply, which adds the character and
 * closes the popup. m_selected carries the choice through all these steps.
 */
#include "client/popups/character/CGuiPopCharSelection.h"

#include "client/data/UserInfo.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CharacterReplies.h"
#include "client/popups/common/PopupServices.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopCharSelection::BindingCount] = {
    { 0, "btTavi", 3 }, { 1, "btPemPem", 3 }, { 2, "cStats", 24 }, { 3, "btOK", 1 }, { 4, "btCancel", 1 },
};
}

CGuiPopCharSelection::CGuiPopCharSelection() : m_selected(-1), m_stats(nullptr)
{
}

CGuiPopCharSelection::~CGuiPopCharSelection()
{
    Destroy();
}

void CGuiPopCharSelection::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_CharSelection.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_stats = static_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopCharSelection::OnOpen()
{
    // Each opening starts again from model 0, so the radio button is checked to match before the
    // stats are drawn.
    m_selected = 0;
    KepGuiControl* tavi = GetControl(IdTavi);
    if (tavi != nullptr && tavi->AsRadioButton() != nullptr)
        tavi->AsRadioButton()->SetCheckedInGroup(true, true, false);
    Refresh();
    return true;
}

void CGuiPopCharSelection::Refresh()
{
    if (m_stats == nullptr)
        return;
    uint8_t stats[CGuiCtrlCharStats::StatCount] = {};
    GetCharacterBaseStats(stats, m_selected);
    m_stats->SetBaseStats(CGuiCtrlCharStats::PackStats(stats), StartingPoints);
}

void CGuiPopCharSelection::OnCommand(int id)
{
    switch (id)
    {
    case IdTavi:
    case IdPemPem:
        // Breaking out leads to the Refresh at the end, so the stats follow the new choice; OK and
        // Cancel return without it.
        m_selected = id == IdTavi ? 0 : 1;
        break;
    case IdOk:
        // The constructor's -1 means that nothing is chosen yet.
        if (m_selected < 0 || m_selected >= ModelCount)
            ShowPopupMessageKey("MSG_SELECT_CHAR_MODEL", 1);
        else
            ShowPopupMessageKey("MSG_CHAR_SELECT_AGREE", 2, NotifyAgree);
        return;
    case IdCancel:
        ShowPopupMessageKey("MSG_WANNA_QUIT_GAME", 2, NotifyQuit);
        return;
    default:
        break;
    }
    Refresh();
}

void CGuiPopCharSelection::OnNotify(int code, void* object, int value)
{
    if (code == NotifyAgree)
    {
        CSendPacket packet(GameProtocol::kSelectModel);
        packet.AddByte(uint8_t(m_selected));
        SendPopupRequestAndWait(&packet, GameProtocol::kSelectModelReply);
        return;
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

bool CGuiPopCharSelection::OnPacket(CReceivePacket* packet)
{
    if (packet->GetCommand() != GameProtocol::kSelectModelReply)
        return CGuiDialogWindow::OnPacket(packet);
    OnSelectReply(packet);
    return true;
}

void CGuiPopCharSelection::OnSelectReply(CReceivePacket* packet)
{
    SelectModelReply reply = {};
    // A reply that can't be read counts as a refusal: no character is added and the popup stays
    // open for another try.
    if (!ReadSelectModelReply(packet, &reply) || reply.m_result != 0)
    {
        ShowPopupMessageKey("MSG_FAILED_CHAR_SELECTION", 1);
        return;
    }
    // The character is added before the parent is told, so the parent can already find it when it
    // handles the notification.
    g_userInfo.AddChar(reply.m_modelType, reply.m_charId, true);
    if (m_parent != nullptr)
        m_parent->OnNotify(NotifyCharactersChanged, nullptr, 0);
    ShowPopupMessageKey("MSG_CHAR_SELECTED", 1, NotifySelected);
    SetOpen(false);
}
