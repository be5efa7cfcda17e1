/*
 * Loads sky meshes through a test bed whose engine logs calls by name, then checks the fog colour,
 * placement and drawing of CSkyDome. Load returns the index of the new mesh, or -1 on failure, and
 * the latest mesh is the one Render draws. Render swaps in a view without the camera's position
 * and puts the camera's matrices back afterwards. Tests clear the log after Load, because loading
 * writes a fog entry of its own.
 */
#include "client/Tennis/court/CSkyDome.h"

#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// TransformCoord treats the point as having w = 1, so the matrix's translation counts as well as
// its turn and scale.
D3DXVECTOR3 Transform(const D3DXVECTOR3& point, const D3DXMATRIX& matrix)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, &matrix);
    return out;
}

// A tolerance is needed because the sine and cosine of a quarter turn in floats leave small
// remainders instead of exact zeros.
void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
    EXPECT_NEAR(expected.z, actual.z, 1e-3f);
}

TEST(SkyDome, LoadingSetsTheFogColourFromTheLowBytes)
{
    MatchTestBed bed;
    CSkyDome sky(&bed.engine);
    // The top byte AB is ignored; 7D, 7D and C8 are 125, 125 and 200. The result 0 is the index of
    // the first mesh.
    EXPECT_EQ(0, sky.Load("Sky.dat", 0xAB7D7DC8, nullptr, 0.0f, 1.0f));
    EXPECT_EQ(MatchLog{ "SetFogColor 125 125 200" }, bed.engine.log);
}

TEST(SkyDome, AMeshThatCannotBeMadeLeavesNoSkyAndTheFogColourAlone)
{
    MatchTestBed bed;
    bed.engine.failingFiles.insert("Broken.dat");
    CSkyDome sky(&bed.engine);
    EXPECT_EQ(-1, sky.Load("Broken.dat", 0x102030, nullptr, 0.0f, 1.0f));
    // With no mesh loaded, Render must return before it touches the engine, so the log stays empty
    // even of the state calls.
    sky.Render();
    EXPECT_TRUE(bed.engine.log.empty());
}

TEST(SkyDome, IsPlacedLargerTurnedAndLoweredAsLoaded)
{
    MatchTestBed bed;
    CSkyDome sky(&bed.engine);
    const D3DXVECTOR3 lowered(0, -10, 0);
    // Scale comes first, then the turn, then the offset: (1, 0, 0) grows to (2, 0, 0), turns to
    // (0, 0, -2) and drops to (0, -10, -2). The offset itself is not doubled.
    ASSERT_EQ(0, sky.Load("Sky.dat", 0, &lowered, 90.0f, 2.0f));
    // A quarter turn about y takes +x to -z.
    ExpectNear(D3DXVECTOR3(0, -10, -2), Transform(D3DXVECTOR3(1, 0, 0), sky.GetWorldMatrix()));
    ExpectNear(D3DXVECTOR3(0, -8, 0), Transform(D3DXVECTOR3(0, 1, 0), sky.GetWorldMatrix()));
}

TEST(SkyDome, IsDrawnAroundTheViewerWithoutDepthOrFogAndPutsTheTransformsBack)
{
    MatchTestBed bed;
    CSkyDome sky(&bed.engine);
    ASSERT_EQ(0, sky.Load("Sky.dat", 0x00102030, nullptr, 0.0f, 1.0f));
    D3DXMATRIX cameraView;
    const D3DXVECTOR3 eye(300, 50, -900), at(300, 40, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&cameraView, &eye, &at, &up);
    D3DXMATRIX cameraProjection;
    D3DXMatrixPerspectiveFovLH(&cameraProjection, 0.8f, 4.0f / 3.0f, 5.0f, 6000.0f);
    bed.engine.view = cameraView;
    bed.engine.projection = cameraProjection;

    RecordingKepObject* mesh = bed.engine.FindObject("Sky.dat");
    bed.engine.log.clear();
    sky.Render();
    // The order matters: transforms 2 and 3 are replaced before the mesh is drawn and put back in
    // reverse afterwards, all between the custom state calls.
    const MatchLog expected = {
        "BeginCustomState",   "SetFogColor 16 32 48",   "EnableFog 0",          "SetTransform 2",
        "SetTransform 3",     "Sky.dat.SetWorldMatrix", "SetRenderState 137 0", "SetRenderState 28 0",
        "SetRenderState 7 0", "SetRenderState 14 0",    "SetAlphaBlendMode 0",  "Sky.dat.Render",
        "SetTransform 3",     "SetTransform 2",         "EndCustomState",
    };
    EXPECT_EQ(expected, bed.engine.log);
    // Compared byte for byte, so the camera's matrices must be the saved ones, not recomputed near
    // equals.
    EXPECT_EQ(0, std::memcmp(&cameraView, &bed.engine.view, sizeof(D3DXMATRIX)));
    EXPECT_EQ(0, std::memcmp(&cameraProjection, &bed.engine.projection, sizeof(D3DXMATRIX)));
    EXPECT_EQ(0, std::memcmp(&sky.GetWorldMatrix(), &mesh->world, sizeof(D3DXMATRIX)));
}

