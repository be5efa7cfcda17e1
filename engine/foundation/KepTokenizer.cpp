/*
 * Cuts a text into tokens in place: NextToken overwrites the separator after a token with a zero
 * and returns a pointer into the caller's buffer, so the text must be writable and outlive its
 * tokens. SetText comes first; QueryInts and QueryFloats do both steps and return how many numbers
 * they stored.
 */
#include "KepTokenizer.h"

#include <cstdlib>
#include <cstring>

KepTokenizer::KepTokenizer()
    : m_token(nullptr)
    , m_cursor(nullptr)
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
    // strchr finds the terminator when asked for a zero, so that separator takes the whole rest
    // instead of stepping past the end.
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
        // Runs collapse: "a,,b" gives "a" and "b", though ",a" still gives an empty token first.
        while (*m_cursor == separator)
            ++m_cursor;
        if (*m_cursor == '\0')
            m_cursor = nullptr;
    }
    return m_token;
}

int KepTokenizer::QueryInts(int* out, int count, char separator, char* text)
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
        // Base 0 reads "0x10" as 16 and "010" as 8; a token without a number stores 0 and still
        // counts.
        out[stored++] = static_cast<int>(std::strtol(token, nullptr, 0));
    }
    return stored;
}

int KepTokenizer::QueryFloats(float* out, int count, char separator, char* text)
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
        out[stored++] = static_cast<float>(std::atof(token));
    }
    return stored;
}
