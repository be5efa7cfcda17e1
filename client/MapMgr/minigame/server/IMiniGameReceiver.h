#pragma once

class CSendPacket;

// Where the quest map's local server hands its answers: each is built with the game server's
// command number and read in place by the receiver.
class IMiniGameReceiver
{
public:
    virtual ~IMiniGameReceiver() = default;

    // Fish, bait and the start of fishing (11005, 11124, 11125, 11206, 11503, 11505, 11507).
    virtual void OnFishingAnswer(const CSendPacket& answer) = 0;
    // The fruit trees (11306, 11325, 11330).
    virtual void OnTreeAnswer(const CSendPacket& answer) = 0;
};
