#pragma once

#include "client/gui/windows/CSprite2D.h"
#include "engine/include/KepPlatform.h"

class IKepEngine;
class IKepTextureHandle;

// The local player's serve power bar: it fills over the charge time for a number of cycles,
// grades a release inside the last window of a fill, then holds, fades and hides itself; and the
// aim marker on the far court the player steers while charging.
class CServeGauge
{
public:
    static constexpr float kBarFullHeight = 96.0f;
    static constexpr float kHoldSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.7f;
    // The aim marker's speed in court units per second.
    static constexpr float kAimSpeed = 70.0f;

    CServeGauge();

    void LoadTextures();
    void Setup(float powerMax, float powerMin, float chargeTime, float window, int cycles);
    // true starts a charge, false releases it.
    void Reset(bool start);
    bool IsReleased() const { return m_released; }
    // 2 when the release fell inside the grading window, else 0.
    int GetChargeState() const { return m_chargeState; }
    float GetPower();
    D3DXVECTOR3 GetAimPoint() const { return m_aimPoint; }
    void UpdateAimMarker(float elapsedMs, float axisX, float axisZ, const D3DXVECTOR3& playerPosition);
    void Update(float elapsedMs);
    // texture: HUD texture 2; screenPoint: the local player's screen projection, null without one.
    void Render(IKepTextureHandle* texture, const D3DXVECTOR3* screenPoint);
    void DrawAimMarker(IKepEngine* engine) const;

    bool IsShown() const { return m_shown; }
    bool IsCharging() const { return m_charging; }
    float GetFraction() const { return m_fraction; }
    float GetBarHeight() const { return m_barHeight; }
    int GetCycleCount() const { return m_cycleCount; }
    float GetChargeTime() const { return m_chargeTime; }
    float GetWindow() const { return m_window; }
    int GetCycles() const { return m_cycles; }
    float GetPowerMax() const { return m_powerMax; }
    float GetPowerMin() const { return m_powerMin; }
    float GetFade() const { return m_fade; }

private:
    void SetBarHeight(float height);
    void OnCycleEnd();
    void SetAlpha(float alpha);

    CSprite2D m_frame;
    CSprite2D m_bar;
    bool m_shown = false;
    bool m_charging = false;
    bool m_released = false;
    float m_powerMax = 10.0f;
    float m_powerMin = 0.0f;
    float m_chargeTime = 5.0f;
    float m_window = 1.0f;
    int m_cycles = 2;
    float m_fraction = 0.0f;
    float m_barHeight = 0.0f;
    int m_cycleCount = 0;
    float m_lastPower = 0.0f;
    bool m_holding = true;
    float m_holdTimer = 0.0f;
    float m_fade = 0.0f;
    bool m_aimPlaced = false;
    D3DXVECTOR3 m_aimPoint{ 0, 0, 0 };
    int m_chargeState = 0;
};
