#pragma once

// The match manager's players as the account sees them: a new character list drops the
// characters the menus and rooms showed. client/app hands the match's down at start-up; without
// one there is no match and nothing to drop.
class IMatchRoster
{
public:
    virtual ~IMatchRoster() = default;

    // Nothing while no match manager exists.
    virtual void RemoveAllPlayers() = 0;
};
