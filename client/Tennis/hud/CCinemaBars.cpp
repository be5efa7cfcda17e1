/*
 * Slides two bars in from beyond the top and bottom edges, driven by one shared height that Update
 * grows and Render turns into positions.
 */
#include "client/Tennis/hud/CCinemaBars.h"

#include "client/Tennis/hud/HudDraw.h"

namespace
{
const HudRect kTopBar = { 503, 428, 511, 511 };
const HudRect kBottomBar = { 494, 428, 502, 511 };
}

void CCinemaBars::Show()
{
    m_shown = true;
    m_height = 0.0f;
    m_state = 0;
}

void CCinemaBars::Hide()
{
    m_shown = false;
    m_height = 0.0f;
    m_state = 0;
}

void CCinemaBars::Update(float dt)
{
    if (!m_shown || m_state != 0)
        return;
    // The step is linear: 0.25 seconds adds 17.5, and the clamp below absorbs a long frame.
    m_height += dt * kFullHeight / kSlideTime;
    if (m_height >= kFullHeight)
    {
        m_height = kFullHeight;
        m_state = 1;
    }
}

void CCinemaBars::Render(IKepTextureHandle* texture)
{
    if (!m_shown)
        return;
    // One pixel wider and lower than the screen so no seam shows at the edges.
    DrawHudQuad(texture, kTopBar, 0.0f, m_height - 71.0f, 1025.0f, 70.0f);
    // As the height goes from 0 to 70, this bar rises from 769 to 699.
    DrawHudQuad(texture, kBottomBar, 0.0f, 769.0f - m_height, 1025.0f, 70.0f);
}
