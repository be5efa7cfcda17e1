/*
 * Supplies the shared room base class with a layout that adds observer slots and a chat list.
 * OnCreated looks these controls up once, and the later methods reuse the pointers, testing each
 * for null because the layout may lack it. RefreshLayout turns the room's game type, match type
 * and place setting into pictures, team colours and enabled cards, and sets the observers' boxes
 * by whether the user is master.
 */
#include "client/stages/rooms/CRoomGameStage2.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/config/CClientConfig.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/chat/CGuiCtrlChatListBox.h"
#include "client/popups/room/CGuiCtrlRoomCharCard.h"
#include "client/popups/room/CGuiCtrlSpectator.h"
#include "client/sound/CSoundManager.h"

#include <cwchar>
#include <cwctype>

namespace
{

// The first number is the id passed to GetControl. The observer entries must keep consecutive ids,
// because OnCreated adds the slot's index to IdFirstObserver.
const GuiControlBinding kBindings[CRoomGameStage2::BindingCount] = {
    { 0, "stGold", 0 },
    { 1, "stNotice", 0 },
    { 2, "btBack", 1 },
    { 3, "btRoomOption", 1 },
    { 4, "stLevelRange", 0 },
    { 5, "stRoomName", 0 },
    { 6, "stLock", 0 },
    { 7, "stGameMode", 0 },
    { 8, "stGameModeTXT", 0 },
    { 9, "btStart", 1 },
    { 10, "btReady", 1 },
    { 11, "stMapImage", 0 },
    { 12, "stGuardianMapImage", 0 },
    { 13, "stMapName", 0 },
    { 14, "stGuardianMapName", 0 },
    { 15, "btMapPrev", 1 },
    { 16, "btMapNext", 1 },
    { 17, "cCharCard00", 20 },
    { 18, "cCharCard01", 20 },
    { 19, "cCharCard02", 20 },
    { 20, "cCharCard03", 20 },
    { 21, "cSpectator0", 21 },
    { 22, "cSpectator1", 21 },
    { 23, "cSpectator2", 21 },
    { 24, "cSpectator3", 21 },
    { 25, "cChatListBox", 35 },
    { 26, "imeChat", 8 },
    { 27, "btChatTo", 1 },
    { 28, "btMessenger", 1 },
    { 29, "stMessengerNotify", 0 },
};

const CRoomGameStageBase::Layout kLayout = {
    "Gui_RoomGame_2.xml",
    kBindings,
    CRoomGameStage2::BindingCount,
    CRoomGameStage2::IdChatEdit,
    CRoomGameStage2::IdChatTo,
    CRoomGameStage2::IdMessenger,
    CRoomGameStage2::IdMessengerNotify,
    8,
    true,
    true,
};

const int kGameTypePet = 2;
const int kMatchTypeGuardian = 2;
const int kControlPartner = 3;

// Neither pointer may be null. The loop stops when either name ends, so the last comparison holds
// only if both end together: Ann equals ANN, but Ann and Anna differ.
bool SameNameIgnoringCase(const wchar_t* left, const wchar_t* right)
{
    for (; *left != L'\0' && *right != L'\0'; ++left, ++right)
    {
        if (std::towlower(*left) != std::towlower(*right))
            return false;
    }
    return *left == *right;
}

}

CRoomGameStage2::CRoomGameStage2() : CRoomGameStageBase(kLayout)
{
}

void CRoomGameStage2::OnCreated()
{
    for (int index = 0; index < ObserverCount; ++index)
    {
        // The cast is unchecked, so the layout must give these ids spectator controls.
        m_observers[index] = static_cast<CGuiCtrlSpectator*>(GetControl(IdFirstObserver + index));
        if (m_observers[index] == nullptr)
            continue;
        // Observers are numbered upwards from FirstObserverId, while the player cards use their
        // position.
        m_observers[index]->SetSlotIndex(FirstObserverId + index);
        m_observers[index]->SetActive(g_clientConfig.m_enableObserver != 0);
    }
    m_chatListBox = static_cast<CGuiCtrlChatListBox*>(GetControl(IdChatListBox));
}

void CRoomGameStage2::OnOpenCards()
{
    if (m_chatListBox != nullptr)
        m_chatListBox->OnInit();
    for (int position = 0; position < PositionCount; ++position)
    {
        if (m_cards[position] != nullptr)
            m_cards[position]->SetSlotIndex(position);
    }
    for (int index = 0; index < ObserverCount; ++index)
    {
        if (m_observers[index] == nullptr)
            continue;
        // The slot number is given again after OnInit, so it holds whatever OnInit does to the
        // control.
        m_observers[index]->OnInit();
        m_observers[index]->SetSlotIndex(FirstObserverId + index);
    }
}

// Focus is dropped first, and the key then takes the same path as the back button.
void CRoomGameStage2::OnEditEscape(int)
{
    KepGuiDialog::ClearFocus();
    OnCommand(IdBack);
}

