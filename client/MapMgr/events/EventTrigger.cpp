/*
 * Decides whether an event should start, by comparing the cell the local player watches with the
 * cell of the event's spot. The triggers keep a plain pointer to their event and reach the player,
 * the input lock and the spot through it, so the event must outlive them. The action key trigger
 * judges each call afresh, while the step trigger remembers whether the spot was already being
 * watched.
 */
#include "client/MapMgr/events/EventTrigger.h"

#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/data/CMatchSetup.h"
#include "client/input/CPlayerControlInput.h"
#include "engine/include/IKepInput.h"

EventTrigger* EventTrigger::Create(int kind, MapEvent* owner)
{
    switch (kind)
    {
    case KindActionKey:
        return new EventTriggerActionKey(owner);
    case KindStep:
        return new EventTriggerStep(owner);
    case KindNever:
        return new EventTriggerNever(owner);
    case KindAuto:
        return new EventTriggerAuto(owner);
    default:
        return nullptr;
    }
}

bool EventTrigger::GetWatchedCell(int* col, int* row) const
{
    const MapCharacter* player = m_owner->GetMaps()->GetLocalPlayer();
    if (player == nullptr)
        return false;
    if (m_owner->IsWalkOn())
        player->GetCell(col, row);
    else
        player->GetFacingCell(col, row);
    return true;
}

bool EventTrigger::IsWatchingSpot() const
{
    int col = 0;
    int row = 0;
    if (!GetWatchedCell(&col, &row))
        return false;
    int spotCol = 0;
    int spotRow = 0;
    m_owner->GetSpotCell(&spotCol, &spotRow);
    return col == spotCol && row == spotRow;
}

bool EventTriggerActionKey::IsTriggered()
{
    if (m_owner->GetMaps()->IsInputLocked())
        return false;
    IKepInput* keys = GetMatchControls()->GetInput();
    const bool keyDown = keys != nullptr && keys->IsKeyPressed(KEP_KEY_D);
    // The setup's return-point-set flag is the talk-shown flag, its house flag talk-clicked.
    const CMatchSetup* setup = CMatchSetup::GetInstance();
    const bool talkClicked = setup->m_returnPointSet != 0 && setup->m_house != 0;
    if (!keyDown && !talkClicked)
        return false;
    return IsWatchingSpot();
}

bool EventTriggerStep::IsTriggered()
{
    if (!IsWatchingSpot())
    {
        // Also reached when there is no local player, so one who comes back on the spot sets the
        // event off again.
        m_onCell = false;
        return false;
    }
    if (m_onCell)
        return false;
    // Calls that find the player on, on, off and on the spot answer true, false, false and true.
    m_onCell = true;
    return true;
}
