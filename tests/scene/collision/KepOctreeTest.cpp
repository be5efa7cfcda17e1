/*
 * Builds collision octrees from mesh fixtures and checks the nodes, the ray hits and the cache
 * file that come out. A test picks its mesh with Use and builds through octree or BuildAgain;
 * Cache then reads the file the build left. The cache file is found by the mesh's name, so the
 * mesh must be named before a build, and a second build of the same mesh can be answered from what
 * the first one wrote. Two tests need no mesh and call the static functions directly.
 */
#include "tests/scene/meshes/MeshFixtureTest.h"

#include "engine/scene/collision/KepOctree.h"
#include "tests/support/files/TestPaths.h"

#include <memory>

namespace
{
typedef D3DXVECTOR3 V;

std::string OctreeFixture(const std::string& name)
{
    return TempDirectory::ReadFile(TestProgramPath("fixtures/octree/" + name));
}

struct OctreeTest : MeshFixtureTest
{
    // Declared before the octree, so the octree is destroyed first, while its mesh still exists.
    std::unique_ptr<KepMesh> mesh;
    std::unique_ptr<KepOctree> octree{ new KepOctree };

    void Use(const char* fixture)
    {
        mesh.reset(LoadFixture(fixture));
        ASSERT_NE(nullptr, mesh);
        // As the resource manager names what it loads.
        mesh->SetName(fixture);
    }

    // Starts from a new tree, so nodes and the from-cache flag can only come from this build. The
    // mesh and the files on disk stay as they are.
    int BuildAgain()
    {
        octree.reset(new KepOctree);
        return octree->Build(mesh.get());
    }

