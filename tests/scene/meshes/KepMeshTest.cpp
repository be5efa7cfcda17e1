/*
 * Tests a loaded mesh's own operations: counting and finding subsets, sampling and cross-fading
 * animations, level of detail, adding skins, ownership and picking by ray. Sampling fills two
 * arrays that the caller sizes to the bone count, one with local poses and one with matrices
 * already chained through the parents. Local rebuilds a bone's matrix from its pose so that the
 * chaining can be checked separately. Meshes from LoadFixture belong to the test, while the one
 * loaded by path belongs to the resource manager.
 */
#include "tests/scene/meshes/MeshFixtureTest.h"

#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <memory>
#include <vector>

namespace
{
using MeshTest = MeshFixtureTest;

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual, const char* what)
{
    for (int cell = 0; cell < 16; ++cell)
        EXPECT_NEAR(expected[cell], actual[cell], 1e-5f) << what << " cell " << cell;
}

// Direct3D multiplies row vectors, so the translation goes into the fourth row. It is written
// after the rotation because D3DXMatrixRotationQuaternion fills the whole matrix.
D3DXMATRIX Local(const KepBonePose& pose)
{
    D3DXMATRIX local;
    D3DXMatrixRotationQuaternion(&local, &pose.m_rotation);
    local._41 = pose.m_position.x;
    local._42 = pose.m_position.y;
    local._43 = pose.m_position.z;
    return local;
}
}

TEST_F(MeshTest, LooksAtThePartsFirstVariantOnly)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Rigid.Dat"));
    ASSERT_NE(nullptr, mesh);
    EXPECT_FALSE(mesh->IsSkinned());
    EXPECT_EQ(2, mesh->GetPartCount());
    EXPECT_EQ(2, mesh->GetVariantCount(0));
    // The mesh has parts 0 and 1. Counts answer -1 for an index outside the list, which keeps it
    // apart from a real count of 0, and buffer lookups answer null.
    EXPECT_EQ(-1, mesh->GetVariantCount(2));
    EXPECT_EQ(1, mesh->GetPartEntryCount(0));
    EXPECT_EQ(-1, mesh->GetPartEntryCount(2));
    EXPECT_EQ(1, mesh->GetSubsetCount(0, 0));
    EXPECT_EQ(-1, mesh->GetSubsetCount(-1, 0));
    EXPECT_EQ(mesh->m_parts[0]->m_variants[0]->m_materials[0].m_buffer, mesh->GetSubsetBuffer(0, 0, 0));
    EXPECT_EQ(3u, mesh->GetSubsetBuffer(0, 0, 0)->GetFaceCount());
    EXPECT_EQ(nullptr, mesh->GetSubsetBuffer(0, 0, 1));
    EXPECT_EQ(nullptr, mesh->GetSubsetBuffer(5, 0, 0));
}

TEST_F(MeshTest, SamplesFrameAAtTZeroAndChainsChildrenOntoTheirParents)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    const KepAnimation* idle = mesh->m_animations[0];
    std::vector<KepBonePose> poses(3);
    std::vector<D3DXMATRIX> matrices(3);
    // Frame A is 1 and frame B is 0. With t at zero the result must be key 1 itself, so position
    // and rotation are compared exactly: the quaternion is a quarter turn about y, with sin 45 and
    // cos 45 degrees as its parts.
    mesh->Sample(idle, 1, 0, 0.0f, poses.data(), matrices.data());
    EXPECT_EQ(D3DXVECTOR3(0, 1, 0), poses[0].m_position);
    EXPECT_EQ(D3DXQUATERNION(0, 0.70710677f, 0, 0.70710677f), poses[0].m_rotation);
    ExpectMatrixNear(Local(poses[0]), matrices[0], "a root is its local matrix");
    D3DXMATRIX chained;
    const D3DXMATRIX spine = Local(poses[1]);
    // The parent's finished matrix goes on the right, so the parent has to be computed before its
    // child.
    D3DXMatrixMultiply(&chained, &spine, &matrices[0]);
    ExpectMatrixNear(chained, matrices[1], "a child is local x parent");
}

TEST_F(MeshTest, ClampsFramesToEachTracksKeysAndGivesIdentityWithoutKeys)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    std::vector<KepBonePose> poses(3);
    std::vector<D3DXMATRIX> matrices(3);
    // Both frames lie outside the tracks, one above and one below. With t at zero the pose comes
    // from frame A, so 7 is cut to the last key of each track by itself.
    mesh->Sample(mesh->m_animations[0], 7, -3, 0.0f, poses.data(), matrices.data());
    EXPECT_EQ(D3DXVECTOR3(0, 1, 0), poses[0].m_position) << "frame 7 of two keys is the last";
    EXPECT_EQ(D3DXVECTOR3(0, 1, 0), poses[1].m_position) << "the spine has one key";
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), poses[2].m_position) << "the head has no keys";
    EXPECT_EQ(D3DXQUATERNION(0, 0, 0, 1), poses[2].m_rotation);
}

