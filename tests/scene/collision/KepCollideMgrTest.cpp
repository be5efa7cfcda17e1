/*
 * Drives the collision world from two sides: loose triangles and bodies added by hand, and mesh
 * files loaded through fixtures. A move gathers candidate triangles from a box round the body, out
 * of the meshes and the other bodies' boxes, and the tests check both the centre reached and the
 * candidates left behind. Further cases cover removing and clearing meshes, joining a file's
 * materials into one mesh, and drawing the result. The mesh-file tests share one manager instance,
 * so it is cleared around each of them.
 */
#include "tests/support/engine/CollisionWorld.h"

#include "tests/scene/meshes/MeshFixtureTest.h"
#include "tests/support/platform/DrawLog.h"

#include <algorithm>
#include <memory>

namespace
{
typedef D3DXVECTOR3 V;

// Corners are relative to the foot, not the centre, so the box stands on the foot and is 2 units
// long on each axis. SetBox takes the maximum before the minimum.
const V kBoxMax(1, 2, 1);
const V kBoxMin(-1, 0, -1);

// A floor far below, so the world exists without touching the bodies.
int AddFarFloor(KepCollideMgr* world)
{
    TriangleSoup soup;
    soup.Square(V(0, -50, 0), V(0, 1, 0), 100);
    return world->AddTriangles(soup.positions, soup.indices);
}

// Valid until the end of the full expression that made the vector.
const V* Ptr(const V& vector)
{
    return &vector;
}

bool Has(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST_F(CollisionWorldTest, ABodysOwnBoxNeverBlocksIt)
{
    ASSERT_EQ(0, AddFarFloor(world));
    KepCollide* body = Body(V(1, 1, 1), V(0, 1, 0));
    const V foot(0, 0, 0);
    body->SetBox(&foot, &kBoxMax, &kBoxMin);
    EXPECT_VECTOR_NEAR(V(3, 1, 0), MoveBy(body, V(0, 1, 0), V(3, 0, 0)), 1e-5f);
    // Mesh triangles are numbered first, here 0 and 1 for the floor, followed by ten numbers for
    // each body. The mover's own box would show up as 2 to 11.
    for (int identifier : world->GetCandidates())
        EXPECT_LT(identifier, 2);
}

TEST_F(CollisionWorldTest, OnlyEnabledBodiesWithABoxAreObstacles)
{
    ASSERT_EQ(0, AddFarFloor(world));
    KepCollide* mover = Body(V(1, 1, 1), V(0, 1, 0));
    KepCollide* other = Body(V(1, 1, 1), V(5, 1, 0));
    // Without a box, enabling places no corners and blocks nothing.
    other->SetEnabled(1);
    other->SetPosition(Ptr(V(5, 0, 0)));
    // The world corners stay null until a box has been set, so code that reads them has to allow
    // for that.
    EXPECT_EQ(nullptr, other->m_worldCorners);
    EXPECT_VECTOR_NEAR(V(10, 1, 0), MoveBy(mover, V(0, 1, 0), V(10, 0, 0)), 1e-5f);

    const V foot(5, 0, 0);
    other->SetBox(&foot, &kBoxMax, &kBoxMin);
    EXPECT_EQ(1, other->m_enabled);
    const V blocked = MoveBy(mover, V(0, 1, 0), V(10, 0, 0));
    // The box spans x = 4 to 6, and a body of radius 1 stops with its centre one unit short of the
    // near face: 4 - 1 = 3.
    EXPECT_NEAR(3.0f, blocked.x, 1e-4f);
    // Identifier 19: two floor triangles, ten numbers for body 0, then triangle 7 of body 1.
    EXPECT_TRUE(Has(world->GetCandidates(), 2 + 10 * 1 + 7));

    // Disabling takes the box out of the way of others, so the same move now covers its full 10
    // units.
    other->SetEnabled(0);
    EXPECT_VECTOR_NEAR(V(10, 1, 0), MoveBy(mover, V(0, 1, 0), V(10, 0, 0)), 1e-5f);
    // Its own moves still collide.
    mover->SetPosition(Ptr(V(3, 0, 0)));
    const V foot2(3, 0, 0);
    mover->SetBox(&foot2, &kBoxMax, &kBoxMin);
    // The mover's box now has its near face at x = 3 - 1 = 2, so the disabled body stops at 2 - 1
    // = 1 instead of reaching 8.
    const V stopped = MoveBy(other, V(-2, 1, 0), V(10, 0, 0));
    EXPECT_NEAR(1.0f, stopped.x, 1e-4f);
}

// The same layout stops the mover at x = 3 once a mesh exists. With none added, not even the other
// body's box is gathered, and the move ends at start plus velocity.
TEST_F(CollisionWorldTest, WithoutAMeshBodiesPassThroughEachOther)
{
    KepCollide* mover = Body(V(1, 1, 1), V(0, 1, 0));
    KepCollide* other = Body(V(1, 1, 1), V(5, 1, 0));
    const V foot(5, 0, 0);
    other->SetBox(&foot, &kBoxMax, &kBoxMin);
    EXPECT_VECTOR_NEAR(V(10, 1, 0), MoveBy(mover, V(0, 1, 0), V(10, 0, 0)), 1e-6f);
    EXPECT_TRUE(world->GetCandidates().empty());
}

// A step of 0.005 counts as no movement: the centre passed in is taken over exactly, the velocity
// is not added, and the facing stays +z instead of turning to +x. The zero tolerance matters,
// since a looser one could accept x = 7.005.
TEST_F(CollisionWorldTest, ATinyVelocityOnlyPlacesTheBodyAndKeepsItsFacing)
{
    ASSERT_EQ(0, AddFarFloor(world));
    KepCollide* body = Body(V(1, 2, 1), V(0, 2, 0));
    const V foot(0, 0, 0);
    body->SetBox(&foot, &kBoxMax, &kBoxMin);
    EXPECT_VECTOR_NEAR(V(7, 3, 7), MoveBy(body, V(7, 3, 7), V(0.005f, 0, 0)), 0.0f);
    EXPECT_VECTOR_NEAR(V(7, 3, 7), body->m_centre, 0.0f);
    EXPECT_VECTOR_NEAR(V(0, 0, 1), body->m_facing, 0.0f);
    // The corners follow the centre itself: the foot is one y-radius below it.
    EXPECT_VECTOR_NEAR(V(6, 1, 6), body->m_worldCorners[0].m_position, 1e-6f);
}

// The box is 4 long in x but 2 in z, so a quarter turn shows in its corners. The bodies stand 20
// apart to stay out of each other's query box.
TEST_F(CollisionWorldTest, AFixedOrientationKeepsTheBoxUnrotated)
{
    ASSERT_EQ(0, AddFarFloor(world));
    KepCollide* turning = Body(V(1, 1, 1), V(0, 1, 0));
    KepCollide* fixed = Body(V(1, 1, 1), V(0, 1, 20));
    const V maxCorner(2, 1, 1);
    const V minCorner(-2, 0, -1);
    turning->SetBox(Ptr(V(0, 0, 0)), &maxCorner, &minCorner);
    fixed->SetBox(Ptr(V(0, 0, 20)), &maxCorner, &minCorner);
    fixed->SetFixedOrientation(true);
    MoveBy(turning, V(0, 1, 0), V(1, 0, 0));
    MoveBy(fixed, V(0, 1, 20), V(1, 0, 0));
    EXPECT_VECTOR_NEAR(V(1, 0, 0), turning->m_facing, 1e-6f);
    // Facing +x turns the box's x extent onto z.
    EXPECT_VECTOR_NEAR(V(1 - 1, 0, 2), turning->m_worldCorners[0].m_position, 1e-5f);
    // Unrotated, the minimum corner is simply added to the foot: (1, 0, 20) + (-2, 0, -1). The
    // turned box maps (x, z) to (z, -x), so its (-2, -1) became (-1, 2) about the foot (1, 0, 0).
    EXPECT_VECTOR_NEAR(V(1 - 2, 0, 19), fixed->m_worldCorners[0].m_position, 1e-5f);
}

TEST_F(CollisionWorldTest, GathersOnlyTrianglesTouchingTheQueryBox)
{
    TriangleSoup soup;
    soup.Add(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0));       // under the body
    soup.Add(V(3, 0, 0), V(3, 0, 1), V(4, 0, 0));       // touches the box at x = 3
    soup.Add(V(3.1f, 0, 0), V(3.1f, 0, 1), V(4, 0, 0)); // just beyond it
    ASSERT_EQ(0, world->AddTriangles(soup.positions, soup.indices));
    // In y the query box runs from -1 to 5, so it takes in the triangles at y = 0 and x alone
    // decides which are gathered.
    KepCollide* body = Body(V(1, 1, 1), V(0, 2, 0));
    // Query box: centre +- (2 * 1 + radius), so x in [-3, 3].
    MoveBy(body, V(0, 2, 0), V(1, 0, 0));
    EXPECT_EQ(std::vector<int>({ 0, 1 }), world->GetCandidates());
}

struct RemoveCase
{
    const char* name;
    int meshes;
    int removed;
    // 0 when a mesh was removed, 1 when the index was out of range and nothing changed.
    int result;
    // -1 when no mesh is left to be current.
    int currentAfter;
    unsigned currentTriangles;
    // The triangles of the meshes left, as there are no bodies here: 1 + 2 + 3 without the first
    // mesh gives 5.
    unsigned capacityAfter;
};

TEST_F(CollisionWorldTest, RemovingMeshesKeepsTheCurrentOneCurrent)
{
    // Mesh k holds k + 1 triangles; the newest is current.
    const RemoveCase cases[] = {
        { "an earlier mesh: the current one moves down", 3, 0, 0, 1, 3, 5 },
        { "the current mesh: the newest left takes over", 3, 2, 0, 1, 2, 3 },
        { "the only mesh: none is current", 1, 0, 0, -1, 0, 0 },
        { "an index past the end", 2, 2, 1, 1, 2, 3 },
        { "a negative index", 2, -1, 1, 1, 2, 3 },
    };
    for (const RemoveCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Restarts the mesh numbering at 0, which the check on AddTriangles below relies on.
        world->Clear();
        for (int mesh = 0; mesh < testCase.meshes; ++mesh)
        {
            TriangleSoup soup;
            for (int triangle = 0; triangle <= mesh; ++triangle)
                soup.Add(V(0, 0, 0), V(0, 0, 1), V(1, 0, 0));
            ASSERT_EQ(mesh, world->AddTriangles(soup.positions, soup.indices));
        }
        EXPECT_EQ(testCase.result, world->RemoveMesh(testCase.removed));
        EXPECT_EQ(testCase.currentAfter, world->GetCurrentMesh());
        EXPECT_EQ(testCase.capacityAfter, world->GetCapacity());
        if (testCase.currentAfter >= 0)
        {
            EXPECT_EQ(testCase.currentTriangles, world->GetMesh(testCase.currentAfter)->m_triangleCount);
        }
    }
}

// Clear drops the bodies from the world's list without destroying them. A body counts for ten
// triangles of capacity, the room for its box, even before SetBox is called.
TEST_F(CollisionWorldTest, ReleaseAtEngineEndLeavesBodiesToTheirHolders)
{
    KepCollide* body = Body(V(1, 1, 1), V(0, 0, 0));
    EXPECT_EQ(10u, world->GetCapacity());
    world->Clear();
    EXPECT_EQ(0, world->GetBodyCount());
    // Still a body: moving and releasing it later is safe.
    EXPECT_VECTOR_NEAR(V(1, 0, 0), MoveBy(body, V(0, 0, 0), V(1, 0, 0)), 1e-6f);
}

// Runs on the shared manager instead of a world of its own. Clearing it before and after keeps
// meshes of one test from shifting the indices and counts of the next.
struct CollisionMeshFileTest : MeshFixtureTest
{
    void SetUp() override
    {
        MeshFixtureTest::SetUp();
        KepCollideMgr::GetInstance()->Clear();
        KepCollideMgr::GetInstance()->Init(KepEngine::GetRender());
    }
    void TearDown() override { KepCollideMgr::GetInstance()->Clear(); }
};

TEST_F(CollisionMeshFileTest, JoinsEveryMaterialOfTheFirstVariants)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("CollisionTwoMaterials.Dat"));
    ASSERT_NE(nullptr, mesh);
    KepCollideMgr* world = KepCollideMgr::GetInstance();
    ASSERT_EQ(0, world->AddMesh(mesh.get()));
    const KepCollisionMesh* joined = world->GetMesh(0);
    // Floor (kind 4) and wall (kind 7, whose layout the buffer's own reader skips), one offset apart.
    ASSERT_EQ(8u, joined->m_vertexCount);
    ASSERT_EQ(4u, joined->m_triangleCount);
    EXPECT_VECTOR_NEAR(V(1, 1, 1), joined->m_vertices[6].m_position, 0.0f);
    // The third triangle is the wall's first. It starts at vertex 4 because the wall's indices are
    // shifted past the floor's four vertices.
    EXPECT_EQ(4, joined->m_indices[6]);
    EXPECT_EQ(0xFFFFFFFFu, joined->m_vertices[5].m_colour);
}

