/*
 * Cuts a text into tokens in place, with one template serving both narrow and wide characters.
 * SetText points the cursor at the text, and each NextToken ends a token with a zero and moves the
 * cursor on. The tokens point into the caller's text, so it has to outlive them.
 */
#include "client/config/CStrTokenizer.h"

namespace
{

template <typename Unit>
Unit* NextTokenOf(Unit** token, Unit** cursor, Unit separator)
{
    if (*cursor == nullptr)
        return nullptr;
    *token = *cursor;
    // A separator at the very start is not skipped: ",a" yields an empty token and then "a".
    Unit* found = *cursor;
    while (*found != 0 && *found != separator)
        ++found;
    if (*found == 0)
    {
        *cursor = nullptr;
        return *token;
    }
    *found = 0;
    Unit* next = found + 1;
    // A single separator at the end adds no token, so "a," yields only "a".
    if (*next == 0)
    {
        *cursor = nullptr;
        return *token;
    }
    // Kept: runs of separators are skipped only up to the text's end, so "a,," yields "a" and
    // then one empty token.
    while (*next == separator)
        ++next;
    *cursor = next;
    return *token;
}

}

void CStrTokenizer::SetText(char* text)
{
    m_token = nullptr;
    m_cursor = text != nullptr && text[0] != '\0' ? text : nullptr;
}

char* CStrTokenizer::NextToken(char separator)
{
    return NextTokenOf(&m_token, &m_cursor, separator);
}

void CWStrTokenizer::SetText(wchar_t* text)
{
    m_token = nullptr;
    m_cursor = text != nullptr && text[0] != L'\0' ? text : nullptr;
}

wchar_t* CWStrTokenizer::NextToken(wchar_t separator)
{
    return NextTokenOf(&m_token, &m_cursor, separator);
}

// Once maxCount tokens are stored the cursor stays where it is, so NextToken can fetch the rest.
int CWStrTokenizer::Split(wchar_t** out, int maxCount, wchar_t separator, wchar_t* text)
{
    SetText(text);
    int count = 0;
    while (out != nullptr && count < maxCount)
    {
        wchar_t* token = NextToken(separator);
        if (token == nullptr)
            break;
        out[count++] = token;
    }
    return count;
}
