/*
 * Checks which tiles the map quadtree marks visible when it is updated with a view and the map
 * manager. A fake view answers the sphere tests, so a test controls which nodes pass and can count
 * how many were asked about. The tree covers 64 x 64 tiles with leaves of 8 x 8, and tiles are
 * marked on the current map a whole leaf at a time. Tree and manager are singletons, reset around
 * each test.
 */
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/floor/TileMap.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// A view that sees the spheres holding a point (or every sphere), counting what it is asked.
class FakeFrustum : public IMapSphereVisibility
{
public:
    bool IsSphereVisible(const D3DXVECTOR3* centre, float radius, float farLimit) const override
    {
        // The query is const in the interface, so the counters are mutable. They are updated
        // before the early return, so nodes accepted through seesAll are counted too.
        ++asked;
        farLimits.push_back(farLimit);
        if (seesAll)
            return true;
        const D3DXVECTOR3 offset = *centre - point;
        return std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) <= radius;
    }

    D3DXVECTOR3 point = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    bool seesAll = false;
    mutable int asked = 0;
    mutable std::vector<float> farLimits;
};

// The tree built and the manager fresh, both put back on every way out.
struct QuadTreeBed
{
    QuadTreeBed()
        : maps([] { MapMgr::GetInstance()->ResetForTests(); }), tree([] { MapQuadTree::GetInstance()->Release(); })
    {
        MapQuadTree::GetInstance()->Build();
    }

    // Index 0 is the new map only while the manager is empty. A test that wants a second map has
    // to reset the manager first, or ChangeMap(0) would select the old one.
    TileMap* AddCurrentMap(int width, int height)
    {
        TileMap* map = MapMgr::GetInstance()->AddMap("Culled", width, height, false);
        MapMgr::GetInstance()->ChangeMap(0);
        return map;
    }

    void Update() { MapQuadTree::GetInstance()->Update(&view, MapMgr::GetInstance()); }

    static std::vector<std::pair<int, int>> Visible(const TileMap* map)
    {
        std::vector<std::pair<int, int>> tiles;
        int width = 0, height = 0;
        map->GetVisibleGridSize(&width, &height);
        // Tiles are gathered row by row, the same order Square() uses, so the two vectors can be
        // compared directly.
        for (int row = 0; row < height; ++row)
        {
            for (int col = 0; col < width; ++col)
            {
                if (map->IsTileVisible(col, row))
                    tiles.push_back({ col, row });
            }
        }
        return tiles;
    }

    static std::vector<std::pair<int, int>> Square(int from, int to)
    {
        std::vector<std::pair<int, int>> tiles;
        for (int row = from; row <= to; ++row)
        {
            for (int col = from; col <= to; ++col)
                tiles.push_back({ col, row });
        }
        return tiles;
    }

    ScopedReset maps;
    ScopedReset tree;
    FakeFrustum view;
};

}

// The leaf at the origin covers tiles 0 to 7 both ways. A 6 x 6 map cuts it to 0 to 5, while a 10
// x 10 map keeps the whole leaf and leaves tiles 8 and 9 hidden.
TEST(MapQuadTree, LookingAtTheOriginMarksTheCornerLeafInsideTheMap)
{
    QuadTreeBed bed;
    TileMap* small = bed.AddCurrentMap(6, 6);
    bed.Update();
    EXPECT_EQ(QuadTreeBed::Square(0, 5), QuadTreeBed::Visible(small));
    for (float farLimit : bed.view.farLimits)
        EXPECT_EQ(0.0f, farLimit);

    MapMgr::GetInstance()->ResetForTests();
    TileMap* larger = bed.AddCurrentMap(10, 10);
    bed.Update();
    EXPECT_EQ(QuadTreeBed::Square(0, 7), QuadTreeBed::Visible(larger));
}

TEST(MapQuadTree, EachFrameStartsFromAClearedMap)
{
    QuadTreeBed bed;
    TileMap* map = bed.AddCurrentMap(20, 20);
    // Everything starts visible, so a tile left over from the previous frame would push the count
    // above the leaf's 8 x 8 = 64.
    map->SetAllVisible(true);
    // Far inside the map: only the leaf over tiles 8..15 holds the point.
    bed.view.point = D3DXVECTOR3(120.0f, 0.0f, -120.0f);
    bed.Update();
    EXPECT_EQ(64u, QuadTreeBed::Visible(map).size());
    EXPECT_TRUE(map->IsTileVisible(8, 8));
    EXPECT_TRUE(map->IsTileVisible(15, 15));
    EXPECT_FALSE(map->IsTileVisible(7, 8));
    EXPECT_FALSE(map->IsTileVisible(16, 15));
}

TEST(MapQuadTree, AMapLargerThanTheTreeGetsNoTilesPastIt)
{
    QuadTreeBed bed;
    TileMap* map = bed.AddCurrentMap(80, 80);
    // With every sphere accepted no branch is cut off, so the walk reaches all the leaves and the
    // number of questions equals the number of nodes.
    bed.view.seesAll = true;
    bed.Update();
    EXPECT_EQ(64u * 64u, QuadTreeBed::Visible(map).size());
    EXPECT_FALSE(map->IsTileVisible(64, 0));
    EXPECT_FALSE(map->IsTileVisible(0, 79));
    // Every node is tested once: 1 + 4 + 16 + 64.
    EXPECT_EQ(85, bed.view.asked);
}

TEST(MapQuadTree, WithoutACurrentMapOrATreeOnlyTheClearingHappens)
{
    QuadTreeBed bed;
    bed.view.seesAll = true;
    bed.Update();
    EXPECT_EQ(0, bed.view.asked);

    TileMap* map = bed.AddCurrentMap(4, 4);
    map->SetAllVisible(true);
    MapQuadTree::GetInstance()->Release();
    bed.Update();
    EXPECT_TRUE(QuadTreeBed::Visible(map).empty());
    EXPECT_EQ(0, bed.view.asked);
    EXPECT_FALSE(MapQuadTree::GetInstance()->IsBuilt());
}
