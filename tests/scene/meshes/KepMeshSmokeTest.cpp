/*
 * Loads meshes of the sample installation through the real engine and checks that they arrive with
 * graphics buffers, the expected parts, bones and animations. Preloaded asks the engine for a mesh
 * and then takes it from the resource manager's entry, and the tests append motion sets to that
 * mesh. As the appends change the loaded mesh itself, the animation counts depend on the order of
 * the calls and on each test starting from a newly loaded mesh.
 */
#include "engine/foundation/KepResourceEntry.h"
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/meshes/KepMeshFile.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "tests/support/engine/SampleTreeEngine.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The real engine on the sample installation.
struct MeshSmokeTest : SampleTreeEngineTest
{
    MeshSmokeTest() : SampleTreeEngineTest(L"Korvel meshes") {}

    // Returns the mesh that the manager's entry refers to, so callers must not delete it. The cast
    // is unchecked, which makes it the caller's duty to pass a path that names a mesh. A failed
    // preload is reported here, and null comes back when there is no entry.
    KepMesh* Preloaded(const char* path)
    {
        EXPECT_TRUE(engine->PreloadMesh(path)) << path;
        KepResourceEntry* entry = KepResourceManager::GetInstance()->FindEntry(path);
        return entry != nullptr ? static_cast<KepMesh*>(entry->m_resource) : nullptr;
    }

    // Counts the buffers that really reached the graphics device and not just the objects that
    // wrap them. A material's own buffer counts once it has a vertex buffer, while a palette
    // batch's buffer needs its index buffer as well.
    static int BufferCount(const KepMesh* mesh)
    {
        int count = 0;
        for (const KepMeshPart* part : mesh->m_parts)
            for (const KepMeshVariant* variant : part->m_variants)
                for (const KepMeshMaterial& material : variant->m_materials)
                {
                    count += material.m_buffer != nullptr && material.m_buffer->GetVertexBuffer() != nullptr ? 1 : 0;
                    for (const KepPaletteBatch& batch : material.m_batches)
                        for (const KepVertexBuffer* buffer : batch.m_buffers)
                            count +=
                                buffer->GetVertexBuffer() != nullptr && buffer->GetIndexBuffer() != nullptr ? 1 : 0;
                }
        return count;
    }
};

// Compares without regard to case, so the spellings in the tests need not match those in the
// files.
bool HasBone(const KepMesh* mesh, const char* name)
{
    for (int bone = 0; bone < mesh->m_boneCount; ++bone)
        if (_stricmp(mesh->m_bones[bone].m_name, name) == 0)
            return true;
    return false;
}
}

TEST_F(MeshSmokeTest, LoadsTheSampleCourtAndBallIntoRealBuffers)
{
    struct Case
    {
        const char* path;
        int parts;
        int buffers;
    };
    const Case cases[] = {
        { "Res/Stage/Court00/Court00.Dat", 2, 4 },
        { "Res/Stage/Court00/Court00_Col.Dat", 1, 1 },
        { "Res/Object/Ball/Item_Ball01.dat", 1, 1 },
    };
    for (const Case& c : cases)
    {
        KepMesh* mesh = Preloaded(c.path);
        ASSERT_NE(nullptr, mesh) << c.path;
        EXPECT_EQ(c.parts, mesh->GetPartCount()) << c.path;
        EXPECT_EQ(c.buffers, BufferCount(mesh)) << c.path;
        EXPECT_FALSE(mesh->IsSkinned()) << c.path;
    }
}

TEST_F(MeshSmokeTest, LoadsTheSampleCharacterWithItsMotionsBonesAndParts)
{
    KepMesh* mesh = Preloaded("Res/Char/Char00/Char00.Dat");
    ASSERT_NE(nullptr, mesh);
    EXPECT_TRUE(mesh->IsSkinned());
    // The indices below reach up to 126, so a shorter list has to stop the test here.
    ASSERT_EQ(127u, mesh->m_animations.size());
    EXPECT_STREQ("MT_RootIdle", mesh->m_animations[0]->m_name);
    EXPECT_STREQ("MT_RunForward", mesh->m_animations[1]->m_name);
    EXPECT_STREQ("MT_TPM_UseItem", mesh->m_animations[126]->m_name);
    for (const char* bone : { "Bip01", "Bip01_Head", "Bip01_Spine2", "Bip01_L_Finger2", "Bip01_R_Finger2", "Bone31",
                              "Bone49", "Bone_Racket", "bone_ball", "tebb_Head" })
        EXPECT_TRUE(HasBone(mesh, bone)) << bone;
    ASSERT_EQ(7, mesh->GetPartCount());
    for (int part = 0; part < 7; ++part)
        EXPECT_EQ(2, mesh->GetVariantCount(part)) << part;
    EXPECT_STREQ("HAIR_A", mesh->m_parts[0]->m_variants[0]->m_name);
    EXPECT_STREQ("HAND_B", mesh->m_parts[6]->m_variants[1]->m_name);
    EXPECT_EQ(2u, mesh->m_parts[0]->m_variants[0]->m_materials[0].m_slots[0][0]->m_textures.size());
    // The seven parts have two variants each, 14 in all. The 22 buffers are counted over both
    // variants and not just the ones an object would show.
    EXPECT_EQ(22, BufferCount(mesh));
    const KepTextureRecord* skin = mesh->m_parts[0]->m_variants[0]->m_materials[0].m_slots[0][0]->m_textures[0];
    EXPECT_STREQ("HAIR_A_Skin01", skin->name);
    EXPECT_NE(nullptr, skin->resource) << "the data tool draws every skin the source names";

    ASSERT_TRUE(KepAppendAnimationFile(*mesh, "Res/Char/Char00/Char00_Town.ani"));
    // The town set adds 27 animations to the 127 of the mesh, so its first one stands at index 127
    // and bears the file's name.
    ASSERT_EQ(154u, mesh->m_animations.size());
    EXPECT_STREQ("Char00_Town.ani", mesh->m_animations[127]->m_name);
}

