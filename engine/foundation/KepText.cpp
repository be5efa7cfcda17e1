/*
 * Bounded copying, appending and formatting of narrow and wide text, plus slash conversion in
 * place. Sizes count characters including the terminator, and the functions that take one return
 * false when the text was cut or there is no buffer. The append functions measure what the buffer
 * holds, then hand the remaining room to the copy or format function.
 */
#include "engine/include/KepText.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

bool KepCopyText(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = "";
    size_t length = std::strlen(text);
    // "abcdef" into 4 cells copies 3, leaving "abc" and a false result.
    size_t copied = length < size ? length : size - 1;
    // A move rather than a copy, so text may overlap out.
    std::memmove(out, text, copied);
    out[copied] = '\0';
    return copied == length;
}

bool KepCopyTextPrefixW(wchar_t* out, size_t size, const wchar_t* text, size_t maxUnits)
{
    if (out == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = L"";
    size_t length = std::wcslen(text);
    // The tighter bound wins: 8 cells and maxUnits 3 turn "abcde" into "abc", and that counts as
    // cut though the buffer had room.
    size_t limit = size - 1 < maxUnits ? size - 1 : maxUnits;
    size_t copied = length < limit ? length : limit;
    std::wmemmove(out, text, copied);
    out[copied] = L'\0';
    return copied == length;
}

bool KepCopyTextW(wchar_t* out, size_t size, const wchar_t* text)
{
    // The largest size_t leaves the buffer as the only bound.
    return KepCopyTextPrefixW(out, size, text, static_cast<size_t>(-1));
}

bool KepAppendText(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return false;
    size_t used = strnlen(out, size);
    // No terminator within size: the buffer is left untouched.
    if (used >= size)
        return false;
    // With "abc" in 8 cells, 5 remain, so "defgh" is cut to "defg".
    return KepCopyText(out + used, size - used, text);
}

bool KepFormatV(char* out, size_t size, const char* format, va_list args)
{
    if (out == nullptr || size == 0)
        return false;
    if (format == nullptr)
    {
        out[0] = '\0';
        return true;
    }
    int written = std::vsnprintf(out, size, format, args);
    // The last cell is ours: not every C library terminates a cut text.
    out[size - 1] = '\0';
    if (written < 0)
    {
        out[0] = '\0';
        return false;
    }
    // The result is the full length without the terminator, so a length equal to size already lost
    // its last character.
    return static_cast<size_t>(written) < size;
}

bool KepFormatText(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fitted = KepFormatV(out, size, format, args);
    va_end(args);
    return fitted;
}

bool KepFormatVW(wchar_t* out, size_t size, const wchar_t* format, va_list args)
{
    if (out == nullptr || size == 0)
        return false;
    if (format == nullptr)
    {
        out[0] = L'\0';
        return true;
    }
    // The runtime's own form keeps the Windows meaning of "%s"; it answers -1 when the text was
    // cut (what was written up to the cut stays) and leaves the last unit unterminated.
    int written = _vsnwprintf(out, size, format, args);
    out[size - 1] = L'\0';
    // A text of exactly size units returns size, not -1, and has just lost its last unit to the
    // terminator, hence the second test.
    return written >= 0 && static_cast<size_t>(written) < size;
}

bool KepFormatTextW(wchar_t* out, size_t size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fitted = KepFormatVW(out, size, format, args);
    va_end(args);
    return fitted;
}

bool KepAppendFormatW(wchar_t* out, size_t size, const wchar_t* format, ...)
{
    if (out == nullptr || size == 0)
        return false;
    size_t used = wcsnlen(out, size);
    // A full buffer fails here even if the format would add nothing, whereas KepAppendText accepts
    // an empty text there.
    if (used >= size - 1)
        return false;
    va_list args;
    va_start(args, format);
    bool fitted = KepFormatVW(out + used, size - used, format, args);
    va_end(args);
    return fitted;
}

void KepToForwardSlashes(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

void KepToBackslashes(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text)
    {
        if (*text == '/')
            *text = '\\';
    }
}
