#pragma once

#include "client/MapMgr/events/EventCommand.h"

#include <cstdint>
#include <string>

// "EVENT_COMMAND_CHANGE_QVM": takes the local player to a cell of another map. On the quest map
// (no server) the map changes here; elsewhere the server is asked (6410). Its "CHANGE_QVM" lines
// give, in turn, the map's name, x and y; the random floors' room entries set a map index instead.
class EventCommandChangeQvm : public EventCommand
{
public:
    EventCommandChangeQvm() : EventCommand(KindChangeQvm), m_changeLines(0), m_mapIndex(-1), m_x(0), m_y(0) {}

    bool Execute() override;

    void SetTarget(int mapIndex, int x, int y);
    const std::string& GetMapName() const { return m_mapName; }
    int GetMapIndex() const { return m_mapIndex; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

protected:
    void ReadArgument(const char* line) override;

private:
    void ChangeMapHere(int mapIndex) const;

    int m_changeLines;
    std::string m_mapName;
    int32_t m_mapIndex;
    int32_t m_x;
    int32_t m_y;
};

// "EVENT_COMMAND_GATE_POINT": an exit of a room template (direction and cell) for the random
// floors' builder; run, it completes at once.
class EventCommandGatePoint : public EventCommand
{
public:
    enum
    {
        East = 0,
        West = 1,
        South = 2,
        North = 3
    };

    EventCommandGatePoint() : EventCommand(KindGatePoint), m_direction(East), m_x(0), m_y(0) {}

    bool Execute() override { return true; }

    int GetDirection() const { return m_direction; }
    void GetPosition(int* x, int* y) const
    {
        *x = m_x;
        *y = m_y;
    }

protected:
    void ReadArgument(const char* line) override;

private:
    int32_t m_direction;
    int32_t m_x;
    int32_t m_y;
};
