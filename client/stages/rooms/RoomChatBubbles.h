#pragma once

#include "client/gui/windows/CGuiTextLabel.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The last line of each of the first sixteen speakers of a room where people walk (the chat room,
// the house room), drawn as a bubble over the speaker's head for ten seconds.
class RoomChatBubbles
{
public:
    enum
    {
        Slots = 16,
        LifeMs = 10000,
        WidthLimit = 150,
        LineUnits = 21,
        LineHeight = 13,
        HalfWidthCap = 75,
    };

    // A bubble stands half its width (7 pixels a character, at most 75) left of the head and a
    // line higher for every 21 characters beyond the first line.
    struct Offset
    {
        int m_halfWidth;
        int m_extraLines;
    };
    static Offset Place(size_t units);

    explicit RoomChatBubbles(int alpha);

    // The bubble box's image and text colour, once the room's textures are there.
    void Load();
    void Release() { m_label.ReleaseTexture(); }
    void Clear();
    // A slot outside the sixteen keeps no line.
    void SetLine(int slot, const std::wstring& text, uint32_t now);
    const std::wstring& GetLine(int slot) const;
    uint32_t GetTime(int slot) const;
    // Draws the slot's line over a head at (x, y) while it is younger than ten seconds.
    void Draw(int slot, float headX, float headY, uint32_t now);
    const CGuiTextLabel& GetLabel() const { return m_label; }

private:
    int m_alpha;
    CGuiTextLabel m_label;
    std::wstring m_lines[Slots];
    uint32_t m_times[Slots];
};
