/*
 * Builds the error boxes: the text is formatted first, then the engine's window is looked up as
 * the owner and full screen is left before the box opens. The not-found variant fills in a fixed
 * format and takes the same path.
 */
#include "client/config/ErrorMessage.h"

#include "client/config/ClientLinks.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/KepMessageBox.h"
#include "engine/include/KepText.h"

#include <cstdarg>

namespace
{

// Shared by all calls, so a later error overwrites the earlier text.
char g_errorText[1024];

}

int ShowErrorMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KepFormatV(g_errorText, sizeof(g_errorText), format ? format : "", args);
    va_end(args);
    IKepEngine* engine = GetDisplayEngine();
    // A non-null owner implies an engine, so the test below covers both pointers.
    HWND owner = engine != nullptr ? engine->GetWindowHandle() : nullptr;
    // A box behind a full-screen engine could never be answered.
    if (owner != nullptr)
        engine->SetFullScreen(false);
    return KepMessageBoxA(owner, g_errorText, "Error", MB_ICONERROR);
}

int ShowNotFoundError(const char* sourceFile, int line, const char* kind, const char* name)
{
    return ShowErrorMessage("%s (%d) : [ERROR] Could not find %s. \"%s\"", sourceFile ? sourceFile : "", line,
                            kind ? kind : "", name ? name : "");
}
