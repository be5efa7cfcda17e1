/*
 * Gathers an item, gold, a receiver and a memo and sends them as one parcel packet. The item comes
 * from outside through SetItem, the receiver is typed or taken from the chooser window, and the
 * amount and memo are read from their boxes only in Send. Refresh works out the charge and the
 * remaining gold from the item alone; the typed amount plays no part in them. Reset clears the
 * item and the receiver, while OnOpen clears the memo, puts the amount back to 0 and keeps the
 * item.
 */
#include "client/popups/messenger/CGuiPopSendParcel.h"

#include "client/data/UserInfo.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/pocket/CGuiCtrlPocketItem.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopSendParcel::BindingCount] = {
    { 0, "btOK", 1 },
    { 1, "btCancel", 1 },
    { 2, "cPocketItem", CGuiCtrlPocketItem::TypeId },
    { 3, "stServiceChargeGold", 0 },
    { 4, "radGoldType0", 3 },
    { 5, "radGoldType1", 3 },
    { 6, "edSendRequestGold", 7 },
    { 7, "stGoldBefore", 0 },
    { 8, "stGoldAfter", 0 },
    { 9, "edReceiver", 8 },
    { 10, "btSendTo", 1 },
    { 11, "edContent00", 8 },
    { 12, "edContent01", 8 },
    { 13, "edContent02", 8 },
    { 14, "edContent03", 8 },
    { 15, "edContent04", 8 },
};

// The receiver field holds 12 characters; the packet's name field has room for 13.
const int kReceiverWireChars = 13;
// Wider than any memo built here: the join in Send fills at most MemoUnits, 100 units with the
// terminator.
const int kMemoWireChars = 201;
}

CGuiPopSendParcel::CGuiPopSendParcel()
    : m_itemId(0), m_character(nullptr), m_charge(0), m_goldAfter(0), m_goldType(0), m_item(nullptr), m_amount(nullptr),
      m_receiver(nullptr), m_lines()
{
}

CGuiPopSendParcel::~CGuiPopSendParcel()
{
    Destroy();
}

void CGuiPopSendParcel::Destroy()
{
    // The chooser was created inside this window, so it is taken down before its parent.
    m_chooser.Destroy();
    CGuiDialogWindow::Destroy();
}

void CGuiPopSendParcel::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_SendParcel.xml", kBindings, BindingCount, nullptr, false))
        return;
    SetOpen(false);
    m_item = dynamic_cast<CGuiCtrlPocketItem*>(GetControl(IdItem));
    if (m_item != nullptr)
        m_item->SetFrameColor(D3DCOLOR_ARGB(255, 255, 255, 255));
    m_amount = GetControl(IdGoldAmount)->AsEditBox();
    if (m_amount != nullptr)
    {
        m_amount->SetNumbersOnly(true);
        m_amount->SetMaxLength(AmountDigits);
    }
    m_receiver = GetControl(IdReceiver)->AsEditBox();
    if (m_receiver != nullptr)
        m_receiver->SetMaxLength(NameChars);
    for (int line = 0; line < MemoLineCount; ++line)
        m_lines[line] = GetControl(IdFirstLine + line)->AsEditBox();
    // Being the chooser's parent is what brings its choice to OnNotify here.
    m_chooser.CreateInParent(this);
    Reset();
}

void CGuiPopSendParcel::Reset()
{
    m_itemId = 0;
    if (m_item != nullptr)
        m_item->Clear();
    m_charge = 0;
    m_goldAfter = g_userInfo.GetGold();
    if (m_receiver != nullptr)
        m_receiver->ClearText();
    Refresh();
}

void CGuiPopSendParcel::SetItem(uint32_t itemId)
{
    m_itemId = itemId;
    Refresh();
}

bool CGuiPopSendParcel::OnOpen()
{
    m_character = g_userInfo.GetCurrentChar();
    ClearMemoLines(m_lines);
    if (m_amount != nullptr)
        m_amount->SetText(L"0", false);
    Refresh();
    return true;
}

void CGuiPopSendParcel::Refresh()
{
    const int32_t gold = g_userInfo.GetGold();
    m_charge = 0;
    m_goldAfter = gold;
    // Item id 0 means no item and no charge. With 100 gold, an item gives a charge of 5 and 95
    // left; without one the figures are 0 and 100.
    if (m_itemId > 0)
    {
        m_charge = ItemCharge;
        m_goldAfter = gold - ItemCharge;
        if (m_item != nullptr)
        {
            m_item->SetItem(m_itemId);
            m_item->UpdateView();
        }
    }
    SetNumberText(GetStatic(IdCharge), m_charge);
    SetNumberText(GetStatic(IdGoldBefore), gold);
    SetNumberText(GetStatic(IdGoldAfter), m_goldAfter);
}

void CGuiPopSendParcel::OnNotify(int code, void* object, int value)
{
    if (code == CGuiPopSendToList::NotifyChosen && m_receiver != nullptr)
    {
        // The name is null when the chooser has no valid selection, and the receiver field is then
        // emptied.
        const wchar_t* name = m_chooser.GetSelectedName();
        m_receiver->SetText(name != nullptr ? name : L"", false);
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

// Checks the receiver first and the memo second. A failed check shows its message and leaves the
// box open with the input kept; only a sent parcel closes it.
void CGuiPopSendParcel::Send()
{
    const wchar_t* receiver = m_receiver != nullptr ? m_receiver->GetText() : L"";
    wchar_t memo[MemoUnits] = {};
    JoinMemoLines(m_lines, memo, MemoUnits);
    // A missing edit box also reads as empty, so past this check m_receiver is not null and can be
    // used directly below.
    if (receiver[0] == L'\0')
    {
        ShowPopupMessageKey("MSG_WARN_ENTER_RECEIVER", 1);
        return;
    }
    if (memo[0] == L'\0')
    {
        ShowPopupMessageKey("MSG_WARN_INPUT_MEMO", 1);
        return;
    }
    wchar_t name[NameChars + 1] = {};
    m_receiver->GetTextCopy(name, NameChars + 1);
    CSendPacket parcel(GameProtocol::kParcelSend);
    parcel.AddWString(name, kReceiverWireChars);
    parcel.AddWString(memo, kMemoWireChars);
    parcel.AddInt(int32_t(m_itemId));
    parcel.AddByte(uint8_t(m_goldType));
    parcel.AddInt(m_amount != nullptr ? m_amount->GetTextAsInt() : 0);
    SendPopupRequest(&parcel);
    SetOpen(false);
}

void CGuiPopSendParcel::OnCommand(int id)
{
    switch (id)
    {
    case IdOK:
        Send();
        return;
    case IdCancel:
        SetOpen(false);
        return;
    case IdGoldType0:
    case IdGoldType1:
        // Ids 4 and 5 become 0 and 1, the value Send writes as a byte. Neither Reset nor OnOpen
        // changes it, so the choice lasts from one parcel to the next.
        m_goldType = id - IdGoldType0;
        Refresh();
        return;
    case IdSendTo:
        // Each setter runs the chooser's OnOpen again, so the list is rebuilt with both sources
        // allowed and starts on the player's own characters.
        OpenPopup(&m_chooser, true);
        m_chooser.SetFriendsAllowed(true);
        m_chooser.SetOwnCharsAllowed(true);
        return;
    default:
        return;
    }
}