TEST(SkyDome, OnlyTheCameraTurnReachesTheSky)
{
    MatchTestBed bed;
    CSkyDome sky(&bed.engine);
    ASSERT_EQ(0, sky.Load("Sky.dat", 0, nullptr, 0.0f, 1.0f));
    std::vector<D3DXMATRIX> drawnViews;
    for (const D3DXVECTOR3& eye : { D3DXVECTOR3(0, 10, -100), D3DXVECTOR3(500, 300, 2000) })
    {
        D3DXMATRIX view;
        // Both eyes look along +z, so the two views differ only in their translation.
        const D3DXVECTOR3 at = eye + D3DXVECTOR3(0, 0, 1), up(0, 1, 0);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        bed.engine.view = view;
        bed.engine.viewsSet.clear();
        sky.Render();
        // Each Render sets the view twice: entry 0 is the sky's own and entry 1 puts the camera's
        // back.
        ASSERT_EQ(2u, bed.engine.viewsSet.size());
        const D3DXMATRIX drawn = bed.engine.viewsSet[0];
        drawnViews.push_back(drawn);
        // The fourth row holds a view matrix's translation; zeros there keep the dome centred on
        // the viewer.
        EXPECT_FLOAT_EQ(0.0f, drawn._41);
        EXPECT_FLOAT_EQ(0.0f, drawn._42);
        EXPECT_FLOAT_EQ(0.0f, drawn._43);
    }
    EXPECT_EQ(0, std::memcmp(&drawnViews[0], &drawnViews[1], sizeof(D3DXMATRIX)));
}

TEST(SkyDome, OnlyTheLastLoadedMeshIsDrawn)
{
    MatchTestBed bed;
    CSkyDome sky(&bed.engine);
    ASSERT_EQ(0, sky.Load("Day.dat", 0x0000FF, nullptr, 0.0f, 1.0f));
    ASSERT_EQ(1, sky.Load("Night.dat", 0x000010, nullptr, 0.0f, 1.0f));
    bed.engine.log.clear();
    sky.Render();
    EXPECT_EQ(1u, bed.engine.Calls("Night.dat.Render").size());
    EXPECT_TRUE(bed.engine.Calls("Day.dat").empty());
    // Entry 0 is BeginCustomState, so the fog colour comes next, taken from the second load: 0x10
    // is 16.
    EXPECT_EQ("SetFogColor 0 0 16", bed.engine.log[1]);
}

TEST(SkyDome, ReleasesEveryMeshAndThenDrawsNothing)
{
    MatchTestBed bed;
    {
        // The inner scope destroys the sky before the released flags are read; the bed outlives it
        // and still holds the mesh records.
        CSkyDome sky(&bed.engine);
        sky.Load("Day.dat", 0, nullptr, 0.0f, 1.0f);
        sky.Load("Night.dat", 0, nullptr, 0.0f, 1.0f);
        sky.ReleaseMeshes();
        EXPECT_EQ(-1, sky.GetCurrentIndex());
        bed.engine.log.clear();
        sky.Render();
        EXPECT_TRUE(bed.engine.log.empty());
    }
    EXPECT_TRUE(bed.engine.FindObject("Day.dat")->released);
    EXPECT_TRUE(bed.engine.FindObject("Night.dat")->released);
}

}
