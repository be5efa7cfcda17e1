/*
 * Shows a gift memo by copying its names and text into buffers, putting its product into a cart
 * item and letting Refresh push the buffers to the controls. The box number given to SetGift
 * decides which side the current character is on and whether the reply button shows. Opening
 * blanks the texts, so SetGift has to come after it.
 */
#include "client/popups/messenger/CGuiPopShowGift.h"

#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/popups/messenger/MessengerTexts.h"
#include "client/popups/shop/CGuiCtrlCartItem.h"

#include <cwchar>

namespace
{
const GuiControlBinding kBindings[CGuiPopShowGift::BindingCount] = {
    { 0, "cCartItem", CGuiCtrlCartItem::TypeId },
    { 1, "stSender", 0 },
    { 2, "stReceiver", 0 },
    { 3, "stContent", 0 },
    { 4, "btReply", 1 },
    { 5, "btOK", 1 },
};

// Boxes 0 and 2 hold gifts that came in, so there the memo's name is the sender; for any other
// box, such as 1, it is the receiver.
bool IsReceivedBox(int box)
{
    return box == 0 || box == 2;
}
}

CGuiPopShowGift::CGuiPopShowGift() : m_box(0), m_sender(), m_receiver(), m_text(), m_cartItem(nullptr)
{
}

CGuiPopShowGift::~CGuiPopShowGift()
{
    Destroy();
}

void CGuiPopShowGift::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ShowGift.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_cartItem = dynamic_cast<CGuiCtrlCartItem*>(GetControl(IdCartItem));
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopShowGift::OnOpen()
{
    m_sender[0] = m_receiver[0] = m_text[0] = L'\0';
    Refresh();
    return true;
}

void CGuiPopShowGift::SetGift(int box, const CMemoInfo* memo)
{
    if (memo == nullptr)
        return;
    m_box = box;
    const bool received = IsReceivedBox(box);
    // Copying at most NameUnits - 1 characters leaves the last unit at the zero the constructor
    // set, so a longer name is cut but still terminated.
    std::wcsncpy(m_sender, received ? memo->m_name : CurrentCharName(), CFriendInfo::NameUnits - 1);
    std::wcsncpy(m_receiver, received ? CurrentCharName() : memo->m_name, CFriendInfo::NameUnits - 1);
    std::wcsncpy(m_text, memo->m_text, CMemoInfo::TextUnits - 1);
    if (m_cartItem != nullptr)
    {
        m_cartItem->Clear();
        m_cartItem->SetFixedOption(received);
        Product* product = ProductInfo::GetInstance()->FindProduct(memo->m_product);
        if (product != nullptr)
        {
            product->SelectOption(memo->m_productOption);
            m_cartItem->SetProduct(product, false);
        }
    }
    Refresh();
}

void CGuiPopShowGift::Refresh()
{
    SetStaticText(GetStatic(IdSender), m_sender);
    SetStaticText(GetStatic(IdReceiver), m_receiver);
    SetStaticText(GetStatic(IdContent), m_text);
    ShowControl(GetControl(IdReply), IsReceivedBox(m_box));
}

void CGuiPopShowGift::OnCommand(int id)
{
    if (id == IdReply)
    {
        SetOpen(false);
        // The name points into m_sender, which the next opening blanks, so a parent that reopens
        // this popup has to copy it first.
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyReply, m_sender, 0);
        return;
    }
    if (id == IdOK)
        SetOpen(false);
}
