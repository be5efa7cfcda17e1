/*
 * Shows the account's pets in four scrolling cells, with details and a 3D preview of the selected
 * one, and sends pick-up and rest requests. Pet data stays in g_userInfo; the popup holds only
 * list indices, m_firstRow for the top cell and m_selected for the selection, so most changes end
 * in Refresh, which redraws everything from those two. FrameMove refreshes the time left and
 * requests the list on timers. OnClose must run to take the preview player out of its slot.
 */
#include "client/popups/pet/CGuiPopPetPickup.h"

#include "client/config/CClientContext.h"
#include "client/config/CLevelExpTable.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/character/CGuiCtrlCharCard.h"
#include "client/popups/character/CGuiCtrlCharStats.h"
#include "client/popups/character/CGuiCtrlStatBar.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pet/CGuiCtrlPetInfo.h"

#include <cmath>

namespace
{
// The ids match the enum in the header. The four cells need consecutive ids, because
// CreateInParent and OnNotify turn a control id into a cell number by subtracting or adding
// IdFirstCell.
const GuiControlBinding kBindings[CGuiPopPetPickup::BindingCount] = {
    { 0, "btClose", 1 },
    { 1, "sbScrollBar", 10 },
    { 2, "cPet00", CGuiCtrlPetInfo::TypeId },
    { 3, "cPet01", CGuiCtrlPetInfo::TypeId },
    { 4, "cPet02", CGuiCtrlPetInfo::TypeId },
    { 5, "cPet03", CGuiCtrlPetInfo::TypeId },
    { 6, "cPetChar", 19 },
    { 7, "stName", 0 },
    { 8, "stLevel", 0 },
    { 9, "stTimeLeft", 0 },
    { 10, "stRecordBasic", 0 },
    { 11, "stRecordBattle", 0 },
    { 12, "stDisconnect", 0 },
    { 13, "stStraightWin", 0 },
    { 14, "cStatEXP", 23 },
    { 15, "cStatLife", 22 },
    { 16, "cStatEnergy", 22 },
    { 17, "cStatStomach", 22 },
    { 18, "cStats", 24 },
    { 19, "btPickup", 1 },
    { 20, "btRest", 1 },
};

// 100-ns units.
const uint64_t kDay = 864000000000ull;
const int kTextUnits = 256;

// A missing text becomes an empty string, so the %s formats below get no null pointer.
const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

void SetText(KepGuiStatic* label, const wchar_t* text)
{
    if (label != nullptr)
        label->SetText(text);
}

void ShowControl(KepGuiControl* control, bool shown)
{
    if (control != nullptr)
        control->Show(shown);
}

void EnableControl(KepGuiControl* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnabled(enabled);
}

// Without a main session the server clock stands at 0.
uint64_t TimeUntil(uint64_t end)
{
    const CGameNet* main = GetGameNet();
    return main != nullptr ? main->GetTimeUntil(end) : end;
}
}

CGuiPopPetPickup::CGuiPopPetPickup()
    : m_scrollBar(nullptr), m_cells(), m_card(nullptr), m_expBar(nullptr), m_lifeBar(nullptr), m_energyBar(nullptr),
      m_stomachBar(nullptr), m_stats(nullptr), m_firstRow(0), m_selected(0), m_secondTimer(0.0f), m_minuteTimer(0.0f)
{
}

CGuiPopPetPickup::~CGuiPopPetPickup()
{
    Destroy();
}

// A control that is absent or of another class leaves its pointer null through dynamic_cast, which
// is why the later code tests each one before use.
void CGuiPopPetPickup::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_PetPickup.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_scrollBar = GetControl(IdScrollBar)->AsScrollBar();
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetVisibleCount(CellCount);
        m_scrollBar->UpdateThumbRect();
        m_scrollBar->Cap();
    }
    for (int cell = 0; cell < CellCount; ++cell)
        m_cells[cell] = dynamic_cast<CGuiCtrlPetInfo*>(GetControl(IdFirstCell + cell));
    m_card = dynamic_cast<CGuiCtrlCharCard*>(GetControl(IdPetCard));
    m_expBar = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdStatExp));
    m_lifeBar = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdStatLife));
    m_energyBar = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdStatEnergy));
    m_stomachBar = dynamic_cast<CGuiCtrlStatBar*>(GetControl(IdStatStomach));
    m_stats = dynamic_cast<CGuiCtrlCharStats*>(GetControl(IdStats));
    if (m_stats != nullptr)
        m_stats->SetReadOnly(true);
    CenterInParent();
    SetOpen(false);
}

