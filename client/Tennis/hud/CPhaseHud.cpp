/*
 * Draws a caption in two of the match's phases and times a third: OnPhaseChange zeroes the clock,
 * and Update advances it only while the match reports the entrance phase.
 */
#include "client/Tennis/hud/CPhaseHud.h"

#include "client/Tennis/match/IMatch.h"

namespace
{
const HudRect kWaitCaption = { 0, 391, 271, 452 };
const HudRect kIntroCaption = { 0, 453, 135, 509 };
}

void CPhaseHud::Setup()
{
    m_setUp = true;
}

void CPhaseHud::OnPhaseChange(int phase)
{
    if (phase == IMatch::kPhaseEntrance)
        m_entranceTime = 0.0f;
}

void CPhaseHud::Update(float seconds)
{
    const int phase = m_match->GetPhase();
    if (phase != IMatch::kPhaseEntrance)
        return;
    m_entranceTime += seconds;
    // Past the limit the call repeats on each update for as long as the match stays in this phase.
    if (m_entranceTime >= kEntranceLimit)
        m_match->OnEntranceTimeout();
}

void CPhaseHud::Render()
{
    if (!m_setUp)
        return;
    const int phase = m_match->GetPhase();
    if (phase == IMatch::kPhaseWaitIntro)
        DrawHudQuad(m_match->GetHudTexture(2), kWaitCaption, 752.0f, 0.0f, 272.0f, 62.0f);
    else if (phase == IMatch::kPhaseIntro)
        DrawHudQuad(m_match->GetHudTexture(2), kIntroCaption, 752.0f, 6.0f, 136.0f, 57.0f);
}
