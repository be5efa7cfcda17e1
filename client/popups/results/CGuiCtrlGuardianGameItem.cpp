/*
 * Shows the four guardian reward cards and connects them to m_choice, which holds the state of the
 * whole choice. ReadRewardItems fills it and shows the control, Update runs its timers and
 * ReadItemChoice records a reported pick; a change is then drawn through Refresh, ShowCard and
 * ShowReward. OnCommand only sends a request and redraws nothing, so a clicked card changes when
 * the server's answer arrives.
 */
#include "client/popups/results/CGuiCtrlGuardianGameItem.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/config/RunTrace.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/results/IMatchResultPlayers.h"
#include "engine/include/KepText.h"

#include <new>

namespace
{

// Values of GuardianReward::m_kind, which decide the table that m_itemIndex is looked up in.
// Another kind leaves the card's back image in place.
const int kKindProduct = 0;
const int kKindMaterial = 1;

// Four runs of four, so a child id is the run's first id plus the card: card 2 has image 2, own
// mark 6, count 10 and button 14. The rows must stay in step with ChildId.
const GuiControlBinding kBindings[CGuiCtrlGuardianGameItem::ChildCount] = {
    { 0, "stGuardianItemImg_00", 0 }, { 1, "stGuardianItemImg_01", 0 }, { 2, "stGuardianItemImg_02", 0 },
    { 3, "stGuardianItemImg_03", 0 }, { 4, "sSelectMyItem_00", 0 },     { 5, "sSelectMyItem_01", 0 },
    { 6, "sSelectMyItem_02", 0 },     { 7, "sSelectMyItem_03", 0 },     { 8, "stItem00_Count", 0 },
    { 9, "stItem01_Count", 0 },       { 10, "stItem02_Count", 0 },      { 11, "stItem03_Count", 0 },
    { 12, "btItemSelect00", 1 },      { 13, "btItemSelect01", 1 },      { 14, "btItemSelect02", 1 },
    { 15, "btItemSelect03", 1 },
};

}

KepGuiControl* CreateGuiCtrlGuardianGameItem(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlGuardianGameItem(owningLayout);
}

CGuiCtrlGuardianGameItem::CGuiCtrlGuardianGameItem(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_GuardianGameItem.xml", kBindings, ChildCount)
{
}

bool CGuiCtrlGuardianGameItem::OnInit()
{
    m_choice.Reset();
    Show(false);
    Refresh();
    return true;
}

void CGuiCtrlGuardianGameItem::ReadRewardItems(CReceivePacket* packet)
{
    if (!m_choice.ReadRewardItems(packet))
        return;
    // The switch governs only visibility: with it off the rewards are still read and later packets
    // still reach m_choice.
    const bool shown = g_clientConfig.m_enableGuardianGame != 0;
    if (shown)
        Show(true);
    TraceRunLine("guardian reward cards offered, %s\n", shown ? "shown" : "hidden");
    Refresh();
}

void CGuiCtrlGuardianGameItem::ReadItemChoice(CReceivePacket* packet)
{
    // Without a local player, as with the default lookup, -1 goes in as the own slot.
    IMatchResultPlayer* local = GetMatchResultPlayers()->GetLocalPlayer();
    if (!m_choice.ReadItemChoice(packet, local != nullptr ? local->GetRoomSlot() : -1))
        return;
    if (m_choice.IsOwnPickDone())
        TraceRunLine("guardian reward card %d is the own pick\n", m_choice.GetOwnPick());
    Refresh();
}

// Kept: the screen's milliseconds and the GUI's seconds add to the same timers, so the 2000 ms and
// 50 ms of the cards run on the screen's clock.
bool CGuiCtrlGuardianGameItem::Update(float elapsed)
{
    // Taken before the timers run, so the trace is written on the step that enters StateChoosing
    // and not on the calls after it.
    const int before = m_choice.GetState();
    if (m_choice.Update(elapsed))
        Refresh();
    if (before != CGuardianRewardChoice::StateChoosing && m_choice.GetState() == CGuardianRewardChoice::StateChoosing)
        TraceRunLine("guardian reward cards face down\n");
    return CGuiCtrlFrame::Update(elapsed);
}

void CGuiCtrlGuardianGameItem::OnCommand(int childId)
{
    // Child 14 gives card 2. Ids below 12 give a negative card, which CanSendPick has to refuse.
    const int card = childId - IdFirstButton;
    if (!m_choice.CanSendPick(card))
        return;
    CSendPacket request(GameProtocol::kGuardianPick);
    request.AddByte(uint8_t(card));
    SendPopupRequest(&request);
}

void CGuiCtrlGuardianGameItem::Refresh()
{
    if (m_innerLayout == nullptr)
        return;
    for (int card = 0; card < CGuardianRewardChoice::CardCount; ++card)
        ShowCard(card);
}

void CGuiCtrlGuardianGameItem::ShowCard(int card)
{
    KepGuiControl* image = GetChild(IdFirstImage + card);
    KepGuiStatic* count = GetChildStatic(IdFirstCount + card);
    // Back to a blank, face-down card first: ShowReward sets only what the reward has, so an icon,
    // tooltip or count from an earlier state would otherwise remain.
    image->SetElementImage("imgItemBack", 0);
    image->SetTooltip(L"");
    count->SetText(L"");
    count->Show(false);
    GetChild(IdFirstOwnMark + card)->Show(false);
    GetChild(IdFirstButton + card)->SetEnabled(false);
    const GuardianCardView view = m_choice.GetCardView(card);
    if (view.m_showReward)
        ShowReward(card);
    GetChild(IdFirstOwnMark + card)->Show(view.m_ownPickMark);
    GetChild(IdFirstButton + card)->SetEnabled(view.m_buttonEnabled);
}

void CGuiCtrlGuardianGameItem::ShowReward(int card)
{
    const GuardianReward& reward = m_choice.GetSlot(card).m_reward;
    KepGuiControl* image = GetChild(IdFirstImage + card);
    const char* icon = nullptr;
    const wchar_t* name = nullptr;
    // A material index below 1 means an empty card: it gets its own image and no tooltip, and no
    // table is searched.
    if (reward.m_kind == kKindMaterial && reward.m_itemIndex < 1)
    {
        image->SetElementImage("imgNoItem", 0);
    }
    else if (reward.m_kind == kKindMaterial)
    {
        const ItemMaterial* item = ItemMaterialList::GetInstance()->FindItem(reward.m_itemIndex);
        icon = item != nullptr ? item->m_icon.c_str() : nullptr;
        name = item != nullptr ? item->m_name.c_str() : nullptr;
    }
    else if (reward.m_kind == kKindProduct)
    {
        const Product* product = ProductInfo::GetInstance()->FindProduct(reward.m_itemIndex);
        icon = product != nullptr ? product->m_icon.c_str() : nullptr;
        name = product != nullptr ? product->m_name.c_str() : nullptr;
    }
    // A non-empty icon also proves that the table entry was found, so name is not null in the
    // tooltip. Without an entry the back image stays.
    if (icon != nullptr && icon[0] != '\0')
    {
        image->SetElementImage(icon, 0);
        const wchar_t* label = g_clientContext.GetText("GUI_NAME");
        wchar_t tooltip[256];
        KepFormatTextW(tooltip, 256, L"%ls : %ls\n", label != nullptr ? label : L"", name);
        image->SetTooltip(tooltip);
    }
    if (reward.m_count > 0)
    {
        KepGuiStatic* count = GetChildStatic(IdFirstCount + card);
        count->SetTextFormat(L"%d", reward.m_count);
        count->Show(true);
    }
}
