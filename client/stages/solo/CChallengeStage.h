#pragma once

#include "client/stages/solo/CQuestRoomStage.h"

// Stage 18, the challenge: the quest room's local match against a location's opponent, reached
// from the single-player map's challenge popup; its back button hidden, the second name kept in
// its result, back to the single-player map (17) after the match with the quest log asked for
// again.
class CChallengeStage : public CQuestRoomStage
{
public:
    CChallengeStage() : CQuestRoomStage(KindChallenge) {}
};