// ResetList comes before Refresh, which reads the row and selection it sets. The pets already
// known are drawn at once, without waiting for the list requested last.
bool CGuiPopPetPickup::OnOpen()
{
    m_secondTimer = 0.0f;
    m_minuteTimer = 0.0f;
    ResetList();
    Refresh();
    RequestPetList();
    return true;
}

void CGuiPopPetPickup::OnClose()
{
    GetCharacterViewSource()->RemovePlayer(PreviewSlot);
}

// Selects the pet taken along, or the first when there is none. The list still starts at row 0, so
// a current pet at index 5 has its details shown while no visible cell is checked.
void CGuiPopPetPickup::ResetList()
{
    m_firstRow = 0;
    const int current = g_userInfo.GetCurrentPetIndex();
    m_selected = current >= 0 ? current : 0;
    if (m_scrollBar == nullptr)
        return;
    m_scrollBar->SetTrackRange(0, g_userInfo.GetPetCount());
    m_scrollBar->SetTrackPos(0, true, false);
}

// A begun day does not count: for a day and a half the second term is (432000000000 * 10 + 5) /
// 8640000000000 = 0, so the result is 1. Even the largest 64-bit time is only about 21 million
// days, which fits an int.
int CGuiPopPetPickup::DaysLeft(uint64_t remaining)
{
    // (remaining x 10 + 5) / (10 days' units), split so that the product cannot wrap.
    const uint64_t days = remaining / kDay + ((remaining % kDay) * 10 + 5) / (kDay * 10);
    return days > 0x7FFFFFFFull ? 0x7FFFFFFF : int(days);
}

// The upper check also covers a list that has become shorter than the selected index.
CPetInfo* CGuiPopPetPickup::GetSelectedPet() const
{
    // A negative selection (code 51) is none.
    if (m_selected < 0 || m_selected >= g_userInfo.GetPetCount())
        return nullptr;
    return g_userInfo.GetPet(m_selected);
}

void CGuiPopPetPickup::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    const int petCount = g_userInfo.GetPetCount();
    for (int cell = 0; cell < CellCount; ++cell)
    {
        CGuiCtrlPetInfo* petCell = m_cells[cell];
        if (petCell == nullptr)
            continue;
        const int row = m_firstRow + cell;
        if (row < petCount)
        {
            petCell->SetPet(g_userInfo.GetPet(row));
            petCell->Show(true);
        }
        else
        {
            petCell->Show(false);
        }
        petCell->SetChecked(false);
        petCell->SetPickedUp(false);
    }
    // List indices become cell numbers, and GetCell returns null for those scrolled out of view.
    // With m_firstRow 2, selected pet 5 is cell 3, while current pet 1 gives cell -1 and no mark.
    // The loop above has cleared both marks, so at most one cell carries each.
    if (CGuiCtrlPetInfo* selectedCell = GetCell(m_selected - m_firstRow))
        selectedCell->SetChecked(true);
    if (CGuiCtrlPetInfo* currentCell = GetCell(g_userInfo.GetCurrentPetIndex() - m_firstRow))
        currentCell->SetPickedUp(true);

    const CPetInfo* pet = GetSelectedPet();
    ShowButtons(pet);
    if (pet == nullptr)
    {
        GetLayout()->SetGroupActive(DetailsGroup, false);
        return;
    }
    GetLayout()->SetGroupActive(DetailsGroup, true);
    ShowDetails(*pet);
}

