/*
 * Forwards to KepMessageBoxA with a null first argument and a fixed caption.
 */
#include "launcher/controls/AfxMessageBox.h"

#include "engine/include/KepMessageBox.h"

int AfxMessageBox(const char* text, UINT type)
{
    return KepMessageBoxA(nullptr, text, "Korvel Launcher", type);
}
