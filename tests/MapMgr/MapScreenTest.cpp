#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/config/ClientLinks.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/SampleMapView.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Landmark
{
    const char* what;
    D3DXVECTOR3 point;
    // The flat colours the tile may show there (the ground has two).
    std::vector<D3DCOLOR> colours;
};

const D3DCOLOR kGrassLight = 0x7CC05A;
const D3DCOLOR kGrassDark = 0x5E9E44;

bool IsNear(D3DCOLOR pixel, D3DCOLOR colour)
{
    for (int shift : { 16, 8, 0 })
    {
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 24)
            return false;
    }
    return true;
}

// The map manager and the quadtree as the viewer sets them up, put back on every way out.
struct ViewedProject
{
    explicit ViewedProject(IKepEngine* engine)
    {
        MapMgr::GetInstance()->SetEngine(engine);
        MapQuadTree::GetInstance()->Build();
        MapObjRes::GetInstance()->Load();
        MapHouseRes::GetInstance()->Load();
        MapMgr::GetInstance()->LoadProject("Res/MapSet/Test");
    }
    ScopedReset maps{ [] { MapMgr::GetInstance()->ResetForTests(); } };
    ScopedReset tree{ [] { MapQuadTree::GetInstance()->Release(); } };
    ScopedMapResources lists;
};

void ExpectLandmarks(IKepEngine* engine, const std::vector<Landmark>& landmarks)
{
    MapMgr* maps = MapMgr::GetInstance();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(DrawMapFrame(engine, maps, 1.0f / 30.0f));
    UINT width = 0;
    const std::vector<D3DCOLOR> pixels = ReadBackBuffer(engine->GetDevice(), &width);
    ASSERT_EQ(1024u, width);
    for (const Landmark& landmark : landmarks)
    {
        const POINT at = ProjectMapPoint(maps, landmark.point, 1024, 768);
        ASSERT_TRUE(at.x >= 0 && at.x < 1024 && at.y >= 0 && at.y < 768) << landmark.what;
        const D3DCOLOR pixel = pixels[static_cast<size_t>(at.y) * width + static_cast<size_t>(at.x)] & 0xFFFFFF;
        bool matched = false;
        for (D3DCOLOR colour : landmark.colours)
            matched = matched || IsNear(pixel, colour);
        EXPECT_TRUE(matched) << landmark.what << " at " << at.x << "," << at.y << " shows " << std::hex << pixel;
    }
}

}

TEST(MapScreen, TheViewerDrawsTheTownsGroundPathHedgePondAndATreeThenTheShore)
{
    ScopedCurrentDirectory cwd(MapFixturesPath("Sample"));
    SampleMatchEngine engine(1024, 768, L"Korvel map test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    ViewedProject project(engine.Get());
    ASSERT_EQ(2, MapMgr::GetInstance()->GetMapCount());

    // Tile centres (10c + 5, -10r - 5) at the height their piece lies.
    ExpectLandmarks(engine.Get(), {
        { "the ground", D3DXVECTOR3(205.0f, 0.0f, -165.0f), { kGrassLight, kGrassDark } },
        { "the path's crossing", D3DXVECTOR3(125.0f, 0.0f, -105.0f), { 0xD8C8A0 } },
        { "the hedge's top", D3DXVECTOR3(175.0f, 4.0f, -21.25f), { 0x1F5A24 } },
        { "the pond", D3DXVECTOR3(55.0f, -3.0f, -155.0f), { 0x2F6FD0 } },
        { "the grass beside the hedge", D3DXVECTOR3(175.0f, 0.0f, -28.75f), { kGrassLight } },
        // Tree01 on cell (4, 4): its crown, radius 3, 6.5 above the ground.
        { "a tree's crown", D3DXVECTOR3(20.0f, 6.5f, -20.0f), { 0x2E9E3A } },
    });

    // The path's crossing picked at its screen point, given in 1024 x 768 (the window's size here).
    const POINT crossing = ProjectMapPoint(MapMgr::GetInstance(), D3DXVECTOR3(125.0f, 0.0f, -105.0f), 1024, 768);
    MapMgr::GetInstance()->PickTileAtScreen(static_cast<float>(crossing.x), static_cast<float>(crossing.y));
    int col = -1, row = -1;
    MapMgr::GetInstance()->GetCurrentMap()->GetPickedTile(&col, &row);
    EXPECT_EQ(12, col);
    EXPECT_EQ(10, row);
    MapMgr::GetInstance()->GetPickedCell(&col, &row);
    EXPECT_EQ(25, col);
    EXPECT_EQ(21, row);

    MapMgr::GetInstance()->ChangeMap(1);
    ExpectLandmarks(engine.Get(), {
        { "the sand", D3DXVECTOR3(25.0f, 0.0f, -25.0f), { 0xE8D89C, 0xD8C080 } },
        { "the sea", D3DXVECTOR3(55.0f, -3.0f, -85.0f), { 0x1C4FA0 } },
    });
}
