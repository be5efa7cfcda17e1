#pragma once

#include <string>

// Paths of the running test program, whatever folder is current: tests change the current
// folder, and a single test or a shuffled run may be the first to ask.

// The folder holding the test program, with '/' separators and no trailing one.
std::string TestProgramFolder();
// relativePath below the test program's folder (fixtures the build makes there).
std::string TestProgramPath(const std::string& relativePath);
