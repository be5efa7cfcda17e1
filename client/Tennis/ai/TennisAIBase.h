#pragma once

struct MatchInputRecord;

// A match player's view of the computer control it owns: each frame the control writes the keys a
// human would hold into the player's input record, where a local player's keyboard writes them.
// The player deletes it through this interface.
class TennisAIBase
{
public:
    virtual ~TennisAIBase() {}

    // Back to the control's initial state (a new round, a new match).
    virtual void Reset() = 0;
    // One frame: the input record to fill and the frame time in seconds.
    virtual void Update(MatchInputRecord* input, float seconds) = 0;
    // An inactive control exists but does not drive its player.
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetLevel(int level) = 0;
    // A player left the match: the control stops following it.
    virtual void ForgetPlayer(int playerId) = 0;
};
