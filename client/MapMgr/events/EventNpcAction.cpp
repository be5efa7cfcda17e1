/*
 * Makes an event's NPC action for a kind number and carries out the wandering one, which gives the
 * NPC a freshly drawn heading on each call.
 */
#include "client/MapMgr/events/EventNpcAction.h"

#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/objects/MapNpc.h"

#include <cstdlib>

EventNpcAction* EventNpcAction::Create(int kind)
{
    if (kind == KindWander)
        return new EventNpcActionWander;
    if (kind >= 0 && kind <= 3)
        return new EventNpcAction(kind);
    return nullptr;
}

void EventNpcAction::Init(MapEvent* owner, float first, float second, const std::vector<Pair>& pairs)
{
    m_owner = owner;
    m_values[0] = first;
    m_values[1] = second;
    m_pairs = pairs;
}

void EventNpcActionWander::Act(float)
{
    static const float kDirections[8][2] = { { -1, 0 },  { 1, 0 },  { 0, -1 }, { 0, 1 },
                                             { -1, -1 }, { -1, 1 }, { 1, -1 }, { 1, 1 } };
    // Drawn before the NPC is looked up, so the C generator moves on even when no heading is
    // given.
    int draw = std::rand() % 8;
    if (draw < 0)
        draw += 8;
    MapNpc* npc = m_owner != nullptr ? m_owner->GetNpc() : nullptr;
    if (npc == nullptr || m_owner->IsWalkOn())
        return;
    // Draw 4, for example, gives -1, 0, -1; the diagonals are not scaled to length 1.
    const MapNpcHeading heading = { kDirections[draw][0], 0.0f, kDirections[draw][1], 1 };
    npc->SetHeading(&heading);
}
