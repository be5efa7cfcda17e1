#pragma once

#include <cstddef>

// path with text in front of the last '.' of its file name (appended without one); false when
// the result does not fit in size bytes.
bool InsertBeforeExtension(char* out, size_t size, const char* path, const char* text);
