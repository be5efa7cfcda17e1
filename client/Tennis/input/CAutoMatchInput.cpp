#include "client/Tennis/input/CAutoMatchInput.h"

#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/shots/CHitPlanner.h"
#include "client/Tennis/shots/CTennisBall.h"

namespace
{

const int kServing = 0;
const int kRally = 1;
const int kServerRole = 1;
const int kFirstShotButton = 0;
const int kSpecialButton = 2;

}

void CAutoMatchInput::Fill(TennisGameMgr* match, CTennisPlayer* player, float elapsedMs, MatchInputRecord* record)
{
    if (player == nullptr)
        return;
    if (player->GetPlayState() == kServing && player->GetRoundRole() == kServerRole)
    {
        FillServe(elapsedMs, record);
    }
    else
    {
        m_serveStep = kWaitingToToss;
        m_serveMs = 0.0f;
    }
    if (player->GetPlayState() != kRally)
    {
        m_swungAtFlight = false;
        return;
    }
    if (!ShouldSwingAtBall(match, player))
    {
        m_swungAtFlight = false;
        return;
    }
    if (!m_swungAtFlight)
        record->m_shotPressed[player->GetSpecialGauge()->GetValue() > 0 ? kSpecialButton : kFirstShotButton] = 1;
    m_swungAtFlight = true;
}

void CAutoMatchInput::FillServe(float elapsedMs, MatchInputRecord* record)
{
    if (m_serveStep == kServed)
        return;
    m_serveMs += elapsedMs;
    const float delay = m_serveStep == kWaitingToToss ? kTossDelayMs : kReleaseDelayMs;
    if (m_serveMs < delay)
        return;
    record->m_shotPressed[0] = 1;
    m_serveMs = 0.0f;
    m_serveStep = m_serveStep == kWaitingToToss ? kCharging : kServed;
}

bool CAutoMatchInput::ShouldSwingAtBall(TennisGameMgr* match, CTennisPlayer* player)
{
    CTennisBall* ball = match != nullptr && player != nullptr ? match->GetBall(0) : nullptr;
    if (ball == nullptr || !ball->CanBeReturned(player, player->GetDirection()))
        return false;
    uint8_t nearRow = 0;
    return player->GetHitPlanner()->CanReachBall(&nearRow, ball) != CHitPlanner::kNoRow;
}
