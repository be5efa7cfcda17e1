#pragma once

#include <cstdarg>
#include <cstddef>

// The one place where texts are copied into fixed buffers, for the engine and the client alike:
// every copy and format cuts the text to fit (terminator included) and says whether it had to.
// Wide formats follow the Windows runtime: "%s" and "%ls" take a wide text, "%hs" a narrow one.

#include "engine/include/KepPlatform.h"

// True when the whole text fitted. A null text copies as empty.
bool KepCopyText(char* out, size_t size, const char* text);
bool KepCopyTextW(wchar_t* out, size_t size, const wchar_t* text);
// At most maxUnits units of text (and the terminator) when that is less than size allows.
bool KepCopyTextPrefixW(wchar_t* out, size_t size, const wchar_t* text, size_t maxUnits);
// Appends text to the text already in out.
bool KepAppendText(char* out, size_t size, const char* text);

// True when the whole formatted text fitted.
bool KepFormatV(char* out, size_t size, const char* format, va_list args) KEP_PRINTF_FORMAT(3, 0);
bool KepFormatText(char* out, size_t size, const char* format, ...) KEP_PRINTF_FORMAT(3, 4);
bool KepFormatVW(wchar_t* out, size_t size, const wchar_t* format, va_list args);
bool KepFormatTextW(wchar_t* out, size_t size, const wchar_t* format, ...);
// Appends the formatted text to the text already in out.
bool KepAppendFormatW(wchar_t* out, size_t size, const wchar_t* format, ...);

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
