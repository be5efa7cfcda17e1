/*
 * Copies and formats narrow and wide text into fixed buffers, cutting what does not fit and
 * answering false when something was cut. The variadic functions gather their arguments and pass
 * them to the va_list ones, and the whole wide copy is the prefix copy with no real limit. A null
 * or zero-sized buffer is refused before anything is written.
 */
#include "ClientText.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

bool CopyText(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = "";
    size_t length = std::strlen(text);
    // With size 4, "abcd" has length 4, so three characters are copied and the answer is false;
    // "abc" fits whole.
    size_t copied = length < size ? length : size - 1;
    // A move rather than a copy, so text may overlap out.
    std::memmove(out, text, copied);
    out[copied] = '\0';
    return copied == length;
}

bool CopyTextPrefixW(wchar_t* out, size_t size, const wchar_t* text, size_t maxUnits)
{
    if (out == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = L"";
    size_t length = std::wcslen(text);
    // size is at least 1 here, so size - 1 cannot wrap around.
    size_t limit = size - 1 < maxUnits ? size - 1 : maxUnits;
    size_t copied = length < limit ? length : limit;
    std::wmemmove(out, text, copied);
    out[copied] = L'\0';
    return copied == length;
}

bool CopyTextW(wchar_t* out, size_t size, const wchar_t* text)
{
    return CopyTextPrefixW(out, size, text, static_cast<size_t>(-1));
}

bool FormatTextV(char* out, size_t size, const char* format, va_list args)
{
    if (out == nullptr || size == 0)
        return false;
    // Leaves the last cell to us: one C library terminates a cut text, the other does not.
    int written = vsnprintf(out, size, format, args);
    out[size - 1] = '\0';
    return written >= 0 && static_cast<size_t>(written) < size;
}

bool FormatText(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fitted = FormatTextV(out, size, format, args);
    va_end(args);
    return fitted;
}

bool FormatTextVW(wchar_t* out, size_t size, const wchar_t* format, va_list args)
{
    if (out == nullptr || size == 0)
        return false;
    int written = vswprintf(out, size, format, args);
    out[size - 1] = L'\0';
    if (written < 0)
    {
        // A cut text answers -1; what was written up to the cut stays.
        return false;
    }
    return static_cast<size_t>(written) < size;
}

bool FormatTextW(wchar_t* out, size_t size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    bool fitted = FormatTextVW(out, size, format, args);
    va_end(args);
    return fitted;
}

bool AppendFormatTextW(wchar_t* out, size_t size, const wchar_t* format, ...)
{
    if (out == nullptr || size == 0)
        return false;
    // out must already hold a terminated text, since its length is measured here.
    size_t used = std::wcslen(out);
    // A full buffer answers false even when the format would add nothing.
    if (used >= size - 1)
        return false;
    va_list args;
    va_start(args, format);
    bool fitted = FormatTextVW(out + used, size - used, format, args);
    va_end(args);
    return fitted;
}
