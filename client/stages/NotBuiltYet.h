#pragma once

#include "client/config/NotBuiltYetTrace.h"

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.
// Nothing waits today.
