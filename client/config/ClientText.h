#pragma once

#include <cstdarg>
#include <cstddef>

// The client's one place for copying texts into fixed buffers: every copy and format cuts the
// text to fit (terminator included) and says whether it had to. Wide formats take "%ls" for
// wide texts, which means the same under every C library the client is built with.

bool CopyText(char* out, size_t size, const char* text);
bool CopyTextW(wchar_t* out, size_t size, const wchar_t* text);
// At most maxUnits units of text (and the terminator) when that is less than size allows.
bool CopyTextPrefixW(wchar_t* out, size_t size, const wchar_t* text, size_t maxUnits);
bool FormatTextV(char* out, size_t size, const char* format, va_list args);
bool FormatText(char* out, size_t size, const char* format, ...);
bool FormatTextVW(wchar_t* out, size_t size, const wchar_t* format, va_list args);
bool FormatTextW(wchar_t* out, size_t size, const wchar_t* format, ...);
// Appends to the text already in out.
bool AppendFormatTextW(wchar_t* out, size_t size, const wchar_t* format, ...);
