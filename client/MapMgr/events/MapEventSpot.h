#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IEventMaps;
class MapEvent;

// A cell of a map where things happen: its events, of which the highest-numbered whose
// conditions hold is the one that runs (and whose NPC shows its name tag).
class MapEventSpot
{
public:
    static const int kNameSize = 256;

    // What its events ask of the maps; null gives the stand-in.
    explicit MapEventSpot(IEventMaps* maps = nullptr);
    ~MapEventSpot();

    // The name is cut to 255 characters.
    void SetNameAndCell(const char* name, int col, int row);
    const char* GetName() const { return m_name; }
    IEventMaps* GetMaps() const { return m_maps; }
    void GetCell(int* col, int* row) const;
    // The spot owns the event from here on.
    void AddEvent(MapEvent* event);
    void ClearEvents();
    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    MapEvent* GetEvent(int index) const { return m_events[static_cast<size_t>(index)].get(); }
    // -1 before the first update, 0 when no event qualified.
    int GetSelectedEvent() const { return m_selected; }

    // One frame: the selected event's update; true while it is busy with a command.
    bool Update(float seconds);
    void DrawNameTag() const;

private:
    MapEventSpot(const MapEventSpot&) = delete;
    MapEventSpot& operator=(const MapEventSpot&) = delete;

    IEventMaps* m_maps;
    char m_name[kNameSize];
    std::vector<std::unique_ptr<MapEvent>> m_events;
    int32_t m_col;
    int32_t m_row;
    int32_t m_selected;
};
