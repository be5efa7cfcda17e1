#include "KepText.h"

#include "KepExports.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace
{

char g_tempBuffer[4096];

}

bool KepCopyText(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = "";
    size_t length = std::strlen(text);
    bool fits = length < size;
    if (!fits)
        length = size - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return fits;
}

bool KepCopyTextW(wchar_t* out, size_t size, const wchar_t* text)
{
    if (out == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = L"";
    size_t length = std::wcslen(text);
    bool fits = length < size;
    if (!fits)
        length = size - 1;
    std::wmemcpy(out, text, length);
    out[length] = L'\0';
    return fits;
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
    out[size - 1] = '\0';
    if (written < 0)
    {
        out[0] = '\0';
        return false;
    }
    return static_cast<size_t>(written) < size;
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
    // cut and leaves the last unit unterminated.
    int written = _vsnwprintf(out, size, format, args);
    out[size - 1] = L'\0';
    return written >= 0 && static_cast<size_t>(written) < size;
}

KEP_ENGINE_API void KepFormat(char* out, int size, const char* format, ...)
{
    if (size <= 0)
        return;
    va_list args;
    va_start(args, format);
    KepFormatV(out, static_cast<size_t>(size), format, args);
    va_end(args);
}

const char* KepFormatTemp(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KepFormatV(g_tempBuffer, sizeof(g_tempBuffer), format, args);
    va_end(args);
    return g_tempBuffer;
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
