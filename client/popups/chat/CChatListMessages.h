#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The chat list's store: the newest 21 messages first, each up to six wrapped lines kept last
// line first, and the index of displayed lines built from them.
class CChatListMessages
{
public:
    enum
    {
        MaxMessages = 21,
        MaxLinesPerMessage = 6,
    };

    struct Message
    {
        std::wstring m_lines[MaxLinesPerMessage];
        int m_lineCount;
        uint32_t m_colour;
    };

    struct LineRef
    {
        int m_message;
        int m_line;
    };

    // wrapped: the text with a line feed at each wrap; its first six lines are kept.
    void Add(const std::wstring& wrapped, uint32_t colour);
    void Clear();

    int GetMessageCount() const { return int(m_messages.size()); }
    const Message& GetMessage(int index) const { return m_messages[index]; }
    int GetLineCount() const { return int(m_index.size()); }
    // Null outside the index.
    const std::wstring* GetLine(int displayIndex, uint32_t* colour) const;

private:
    void RebuildIndex();

    std::deque<Message> m_messages;
    std::vector<LineRef> m_index;
};
