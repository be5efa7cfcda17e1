/*
 * Checks the walkable mesh from single cells and edges up to the engine calls that create it.
 * Build turns positions and indices into triangular cells and links those that share an edge; a
 * navigator set on the mesh then moves a requested point into a cell and onto its height. The
 * functions under test report 0 for success and 1 for refusal. The file-based tests go through the
 * engine and a loaded mesh instead of a hand-made one.
 */
#include "tests/scene/meshes/MeshFixtureTest.h"
#include "tests/support/engine/CollisionWorld.h"

#include "engine/scene/collision/KepNavigationMesh.h"
#include "engine/scene/collision/KepNavigator.h"

#include <memory>

namespace
{
typedef D3DXVECTOR3 V;

// Upward triangles (their corners run so the plane normal points up).
std::unique_ptr<KepNavigationMesh> Walkable(const TriangleSoup& soup)
{
    // Uses EXPECT because a fatal ASSERT needs a function returning void, and this one returns the
    // mesh.
    std::unique_ptr<KepNavigationMesh> mesh(new KepNavigationMesh);
    EXPECT_EQ(0, mesh->Build(soup.positions, soup.indices));
    return mesh;
}

TEST(NavigationMesh, APointOnASharedEdgeGoesToTheCloserCellTheEarlierOnATie)
{
    TriangleSoup soup;
    soup.Add(V(0, 0, 0), V(0, 0, 2), V(2, 0, 0));
    soup.Add(V(2, 0, 0), V(0, 0, 2), V(2, 0, 2));
    // A second storey over the first cell, one unit up.
    soup.Add(V(0, 1, 0), V(0, 1, 2), V(2, 1, 0));
    std::unique_ptr<KepNavigationMesh> mesh = Walkable(soup);
    const std::vector<KepNavCell*>& cells = mesh->GetCells();
    // The point lies on x + z = 2, the edge of both ground cells, at equal height distance, so the
    // lower index wins.
    EXPECT_EQ(cells[0], mesh->FindCell(V(1, 0, 1)));
    // The storey is 0.1 away in height and the ground 0.9, so the closer one wins although its
    // index is higher.
    EXPECT_EQ(cells[2], mesh->FindCell(V(0.5f, 0.9f, 0.5f)));
    // Here x + z = 3 lies outside the storey's triangle, so its closer height does not count.
    EXPECT_EQ(cells[1], mesh->FindCell(V(1.5f, 0.9f, 1.5f)));
    // The two ground cells are linked across their shared edge, the storey to nothing.
    EXPECT_EQ(cells[1], cells[0]->m_neighbours[1]);
    // Slot n belongs to the edge from corner n to the next. The shared edge is slot 1 of cell 0
    // and slot 0 of cell 1, which runs along it in the opposite direction.
    EXPECT_EQ(cells[0], cells[1]->m_neighbours[0]);
    for (KepNavCell* neighbour : cells[2]->m_neighbours)
        EXPECT_EQ(nullptr, neighbour);
}

TEST(NavigationMesh, PullsAPointOutsideToNineTenthsOfTheWayOut)
{
    TriangleSoup soup;
    soup.Add(V(0, 0, 0), V(0, 0, 3), V(3, 0, 0));
    std::unique_ptr<KepNavigationMesh> mesh = Walkable(soup);
    KepNavigator navigator;
    navigator.SetMesh(mesh.get());
    const V outside(-5, 4, 1);
    // A point outside still succeeds, but is moved. Going from x = 1 to the exit at x = 0, nine
    // tenths of the way is 1 - 0.9 = 0.1, and y comes from the cell.
    ASSERT_EQ(0, navigator.SetPosition(&outside));
    // From the centre (1, 1) towards the point, the cell is left at (0, 1).
    EXPECT_VECTOR_NEAR(V(0.1f, 0, 1), navigator.GetPosition(), 1e-5f);
    // A point inside keeps its x and z; its height of 5 is replaced by the cell's 0.
    const V inside(1, 5, 0.5f);
    ASSERT_EQ(0, navigator.SetPosition(&inside));
    EXPECT_VECTOR_NEAR(V(1, 0, 0.5f), navigator.GetPosition(), 1e-6f);
}

TEST(NavigationMesh, ASlopeGivesItsPlanesHeightAndAVerticalCellGivesZero)
{
    KepNavCell slope(V(0, 0, 0), V(0, 0, 2), V(2, 2, 0));
    // The three corners lie on the plane y = x, so x = 1 gives height 1 whatever z is.
    EXPECT_NEAR(1.0f, slope.Height(1, 0.5f), 1e-6f);
    KepNavCell wall(V(0, 0, 0), V(0, 5, 0), V(2, 0, 0));
    // A vertical plane has no single height for an x and z, so the result is fixed at 0.
    EXPECT_EQ(0.0f, wall.Height(1, 0));
}

TEST(NavigationMesh, LinksOnlyEdgesWhoseCornersMatchExactly)
{
    TriangleSoup soup;
    soup.Add(V(0, 0, 0), V(0, 0, 2), V(2, 0, 0));
    // One corner is off by a millionth, which a float still tells apart from 2. Corners are
    // compared without tolerance, so neighbouring cells need identical coordinates.
    soup.Add(V(2, 0, 0), V(0, 0, 2.000001f), V(2, 0, 2));
    std::unique_ptr<KepNavigationMesh> mesh = Walkable(soup);
    for (const KepNavCell* cell : mesh->GetCells())
    {
        for (KepNavCell* neighbour : cell->m_neighbours)
            EXPECT_EQ(nullptr, neighbour);
    }
}

TEST(NavigationMesh, ClassifiesSegmentsAgainstEdges)
{
    KepNavEdge edge;
    edge.Set(V(0, 0, 0), V(0, 0, 2));
    struct Case
    {
        const char* name;
        // Points are x and z pairs; the edge runs along x = 0 from z = 0 to 2.
        KepNavSegment segment;
        int result;
    };
    // Where the two lines meet decides the result: within both gives 2, within the edge alone 3,
    // within the segment alone 4, within neither 1. Lines that do not cross give 0 when they
    // coincide, even without overlap, and 5 when they are parallel.
    const Case cases[] = {
        { "crossing", { { -1, 1 }, { 1, 1 } }, 2 },
        { "stopping short of the edge", { { -2, 1 }, { -1, 1 } }, 3 },
        { "passing beyond its end", { { -1, 3 }, { 1, 3 } }, 4 },
        { "neither", { { -2, 3 }, { -1, 3 } }, 1 },
        { "along its line", { { 0, 3 }, { 0, 4 } }, 0 },
        { "parallel beside it", { { 1, 0 }, { 1, 2 } }, 5 },
    };
    for (const Case& testCase : cases)
    {
        float point[2];
        EXPECT_EQ(testCase.result, testCase.segment.IntersectEdge(edge, point)) << testCase.name;
    }
}

TEST(NavigationMesh, AnEmptyMeshFindsNoCell)
{
    KepNavigationMesh mesh;
    EXPECT_EQ(1, mesh.Build(std::vector<D3DXVECTOR3>(), std::vector<WORD>()));
    KepNavigator navigator;
    navigator.SetMesh(&mesh);
    const V point(1, 2, 3);
    // The call reports failure, yet the navigator keeps the requested point unchanged.
    EXPECT_EQ(1, navigator.SetPosition(&point));
    EXPECT_EQ(point, navigator.GetPosition());
}

typedef MeshFixtureTest NavigationMeshFileTest;

TEST_F(NavigationMeshFileTest, RefusesMeshesThatCannotBeWalkedOn)
{
    const char* refused[] = { "OctreeTwoMaterials.Dat", "OctreeStrip.Dat", "CollisionHuge.Dat" };
    for (const char* fixture : refused)
    {
        std::unique_ptr<KepMesh> mesh(LoadFixture(fixture));
        ASSERT_NE(nullptr, mesh) << fixture;
        // Starts as a non-null marker, so finding null afterwards proves that a refusal clears the
        // result.
        IKepNavigationMesh* made = reinterpret_cast<IKepNavigationMesh*>(1);
        EXPECT_EQ(1, scripted.engine->CreateKepNavigationMesh(mesh.get(), &made)) << fixture;
        EXPECT_EQ(nullptr, made) << fixture;
    }
    IKepNavigationMesh* made = nullptr;
    EXPECT_EQ(1, scripted.engine->CreateKepNavigationMesh(nullptr, &made));
    IKepNavigator* navigator = nullptr;
    EXPECT_EQ(1, scripted.engine->CreateKepNavigator(nullptr, &navigator));
}

TEST_F(NavigationMeshFileTest, WalksOnTheFloorsOfAMesh)
{
    std::unique_ptr<KepMesh> mesh(LoadFixture("OctreeFloor.Dat"));
    IKepNavigationMesh* walkable = nullptr;
    ASSERT_EQ(0, scripted.engine->CreateKepNavigationMesh(mesh.get(), &walkable));
    IKepNavigator* navigator = nullptr;
    ASSERT_EQ(0, scripted.engine->CreateKepNavigator(walkable, &navigator));
    const V step(0.5f, 0.8f, 0.5f);
    EXPECT_EQ(0, navigator->SetPosition(&step));
    // The floor here lies at height 1, so the requested 0.8 is lifted onto it.
    EXPECT_VECTOR_NEAR(V(0.5f, 1, 0.5f), static_cast<KepNavigator*>(navigator)->GetPosition(), 1e-6f);
    // The navigator was made on the walkable mesh, so it goes first.
    delete navigator;
    walkable->Release();
}
}
