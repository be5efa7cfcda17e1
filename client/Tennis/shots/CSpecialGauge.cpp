/*
 * Turns points into marks by way of an animated bar. Add raises the point total, Update lets the
 * bar grow toward the width those points allow, and a full bar clears the points and calls
 * AddMark. RemoveMark takes marks from the front of the same queue that Render draws. Setup
 * empties bar, points and marks together.
 */
#include "client/Tennis/shots/CSpecialGauge.h"

#include <algorithm>

namespace
{
void PlaceSprite(CSprite2D* sprite, int left, int top, int right, int bottom, float width, float height)
{
    RECT source;
    source.left = left;
    source.top = top;
    source.right = right;
    source.bottom = bottom;
    sprite->SetSourceRect(source);
    sprite->SetSize(width, height);
}

// The small marks' places; the first mark has an image and place of its own.
const float kSmallMarkX[] = { 87.0f, 120.0f };
}

void CSpecialGauge::Init()
{
    PlaceSprite(&m_icon, 0, 0, 74, 73, 75.0f, 74.0f);
    m_icon.SetPosition(10.0f, 684.0f);
    PlaceSprite(&m_frame, 75, 27, 296, 73, 222.0f, 47.0f);
    m_frame.SetPosition(85.0f, 711.0f);
    SetFillWidth(m_fill);
    m_fillBar.SetPosition(73.0f, 722.0f);
    PlaceSprite(&m_slot, 297, 27, 330, 60, 34.0f, 34.0f);
    PlaceSprite(&m_firstMark, 0, 193, 49, 242, 50.0f, 50.0f);
    m_firstMark.SetPosition(23.0f, 696.0f);
    PlaceSprite(&m_smallMark, 0, 161, 31, 192, 32.0f, 32.0f);
}

void CSpecialGauge::Setup(int slots, int step)
{
    m_marks.clear();
    m_slotCount = std::clamp(slots, 0, kMaxSlots);
    m_step = step > 0 ? step : 1;
    m_fill = 0.0f;
    m_points = 0;
    SetFillWidth(0.0f);
}

void CSpecialGauge::SetFullMode(int step)
{
    Setup(kMaxSlots, step);
}

void CSpecialGauge::Add(int points)
{
    // Kept on purpose: every call counts one point more than it is given.
    m_points += points + 1;
}

void CSpecialGauge::AddMark(int mark)
{
    if (m_slotCount > 0 && GetValue() < m_slotCount)
        m_marks.push_back(mark);
}

int CSpecialGauge::RemoveMark()
{
    if (m_marks.empty())
        return -1;
    m_marks.pop_front();
    return 0;
}

void CSpecialGauge::Update(float elapsedMs)
{
    if (m_slotCount <= 0 || m_step <= 0)
        return;
    const float allowed = static_cast<float>(m_points) / static_cast<float>(m_step) * kFullWidth;
    // With a step of 30, 15 points allow 15 / 30 * 228 = 114 pixels, which take 0.95 s at 120
    // pixels a second. Points beyond the step are dropped when the bar empties.
    m_fill = std::min(m_fill + elapsedMs * 0.001f * kFillSpeed, allowed);
    SetFillWidth(m_fill);
    if (m_fill < kFullWidth)
        return;
    // A full bar empties even when every slot is taken; the mark is then lost.
    m_fill = 0.0f;
    m_points = 0;
    AddMark(0);
}

void CSpecialGauge::Render(IKepTextureHandle* texture)
{
    m_icon.Render(texture);
    m_frame.Render(texture);
    m_fillBar.Render(texture);
    // One slot fewer than the count is drawn, because the first mark has its place on the icon.
    for (int i = 0; i < m_slotCount - 1; ++i)
    {
        m_slot.SetPosition(86.0f + 34.0f * static_cast<float>(i), 684.0f);
        m_slot.Render(texture);
    }
    for (size_t i = 0; i < m_marks.size(); ++i)
    {
        if (i == 0)
        {
            m_firstMark.Render(texture);
            continue;
        }
        // The limit of kMaxSlots marks keeps this index at 0 or 1; a higher limit needs more
        // entries in kSmallMarkX.
        m_smallMark.SetPosition(kSmallMarkX[i - 1], 684.0f);
        m_smallMark.Render(texture);
    }
}

void CSpecialGauge::SetFillWidth(float width)
{
    PlaceSprite(&m_fillBar, 75, 0, 75 + static_cast<int>(width), 26, width, 25.0f);
}