// Without a living pet both buttons are hidden. Otherwise exactly one is enabled: rest for the pet
// taken along, pickup for any other.
void CGuiPopPetPickup::ShowButtons(const CPetInfo* pet)
{
    KepGuiControl* pickup = GetControl(IdPickup);
    KepGuiControl* rest = GetControl(IdRest);
    const bool shown = pet != nullptr && pet->m_alive != 0;
    ShowControl(pickup, shown);
    ShowControl(rest, shown);
    if (!shown)
        return;
    const bool isCurrent = m_selected == g_userInfo.GetCurrentPetIndex();
    EnableControl(pickup, !isCurrent);
    EnableControl(rest, isCurrent);
}

void CGuiPopPetPickup::ShowDetails(const CPetInfo& pet)
{
    wchar_t text[kTextUnits] = {};
    FormatPopupText(text, kTextUnits, L"%s : %s", { Text("GUI_NAME"), pet.m_name });
    SetText(GetStatic(IdName), text);
    FormatPopupText(text, kTextUnits, L"%s : %d", { Text("GUI_LEVEL"), int(pet.m_level) });
    SetText(GetStatic(IdLevel), text);
    ShowTimeLeft(pet);

    const CMatchStats& stats = pet.m_matchStats;
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_BASIC_REC", { stats.m_basicWins, stats.m_basicLosses });
    SetText(GetStatic(IdRecordBasic), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_BATTLE_REC", { stats.m_battleWins, stats.m_battleLosses });
    SetText(GetStatic(IdRecordBattle), text);
    FormatPopupText(text, kTextUnits, L"%s : %d %%", { Text("GUI_POPMYINFO_DISCONNECT"), stats.GetDisconnectRate() });
    SetText(GetStatic(IdDisconnect), text);
    FormatPopupTextKey(text, kTextUnits, "GUI_POPMYINFO_SUCCESS_WIN", { stats.m_currentStreak });
    SetText(GetStatic(IdStraightWin), text);

    if (m_expBar != nullptr)
    {
        // The last level has no next entry: its gauge spans the level before it.
        const int level = pet.m_level >= CPetInfo::MaxLevel ? CPetInfo::MaxLevel - 1 : int(pet.m_level);
        // The range runs between two table entries, so the value is the pet's total experience and
        // not its progress within the level. With entries of 100 and 250, an experience of 175
        // stands halfway.
        m_expBar->SetRange(g_petLevelTable.GetExp(level), g_petLevelTable.GetExp(level + 1));
        m_expBar->SetValue(pet.m_experience);
    }
    if (m_energyBar != nullptr)
    {
        m_energyBar->SetRange(0, pet.GetMaxEnergy());
        m_energyBar->SetValue(pet.m_energy);
    }
    if (m_stomachBar != nullptr)
    {
        m_stomachBar->SetRange(0, pet.GetMaxStomach());
        m_stomachBar->SetValue(pet.m_stomach);
    }
    if (m_stats != nullptr)
        m_stats->SetStats(pet.m_hp, CGuiCtrlCharStats::PackStats(pet.m_stats), 0);
    ShowPreview(pet);
}

// Kept apart from ShowDetails so that FrameMove can update the countdown each second without
// rebuilding the preview. A dead pet gets a notice in place of the time, and its gauge stands at 0
// days.
void CGuiPopPetPickup::ShowTimeLeft(const CPetInfo& pet)
{
    int days = 0;
    wchar_t left[128] = {};
    if (pet.m_alive != 0)
    {
        const uint64_t remaining = TimeUntil(pet.m_lifeEnd);
        days = DaysLeft(remaining);
        FormatDateTime(left, 128, static_cast<int64_t>(remaining), DateTimeDuration, true);
    }
    else
    {
        FormatPopupText(left, 128, L"%s", { Text("GUI_PET_IS_DEAD") });
    }
    wchar_t text[kTextUnits] = {};
    FormatPopupText(text, kTextUnits, L"%s : %s", { Text("GUI_TIME_LEFT"), left });
    SetText(GetStatic(IdTimeLeft), text);
    if (m_lifeBar != nullptr)
    {
        m_lifeBar->SetRange(0, pet.m_life);
        m_lifeBar->SetValue(days);
    }
}

// The previous preview player is removed first, since the same slot is reused for each pet.
void CGuiPopPetPickup::ShowPreview(const CPetInfo& pet)
{
    ICharacterViewSource* source = GetCharacterViewSource();
    source->RemovePlayer(PreviewSlot);
    source->AddPetPlayer(&pet, PreviewSlot);
    if (m_card == nullptr)
        return;
    // The card takes a character, so a temporary one carries the pet. Its match position is set
    // after SetPetInfo, so that filling in the pet cannot overwrite it, and has to equal the slot
    // given to AddPetPlayer.
    CCharInfo carrier;
    carrier.SetPetInfo(&pet);
    carrier.m_pet.m_matchPosition = PreviewSlot;
    m_card->SetCharacter(carrier, true);
    m_card->SetPetMotion(pet.m_alive != 0 ? LivingPetMotion : DeadPetMotion);
}

// Elapsed time comes in milliseconds and the timers count seconds.
bool CGuiPopPetPickup::FrameMove(float elapsed)
{
    m_secondTimer += elapsed * 0.001f;
    m_minuteTimer += elapsed * 0.001f;
    if (m_secondTimer > 1.0f)
    {
        // Keeps the fraction, so the rhythm does not drift: 1.016 becomes 0.016. After a stall of
        // 3.5 seconds there is one redraw, not three.
        m_secondTimer = std::fmod(m_secondTimer, 1.0f);
        if (const CPetInfo* pet = GetSelectedPet())
            ShowTimeLeft(*pet);
    }
    if (m_minuteTimer > 60.0f)
    {
        // Dividing by 1 and not 60 still restarts the minute, as only the fraction of a second is
        // kept: 60.25 becomes 0.25.
        m_minuteTimer = std::fmod(m_minuteTimer, 1.0f);
        RequestPetList();
    }
    return CGuiDialogWindow::FrameMove(elapsed);
}

// Scrolling moves only m_firstRow. The selection is a list index, so it stays on the same pet and
// its check mark moves with the row.
void CGuiPopPetPickup::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        m_firstRow = m_scrollBar->GetTrackPos();
        Refresh();
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

// Close returns early, so that the trailing Refresh does not put a preview player back into the
// slot OnClose has just emptied.
void CGuiPopPetPickup::OnCommand(int id)
{
    switch (id)
    {
    case IdClose:
        if (m_parent != nullptr)
            m_parent->OnNotify(NotifyClosed, nullptr, 0);
        OnClose();
        SetOpen(false);
        return;
    case IdPickup:
        // The request carries the pet's type, not its place in the list; -1 stands for taking no
        // pet along.
        if (const CPetInfo* pet = GetSelectedPet())
            SendSelect(pet->m_type);
        break;
    case IdRest:
        if (GetSelectedPet() != nullptr)
            SendSelect(-1);
        break;
    default:
        break;
    }
    Refresh();
}

void CGuiPopPetPickup::OnNotify(int code, void* object, int value)
{
    if (code == NotifyDataChanged)
    {
        Refresh();
    }
    else if (code == CGuiCtrlPetInfo::NotifySelect && object != nullptr)
    {
        // The cell's control id gives the list index: with m_firstRow 3, the cell with id 4 is pet
        // 3 + 4 - 2 = 5. The cast relies on code 50 coming from a pet cell.
        m_selected = m_firstRow + static_cast<CGuiCtrlPetInfo*>(object)->GetID() - IdFirstCell;
        Refresh();
    }
    else if (code == NotifyClearSelection && object != nullptr)
    {
        m_selected = -1;
        Refresh();
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

// Nothing is changed locally here: the current pet still comes from g_userInfo when OnCommand
// refreshes afterwards.
void CGuiPopPetPickup::SendSelect(int32_t petType)
{
    CSendPacket packet(GameProtocol::kPetSelect);
    packet.AddInt(petType);
    SendPopupRequestAndWait(&packet, GameProtocol::kPetSelectReply);
}

// Sent without waiting for a reply, unlike SendSelect, as it also runs from FrameMove every
// minute.
void CGuiPopPetPickup::RequestPetList()
{
    CSendPacket packet(GameProtocol::kPetListRequest);
    SendPopupRequest(&packet);
}
