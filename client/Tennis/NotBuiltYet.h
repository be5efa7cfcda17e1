#pragma once

#include "client/config/NotBuiltYetTrace.h"
#include "engine/include/KepPlatform.h"

#include <vector>

// What the match calls of parts that later work builds: each entry traces its first use and does
// nothing until its owner replaces the call.
