#pragma once

#include <windows.h>

// The launcher's boxes: the project's message-box function with the launcher's caption.
int AfxMessageBox(const char* text, UINT type = MB_OK);
