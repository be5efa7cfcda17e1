/*
 * Shows a parcel and turns its buttons into request packets. SetParcel keeps the parcel's id
 * beside the copied names and text, and the buttons send that id with the command for calling
 * back, returning or accepting. The popup closes right after sending and does not wait for the
 * answer. SetParcel has to follow the opening, because OnOpen blanks the texts.
 */
#include "client/popups/messenger/CGuiPopShowParcel.h"

#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/messenger/MessengerTexts.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopShowParcel::BindingCount] = {
    { 0, "stParcel_ItemImg", 0 }, { 1, "stParcel_Count", 0 }, { 2, "stSender", 0 },
    { 3, "stReceiver", 0 },       { 4, "stContent", 0 },      { 5, "btSendParcelCancel", 1 },
    { 6, "btSendParcelOK", 1 },   { 7, "btParcelReturn", 1 }, { 8, "btParcelReceive", 1 },
};
}

CGuiPopShowParcel::CGuiPopShowParcel() : m_box(0), m_parcelId(-1), m_sender(), m_receiver(), m_text()
{
}

CGuiPopShowParcel::~CGuiPopShowParcel()
{
    Destroy();
}

void CGuiPopShowParcel::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ShowParcel.xml", kBindings, BindingCount, nullptr, false))
        return;
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopShowParcel::OnOpen()
{
    m_sender[0] = m_receiver[0] = m_text[0] = L'\0';
    Refresh();
    return true;
}

void CGuiPopShowParcel::SetParcel(int box, const CParcelInfo* parcel)
{
    if (parcel == nullptr)
        return;
    m_box = box;
    m_parcelId = parcel->m_parcelId;
    const bool received = box == 0;
    // With box 0 the parcel's name is the sender; with box 1 the current character is, and the
    // parcel's name is the receiver. One unit less than the buffer is copied, so the zero at its
    // end stays.
    std::wcsncpy(m_sender, received ? parcel->m_name : CurrentCharName(), CFriendInfo::NameUnits - 1);
    std::wcsncpy(m_receiver, received ? CurrentCharName() : parcel->m_name, CFriendInfo::NameUnits - 1);
    std::wcsncpy(m_text, parcel->m_text, CParcelInfo::TextUnits - 1);
    Refresh();
}

void CGuiPopShowParcel::Refresh()
{
    SetStaticText(GetStatic(IdSender), m_sender);
    SetStaticText(GetStatic(IdReceiver), m_receiver);
    SetStaticText(GetStatic(IdContent), m_text);
    // The two button pairs exclude each other: box 1 shows call back and OK, any other box shows
    // return and receive.
    const bool sent = m_box == 1;
    ShowControl(GetControl(IdCancelSent), sent);
    ShowControl(GetControl(IdSentOK), sent);
    ShowControl(GetControl(IdReturn), !sent);
    ShowControl(GetControl(IdReceive), !sent);
}

void CGuiPopShowParcel::SendParcelCommand(int16_t command)
{
    // The body is the parcel id alone; the command tells the three requests apart.
    CSendPacket request(command);
    request.AddInt(m_parcelId);
    SendPopupRequest(&request);
}

void CGuiPopShowParcel::OnCommand(int id)
{
    switch (id)
    {
    case IdCancelSent:
        SendParcelCommand(GameProtocol::kParcelCancel);
        break;
    case IdReturn:
        SendParcelCommand(GameProtocol::kParcelReturn);
        break;
    case IdReceive:
        SendParcelCommand(GameProtocol::kParcelAccept);
        break;
    case IdSentOK:
        break;
    // An unknown id leaves here, so it does not reach the closing step that the four buttons
    // share.
    default:
        return;
    }
    SetOpen(false);
}
