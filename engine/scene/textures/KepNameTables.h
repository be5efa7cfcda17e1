#pragma once

#include <cstdint>

// Exact, case-sensitive names of the particle definitions. Unknown blend names give 1
// (KEPBLEND_ZERO), unknown sub-texture sizes 0.
uint32_t KepBlendFromName(const char* name);
uint32_t KepSubTextureSizeFromName(const char* name);
