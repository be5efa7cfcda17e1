#pragma once

#include "client/gui/windows/CSprite2D.h"

class IKepTextureHandle;

// A fill bar of up to three sprite layers at one position: the base grows in width over the
// fill duration, an optional second layer is drawn under it and an optional third over it.
class CGaugeSprite
{
public:
    // frozen non-zero stops the growth; value is kept and not read. A null second or third
    // source leaves that layer out.
    void Setup(int frozen, int value, const RECT& baseSource, int baseWidth, int baseHeight, const RECT* secondSource,
               int secondWidth, int secondHeight, const RECT* thirdSource, int thirdWidth, int thirdHeight);
    void SetPosition(int x, int y);
    // Below 0.01 the bar is full at once.
    void SetFillDuration(float duration);
    void SetFilling(bool filling) { m_filling = filling; }
    void SetFraction(float fraction);
    void SetVisible(bool visible) { m_visible = visible; }
    void Reset();
    // elapsed in the unit of the fill duration.
    void Update(float elapsed);
    void Render(IKepTextureHandle* texture);

    bool IsSetUp() const { return m_setUp; }
    bool IsVisible() const { return m_visible; }
    float GetFraction() const { return m_fraction; }
    float GetBaseDrawnWidth() const { return m_baseDrawnWidth; }
    int GetValue() const { return m_value; }

private:
    bool m_setUp = false;
    bool m_filling = false;
    bool m_visible = false;
    int m_frozen = 0;
    int m_value = 0;
    float m_fraction = 0.0f;
    float m_duration = 1.0f;
    int m_baseWidth = 0;
    int m_baseHeight = 0;
    float m_baseDrawnWidth = 0.0f;
    bool m_hasSecond = false;
    bool m_hasThird = false;
    int m_x = 0;
    int m_y = 0;
    CSprite2D m_base;
    CSprite2D m_second;
    CSprite2D m_third;
};
