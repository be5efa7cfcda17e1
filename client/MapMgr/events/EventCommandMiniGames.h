#pragma once

#include "client/MapMgr/events/EventCommand.h"

// The commands of the event mini-games: none reads argument lines.

// "EVENT_COMMAND_FISHING": the local player casts toward the spot; without a rod the click sound
// plays and the screen is told (the no-fishing-rod flag).
class EventCommandFishing : public EventCommand
{
public:
    // The sound list's click.
    static const int kNoToolSound = 17;

    EventCommandFishing() : EventCommand(KindFishing) {}

    int Parse(MapEvent* owner, const std::vector<std::string>&, size_t) override { return ParseNoArguments(owner); }
    bool Execute() override;
};

// "EVENT_COMMAND_FISHSPAWN" and "EVENT_COMMAND_FRUITSPAWN": marks for the map's authors; they
// complete at once.
class EventCommandFishSpawn : public EventCommand
{
public:
    EventCommandFishSpawn() : EventCommand(KindFishSpawn) {}

    int Parse(MapEvent* owner, const std::vector<std::string>&, size_t) override { return ParseNoArguments(owner); }
    bool Execute() override { return true; }
};

class EventCommandFruitSpawn : public EventCommand
{
public:
    EventCommandFruitSpawn() : EventCommand(KindFruitSpawn) {}

    int Parse(MapEvent* owner, const std::vector<std::string>&, size_t) override { return ParseNoArguments(owner); }
    bool Execute() override { return true; }
};

// "EVENT_COMMAND_FRUITTREE": the spot's fruit tree, registered as the map is built; run, the
// local player asks to shake it. Without a basket the click sound plays and the screen is told.
class EventCommandFruitTree : public EventCommand
{
public:
    EventCommandFruitTree() : EventCommand(KindFruitTree) {}

    int Parse(MapEvent* owner, const std::vector<std::string>& lines, size_t first) override;
    bool Execute() override;
};
