#include "client/MapMgr/events/MapEventSpot.h"

#include "client/MapMgr/events/MapEvent.h"

#include <cstring>

MapEventSpot::MapEventSpot() : m_name(), m_col(0), m_row(0), m_selected(-1)
{
}

MapEventSpot::~MapEventSpot()
{
    ClearEvents();
}

void MapEventSpot::SetNameAndCell(const char* name, int col, int row)
{
    std::strncpy(m_name, name != nullptr ? name : "", kNameSize - 1);
    m_name[kNameSize - 1] = '\0';
    m_col = col;
    m_row = row;
}

void MapEventSpot::GetCell(int* col, int* row) const
{
    *col = m_col;
    *row = m_row;
}

void MapEventSpot::AddEvent(MapEvent* event)
{
    m_events.emplace_back(event);
}

void MapEventSpot::ClearEvents()
{
    m_events.clear();
}

bool MapEventSpot::Update(float seconds)
{
    for (size_t index = m_events.size(); index > 0; --index)
    {
        MapEvent* event = m_events[index - 1].get();
        if (event->CheckConditions())
        {
            m_selected = static_cast<int32_t>(index - 1);
            return event->Update(seconds);
        }
    }
    m_selected = 0;
    return false;
}

void MapEventSpot::DrawNameTag() const
{
    if (m_selected < 0 || m_selected >= GetEventCount())
        return;
    m_events[static_cast<size_t>(m_selected)]->DrawNameTag();
}
