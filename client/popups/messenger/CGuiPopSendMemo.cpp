/*
 * Joins the text of several edit boxes into one memo and sends it to a named receiver. Each edit
 * runs Refresh, which rebuilds m_text and m_length from the boxes and sets the Send button by that
 * length. OnOpen empties the receiver, so SetReceiver has to be called after the box is opened; a
 * name set earlier is lost.
 */
#include "client/popups/messenger/CGuiPopSendMemo.h"

#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopSendMemo::BindingCount] = {
    { 0, "btSend", 1 },      { 1, "btCancel", 1 },    { 2, "stReceiver", 0 },
    { 3, "edContent00", 8 }, { 4, "edContent01", 8 }, { 5, "edContent02", 8 },
    { 6, "edContent03", 8 }, { 7, "edContent04", 8 }, { 8, "stWarnOverflow", 0 },
};
const int kNameChars = 12;
}

CGuiPopSendMemo::CGuiPopSendMemo() : m_receiver(), m_text(), m_length(0), m_lines()
{
}

CGuiPopSendMemo::~CGuiPopSendMemo()
{
    Destroy();
}

void CGuiPopSendMemo::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_SendMemo.xml", kBindings, BindingCount, nullptr, false))
        return;
    for (int line = 0; line < MemoLineCount; ++line)
        m_lines[line] = GetControl(IdFirstLine + line)->AsEditBox();
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopSendMemo::OnOpen()
{
    m_receiver[0] = L'\0';
    m_text[0] = L'\0';
    m_length = 0;
    ClearMemoLines(m_lines);
    Refresh();
    return true;
}

void CGuiPopSendMemo::SetReceiver(const wchar_t* name)
{
    // wcsncpy writes no terminator when the name fills the whole count, so the last unit is set by
    // hand. A null name gives an empty receiver.
    std::wcsncpy(m_receiver, name != nullptr ? name : L"", CFriendInfo::NameUnits - 1);
    m_receiver[CFriendInfo::NameUnits - 1] = L'\0';
    Refresh();
}

void CGuiPopSendMemo::Refresh()
{
    SetStaticText(GetStatic(IdReceiver), m_receiver);
    // The size passed includes the terminator: 201 units for 200 characters.
    m_length = int(JoinMemoLines(m_lines, m_text, TextChars + 1));
    // The join cuts at 200 characters, so the warning never shows; kept as the layout has it.
    ShowControl(GetControl(IdWarnOverflow), m_length > TextChars);
    EnableControl(GetControl(IdSend), m_length >= 1 && m_length <= TextChars);
}

void CGuiPopSendMemo::OnCommand(int id)
{
    if (id == IdSend)
    {
        // Joins the lines once more before closing, so that the packet carries what the boxes hold
        // at the click.
        Refresh();
        SetOpen(false);
        KepGuiStatic* receiver = GetStatic(IdReceiver);
        CSendPacket memo(GameProtocol::kMemoSend);
        memo.AddWString(receiver != nullptr ? receiver->GetText() : m_receiver, kNameChars);
        memo.AddWString(m_text, TextChars);
        SendPopupRequest(&memo);
        return;
    }
    if (id == IdCancel)
        SetOpen(false);
}

void CGuiPopSendMemo::OnEditEnter(int id)
{
    // The last line is left out because no box follows it: Enter in id 3 moves to m_lines[1],
    // while id 7 does nothing.
    if (id >= IdFirstLine && id < IdFirstLine + MemoLineCount - 1)
        KepGuiDialog::RequestFocus(m_lines[id - IdFirstLine + 1]);
}

void CGuiPopSendMemo::OnEditChange(int)
{
    Refresh();
}

void CGuiPopSendMemo::OnEditEscape(int)
{
    OnCommand(IdCancel);
}
