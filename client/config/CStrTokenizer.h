#pragma once

#include <cstddef>

// In-place tokenizers over a caller-owned, writable text: each separator after a token is
// overwritten with a terminating zero, and separators that follow it directly are skipped.
class CStrTokenizer
{
public:
    CStrTokenizer() : m_token(nullptr), m_cursor(nullptr) {}

    // The cursor is null (no tokens) for an empty or null text.
    void SetText(char* text);
    // The next token, or null when the text is used up.
    char* NextToken(char separator);

private:
    char* m_token;
    char* m_cursor;
};

class CWStrTokenizer
{
public:
    CWStrTokenizer() : m_token(nullptr), m_cursor(nullptr) {}

    void SetText(wchar_t* text);
    wchar_t* NextToken(wchar_t separator);
    // Stores up to maxCount tokens of text in out and answers how many.
    int Split(wchar_t** out, int maxCount, wchar_t separator, wchar_t* text);

private:
    wchar_t* m_token;
    wchar_t* m_cursor;
};
