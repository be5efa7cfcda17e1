#pragma once

#include "client/config/NotBuiltYetTrace.h"

// What the configuration library calls that later issues build. Each traces the first time it
// is used and gives the neutral answer; the issue that builds the thing deletes its entry and
// calls it directly.
