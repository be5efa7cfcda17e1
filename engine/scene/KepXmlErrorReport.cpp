/*
 * Formats a printf-style message and sends it to the debugger output, then shows it in an error
 * box only if the caller asks. The second function hands a message box sink on to the engine's
 * message box code.
 */
#include "engine/include/IKepEngine.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"
#include "engine/include/KepText.h"

#include <cstdarg>

namespace
{

const int kReportSize = 1024;

}

KEP_ENGINE_API void KepXmlErrorReport(bool showBox, const char* format, ...)
{
    char text[kReportSize];
    va_list args;
    va_start(args, format);
    KepFormatV(text, sizeof(text), format, args);
    va_end(args);
    OutputDebugStringA(text);
    if (!showBox)
        return;
    // Leave full screen first, or the box could not be seen.
    HWND owner = nullptr;
    IKepEngine* engine = GetKepEngine();
    // Without an engine the box simply gets no owner window.
    if (engine != nullptr)
    {
        owner = engine->GetWindowHandle();
        engine->SetFullScreen(false);
    }
    KepMessageBoxA(owner, text, "Error", MB_OK);
}

KEP_ENGINE_API KepMessageBoxSink* KepSetEngineMessageBoxSink(KepMessageBoxSink* sink)
{
    return KepSetMessageBoxSink(sink);
}
