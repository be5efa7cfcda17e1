#pragma once

class CTennisPlayer;
class IMatch;
struct MatchInputRecord;

// What drives a player in place of the keyboard in an automated run (KORVEL_MATCH_INPUT, or a
// test): each frame it fills that player's input record.
class IMatchInputSource
{
public:
    virtual ~IMatchInputSource() = default;

    // The record arrives zeroed; elapsedMs is the frame time the match runs with (0 while paused).
    virtual void Fill(IMatch* match, CTennisPlayer* player, float elapsedMs, MatchInputRecord* record) = 0;
};
