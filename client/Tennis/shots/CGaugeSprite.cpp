/*
 * Sets up, fills and draws a layered gauge bar. Setup must come before Update or Render has an
 * effect, and the bar must also be made visible. Update turns elapsed time into a fraction and the
 * fraction into the width of the base layer.
 */
#include "client/Tennis/shots/CGaugeSprite.h"

#include <algorithm>

void CGaugeSprite::Setup(int frozen, int value, const RECT& baseSource, int baseWidth, int baseHeight,
                         const RECT* secondSource, int secondWidth, int secondHeight, const RECT* thirdSource,
                         int thirdWidth, int thirdHeight)
{
    m_frozen = frozen;
    m_value = value;
    m_fraction = 0.0f;
    m_baseWidth = baseWidth;
    m_baseHeight = baseHeight;
    // The base starts at full width although the fraction is 0. The width follows the fraction
    // only from the first Update that passes its checks, so a frozen bar is drawn full.
    m_baseDrawnWidth = static_cast<float>(baseWidth);
    m_base.SetSourceRect(baseSource);
    m_base.SetSize(m_baseDrawnWidth, static_cast<float>(baseHeight));
    m_hasSecond = secondSource != nullptr;
    if (m_hasSecond)
    {
        m_second.SetSourceRect(*secondSource);
        m_second.SetSize(static_cast<float>(secondWidth), static_cast<float>(secondHeight));
    }
    m_hasThird = thirdSource != nullptr;
    if (m_hasThird)
    {
        m_third.SetSourceRect(*thirdSource);
        m_third.SetSize(static_cast<float>(thirdWidth), static_cast<float>(thirdHeight));
    }
    // Puts the layers at the stored position, so SetPosition may be called before Setup.
    SetPosition(m_x, m_y);
    m_setUp = true;
}

void CGaugeSprite::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    m_base.SetPosition(static_cast<float>(x), static_cast<float>(y));
    m_second.SetPosition(static_cast<float>(x), static_cast<float>(y));
    m_third.SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void CGaugeSprite::SetFillDuration(float duration)
{
    m_duration = duration;
    if (duration < 0.01f)
        m_fraction = 1.0f;
}

void CGaugeSprite::SetFraction(float fraction)
{
    m_fraction = std::clamp(fraction, 0.0f, 1.0f);
}

// Position, fill duration and the filling flag survive; a new Setup and SetVisible are needed
// before the bar draws again.
void CGaugeSprite::Reset()
{
    m_setUp = false;
    m_fraction = 0.0f;
    m_visible = false;
}

void CGaugeSprite::Update(float elapsed)
{
    if (!m_setUp || !m_visible || m_frozen != 0 || !m_filling)
        return;
    // A duration too short to divide by is a full bar (SetFillDuration made it one already).
    m_fraction = m_duration >= 0.01f ? std::min(m_fraction + elapsed / m_duration, 1.0f) : 1.0f;
    // At base width 100 and duration 2, a fraction of 0.5 and an elapsed 0.5 give 0.75, so a width
    // of 75.
    m_baseDrawnWidth = static_cast<float>(m_baseWidth) * m_fraction;
    m_base.SetSize(m_baseDrawnWidth, static_cast<float>(m_baseHeight));
}

void CGaugeSprite::Render(IKepTextureHandle* texture)
{
    if (!m_setUp || !m_visible)
        return;
    // The drawing order sets the layering: second, base, third.
    if (m_hasSecond)
        m_second.Render(texture);
    m_base.Render(texture);
    if (m_hasThird)
        m_third.Render(texture);
}
