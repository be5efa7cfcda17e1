#pragma once

// The quest-room and challenge screens (14 and 18) as the match sees them: they keep a local
// match's score themselves, so the referee scores points and applies point damage through them
// instead of asking the server, and the HUD pass asks them whether the serve gauge shows.
// client/app hands the current one down; with none nothing is scored or applied.
class ILocalMatchScreen
{
public:
    virtual ~ILocalMatchScreen() = default;

    // CQuestRoomStage::ScoreLocalPoint: team 0 or 1 won the point.
    virtual void ScoreLocalPoint(int team) = 0;
    // CQuestRoomStage::ApplyLocalHit: a hit-point change of the player with that id.
    virtual void ApplyLocalHit(int playerId, int change, int sourceId, int cause, float x, float z) = 0;
    // The screen's own switch for the serve gauge.
    virtual bool IsServeGaugeShown() const = 0;
};

// Null while no local-match screen is current.
ILocalMatchScreen* GetLocalMatchScreen();
// Null takes it back; answers the one before.
ILocalMatchScreen* SetLocalMatchScreen(ILocalMatchScreen* screen);