    // Finds the file by the name the octree itself derives; needs a mesh set by Use.
    std::string Cache() const
    {
        return TempDirectory::ReadFile(root.Path() + "/" + KepOctree::CacheName(mesh->GetName()));
    }
};

TEST(OctreeCacheName, ReplacesTheLastExtensionOrAppendsOne)
{
    struct Case
    {
        const char* mesh;
        const char* cache;
    };
    // Only the last dot counts, so court.v2.Dat keeps its v2.
    const Case cases[] = {
        { "Court00_Col.Dat", "Court00_Col.oct" },
        { "court.v2.Dat", "court.v2.oct" },
        { "Court", "Court.oct" },
        // Only the file-name part: the cache never leaves the current folder.
        { "..\\Res\\Court.Dat", "Court.oct" },
        { "", ".oct" },
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(testCase.cache, KepOctree::CacheName(testCase.mesh)) << testCase.mesh;
}

TEST(OctreeTriangleBox, ListsEveryTriangleThatTouchesTheCube)
{
    KepBoundingBox box;
    box.m_max = V(1, 1, 1);
    box.m_min = V(-1, -1, -1);
    struct Case
    {
        const char* name;
        V corners[3];
        bool overlaps;
    };
    // Touching counts as overlap: the second triangle lies exactly at y 1. The third has its
    // corners far outside, so testing corners alone would miss it. The last one overlaps the cube
    // on each single axis, from 0.9 to 1; only a slanted direction parts them, as its x + y is at
    // least 2.2 while the cube's reaches 2.
    const Case cases[] = {
        { "a corner inside", { V(0, 0, 0), V(5, 0, 0), V(0, 5, 0) }, true },
        { "lying in a face plane", { V(-3, 1, -3), V(3, 1, -3), V(0, 1, 3) }, true },
        { "slicing through without a corner inside", { V(-9, 0, -9), V(9, 0, -9), V(0, 0, 9) }, true },
        { "all beyond one face", { V(1.5f, 0, 0), V(3, 0, 0), V(2, 1, 0) }, false },
        { "all beyond one edge", { V(1.2f, 1.2f, 0), V(3, 1.1f, 0), V(1.1f, 3, 0) }, false },
        { "all beyond one corner", { V(1.1f, 1.1f, 1.1f), V(3, 0.9f, 0.9f), V(0.9f, 3, 0.9f) }, false },
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(testCase.overlaps, KepOctree::TriangleOverlapsBox(box, testCase.corners)) << testCase.name;
}

TEST_F(OctreeTest, AFewTrianglesGiveOneRootWithoutNeighbours)
{
    Use("OctreeFloor.Dat");
    ASSERT_EQ(0, octree->Build(mesh.get()));
    ASSERT_EQ(1u, octree->GetNodes().size());
    const KepOctreeNode* root = octree->GetNodes()[0];
    EXPECT_EQ(V(2, 2, 2), root->m_box.m_max);
    EXPECT_EQ(V(-2, -2, -2), root->m_box.m_min);
    EXPECT_EQ(std::vector<int32_t>({ 0, 1, 2, 3 }), root->m_triangles);
    // Links are node indexes, so 0 would name the root and -1 stands for no neighbour.
    for (int link = 0; link < 6; ++link)
        EXPECT_EQ(-1, root->m_neighbours[link]);
    // A first child of -1 marks a leaf.
    EXPECT_EQ(-1, root->m_children[0]);
    EXPECT_FALSE(octree->IsFromCache());
}

TEST_F(OctreeTest, DividesOnlyTheFirstEightCellsInDepthOrder)
{
    Use("OctreeGrid.Dat");
    ASSERT_EQ(0, octree->Build(mesh.get()));
    const std::vector<KepOctreeNode*>& nodes = octree->GetNodes();
    // The root, plus eight divided cells with eight children each: 1 + 8 * 8 = 65.
    ASSERT_EQ(65u, nodes.size());
    int divided = 0;
    for (const KepOctreeNode* node : nodes)
        divided += node->m_children[0] != -1 ? 1 : 0;
    EXPECT_EQ(8, divided);
    // Indexes are given depth first: the root's first child is 1 and that child's own first child
    // is 2, ahead of the root's second child.
    EXPECT_EQ(1, nodes[0]->m_children[0]);
    EXPECT_EQ(2, nodes[1]->m_children[0]);
    // A late sibling stays a leaf however many triangles it lists.
    const KepOctreeNode* late = nodes[nodes[0]->m_children[3]];
    EXPECT_EQ(-1, late->m_children[0]);
    EXPECT_GT(late->m_triangles.size(), 25u);
    // Root children 0 and 1 meet across x = 0; the neighbour is the smallest covering cell.
    EXPECT_EQ(nodes[0]->m_children[1], nodes[1]->m_neighbours[2]);
    EXPECT_EQ(-1, nodes[1]->m_neighbours[3]);
}

TEST_F(OctreeTest, ReturnsTheLowestIndexedHitOnEitherSideOfTheOrigin)
{
    Use("OctreeFloor.Dat");
    ASSERT_EQ(0, octree->Build(mesh.get()));
    struct Case
    {
        const char* name;
        V origin;
        V direction;
        int result;
        V hit;
    };
    // A result of 0 is a hit and 1 a miss. The line is followed both ways from the origin, and the
    // lowest triangle index wins over the shortest distance. The second floor lies between y 0.5
    // and 5, so from y 5 it is the nearer one, yet the hit is at y 0.
    const Case cases[] = {
        { "both floors ahead: the first listed, though farther", V(0.5f, 5, 0.5f), V(0, -1, 0), 0, V(0.5f, 0, 0.5f) },
        { "the first floor behind the origin, the second ahead", V(0.5f, 0.5f, 0.5f), V(0, 1, 0), 0, V(0.5f, 0, 0.5f) },
        { "both floors behind", V(0.5f, 5, 0.5f), V(0, 1, 0), 0, V(0.5f, 0, 0.5f) },
        { "nothing on the line", V(5, 5, 5), V(0, 1, 0), 1, V(0, 0, 0) },
    };
    for (const Case& testCase : cases)
    {
        // No case expects this value, so a miss is seen to write zeros.
        V hit(9, 9, 9);
        EXPECT_EQ(testCase.result, octree->IntersectRay(&hit, &testCase.direction, &testCase.origin)) << testCase.name;
        EXPECT_EQ(testCase.hit, hit) << testCase.name;
    }
}

TEST_F(OctreeTest, WritesTheCacheAndReadsItBackNextTime)
{
    Use("OctreeGrid.Dat");
    ASSERT_EQ(0, octree->Build(mesh.get()));
    const std::string written = Cache();
    // Four bytes at the start, then 84 for each node and 4 for each triangle it lists; a node with
    // 10 triangles takes 124.
    size_t expected = 4;
    for (const KepOctreeNode* node : octree->GetNodes())
        expected += 84 + 4 * node->m_triangles.size();
    EXPECT_EQ(expected, written.size());

    // Takes the first tree out of the member, or BuildAgain would delete it before the comparison.
    std::unique_ptr<KepOctree> fresh(octree.release());
    ASSERT_EQ(0, BuildAgain());
    EXPECT_TRUE(octree->IsFromCache());
    ASSERT_EQ(fresh->GetNodes().size(), octree->GetNodes().size());
    for (size_t index = 0; index < fresh->GetNodes().size(); ++index)
    {
        EXPECT_EQ(fresh->GetNodes()[index]->m_triangles, octree->GetNodes()[index]->m_triangles) << index;
        // Six links of four bytes each.
        EXPECT_EQ(0, memcmp(fresh->GetNodes()[index]->m_neighbours, octree->GetNodes()[index]->m_neighbours, 24))
            << index;
    }
}

TEST_F(OctreeTest, UsesAValidCacheAsItStands)
{
    Use("OctreeFloor.Dat");
    // This cache lists only triangle 3 where a fresh build lists 0 to 3, so the list shows which
    // of the two was used.
    Write("OctreeFloor.oct", OctreeFixture("Valid.oct"));
    ASSERT_EQ(0, octree->Build(mesh.get()));
    EXPECT_TRUE(octree->IsFromCache());
    EXPECT_EQ(std::vector<int32_t>({ 3 }), octree->GetNodes()[0]->m_triangles);
}

TEST_F(OctreeTest, RebuildsAndRewritesEveryBadCache)
{
    Use("OctreeFloor.Dat");
    ASSERT_EQ(0, octree->Build(mesh.get()));
    const std::string good = Cache();
    const char* bad[] = { "Truncated.oct", "Foreign.oct", "IndexOutOfRange.oct", "LinkOutOfRange.oct",
                          "TrailingBytes.oct" };
    for (const char* fixture : bad)
    {
        Write("OctreeFloor.oct", OctreeFixture(fixture));
        // A bad cache is no failure of the build. Each pass also restores the good file, which the
        // next pass overwrites again.
        ASSERT_EQ(0, BuildAgain()) << fixture;
        EXPECT_FALSE(octree->IsFromCache()) << fixture;
        EXPECT_EQ(std::vector<int32_t>({ 0, 1, 2, 3 }), octree->GetNodes()[0]->m_triangles) << fixture;
        EXPECT_EQ(good, Cache()) << fixture;
    }
}

// The cache is replaced whole: a save cut by a kill leaves only its temporary file, and a save
// that cannot be made leaves the cache there was; the tree is built either way.
TEST_F(OctreeTest, WritesTheCacheWholeOrLeavesTheOldOne)
{
    Use("OctreeFloor.Dat");
    ASSERT_EQ(0, octree->Build(mesh.get()));
    const std::string good = Cache();
    // A cache the build refuses, so it has to try to save a new one.
    const std::string old = OctreeFixture("Foreign.oct");
    struct Case
    {
        const char* name;
        bool tempBlocked;
        const std::string& expected;
    };
    const Case cases[] = {
        { "a killed save's temporary file", false, good },
        { "no temporary file can be made", true, old },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Keeps the cases independent of their order; where no such folder exists the call fails
        // without effect.
        RemoveDirectoryA("OctreeFloor.oct.tmp");
        Write("OctreeFloor.oct", old);
        if (c.tempBlocked)
        {
            // A folder of that name keeps the temporary file from being created.
            ASSERT_TRUE(root.MakeFolder("OctreeFloor.oct.tmp"));
        }
        else
        {
            Write("OctreeFloor.oct.tmp", good.substr(0, good.size() / 2));
        }
        ASSERT_EQ(0, BuildAgain());
        EXPECT_FALSE(octree->IsFromCache());
        EXPECT_EQ(std::vector<int32_t>({ 0, 1, 2, 3 }), octree->GetNodes()[0]->m_triangles);
        EXPECT_EQ(c.expected, Cache());
        // A successful save leaves no temporary file behind, while the blocking folder is still
        // there.
        EXPECT_EQ(c.tempBlocked, GetFileAttributesA("OctreeFloor.oct.tmp") != INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(OctreeTest, RefusesMeshesItCannotHold)
{
    const char* refused[] = { "Skinned.Dat", "OctreeTwoMaterials.Dat", "OctreeStrip.Dat", "CollisionHuge.Dat" };
    for (const char* fixture : refused)
    {
        Use(fixture);
        EXPECT_EQ(1, BuildAgain()) << fixture;
        // Never dereferenced; it shows that a refusal sets the pointer to null.
        IKepOctree* made = reinterpret_cast<IKepOctree*>(1);
        EXPECT_EQ(1, scripted.engine->CreateKepOctree(mesh.get(), &made)) << fixture;
        EXPECT_EQ(nullptr, made);
    }
    IKepOctree* made = nullptr;
    EXPECT_EQ(1, scripted.engine->CreateKepOctree(nullptr, &made));
    Use("OctreeFloor.Dat");
    ASSERT_EQ(0, scripted.engine->CreateKepOctree(mesh.get(), &made));
    made->Release();
}
}
