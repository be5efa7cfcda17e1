#pragma once

#include "engine/include/KepPlatform.h"

// Switches off the sticky-keys and filter-keys hot keys (a held Shift would otherwise open the
// system's dialog over a full-screen game), keeping the user's settings to write back.
void DisableAccessibilityHotkeys();
// Writes back what DisableAccessibilityHotkeys saved; does nothing when nothing was saved, so
// the exit path and the crash handler may both call it.
void RestoreAccessibilityHotkeys();
