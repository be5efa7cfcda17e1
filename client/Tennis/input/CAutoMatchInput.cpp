/*
 * Plays a player by pressing shot buttons in its input record. Each frame Fill either advances the
 * timed serve through FillServe or, in a rally, asks ShouldSwingAtBall whether to press. Flags
 * kept between frames limit the presses to one per approaching ball, and the return count resets
 * between points. ParseName gives the return limit that a source is built with.
 */
#include "client/Tennis/input/CAutoMatchInput.h"

#include "client/Tennis/match/IMatch.h"
#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"

#include <cstring>

namespace
{

const int kServing = 0;
const int kRally = 1;
const int kServerRole = 1;
const int kServeMotionPhase = 2;
const int kFirstShotButton = 0;
const int kSpecialButton = 2;
const char kAutoName[] = "auto";
const size_t kAutoNameLength = sizeof kAutoName - 1;

}

bool CAutoMatchInput::IsAutoName(const char* name)
{
    // The character after "auto" must end the name or be a colon, so "automatic" is refused. It is
    // read only once the first four have matched, so a shorter name is not overrun.
    return name != nullptr && std::strncmp(name, kAutoName, kAutoNameLength) == 0 &&
           (name[kAutoNameLength] == '\0' || name[kAutoNameLength] == ':');
}

bool CAutoMatchInput::ParseName(const char* name, int* returnLimit, std::string* error)
{
    if (!IsAutoName(name))
    {
        *error = "not an auto source";
        return false;
    }
    const char* digits = name + kAutoNameLength;
    if (*digits == '\0')
    {
        *returnLimit = kNoReturnLimit;
        return true;
    }
    ++digits;
    int limit = 0;
    const char* at = digits;
    // Stopping as soon as the limit passes 9999 keeps the int from overflowing on a long run of
    // digits: "123456" stops at 12345 and is refused below.
    for (; *at >= '0' && *at <= '9' && limit <= kMaxReturnLimit; ++at)
        limit = limit * 10 + (*at - '0');
    if (at == digits || *at != '\0' || limit > kMaxReturnLimit)
    {
        *error = std::string(name) + ": the return limit after \"auto:\" is a number of 0 to " +
                 std::to_string(kMaxReturnLimit);
        return false;
    }
    *returnLimit = limit;
    return true;
}

void CAutoMatchInput::Fill(IMatch* match, CTennisPlayer* player, float elapsedMs, MatchInputRecord* record)
{
    if (player == nullptr)
        return;
    CTennisBall* ball = match != nullptr ? match->GetBall(0) : nullptr;
    if (player->GetPlayState() == kServing || ball == nullptr || !ball->IsInPlay())
        m_returnsThisPoint = 0;
    if (player->GetPlayState() == kServing && player->GetRoundRole() == kServerRole)
    {
        FillServe(player, elapsedMs, record);
    }
    else
    {
        // Leaving the serve clears its progress, so the next serve waits the full toss delay
        // again.
        m_serveStep = kWaitingToToss;
        m_serveMs = 0.0f;
        m_sawServeMotion = false;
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
    const bool withinLimit = m_returnLimit == kNoReturnLimit || m_returnsThisPoint < m_returnLimit;
    if (!m_swungAtFlight && withinLimit)
    {
        record->m_shotPressed[player->GetSpecialGauge()->GetValue() > 0 ? kSpecialButton : kFirstShotButton] = 1;
        ++m_returnsThisPoint;
    }
    // Set even when the return limit held the press back, so the same flight is not considered
    // again. It clears once the ball can no longer be swung at.
    m_swungAtFlight = true;
}

void CAutoMatchInput::FillServe(const CTennisPlayer* player, float elapsedMs, MatchInputRecord* record)
{
    const int phase = player->GetServePhase();
    if (m_serveStep == kServed && phase == kServeMotionPhase)
        m_sawServeMotion = true;
    // The point ended before the serve motion did, so the player is still serving when the next
    // round puts it back at the start of its serve: that serve is played too, not left to the
    // countdown and the gauge's own release.
    if (m_serveStep == kServed && phase == 0 && m_sawServeMotion)
    {
        m_serveStep = kWaitingToToss;
        m_serveMs = 0.0f;
        m_sawServeMotion = false;
    }
    if (m_serveStep == kServed)
        return;
    m_serveMs += elapsedMs;
    const float delay = m_serveStep == kWaitingToToss ? kTossDelayMs : kReleaseDelayMs;
    if (m_serveMs < delay)
        return;
    record->m_shotPressed[0] = 1;
    // The wait restarts from zero and drops any overshoot: with 16 ms frames the toss comes at
    // 1008 ms and the release delay counts from there.
    m_serveMs = 0.0f;
    m_serveStep = m_serveStep == kWaitingToToss ? kCharging : kServed;
}

bool CAutoMatchInput::ShouldSwingAtBall(IMatch* match, CTennisPlayer* player)
{
    CTennisBall* ball = match != nullptr && player != nullptr ? match->GetBall(0) : nullptr;
    if (ball == nullptr || !ball->CanBeReturned(player, player->GetDirection()))
        return false;
    uint8_t nearRow = 0;
    // Only whether a row was found matters here; the near row is discarded.
    return player->GetHitPlanner()->CanReachBall(&nearRow, ball) != CHitPlanner::kNoRow;
}
