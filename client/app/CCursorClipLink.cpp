/*
 * Passes the options' cursor clip on to the global function of the same name, and its result back.
 */
#include "client/app/CCursorClipLink.h"

#include "client/app/CClientApp.h"

BOOL CCursorClipLink::ClipCursorToWindow(HWND window)
{
    return ::ClipCursorToWindow(window);
}
