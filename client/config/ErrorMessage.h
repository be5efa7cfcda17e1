#pragma once

#include "engine/include/KepPlatform.h"

// Error boxes of the data loaders: formatted into one shared 1024-character buffer (a longer
// text is cut) and shown with the caption "Error", owned by the engine window when there is one.
int ShowErrorMessage(const char* format, ...) KEP_PRINTF_FORMAT(1, 2);
// "%s (%d) : [ERROR] Could not find %s. \"%s\"" with the source file, line, kind and name.
int ShowNotFoundError(const char* sourceFile, int line, const char* kind, const char* name);
