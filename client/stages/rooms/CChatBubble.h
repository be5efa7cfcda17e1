#pragma once

#include <cstdint>
#include <string>

// One chat line shown over a room position until it expires.
class CChatBubble
{
public:
    CChatBubble() : m_position(-1), m_time(0), m_expired(0), m_chatType(0) {}
    CChatBubble(int position, uint32_t time, const wchar_t* text, uint8_t chatType)
        : m_position(position), m_time(time), m_text(text != nullptr ? text : L""), m_expired(0), m_chatType(chatType)
    {
    }

    int32_t m_position;
    // Milliseconds of the clock when the line came.
    uint32_t m_time;
    std::wstring m_text;
    int32_t m_expired;
    uint8_t m_chatType;
};
