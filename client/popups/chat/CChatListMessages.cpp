/*
 * Stores chat messages newest first and flattens their lines into one display index. Add splits
 * the wrapped text, reverses its lines and rebuilds the index; GetLine looks up a display position
 * there, so position 0 is the last line of the newest message.
 */
#include "client/popups/chat/CChatListMessages.h"

void CChatListMessages::Add(const std::wstring& wrapped, uint32_t colour)
{
    std::wstring pieces[MaxLinesPerMessage];
    int count = 0;
    size_t start = 0;
    while (count < MaxLinesPerMessage)
    {
        const size_t end = wrapped.find(L'\n', start);
        pieces[count++] = wrapped.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    Message message;
    message.m_lineCount = count;
    message.m_colour = colour;
    // Lines A, B, C are stored as C, B, A, so the index, read from the bottom of the chat upwards,
    // runs in one direction.
    for (int piece = 0; piece < count; ++piece)
        message.m_lines[count - 1 - piece] = pieces[piece];
    if (m_messages.size() >= MaxMessages)
        m_messages.pop_back();
    m_messages.push_front(message);
    // Putting a message in front shifts the position of the others, so the old index entries no
    // longer match.
    RebuildIndex();
}

void CChatListMessages::Clear()
{
    m_messages.clear();
    m_index.clear();
}

const std::wstring* CChatListMessages::GetLine(int displayIndex, uint32_t* colour) const
{
    if (displayIndex < 0 || displayIndex >= int(m_index.size()))
        return nullptr;
    const LineRef& ref = m_index[displayIndex];
    const Message& message = m_messages[ref.m_message];
    if (colour != nullptr)
        *colour = message.m_colour;
    return &message.m_lines[ref.m_line];
}

void CChatListMessages::RebuildIndex()
{
    m_index.clear();
    for (int message = 0; message < int(m_messages.size()); ++message)
    {
        for (int line = 0; line < m_messages[message].m_lineCount; ++line)
            m_index.push_back(LineRef{ message, line });
    }
}
