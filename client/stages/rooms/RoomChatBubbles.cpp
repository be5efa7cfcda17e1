/*
 * Holds one chat line and its time per speaker slot and turns a fresh one into a bubble over a
 * head. SetLine overwrites text and time together; Draw tests both against the caller's clock,
 * then shifts the label by what Place works out.
 */
#include "client/stages/rooms/RoomChatBubbles.h"

#include "client/gui/windows/CGuiRect.h"

#include <algorithm>

RoomChatBubbles::Offset RoomChatBubbles::Place(size_t units)
{
    Offset offset;
    const int length = int(std::min<size_t>(units, 0x7FFF));
    // 0, 1 and 2 extra lines for exactly 21, 42 and 63 units.
    offset.m_extraLines = length == 0 ? 0 : (length - 1) / LineUnits;
    // Integer maths: 10 characters give 35, 21 give 73, and 22 or more take the cap of 75.
    offset.m_halfWidth = length <= LineUnits ? 7 * length / 2 : int(HalfWidthCap);
    return offset;
}

RoomChatBubbles::RoomChatBubbles(int alpha) : m_alpha(alpha), m_times()
{
    m_label.SetWidthLimit(WidthLimit);
}

void RoomChatBubbles::Load()
{
    m_label.SetImage("BubbleBox_Back");
    m_label.SetWidthLimit(WidthLimit);
    m_label.SetTextColor(0xFF000000);
}

void RoomChatBubbles::Clear()
{
    for (int slot = 0; slot < Slots; ++slot)
    {
        m_lines[slot].clear();
        m_times[slot] = 0;
    }
}

void RoomChatBubbles::SetLine(int slot, const std::wstring& text, uint32_t now)
{
    if (slot < 0 || slot >= Slots)
        return;
    m_lines[slot] = text;
    m_times[slot] = now;
}

const std::wstring& RoomChatBubbles::GetLine(int slot) const
{
    static const std::wstring none;
    return slot >= 0 && slot < Slots ? m_lines[slot] : none;
}

uint32_t RoomChatBubbles::GetTime(int slot) const
{
    return slot >= 0 && slot < Slots ? m_times[slot] : 0;
}

void RoomChatBubbles::Draw(int slot, float headX, float headY, uint32_t now)
{
    // The unsigned difference stays right when the millisecond clock wraps past zero. Clear leaves
    // an empty text, so its time of 0 is not taken for a young line.
    if (slot < 0 || slot >= Slots || m_lines[slot].empty() || now - m_times[slot] >= uint32_t(LifeMs))
        return;
    const Offset offset = Place(m_lines[slot].size());
    const CGuiPoint at(int(headX) - offset.m_halfWidth, int(headY) - offset.m_extraLines * LineHeight);
    m_label.Render(at, m_lines[slot].c_str(), m_alpha);
}
