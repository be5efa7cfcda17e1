#pragma once

#include <cstdarg>
#include <cstddef>

// The one place where texts are copied into fixed buffers: every copy and format cuts the text
// to fit (terminator included) and says whether it had to.

// True when the whole text fitted. A null text copies as empty.
bool KepCopyText(char* out, size_t size, const char* text);
bool KepCopyTextW(wchar_t* out, size_t size, const wchar_t* text);

// True when the whole formatted text fitted.
bool KepFormatV(char* out, size_t size, const char* format, va_list args);
// Windows convention: "%s" in a wide format takes a wide text.
bool KepFormatVW(wchar_t* out, size_t size, const wchar_t* format, va_list args);

// Formats into the library's 4096-byte temporary buffer, valid until the next call.
const char* KepFormatTemp(const char* format, ...);

void KepToForwardSlashes(char* text);
void KepToBackslashes(char* text);

// The Get forms of the parsers: the found value, or else the default; answers whether found.
template <typename T>
bool KepValueOrDefault(bool found, T defaultValue, T* out)
{
    if (!found && out != nullptr)
        *out = defaultValue;
    return found;
}
