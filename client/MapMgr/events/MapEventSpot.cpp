/*
 * Keeps the events of one map cell, passes each frame to a single one of them, and turns the
 * records of a map file into such spots. Update stops at the first event that qualifies, so the
 * lower ones are not even asked for their conditions and make no NPC on that frame. The index it
 * stores is what DrawNameTag goes by later.
 */
#include "client/MapMgr/events/MapEventSpot.h"

#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/files/MapEventDef.h"

#include <cstring>

MapEventSpot::MapEventSpot(IEventMaps* maps)
    : m_maps(maps != nullptr ? maps : GetNoEventMaps()), m_name(), m_col(0), m_row(0), m_selected(-1)
{
}

MapEventSpot::~MapEventSpot()
{
    ClearEvents();
}

void MapEventSpot::SetNameAndCell(const char* name, int col, int row)
{
    // strncpy writes no terminator when the name fills the space it is given, so the last byte is
    // set by hand.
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
    // Counting from the size down to 1 keeps the unsigned index from wrapping below zero: three
    // events are asked as 2, 1, 0, and an empty list is not entered.
    for (size_t index = m_events.size(); index > 0; --index)
    {
        MapEvent* event = m_events[index - 1].get();
        if (event->CheckConditions())
        {
            m_selected = static_cast<int32_t>(index - 1);
            return event->Update(seconds);
        }
    }
    // Event 0 can still show its tag here if its NPC was made earlier; without events, the range
    // test in DrawNameTag stops the draw.
    m_selected = 0;
    return false;
}

void MapEventSpot::DrawNameTag() const
{
    if (m_selected < 0 || m_selected >= GetEventCount())
        return;
    m_events[static_cast<size_t>(m_selected)]->DrawNameTag();
}

// The events and spots a map file defines are built here, above the files that read them.
void MapEventDef::BuildEvent(MapEvent* event, std::vector<EventCommand*>* mapCommands) const
{
    MapEventFields fields;
    fields.m_conditionEnabled = m_conditionEnabled;
    fields.m_talkFlagName = m_talkFlagName;
    for (int slot = 0; slot < 4; ++slot)
    {
        fields.m_slotEnabled[slot] = m_slotEnabled[slot];
        fields.m_threshold[slot] = m_threshold[slot];
    }
    fields.m_npcIndex = m_npcIndex;
    fields.m_npcScale = m_npcScale;
    fields.m_walkOn = m_walkOn;
    fields.m_npcActionKind = m_npcActionKind;
    fields.m_npcActionValues[0] = m_npcActionValues[0];
    fields.m_npcActionValues[1] = m_npcActionValues[1];
    for (const ActionPair& pair : m_npcActionPairs)
        fields.m_npcActionPairs.push_back(EventNpcAction::Pair{ pair.m_value, pair.m_text });
    fields.m_triggerKind = m_triggerKind;
    fields.m_commandLines = m_commandLines;
    event->Build(mapCommands, fields);
}

void MapEventSpotDef::BuildSpot(MapEventSpot* spot, std::vector<EventCommand*>* mapCommands) const
{
    // Set before the events are built, because their trace messages print the spot's name.
    spot->SetNameAndCell(m_name.c_str(), m_col, m_row);
    for (const MapEventDef& definition : m_events)
    {
        MapEvent* event = new MapEvent(spot);
        definition.BuildEvent(event, mapCommands);
        spot->AddEvent(event);
    }
}
