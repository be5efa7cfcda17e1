#pragma once

#include "tests/support/files/TestPaths.h"

#include <string>

// The fixtures the data tool makes at build time below the tests' folder:
// fixtures/foundation-data/Source is the readable tree, Install what the tool made of it, Keys
// single files encrypted with other keys. The text of DataKey in Source/Save/Config.ini is
// kDataFixturesKey.
const char* const kDataFixturesKey = "Korvel fixtures key 2024";

inline std::string DataFixturesPath()
{
    return TestProgramPath("fixtures/foundation-data");
}

// The mesh and animation files the data tool writes from tests/scene/fixtures/meshes.
inline std::string MeshFixturesPath()
{
    return TestProgramPath("fixtures/meshes");
}

// The effect files the data tool writes from tests/scene/fixtures/effects.
inline std::string EffectFixturesPath()
{
    return TestProgramPath("fixtures/effects");
}

// The engine's shader programs as the sample tree has them (data/Res/Shader), copied below the
// tests' folder at build time.
inline std::string ShaderProgramsPath()
{
    return TestProgramPath("fixtures/shaders");
}
