#include "CCursorClipLink.h"

#include "CClientApp.h"

BOOL CCursorClipLink::ClipCursorToWindow(HWND window)
{
    return ::ClipCursorToWindow(window);
}
