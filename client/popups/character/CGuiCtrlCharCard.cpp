/*
 * Draws a card with a nickname, two card images and a view of a character or its pet. The card
 * keeps its own copy of the character, filled by OnInit or SetCharacter, and UpdateView redraws
 * everything from that copy. SetSingle just stores its flag, so it has to come before the OnInit
 * or SetCharacter call it should affect.
 */
#include "client/popups/character/CGuiCtrlCharCard.h"

#include "client/data/UserInfo.h"
#include "client/data/items/ItemCardList.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/character/CGuiCtrlCharacter.h"
#include "client/popups/common/PopupChecks.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlCharCard::BindingCount] = {
    { 0, "stCard", 0 },
    { 1, "stCardDeco", 0 },
    { 2, "cCharacter", 18 },
    { 3, "stNickname", 0 },
};

const int kCardGroup = 0;
}

KepGuiControl* CreateGuiCtrlCharCard(KepGuiDialog* owningLayout, int)
{
    // A failed allocation gives null instead of throwing.
    return new (std::nothrow) CGuiCtrlCharCard(owningLayout);
}

CGuiCtrlCharCard::CGuiCtrlCharCard(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 19, "GuiCtrl_CharCard.xml", kBindings, BindingCount), m_showPet(0), m_single(0),
      m_view(nullptr)
{
}

bool CGuiCtrlCharCard::CacheChildren()
{
    m_view = static_cast<CGuiCtrlCharacter*>(GetChild(IdCharacter));
    return m_view != nullptr;
}

bool CGuiCtrlCharCard::OnInit()
{
    m_character.SetDefaults();
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    // In single mode the defaults stay, so the card does not start out showing the user's own
    // character.
    if (!m_single && current != nullptr)
        m_character.CopyFrom(*current);
    UpdateView();
    return true;
}

void CGuiCtrlCharCard::SetCharacter(CCharInfo info, bool showPet)
{
    m_character.CopyFrom(info);
    m_showPet = showPet ? 1 : 0;
    UpdateView();
}

void CGuiCtrlCharCard::SetSingle(bool single)
{
    m_single = single ? 1 : 0;
}

void CGuiCtrlCharCard::SetPetMotion(int index)
{
    // Without a cached view the call is dropped, not remembered for later.
    if (m_view != nullptr)
        m_view->SetPetMotion(index);
}

void CGuiCtrlCharCard::SetAnimate(bool animate)
{
    if (m_view != nullptr)
        m_view->SetAnimate(animate);
}

void CGuiCtrlCharCard::UpdateView()
{
    if (m_innerLayout == nullptr || m_view == nullptr)
        return;
    // In single mode a negative room id hides the whole group, and the old contents are left as
    // they are.
    if (m_single && m_character.m_roomId < 0)
    {
        m_innerLayout->SetGroupActive(kCardGroup, false);
        return;
    }
    // Needed because an earlier update may have hidden the group.
    m_innerLayout->SetGroupActive(kCardGroup, true);
    KepGuiStatic* nickname = GetChildStatic(IdNickname);
    if (m_showPet)
    {
        const CPetInfo* pet = m_character.GetPetInfo();
        m_view->SetPet(pet);
        // Without a pet the name is blanked, so the previous one does not linger.
        nickname->SetText(pet != nullptr ? pet->m_name : L"");
    }
    else
    {
        m_view->SetCharacter(m_character, m_single ? CGuiCtrlCharacter::ModeCharacter : CGuiCtrlCharacter::ModeAuto);
        nickname->SetText(m_character.m_name);
    }
    ShowCardImage(IdCard, 0);
    ShowCardImage(IdCardDeco, 1);
}

void CGuiCtrlCharCard::ShowCardImage(int id, int cardSlot)
{
    KepGuiControl* image = GetChild(id);
    // Stage 0 is what remains when the slot holds item 0 or an item without a record.
    image->SetStage(0);
    const int itemIndex = m_character.m_cardItems[cardSlot];
    if (itemIndex == 0)
        return;
    const ItemBase* record = ProductInfo::FindItemRecord(CardCategory, itemIndex);
    if (record != nullptr)
        SetElementSetChecked(image, static_cast<const ItemCard*>(record)->m_imageIdx);
}
