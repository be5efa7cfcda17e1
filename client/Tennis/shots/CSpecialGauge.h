#pragma once

#include "client/gui/windows/CSprite2D.h"

#include <deque>

class IKepTextureHandle;

// A player's special-shot gauge: points fill a bar at a fixed speed, each full bar becomes a mark
// (up to the slot count) and a special shot spends the oldest mark.
class CSpecialGauge
{
public:
    static constexpr float kFullWidth = 228.0f;
    // The bar grows this many pixels per second toward the width the points allow.
    static constexpr float kFillSpeed = 120.0f;
    static constexpr int kMaxSlots = 3;

    void Init();
    void Setup(int slots, int step);
    // Three slots whatever the player holds (the tutorial's gauge).
    void SetFullMode(int step);
    void Add(int points);
    // The number of marks held (not the points).
    int GetValue() const { return static_cast<int>(m_marks.size()); }
    void AddMark(int mark);
    // 0 with the oldest mark spent, -1 when none is held.
    int RemoveMark();
    void Update(float elapsedMs);
    // texture: HUD texture 1.
    void Render(IKepTextureHandle* texture);

    int GetPoints() const { return m_points; }
    int GetStep() const { return m_step; }
    int GetSlotCount() const { return m_slotCount; }
    float GetFill() const { return m_fill; }

private:
    void SetFillWidth(float width);

    int m_points = 0;
    int m_step = 30;
    int m_slotCount = 0;
    float m_fill = 0.0f;
    std::deque<int> m_marks;
    CSprite2D m_icon;
    CSprite2D m_frame;
    CSprite2D m_fillBar;
    CSprite2D m_slot;
    CSprite2D m_firstMark;
    CSprite2D m_smallMark;
};
