/*
 * Draws the sample maps with a real engine and checks the picture by reading pixels back. World
 * points are projected to the 1024 x 768 screen and the colours there are compared with the flat
 * colours expected, within a tolerance. The first test looks at landmarks of both maps and picks a
 * tile through the screen; the second walks a character to a cell and compares frames from before
 * and after. The engine is created before the map manager is set up and outlives it, and points
 * are projected only after frames have been drawn.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapCharacter.h"
#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/paths/MapPathClient.h"
#include "client/actors/CPlayerResTable.h"
#include "client/config/ClientLinks.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/Tennis/attached/SampleItemTables.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/match/SampleMapView.h"
#include "tests/support/match/SampleMatchEngine.h"
#include "tests/support/platform/SurfacePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Colours here carry no alpha, so pixels are masked with 0xFFFFFF before they are compared. The
// two greens are 30, 34 and 22 apart by channel, far enough for IsNear to tell them from one
// another.
const D3DCOLOR kGrassLight = 0x7CC05A;
const D3DCOLOR kGrassDark = 0x5E9E44;

bool IsNear(D3DCOLOR pixel, D3DCOLOR colour)
{
    for (int shift : { 16, 8, 0 })
    {
        // The channels are cast to int before subtracting, because D3DCOLOR is unsigned and a
        // negative difference would wrap to a huge value. A difference of exactly 24 still counts
        // as near.
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 24)
            return false;
    }
    return true;
}

// The map manager and the quadtree as the viewer sets them up, put back on every way out.
struct ViewedProject
{
    // The guards below are members, so they run before this body and the setup starts from a fresh
    // state. The project is read last, with the engine, the tree and both resource lists already
    // in place.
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

std::vector<D3DCOLOR> DrawAndRead(IKepEngine* engine, int frames)
{
    // A function that returns a value cannot use the ASSERT macros, so a failed frame is recorded
    // and the loop goes on. The width is checked because callers index rows of 1024 pixels.
    for (int frame = 0; frame < frames; ++frame)
        EXPECT_TRUE(DrawMapFrame(engine, MapMgr::GetInstance(), 1.0f / 30.0f));
    UINT width = 0;
    std::vector<D3DCOLOR> pixels = ReadBackBuffer(engine->GetDevice(), &width);
    EXPECT_EQ(1024u, width);
    return pixels;
}

// The pixels of a standing figure's strip on a cell: a column twelve pixels wide from the cell's
// point on the ground up to the given height above it.
struct CellStrip
{
    int left;
    int right;
    int top;
    int bottom;
};

CellStrip StripOfCell(int col, int row, float height)
{
    // Cells are 5 units apart and rows run towards negative z, so cell (20, 18) stands at (100, 0,
    // -90). Screen y grows downwards, which makes the head the top of the strip.
    const D3DXVECTOR3 ground(5.0f * col, 0.0f, -5.0f * row);
    const D3DXVECTOR3 above(ground.x, height, ground.z);
    const POINT foot = ProjectMapPoint(MapMgr::GetInstance(), ground, 1024, 768);
    const POINT head = ProjectMapPoint(MapMgr::GetInstance(), above, 1024, 768);
    return CellStrip{ static_cast<int>(foot.x) - 6, static_cast<int>(foot.x) + 6, static_cast<int>(head.y),
                      static_cast<int>(foot.y) };
}

// Pixels of the strip that differ clearly between two frames, and those near a colour in the later.
void CountStrip(const std::vector<D3DCOLOR>& before, const std::vector<D3DCOLOR>& after, const CellStrip& strip,
                D3DCOLOR colour, int* changed, int* coloured)
{
    *changed = 0;
    *coloured = 0;
    // The strip is clamped to the screen, so a figure partly outside it never indexes past the
    // pixels, and a strip wholly outside counts nothing.
    for (int y = std::max(0, strip.top); y <= std::min(767, strip.bottom); ++y)
    {
        for (int x = std::max(0, strip.left); x <= std::min(1023, strip.right); ++x)
        {
            const size_t at = static_cast<size_t>(y) * 1024 + static_cast<size_t>(x);
            // The same pixel is compared in both frames, so they must show the same view. The
            // IsNear tolerance keeps slight shading differences from counting as a change.
            if (!IsNear(before[at] & 0xFFFFFF, after[at] & 0xFFFFFF))
                ++*changed;
            if (IsNear(after[at] & 0xFFFFFF, colour))
                ++*coloured;
        }
    }
}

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
        // The point has to be on the screen before it is turned into a pixel index. A failure here
        // ends this helper, not the test that called it.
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
    ExpectLandmarks(engine.Get(),
                    {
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
    // The point (125, -105) lies in tile (12, 10), as tiles are 10 units wide, and is exactly the
    // point of cell (25, 21), as cells are 5: 25 x 5 = 125 and 21 x 5 = 105.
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

// tools/view-scene --map Res/MapSet/Test --walk 20,18: the local player's character walks from the
// start cell (24, 20) to the cell and is drawn there, its cap (an item hung on its head bone) with it.
TEST(MapScreen, TheViewersCharacterWalksToTheCellAndIsDrawnThereWithTheCapItWears)
{
    ScopedCurrentDirectory cwd(MapFixturesPath("Sample"));
    ScopedDataKey key(SampleDataKey().c_str());
    SampleMatchEngine engine(1024, 768, L"Korvel map walk test");
    ASSERT_NE(nullptr, engine.Get()) << engine.Error();
    ScopedHandDown<IKepEngine, SetDisplayEngine> display(engine.Get());
    ViewedProject project(engine.Get());
    ScopedReset players{ [] { CPlayerResTable::GetInstance()->Clear(); } };
    ScopedReset skills{ [] { CCombatSkillTable::GetInstance()->Clear(); } };
    ScopedSampleItemTables items;
    CPlayerResTable::GetInstance()->Load();
    ASSERT_TRUE(CCombatSkillTable::GetInstance()->LoadAll());
    // Drawn before the walker is created, as the picture of the map alone that later frames are
    // compared with.
    const std::vector<D3DCOLOR> empty = DrawAndRead(engine.Get(), 3);

    std::string error;
    MapCharacter* walker = StartMapWalk(MapMgr::GetInstance(), 20, 18, &error);
    ASSERT_NE(nullptr, walker) << error;
    CCharInfo record;
    record.m_charType = 0;
    record.m_partItems[10] = 1102; // Tavi's court cap, orange
    walker->SetCharInfo(record);
    ASSERT_NE(nullptr, walker->GetAttachment(3));

    int frames = 0;
    int col = -1;
    int row = -1;
    // Gives the walk at most 300 frames, ten seconds at 1/30 each. Being on the cell is not enough
    // to stop: the character must also be idle, with no path request waiting and no steps queued,
    // or the picture could catch it in motion.
    for (; frames < 300; ++frames)
    {
        ASSERT_TRUE(DrawMapFrame(engine.Get(), MapMgr::GetInstance(), 1.0f / 30.0f));
        walker->GetCell(&col, &row);
        if (col == 20 && row == 18 && walker->GetMovementState() == MapCharacter::MovementIdle &&
            !walker->HasPathRequest() && !walker->GetPathClient()->HasSteps())
            break;
    }
    ASSERT_LT(frames, 300) << "still walking, on " << col << "," << row;
    const std::vector<D3DCOLOR> walked = DrawAndRead(engine.Get(), 2);

    // The figure stands 20 units high, the cap on top of it.
    int changed = 0;
    int orange = 0;
    // The strip reaches 21 units, one above the figure, to take in the cap. More than 100 changed
    // pixels stand for the body and more than 20 orange ones for the cap.
    CountStrip(empty, walked, StripOfCell(20, 18, 21.0f), 0xFF8000, &changed, &orange);
    EXPECT_LT(100, changed) << "the character on its cell";
    EXPECT_LT(20, orange) << "its cap";
    // The start cell is checked in the same way, to show that the figure really left: fewer than 5
    // pixels may differ there, and none may be orange.
    CountStrip(empty, walked, StripOfCell(24, 20, 21.0f), 0xFF8000, &changed, &orange);
    EXPECT_GT(5, changed) << "the start cell is left as the map alone shows it";
    EXPECT_EQ(0, orange);
}
