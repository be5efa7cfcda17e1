/*
 * Forwards to KepMessageBoxA with no owner window and a fixed caption.
 */
#include "AfxMessageBox.h"

#include "KepMessageBox.h"

int AfxMessageBox(const char* text, UINT type)
{
    return KepMessageBoxA(nullptr, text, "Korvel Launcher", type);
}
