#pragma once

#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/DataFixtures.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

// The scripted engine in a fresh folder whose Res/Mesh/ and Res/Motion/ receive the data tool's
// mesh fixtures (and any file a test writes) before the engine scans them.
struct MeshFixtureTest : ::testing::Test
{
    std::string fixtures = MeshFixturesPath();
    TempDirectory root;
    ScopedCurrentDirectory current{ root.Path() };
    ScriptedEngine scripted;

    void SetUp() override { ASSERT_EQ(0, scripted.Create()); }

    static std::string Fixture(const std::string& name)
    {
        return TempDirectory::ReadFile(MeshFixturesPath() + "/" + name);
    }

    void Write(const std::string& path, const std::string& bytes) { ASSERT_TRUE(root.WriteFile(path, bytes)); }

    // After the files are written.
    void Scan() { ASSERT_TRUE(scripted.engine->SetResourcePaths("Res")); }

    // A mesh of the caller's, read straight from a file.
    static KepMesh* LoadFile(const std::string& path)
    {
        FileStream stream;
        if (!stream.Open(path.c_str(), 0))
            return nullptr;
        KepResInstance* loaded = KepLoadDatMesh(&stream);
        stream.Close();
        return static_cast<KepMesh*>(loaded);
    }

    static KepMesh* LoadFixture(const std::string& name) { return LoadFile(MeshFixturesPath() + "/" + name); }
};