// The serving player takes no keys while a one-shot motion plays: the serve's stance and side
// steps (17 to 19) must loop in every sample set, or a server's toss can be swallowed for good;
// the serve itself (20) plays once, as its release waits for its end.
TEST_F(MeshSmokeTest, SampleModelsLoopTheServesStanceAndPlayTheServeOnce)
{
    struct Case
    {
        const char* mesh;
        const char* matchSet;
    };
    const Case cases[] = {
        { "Res/Char/Char00/Char00.Dat", "Res/Char/Char00/Char00_Match.ani" },
        { "Res/Char/Pet00/Pet00.Dat", "Res/Char/Pet00/Pet00_Match.ani" },
    };
    for (const Case& c : cases)
    {
        KepMesh* mesh = Preloaded(c.mesh);
        ASSERT_NE(nullptr, mesh) << c.mesh;
        // Fails if the mesh already carries an appended set, because the indices below count on
        // the match set starting at 127.
        ASSERT_EQ(127u, mesh->m_animations.size()) << c.mesh;
        ASSERT_TRUE(KepAppendAnimationFile(*mesh, c.matchSet)) << c.matchSet;
        ASSERT_EQ(254u, mesh->m_animations.size()) << c.matchSet;
        // The match set repeats the order of the mesh's own 127 animations, so the same offsets
        // serve both: the stance at 17 is at 127 + 17 = 144 in the second set, and the serve at 20
        // is at 147.
        for (size_t first : { size_t(0), size_t(127) })
        {
            const char* set = first == 0 ? c.mesh : c.matchSet;
            EXPECT_TRUE(mesh->m_animations[first + 17]->m_loop) << set << ": MT_ServeIdle";
            EXPECT_TRUE(mesh->m_animations[first + 18]->m_loop) << set << ": MT_ServeLeft";
            EXPECT_TRUE(mesh->m_animations[first + 19]->m_loop) << set << ": MT_ServeRight";
            EXPECT_FALSE(mesh->m_animations[first + 20]->m_loop) << set << ": MT_ServeShot";
        }
    }
}

// A serving player holds the ball at its mesh's bone_ball until the serve takes it: without the
// bone a pet served from wherever the last point had left the ball. Its match and town sets still
// fit the skeleton.
TEST_F(MeshSmokeTest, SampleModelsHaveTheBallBoneAndTheirSetsFitTheirSkeletons)
{
    struct Case
    {
        const char* mesh;
        const char* matchSet;
        const char* townSet;
    };
    const Case cases[] = {
        { "Res/Char/Char00/Char00.Dat", "Res/Char/Char00/Char00_Match.ani", "Res/Char/Char00/Char00_Town.ani" },
        { "Res/Char/Pet00/Pet00.Dat", "Res/Char/Pet00/Pet00_Match.ani", "Res/Char/Pet00/Pet00_Town.ani" },
    };
    for (const Case& c : cases)
    {
        KepMesh* mesh = Preloaded(c.mesh);
        ASSERT_NE(nullptr, mesh) << c.mesh;
        EXPECT_TRUE(HasBone(mesh, "bone_ball")) << c.mesh;
        ASSERT_TRUE(KepAppendAnimationFile(*mesh, c.matchSet)) << c.matchSet;
        // The append returns true even for a set that does not fit the bones, so only the count
        // proves the fit: 127 + 127 = 254 after the match set and 254 + 27 = 281 after the town
        // set.
        EXPECT_EQ(254u, mesh->m_animations.size()) << c.matchSet;
        ASSERT_TRUE(KepAppendAnimationFile(*mesh, c.townSet)) << c.townSet;
        EXPECT_EQ(281u, mesh->m_animations.size()) << c.townSet;
    }
}
