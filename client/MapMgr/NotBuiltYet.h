#pragma once

#include "client/config/NotBuiltYetTrace.h"

// What the map mode calls that later issues build: each entry traces its first use and does
// nothing until the issue that builds the thing calls it directly.
