/*
 * Reads the player's AI, if any, with neutral defaults without one; the speed bonus is also zero
 * while the AI is disabled.
 */
#include "client/Tennis/players/CTennisPlayer.h"

#include "client/Tennis/ai/TennisAIBase.h"

float CTennisPlayer::GetAIArrivalEstimate() const
{
    return m_ai != nullptr ? m_ai->GetArrivalEstimate() : 0.0f;
}

bool CTennisPlayer::GetAICanTake() const
{
    return m_ai != nullptr ? m_ai->CanTake() : true;
}

float CTennisPlayer::GetAIBallSpeedBonus() const
{
    return m_ai != nullptr && m_ai->IsEnabled() ? m_ai->GetLevelParams().m_ballSpeedFactor : 0.0f;
}