TEST_F(CollisionMeshFileTest, TheEngineAddsAMeshFileThroughASceneObject)
{
    Write("Res/Mesh/Walls.Dat", Fixture("CollisionTwoMaterials.Dat"));
    Scan();
    int index = -1;
    ASSERT_EQ(0, scripted.engine->AddCollisionMesh("Res/Mesh/Walls.Dat", &index));
    EXPECT_EQ(0, index);
    int count = 0;
    EXPECT_EQ(0, scripted.engine->GetCollisionMeshCount(&count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(4u, KepCollideMgr::GetInstance()->GetMesh(0)->m_triangleCount);

    // A missing file must fail without adding an empty mesh, so the count stays at one.
    EXPECT_TRUE(FAILED(scripted.engine->AddCollisionMesh("Res/Mesh/Missing.Dat", &index)));
    EXPECT_EQ(0, index);
    EXPECT_EQ(0, scripted.engine->GetCollisionMeshCount(&count));
    EXPECT_EQ(1, count);
}

TEST_F(CollisionMeshFileTest, TurnsAStripIntoTrianglesOfAlternatingWinding)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("CollisionStrip.Dat"));
    ASSERT_NE(nullptr, mesh);
    KepCollideMgr* world = KepCollideMgr::GetInstance();
    ASSERT_EQ(0, world->AddMesh(mesh.get()));
    const KepCollisionMesh* joined = world->GetMesh(0);
    ASSERT_EQ(2u, joined->m_triangleCount);
    // The strip's second triangle would be 1, 2, 3. Swapping its last two corners keeps both
    // normals pointing up, which matters because a sweep passes through back faces.
    EXPECT_EQ(std::vector<WORD>({ 0, 1, 2, 1, 3, 2 }), joined->m_indices);
    for (unsigned triangle = 0; triangle < 2; ++triangle)
    {
        KepCollideTriangle record;
        record.Build(joined->m_vertices[joined->m_indices[triangle * 3]].m_position,
                     joined->m_vertices[joined->m_indices[triangle * 3 + 1]].m_position,
                     joined->m_vertices[joined->m_indices[triangle * 3 + 2]].m_position);
        EXPECT_GT(record.GetUnitNormal().y, 0.99f) << triangle;
    }
}

