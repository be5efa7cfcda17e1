#pragma once

#include "engine/include/KepPlatform.h"

// The exported trace and error functions are declared in KepExports.h. The error boxes of
// KepErrorA/W are owned by the engine's window, which the engine names here once it has one
// (null: no owner).
void KepSetErrorBoxOwner(HWND owner);
