/*
 * Walks a caller's writable buffer with a single cursor and hands out pointers into it, so pieces
 * live only as long as that buffer and the walk changes the text. The array queries run a
 * tokenizer of their own, convert one piece per output slot and leave the slots past the returned
 * count untouched.
 */
#include "engine/foundation/parsers/KepTokenizer.h"

#include <cstdlib>
#include <cstring>

KepTokenizer::KepTokenizer() : m_token(nullptr), m_cursor(nullptr)
{
}

void KepTokenizer::SetText(char* text)
{
    m_token = nullptr;
    m_cursor = (text != nullptr && text[0] != '\0') ? text : nullptr;
}

char* KepTokenizer::NextToken(char separator)
{
    if (m_cursor == nullptr)
        return nullptr;
    m_token = m_cursor;
    char* end = std::strchr(m_cursor, separator);
    // strchr finds the terminating zero when asked for it, and stepping over it would leave the
    // text; a zero separator therefore takes the rest as one piece.
    if (separator == '\0' || end == nullptr)
    {
        m_cursor = nullptr;
        return m_token;
    }
    *end = '\0';
    m_cursor = end + 1;
    if (*m_cursor == '\0')
        m_cursor = nullptr;
    else
    {
        // Runs collapse here, ahead of the next call: with ',' the text "1,,2" gives "1" and "2",
        // and "1,," ends after "1".
        while (*m_cursor == separator)
            ++m_cursor;
        if (*m_cursor == '\0')
            m_cursor = nullptr;
    }
    return m_token;
}

namespace
{

// Converts up to count tokens of text with convert; returns how many were stored.
template <typename T, typename Convert>
int QueryValues(T* out, int count, char separator, char* text, Convert convert)
{
    if (out == nullptr || text == nullptr)
        return 0;
    KepTokenizer tokenizer;
    tokenizer.SetText(text);
    int stored = 0;
    while (stored < count)
    {
        char* token = tokenizer.NextToken(separator);
        if (token == nullptr)
            break;
        out[stored++] = convert(token);
    }
    return stored;
}

}

int KepTokenizer::QueryInts(int* out, int count, char separator, char* text)
{
    return QueryValues(out, count, separator, text,
                       [](const char* token) { return static_cast<int>(std::strtol(token, nullptr, 0)); });
}

int KepTokenizer::QueryFloats(float* out, int count, char separator, char* text)
{
    return QueryValues(out, count, separator, text,
                       [](const char* token) { return static_cast<float>(std::atof(token)); });
}
