/*
 * Times the serve's power bar and places the aim marker. Reset(true) starts a charge, Update fills
 * the bar from the elapsed time, and Reset(false) freezes the fraction that GetPower turns into
 * power. After that Update holds the bar and then fades it, and Render hides it once the fade is
 * complete. Setup leaves the gauge released, so a charge needs Reset(true) after it.
 */
#include "client/Tennis/shots/CServeGauge.h"

#include "client/Tennis/court/GroundDrawing.h"

#include <algorithm>

namespace
{
RECT MakeRect(int left, int top, int right, int bottom)
{
    RECT rect;
    rect.left = left;
    rect.top = top;
    rect.right = right;
    rect.bottom = bottom;
    return rect;
}
}

CServeGauge::CServeGauge()
{
    LoadTextures();
}

void CServeGauge::LoadTextures()
{
    m_frame.SetSourceRect(MakeRect(402, 1, 506, 223));
    m_frame.SetSize(105.0f, 223.0f);
    SetBarHeight(m_barHeight);
}

void CServeGauge::Setup(float powerMax, float powerMin, float chargeTime, float window, int cycles)
{
    Reset(false);
    m_powerMax = powerMax;
    m_powerMin = powerMin;
    m_chargeTime = chargeTime;
    m_window = window;
    m_cycles = cycles;
    m_cycleCount = 0;
    m_fraction = 0.0f;
}

void CServeGauge::Reset(bool start)
{
    if (!start)
    {
        m_released = true;
        m_charging = false;
        // A charge time of 0 or less has no window to grade: only a full bar counts.
        const float gradeFrom = m_chargeTime > 0.0f ? (m_chargeTime - m_window) / m_chargeTime : 1.0f;
        // With a charge time of 5 and a window of 1 the grade starts at (5 - 1) / 5 = 0.8, so a
        // release at 0.85 gives state 2 and one at 0.7 gives 0.
        m_chargeState = m_fraction >= gradeFrom ? 2 : 0;
        return;
    }
    m_fade = 0.0f;
    m_released = false;
    m_fraction = 0.0f;
    m_cycleCount = 0;
    SetBarHeight(0.0f);
    m_aimPlaced = false;
    m_holdTimer = 0.0f;
    m_chargeState = 0;
    m_shown = true;
    m_charging = true;
    m_holding = true;
    SetAlpha(1.0f);
}

float CServeGauge::GetPower()
{
    m_lastPower = m_powerMin + (m_powerMax - m_powerMin) * m_fraction;
    return m_lastPower;
}

void CServeGauge::UpdateAimMarker(float elapsedMs, float axisX, float axisZ, const D3DXVECTOR3& playerPosition)
{
    if (!m_shown)
        return;
    const bool nearHalf = playerPosition.z < 0.0f;
    if (!m_aimPlaced)
    {
        m_aimPlaced = true;
        // The marker starts diagonally across from the server: a player at x 10, z -60 gets x -10,
        // z 59.8. The clamps below keep it on that side of the far half.
        m_aimPoint = D3DXVECTOR3(-playerPosition.x, 0.0f, nearHalf ? 59.8f : -59.8f);
    }
    // The far court is seen from the other end when the player stands on the +z half.
    const float step = elapsedMs * 0.001f * kAimSpeed * (nearHalf ? 1.0f : -1.0f);
    m_aimPoint.x += step * axisX;
    m_aimPoint.z += step * axisZ;
    if (playerPosition.x > 0.0f)
        m_aimPoint.x = std::clamp(m_aimPoint.x, -45.0f, -3.0f);
    else
        m_aimPoint.x = std::clamp(m_aimPoint.x, 3.0f, 45.0f);
    if (nearHalf)
        m_aimPoint.z = std::clamp(m_aimPoint.z, 28.0f, 60.0f);
    else
        m_aimPoint.z = std::clamp(m_aimPoint.z, -60.0f, -28.0f);
}

void CServeGauge::Update(float elapsedMs)
{
    if (!m_shown)
        return;
    const float seconds = elapsedMs * 0.001f;
    if (!m_released)
    {
        // A charge time of 0 or less fills the bar at once rather than dividing by it.
        m_fraction = m_chargeTime > 0.0f ? m_fraction + seconds / m_chargeTime : 1.0f;
        const bool cycleEnded = m_fraction >= 1.0f;
        if (cycleEnded)
            m_fraction = 1.0f;
        SetBarHeight(kBarFullHeight * m_fraction);
        if (cycleEnded)
            OnCycleEnd();
        return;
    }
    if (m_holding)
    {
        m_holdTimer += seconds / kHoldSeconds;
        if (m_holdTimer >= 1.0f)
            m_holding = false;
        return;
    }
    m_fade = std::min(m_fade + seconds / kFadeSeconds, 1.0f);
    SetAlpha(1.0f - m_fade);
}

void CServeGauge::Render(IKepTextureHandle* texture, const D3DXVECTOR3* screenPoint)
{
    if (!m_shown || screenPoint == nullptr || screenPoint->z < 0.0f || screenPoint->z > 1.0f)
        return;
    m_frame.SetPosition(screenPoint->x + 30.0f, screenPoint->y - 250.0f);
    m_frame.Render(texture);
    if (m_barHeight > 0.01f)
    {
        // Subtracting the height keeps the bar's foot fixed 52 above the projected point while its
        // top rises.
        m_bar.SetPosition(screenPoint->x + 75.0f, screenPoint->y - 52.0f - m_barHeight);
        m_bar.Render(texture);
    }
    if (m_released && m_fade >= 1.0f)
        m_shown = false;
}

void CServeGauge::DrawAimMarker(IKepEngine* engine) const
{
    if (!m_shown || engine == nullptr)
        return;
    DrawGroundQuad(engine, D3DXVECTOR3(m_aimPoint.x, 1.0f, m_aimPoint.z), 5.0f, D3DCOLOR_ARGB(255, 255, 63, 255));
}

void CServeGauge::SetBarHeight(float height)
{
    m_barHeight = height;
    const int texels = static_cast<int>(height);
    // The lower edge stays at 96 and the upper one moves: a height of 48 takes texture rows 48 to
    // 96, so the image is uncovered from its foot and not squeezed.
    m_bar.SetSourceRect(MakeRect(384, 96 - texels, 399, 96));
    m_bar.SetSize(16.0f, height);
}

void CServeGauge::OnCycleEnd()
{
    ++m_cycleCount;
    m_fraction = 0.0f;
    SetBarHeight(0.0f);
    // A charge that runs through its last cycle releases itself with the fraction already back at
    // 0, so GetPower then returns the minimum.
    if (m_cycleCount > m_cycles - 1)
        Reset(false);
}

void CServeGauge::SetAlpha(float alpha)
{
    m_frame.SetAlpha(alpha);
    m_bar.SetAlpha(alpha);
}
