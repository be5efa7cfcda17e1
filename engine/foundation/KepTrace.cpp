/*
 * Formats debug texts and sends them to the debugger's output; the error functions also put a file
 * and line in front and can show a message box. Plain traces stay in a buffer of the calling
 * thread, where the getters read them back. The box owner and the debug pointers are shared by all
 * threads.
 */
#include "KepTrace.h"

#include "KepExports.h"
#include "KepMessageBox.h"
#include "KepText.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>

namespace
{

const int kTraceSize = 1024;
const int kFormatTempSize = 4096;
const int kDebugPointerCount = 10;

// Each thread's last trace: the music thread traces while the main thread does.
thread_local char t_traceA[kTraceSize];
thread_local wchar_t t_traceW[kTraceSize];
// One per thread as well, so the music thread's texts never overwrite the main thread's.
thread_local char t_formatTemp[kFormatTempSize];
void* g_debugPointers[kDebugPointerCount];
HWND g_errorBoxOwner = nullptr;

bool IsDebugPointerIndex(int index)
{
    return index >= 0 && index < kDebugPointerCount;
}

}

void KepSetErrorBoxOwner(HWND owner)
{
    g_errorBoxOwner = owner;
}

KEP_ENGINE_API void KepTraceA(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KepFormatV(t_traceA, kTraceSize, format, args);
    va_end(args);
    OutputDebugStringA(t_traceA);
}

KEP_ENGINE_API void KepTraceW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    KepFormatVW(t_traceW, kTraceSize, format, args);
    va_end(args);
    OutputDebugStringW(t_traceW);
}

KEP_ENGINE_API const char* KepGetTraceMsgA()
{
    return t_traceA;
}

KEP_ENGINE_API const wchar_t* KepGetTraceMsgW()
{
    return t_traceW;
}

KEP_ENGINE_API void KepFormat(char* out, int size, const char* format, ...)
{
    // A negative size would turn into a huge size_t in the cast below.
    if (size <= 0)
        return;
    va_list args;
    va_start(args, format);
    KepFormatV(out, static_cast<size_t>(size), format, args);
    va_end(args);
}

KEP_ENGINE_API const char* KepFormatTemp(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KepFormatV(t_formatTemp, kFormatTempSize, format, args);
    va_end(args);
    // Valid until the same thread's next KepFormatTemp call, which writes over the same buffer.
    return t_formatTemp;
}

KEP_ENGINE_API void KepErrorA(bool showBox, const char* file, int line, const char* format, ...)
{
    // A local buffer, so an error leaves the text that KepGetTraceMsgA returns as it was.
    char text[kTraceSize];
    KepFormat(text, kTraceSize, "%s (%d) : ", file ? file : "", line);
    size_t prefixLength = std::strlen(text);
    va_list args;
    va_start(args, format);
    // The message goes on where the prefix ends, with the room that is left: a prefix of 20
    // characters leaves 1004 of the 1024.
    KepFormatV(text + prefixLength, kTraceSize - prefixLength, format, args);
    va_end(args);
    OutputDebugStringA(text);
    if (showBox)
        KepMessageBoxA(g_errorBoxOwner, text, nullptr, MB_OK);
}

KEP_ENGINE_API void KepErrorW(bool showBox, const char* file, int line, const wchar_t* format, ...)
{
    char prefix[kTraceSize];
    KepFormat(prefix, kTraceSize, "%s (%d) : ", file ? file : "", line);
    wchar_t text[kTraceSize];
    // The length -1 converts the terminator too, which wcslen below relies on. If the conversion
    // fails, the message goes out without its prefix.
    int converted = MultiByteToWideChar(CP_ACP, 0, prefix, -1, text, kTraceSize);
    if (converted <= 0)
        text[0] = L'\0';
    size_t prefixLength = std::wcslen(text);
    va_list args;
    va_start(args, format);
    KepFormatVW(text + prefixLength, kTraceSize - prefixLength, format, args);
    va_end(args);
    OutputDebugStringW(text);
    if (showBox)
        KepMessageBoxW(g_errorBoxOwner, text, nullptr, MB_OK);
}

KEP_ENGINE_API void SetDebugPointer(void* pointer, int index)
{
    // A bad index is traced and dropped; the valid ones are 0 to 9.
    if (!IsDebugPointerIndex(index))
    {
        KepTraceA("SetDebugPointer: index %d out of range\n", index);
        return;
    }
    g_debugPointers[index] = pointer;
}

KEP_ENGINE_API void* GetDebugPointer(int index)
{
    if (!IsDebugPointerIndex(index))
        return nullptr;
    return g_debugPointers[index];
}