// Goes by the match type alone, with no configuration switch. RefreshLayout chooses the pair by
// the same test, and the two must agree or the court would be set on the hidden one.
void CRoomGameStage2::ApplyMapStatics()
{
    const bool guardian = m_room.m_settings[0] == kMatchTypeGuardian;
    SetActive(IdMapImage, !guardian);
    SetActive(IdMapName, !guardian);
    SetActive(IdGuardianMapImage, guardian);
    SetActive(IdGuardianMapName, guardian);
}

void CRoomGameStage2::PlayRoomInfoSound()
{
    switch (m_room.m_settings[0])
    {
    case 0:
        CSoundManager::GetInstance()->PlaySound(SoundRoomBasic, FALSE);
        break;
    case 1:
        CSoundManager::GetInstance()->PlaySound(SoundRoomBattle, FALSE);
        break;
    case 2:
        CSoundManager::GetInstance()->PlaySound(SoundRoomGuardian, FALSE);
        break;
    default:
        break;
    }
}

void CRoomGameStage2::RefreshLayout(bool master)
{
    const int gameType = m_room.m_mode;
    const int matchType = m_room.m_settings[0];
    for (int position = 0; position < PositionCount; ++position)
    {
        // A guardian match gives all places colour 0; otherwise 0 and 2 face 1 and 3.
        if (m_cards[position] != nullptr)
            m_cards[position]->SetTeamColor(matchType == kMatchTypeGuardian ? 0 : (position & 1));
    }
    // Picture and label can differ: game type 2 with match type 1 shows picture 3 and label 1,
    // while game type 0 uses the match type for both. Other combinations leave both at -1, which
    // hides the controls.
    int mode = -1;
    int modeText = -1;
    if (gameType == 0 && matchType >= 0 && matchType <= 2)
        mode = modeText = matchType;
    else if (gameType == kGameTypePet && (matchType == 0 || matchType == 1))
    {
        mode = 3;
        modeText = matchType;
    }
    KepGuiControl* modeImage = GetControl(IdMode);
    KepGuiControl* modeLabel = GetControl(IdModeText);
    for (KepGuiControl* control : { modeImage, modeLabel })
    {
        if (control != nullptr)
            control->SetActive(mode >= 0);
    }
    if (mode >= 0 && modeImage != nullptr)
        modeImage->SetStage(mode);
    if (modeText >= 0 && modeLabel != nullptr)
        modeLabel->SetStage(modeText);
    const bool guardian = matchType == kMatchTypeGuardian;
    for (int id :
         { guardian ? int(IdGuardianMapImage) : int(IdMapImage), guardian ? int(IdGuardianMapName) : int(IdMapName) })
    {
        if (KepGuiControl* control = GetControl(id))
            control->SetStage(m_court);
    }
    // A pet game opens places 2 and 3 whatever the setting says; in other games the cards are
    // enabled only when it is 4.
    const bool fourPlaces = gameType == kGameTypePet || m_room.m_settings[2] == 4;
    for (int position : { 2, 3 })
    {
        if (m_cards[position] != nullptr)
            m_cards[position]->SetEnabled(fourPlaces);
    }
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    for (CGuiCtrlSpectator* observer : m_observers)
    {
        if (observer == nullptr)
            continue;
        observer->SetKickable(master);
        const wchar_t* name = observer->GetCharacter().m_name;
        // An empty slot and the own character get no block box, as there is nobody else there to
        // block.
        const bool named = name[0] != L'\0' && !(current != nullptr && std::wcscmp(name, current->m_name) == 0);
        observer->SetChatBlockVisible(!master && named);
        // Taken from the shared block list each time, so the box is right even after the slot has
        // passed to another user.
        if (!master && named)
            observer->SetChatBlocked(GetChatBlockList().m_users.HasName(name));
    }
}

CGuiPoint CRoomGameStage2::BubbleAnchor(int position) const
{
    // The order follows the positions, not the screen: place 2 is leftmost at 20 and place 3
    // rightmost at 605.
    static const CGuiPoint anchors[PositionCount] = { { 215, 220 }, { 410, 220 }, { 20, 220 }, { 605, 220 } };
    return IsPlayerPosition(position) ? anchors[position] : CGuiPoint();
}

// The own line is recognised by name, using the pet's name for a partner avatar, and its colour
// wins over the special one. Without a match or a local player, the type alone picks the colour.
void CRoomGameStage2::ListChatLine(const wchar_t* name, const wchar_t* text, int type)
{
    if (m_chatListBox == nullptr)
        return;
    TennisGameMgr* match = GetMatch();
    const CTennisPlayer* local = match != nullptr ? match->GetLocalPlayer() : nullptr;
    if (local != nullptr)
    {
        const wchar_t* localName = local->GetControlType() == kControlPartner ? local->GetPetName() : local->GetName();
        if (SameNameIgnoringCase(localName, name))
        {
            m_chatListBox->AddLine(name, text, ColourOwnLine);
            m_chatListBox->ScrollToTop();
            return;
        }
    }
    m_chatListBox->AddLine(name, text, type == ChatSpecial ? ColourSpecialLine : ColourLine);
}

// The empty name marks a line that no user wrote.
void CRoomGameStage2::ListChatLockNotice(const wchar_t* text)
{
    if (m_chatListBox != nullptr)
        m_chatListBox->AddLine(L"", text, ColourChatLock);
}