TEST_F(MeshTest, CrossFadesFromTheStoredPoseExactlyAtWeightZero)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, mesh);
    std::vector<KepBonePose> from(3), poses(3), target(3);
    std::vector<D3DXMATRIX> matrices(3);
    for (KepBonePose& pose : from)
    {
        pose.m_position = D3DXVECTOR3(3, 4, 5);
        D3DXQuaternionRotationYawPitchRoll(&pose.m_rotation, 0.3f, 0.2f, 0.1f);
    }
    // The first number is the weight of the new animation and the second the place between its two
    // frames. At weight zero the stored pose must come back bit for bit, even for the head, which
    // has no keys, so that a fade begins without a jump.
    mesh->SampleBlend(mesh->m_animations[0], 0, 1, 0.0f, 0.5f, from.data(), poses.data(), matrices.data());
    for (int bone = 0; bone < 3; ++bone)
    {
        EXPECT_EQ(from[bone].m_position, poses[bone].m_position);
        EXPECT_EQ(from[bone].m_rotation, poses[bone].m_rotation);
    }
    mesh->SampleBlend(mesh->m_animations[0], 0, 1, 1.0f, 0.5f, from.data(), poses.data(), matrices.data());
    // At weight one the stored pose has no share left, so the blend must agree with a plain sample
    // at the same 0.5 between the frames.
    mesh->Sample(mesh->m_animations[0], 0, 1, 0.5f, target.data(), matrices.data());
    EXPECT_NEAR(target[0].m_position.y, poses[0].m_position.y, 1e-6f);
}

TEST_F(MeshTest, TreatsALevelAboveOneAsOneAndStopsAtAPartWithoutLevelData)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Rigid.Dat"));
    ASSERT_NE(nullptr, mesh);
    // The call goes through the parts in order and stops at the first that cannot change. A false
    // result therefore does not mean that nothing was changed.
    EXPECT_FALSE(mesh->SetLodRatio(0.5f)) << "the net has no level-of-detail data";
    KepVertexBuffer* floor = mesh->m_parts[0]->m_variants[0]->m_materials[0].m_buffer;
    EXPECT_EQ(0.5f, floor->GetLevelOfDetail()) << "parts before it are changed";
    mesh->RemovePart(1);
    EXPECT_EQ(1, mesh->GetPartCount());
    EXPECT_TRUE(mesh->SetLodRatio(1.5f));
    EXPECT_EQ(1.0f, floor->GetLevelOfDetail());
    // Three is the face count the floor had when loaded, so nothing stays removed from the earlier
    // 0.5.
    EXPECT_EQ(3u, floor->GetFaceCount());
}

TEST_F(MeshTest, AddsASkinNamedAfterTheFileToAnEmptySlot)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("Rigid.Dat"));
    ASSERT_NE(nullptr, mesh);
    ASSERT_TRUE(mesh->m_parts[1]->m_variants[0]->m_materials[0].m_slots[0].empty());
    ASSERT_TRUE(KepAddVariantSkin(mesh.get(), 1, 0, 0, "Res/Char/Tex/Skin02"));
    const std::vector<KepSkinSet*>& slot = mesh->m_parts[1]->m_variants[0]->m_materials[0].m_slots[0];
    ASSERT_EQ(1u, slot.size());
    ASSERT_EQ(1u, slot[0]->m_textures.size());
    // The texture is named by the last piece of the path.
    EXPECT_STREQ("Skin02", slot[0]->m_textures[0]->name);
    EXPECT_FALSE(KepAddVariantSkin(mesh.get(), 1, 1, 0, "Skin03")) << "no second variant";
    EXPECT_FALSE(KepAddVariantSkin(mesh.get(), 2, 0, 0, "Skin03")) << "no third part";
    EXPECT_FALSE(KepAddVariantSkin(mesh.get(), 1, 0, 0, "")) << "empty path";
}

TEST_F(MeshTest, LeavesAManagerOwnedMeshToThePurgeOnRelease)
{
    Write("Res/Mesh/Skinned.Dat", Fixture("Skinned.Dat"));
    Scan();
    EXPECT_TRUE(scripted.engine->PreloadMesh("Res/Mesh/Skinned.Dat"));
    KepResourceManager* manager = KepResourceManager::GetInstance();
    KepResourceEntry* entry = manager->AcquireResource("Res/Mesh/Skinned.Dat", false);
    ASSERT_NE(nullptr, entry);
    KepMesh* mesh = static_cast<KepMesh*>(entry->m_resource);
    EXPECT_EQ(static_cast<int>(KepMesh::TypeTag), mesh->m_typeTag);
    // The manager's entry still refers to the mesh, so Release must not destroy it. Giving back
    // the acquired entry and then purging is what unloads it, and after that the mesh pointer must
    // not be used.
    mesh->Release();
    EXPECT_EQ(mesh, static_cast<KepMesh*>(entry->m_resource)) << "still loaded and listed";
    EXPECT_EQ(3, mesh->m_boneCount);
    manager->ReleaseEntry(entry);
    manager->PurgeUnused();
    EXPECT_EQ(nullptr, entry->m_resource);
    EXPECT_FALSE(scripted.engine->PreloadMesh("Res/Mesh/Missing.Dat"));
}

TEST_F(MeshTest, PicksTheFirstVariantsOfAnUnskinnedMeshOnly)
{
    std::unique_ptr<KepMesh> rigid(LoadFixture("Rigid.Dat"));
    std::unique_ptr<KepMesh> skinned(LoadFixture("Skinned.Dat"));
    ASSERT_NE(nullptr, rigid);
    ASSERT_NE(nullptr, skinned);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 down(0, -1, 0);
    const D3DXVECTOR3 overFloor(0.2f, 5, 0.2f);
    const D3DXVECTOR3 besideFloor(1.5f, 5, 1.5f);
    bool hit = false;
    EXPECT_EQ(0, rigid->IntersectRay(&overFloor, &down, &world, &hit, 0));
    EXPECT_TRUE(hit);
    // The result of 0 says that the test could be carried out, not that anything was hit. The flag
    // is still true from the ray before, so a miss has to write false into it.
    EXPECT_EQ(0, rigid->IntersectRay(&besideFloor, &down, &world, &hit, 0));
    EXPECT_FALSE(hit) << "only the floor's second variant reaches (1.5, 1.5)";
    // A skinned mesh refuses the pick and returns 1.
    EXPECT_EQ(1, skinned->IntersectRay(&overFloor, &down, &world, &hit, 0));
}
