/*
 * Turns the event definitions into live spots, updates them each frame and answers gate-point
 * queries. The map owns the spots, while the command list holds borrowed pointers to commands the
 * events own, so it is valid only as long as those events live.
 */
#include "client/MapMgr/floor/TileMap.h"

#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/MapEventSpot.h"

void TileMap::BuildEventSpots()
{
    for (const std::unique_ptr<MapEventSpotDef>& definition : m_eventDefinitions)
    {
        std::unique_ptr<MapEventSpot> spot(new MapEventSpot(m_eventMaps));
        // Fills the spot and appends its commands to the shared list. The definitions are not
        // cleared here, so a second call would add everything again.
        definition->BuildSpot(spot.get(), &m_commandList);
        m_eventSpots.push_back(std::move(spot));
    }
}

bool TileMap::UpdateEvents(float seconds)
{
    bool busy = false;
    for (const std::unique_ptr<MapEventSpot>& spot : m_eventSpots)
    {
        // No early exit on a busy spot, since the later ones need their update too.
        if (spot->Update(seconds))
            busy = true;
    }
    return busy;
}

void TileMap::AddEventSpot(MapEventSpot* spot)
{
    // Takes over the raw pointer, which must come from new; the spot's commands do not join the
    // command list here.
    m_eventSpots.emplace_back(spot);
}

MapEventSpot* TileMap::GetEventSpot(int index) const
{
    if (index < 0 || index >= GetEventSpotCount())
        return nullptr;
    return m_eventSpots[static_cast<size_t>(index)].get();
}

void TileMap::DrawNameTags() const
{
    for (const std::unique_ptr<MapEventSpot>& spot : m_eventSpots)
        spot->DrawNameTag();
}

int TileMap::CountGatePoints() const
{
    int count = 0;
    for (const EventCommand* command : m_commandList)
    {
        if (command->GetKind() == EventCommand::KindGatePoint)
            ++count;
    }
    return count;
}

void TileMap::GetGatePoint(int n, int* direction, int* x, int* y) const
{
    int seen = 0;
    for (const EventCommand* command : m_commandList)
    {
        if (command->GetKind() != EventCommand::KindGatePoint)
            continue;
        // Counts gate points alone: in a list of gate, other, gate, n = 1 picks the third command.
        if (seen++ != n)
            continue;
        const EventCommandGatePoint* gate = static_cast<const EventCommandGatePoint*>(command);
        *direction = gate->GetDirection();
        gate->GetPosition(x, y);
        return;
    }
}