// Corners are stored as WORD indices, which cannot number a vertex above 65535. The mesh is
// refused whole, with -1 and nothing added, rather than cut short or wrapped round.
TEST_F(CollisionMeshFileTest, RefusesAMeshBeyondSixteenBitCorners)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("CollisionHuge.Dat"));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(-1, KepCollideMgr::GetInstance()->AddMesh(mesh.get()));
    EXPECT_EQ(0, KepCollideMgr::GetInstance()->GetMeshCount());
}

TEST_F(CollisionMeshFileTest, DrawsTheWorldBodiesAndCandidatesAtTheEndOfAFrame)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("CollisionTwoMaterials.Dat"));
    KepCollideMgr* world = KepCollideMgr::GetInstance();
    ASSERT_EQ(0, world->AddMesh(mesh.get()));
    IKepCollide* body = nullptr;
    ASSERT_EQ(0, scripted.engine->CreateKepCollide(Ptr(V(0.5f, 0.5f, 0.5f)), Ptr(V(0, 0.5f, 0)), &body));
    body->SetBox(Ptr(V(0, 0, 0)), Ptr(V(0.2f, 0.4f, 0.2f)), Ptr(V(-0.2f, 0, -0.2f)));
    D3DXVECTOR3 centre(0, 0.5f, 0);
    // The move fills the candidate list that the frame draws later, so it has to come before
    // BeginFrame.
    body->Move(Ptr(V(0.2f, 0, 0)), &centre);
    const size_t candidates = world->GetCandidates().size();
    // An empty list would let the draw count below match without proving anything.
    ASSERT_GT(candidates, 0u);

    DrawLog log;
    scripted.Device().drawLog = &log;
    scripted.engine->ShowCollisionMesh(true);
    ASSERT_EQ(0, scripted.engine->BeginFrame());
    scripted.engine->EndFrame();
    // The log is a local, so the device must let go of it before the test ends.
    scripted.Device().drawLog = nullptr;
    const std::vector<DrawLogEntry> indexed = log.Of("device.DrawIndexedPrimitiveUP");
    // One indexed call draws the joined mesh with its 4 triangles and one the body's box with 10.
    // The candidates follow as a separate unindexed call each.
    ASSERT_EQ(2u, indexed.size());
    EXPECT_EQ(4u, indexed[0].primitiveCount);
    EXPECT_EQ(10u, indexed[1].primitiveCount);
    EXPECT_EQ(candidates, log.Of("device.DrawPrimitiveUP").size());
    body->Release();
}
}
