/*
 * Supplies the shared room base class with a layout table and with the parts of the look that
 * differ in this layout. The overrides turn the room's settings and the client configuration into
 * which controls show and which picture each one holds. The base class keeps the cards and the
 * room record that they read.
 */
#include "client/stages/rooms/CRoomGameStage.h"

#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/popups/room/CGuiCtrlRoomCharCard.h"
#include "client/sound/CSoundManager.h"

namespace
{

const GuiControlBinding kBindings[CRoomGameStage::BindingCount] = {
    { 0, "stGold", 0 },
    { 1, "stNotice", 0 },
    { 2, "btBack", 1 },
    { 3, "btRoomOption", 1 },
    { 4, "stLevelRange", 0 },
    { 5, "stRoomName", 0 },
    { 6, "stLock", 0 },
    { 7, "stGameType", 0 },
    { 8, "stGameTypeTXT", 0 },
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
    { 21, "imeChat", 8 },
    { 22, "btChatTo", 1 },
    { 23, "btMessenger", 1 },
    { 24, "stMessengerNotify", 0 },
};

const CRoomGameStageBase::Layout kLayout = {
    "Gui_RoomGame.xml",
    kBindings,
    CRoomGameStage::BindingCount,
    CRoomGameStage::IdChatEdit,
    CRoomGameStage::IdChatTo,
    CRoomGameStage::IdMessenger,
    CRoomGameStage::IdMessengerNotify,
    4,
    false,
    false,
};

const int kGameTypePet = 2;
const int kMatchTypeGuardian = 2;

}

CRoomGameStage::CRoomGameStage() : CRoomGameStageBase(kLayout)
{
}

void CRoomGameStage::OnCreated()
{
    for (int position = 0; position < PositionCount; ++position)
    {
        if (m_cards[position] == nullptr)
            continue;
        m_cards[position]->SetSlotIndex(position);
        // The lowest bit splits the places into two teams: 0 and 2 against 1 and 3.
        m_cards[position]->SetTeamColor(position & 1);
    }
    Refresh();
}

// The guardian picture and name need both the configuration switch and match type 2. Otherwise the
// ordinary pair shows, so the two pairs are never active together.
void CRoomGameStage::ApplyMapStatics()
{
    const bool guardian = g_clientConfig.m_enableGuardianGame != 0 && m_room.m_settings[0] == kMatchTypeGuardian;
    SetActive(IdMapImage, !guardian);
    SetActive(IdMapName, !guardian);
    SetActive(IdGuardianMapImage, guardian);
    SetActive(IdGuardianMapName, guardian);
}

void CRoomGameStage::PlayRoomInfoSound()
{
    // Only match type 1 has its own sound here; every other type gets the basic one.
    CSoundManager::GetInstance()->PlaySound(m_room.m_settings[0] == 1 ? SoundRoomBattle : SoundRoomBasic, FALSE);
}

void CRoomGameStage::RefreshLayout(bool)
{
    const int gameType = m_room.m_mode;
    const int matchType = m_room.m_settings[0];
    const bool singles = g_clientContext.IsSinglesMatch();
    // Minus one means the combination has no picture, and both mode controls are then hidden.
    // Otherwise it is the stage they show: game type 0 with match type 1 gives 2 for singles and 3
    // if not.
    int element = -1;
    if (gameType == 0 && matchType == 0)
        element = singles ? 0 : 1;
    else if (gameType == 0 && matchType == 1)
        element = singles ? 2 : 3;
    else if (gameType == kGameTypePet && matchType == 0)
        element = 4;
    else if (gameType == kGameTypePet && matchType == 1)
        element = 5;
    for (int id : { int(IdMode), int(IdModeText) })
    {
        KepGuiControl* control = GetControl(id);
        if (control == nullptr)
            continue;
        control->SetActive(element >= 0);
        if (element >= 0)
            control->SetStage(element);
    }
    // Has to be the same test as in ApplyMapStatics, or the court would be set on the hidden pair.
    const bool guardian = g_clientConfig.m_enableGuardianGame != 0 && matchType == kMatchTypeGuardian;
    for (int id :
         { guardian ? int(IdGuardianMapImage) : int(IdMapImage), guardian ? int(IdGuardianMapName) : int(IdMapName) })
    {
        if (KepGuiControl* control = GetControl(id))
            control->SetStage(m_court);
    }
    // A pet game shows places 2 and 3 whatever the setting says; other games show them only when
    // it is 4.
    const bool fourPlaces = gameType == kGameTypePet || m_room.m_settings[2] == 4;
    for (int position : { 2, 3 })
    {
        if (m_cards[position] != nullptr)
            m_cards[position]->Show(fourPlaces);
    }
}

CGuiPoint CRoomGameStage::BubbleAnchor(int position) const
{
    // Indexed by position, so the order must follow the cards; a position outside the range gets a
    // default point.
    static const CGuiPoint anchors[PositionCount] = { { 260, 264 }, { 664, 264 }, { 60, 235 }, { 864, 235 } };
    return IsPlayerPosition(position) ? anchors[position] : CGuiPoint();
}
