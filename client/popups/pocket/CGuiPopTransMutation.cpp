/*
 * Shows what a recipe needs against what the inventory holds, and lets the mix go ahead only if no
 * shortage was found. SetRecipe comes first, then opening, where Refresh looks up the owned item,
 * its recipe record and the materials. OK sends nothing itself: it marks the popup busy and
 * notifies the parent, which calls SendRequest later and ends the wait with ClearBusy.
 * UpdateButtons turns the busy flag into disabled buttons, so it has to run before the flag shows.
 */
#include "client/popups/pocket/CGuiPopTransMutation.h"

#include "client/config/CClientContext.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pocket/PocketImages.h"
#include "engine/include/KepExports.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopTransMutation::BindingCount] = {
    { 0, "stTitle", 0 },           { 1, "stRecipeItemImg00", 0 }, { 2, "stRecipeItemImg01", 0 },
    { 3, "stRecipeItemImg02", 0 }, { 4, "stRecipeItemImg03", 0 }, { 5, "stRecipeItemImg04", 0 },
    { 6, "stRecipeItemImg05", 0 }, { 7, "stNum00", 0 },           { 8, "stNum01", 0 },
    { 9, "stNum02", 0 },           { 10, "stNum03", 0 },          { 11, "stNum04", 0 },
    { 12, "stNum05", 0 },          { 13, "stGoldSum", 0 },        { 14, "btOK", 1 },
    { 15, "btCancel", 1 },
};
}

CGuiPopTransMutation::CGuiPopTransMutation()
    : m_images(), m_counts(), m_recipeUid(0), m_materialsSufficient(true), m_busy(false)
{
}

CGuiPopTransMutation::~CGuiPopTransMutation()
{
    Destroy();
}

void CGuiPopTransMutation::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    SetName("TransMutation");
    if (!LoadLayout("GuiPop_TransMutation.xml", kBindings, BindingCount, nullptr, false))
        return;
    // Slot i pairs image id 1 + i with count id 7 + i: slot 2 is stRecipeItemImg02 (3) and stNum02
    // (9).
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        m_images[slot] = GetStatic(IdFirstImage + slot);
        m_counts[slot] = GetStatic(IdFirstCount + slot);
        if (m_counts[slot] != nullptr)
        {
            for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
                m_counts[slot]->SetTextColor(CountTextColor, state);
        }
    }
    // Run for its Refresh, which puts the controls in their empty state; the result does not
    // matter, as the popup is closed next.
    OnOpen();
    SetOpen(false);
}

void CGuiPopTransMutation::SetRecipe(uint32_t recipeUid)
{
    m_recipeUid = recipeUid;
    // Assumes enough until Refresh finds a slot short; setting the same uid again also drops an
    // old shortage.
    m_materialsSufficient = true;
}

bool CGuiPopTransMutation::OnOpen()
{
    Refresh();
    // A recipe that is gone does not open (the owner's reopening after a result included).
    return FindRecipe() != nullptr;
}

// Goes from the uid to the owned item and from its item index to the recipe record; null if either
// step finds nothing.
const ItemRecipeInfo* CGuiPopTransMutation::FindRecipe() const
{
    const COwnedItem* owned = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_recipeUid));
    return owned != nullptr ? ItemRecipeInfoList::GetInstance()->FindItem(owned->m_itemIndex) : nullptr;
}

void CGuiPopTransMutation::UpdateButtons()
{
    if (GetLayout() == nullptr)
        return;
    GetButton(IdOK)->SetEnabled(!m_busy);
    GetButton(IdCancel)->SetEnabled(!m_busy);
}

void CGuiPopTransMutation::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    // Cleared before the lookups, so that a popup closing below leaves no pictures, counts or gold
    // of an earlier recipe behind.
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        m_images[slot]->SetElementImage(EmptySlotImage, 0);
        m_counts[slot]->SetText(L"");
    }
    GetStatic(IdGoldSum)->SetText(L"0");

    const COwnedItem* owned = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_recipeUid));
    if (owned == nullptr)
    {
        SetOpen(false);
        return;
    }
    const ItemRecipeInfo* recipe = ItemRecipeInfoList::GetInstance()->FindItem(owned->m_itemIndex);
    if (recipe == nullptr)
    {
        KepTraceA("Recipe item %d has no recipe record; the transmutation closes.\n", owned->m_itemIndex);
        SetOpen(false);
        return;
    }
    GetStatic(IdTitle)->SetText(recipe->m_name.c_str());

    // A shortage found stays until the next SetRecipe: a refresh may find one, never lift it.
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        // Comes before the material test, so a slot this recipe leaves unused loses the tooltip of
        // the recipe before it.
        m_images[slot]->SetTooltip(L"");
        const ItemMaterial* material = ItemMaterialList::GetInstance()->FindItem(recipe->m_materials[slot]);
        if (material == nullptr)
            continue;
        wchar_t text[256] = {};
        FormatPopupText(text, 256, L"%s : %s\n", { g_clientContext.GetText("GUI_NAME"), material->m_name.c_str() });
        m_images[slot]->SetTooltip(text);
        m_images[slot]->SetElementImage(material->m_icon.c_str(), 0);
        const COwnedItem* stock =
            CInventory::GetInstance()->FindByIndex(ItemCategoryMaterial, recipe->m_materials[slot]);
        // A material not held counts as 0: a need of 3 with none in stock shows 0 against 3 and
        // records the shortage.
        const int held = stock != nullptr ? stock->m_count : 0;
        if (held < recipe->m_counts[slot])
            m_materialsSufficient = false;
        FormatPopupText(text, 256, L"%3d / %3d", { held, recipe->m_counts[slot] });
        m_counts[slot]->SetText(text);
    }
    GetStatic(IdGoldSum)->SetTextNumber(recipe->m_requireGold);
}

void CGuiPopTransMutation::OnCommand(int id)
{
    if (id == IdOK)
    {
        if (!m_materialsSufficient)
        {
            ShowPopupMessageKey("GUI_POPRECIPE_NO_MATERIAL", 1);
            return;
        }
        // Set before the notification, so the parent can already take it back with ClearBusy from
        // inside OnNotify, as when the gold is short.
        m_busy = true;
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyAccepted, nullptr, 0);
    }
    else if (id == IdCancel)
    {
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyCancelled, nullptr, 0);
        SetOpen(false);
    }
}

// Leaves the busy flag and the window as they are; the flag is lifted by ClearBusy.
void CGuiPopTransMutation::SendRequest()
{
    CSendPacket packet(GameProtocol::kTransmute);
    packet.AddInt(static_cast<int32_t>(m_recipeUid));
    SendPopupRequest(&packet);
}
