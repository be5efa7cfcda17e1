/*
 * Checks the shadow manager in two halves. The geometry tests call its static clipping, box and
 * fitting functions on small shapes whose results can be worked out by hand. The pass tests choose
 * a mode through the engine, then run BeginPass and EndPass or a whole frame against a scripted
 * Direct3D device and inspect the matrices and recorded calls. The manager is a single shared
 * instance whose light offset survives mode changes, so these tests rely on the fixture resetting
 * it around each one.
 */
#include "tests/scene/meshes/SceneObjectFixture.h"

#include "engine/include/IKepTextureHandle.h"
#include "engine/scene/textures/KepTextureHandle.h"
#include "tests/support/handdown/ScopedGlobals.h"

#include <cfloat>
#include <cmath>

namespace
{
using ShadowTest = SceneObjectFixture;
using Ring = KepShadowMgr::Polygon;

// Fixed-light and fitted modes need render targets: the device models textures.
struct ShadowPassTest : SceneObjectFixture
{
    void SetUp() override
    {
        // The base SetUp has to come first because it creates the engine that owns the device. The
        // flag must then be set before a test picks a shadow mode, since that is when the targets
        // are made.
        SceneObjectFixture::SetUp();
        Device().modelTextures = true;
    }
};

// The key query is a plain function pointer that carries no user data, so the simulated key state
// has to be a global.
bool g_numpad1Held = false;
bool HeldKey(HWND, int key)
{
    return key == VK_NUMPAD1 && g_numpad1Held;
}

// The caster callback takes no arguments, so the device goes in and the call index comes out
// through these two globals. The device must be set before the callback can run.
ScriptedDirect3DDevice* g_casterDevice = nullptr;
size_t g_casterCallAt = 0;
void RecordCaster()
{
    // The number of calls so far is also the index of the next one: calls made before the casters
    // have smaller indices, later ones have this index or above.
    g_casterCallAt = g_casterDevice->Calls().size();
}

// Maxima come first, then minima: x runs from -10 to 10, y from -20 to 20 and z from -30 to 30.
const float kBox[6] = { 10.0f, 20.0f, 30.0f, -10.0f, -20.0f, -30.0f };

void ExpectPoint(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
}

// Six quads over eight shared corners, all wound the same way: the right-handed cross product of a
// face's first two edges points into the cube. Each edge belongs to two faces, so a cut through
// the cube leaves crossings that join into a closed outline. Keep both properties when editing the
// corner order.
KepShadowMgr::Body UnitCube()
{
    const D3DXVECTOR3 p[8] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 },
                               { 0, 0, 1 }, { 1, 0, 1 }, { 1, 1, 1 }, { 0, 1, 1 } };
    return { { p[0], p[1], p[2], p[3] }, { p[7], p[6], p[5], p[4] }, { p[0], p[3], p[7], p[4] },
             { p[1], p[5], p[6], p[2] }, { p[4], p[5], p[1], p[0] }, { p[6], p[7], p[3], p[2] } };
}
}

TEST_F(ShadowTest, ClipsAPolygonKeepingTheInsideAndRecordingTheCrossings)
{
    const Ring square = { { 0, 0, 0 }, { 2, 0, 0 }, { 2, 2, 0 }, { 0, 2, 0 } };
    // A plane keeps the points whose dot product with the normal does not exceed the distance, so
    // this one keeps x up to 1.
    const KepShadowMgr::Plane halfX = { D3DXVECTOR3(1, 0, 0), 1.0f };
    Ring out;
    Ring crossings;
    KepShadowMgr::ClipPolygonByPlane(square, halfX, &out, &crossings);
    // The order matters, as points are compared by index. It matches a walk where each edge adds
    // its crossing and then its end point if that is inside: the first edge gives (1,0,0), the
    // second nothing, the third (1,2,0) and (0,2,0), the last (0,0,0).
    const Ring expected = { { 1, 0, 0 }, { 1, 2, 0 }, { 0, 2, 0 }, { 0, 0, 0 } };
    ASSERT_EQ(expected.size(), out.size());
    for (size_t index = 0; index < expected.size(); ++index)
        ExpectPoint(expected[index], out[index], "point " + std::to_string(index));
    ASSERT_EQ(2u, crossings.size());

    // The output still holds four points from the previous call, so an empty result also shows
    // that old contents are dropped.
    KepShadowMgr::ClipPolygonByPlane({ { 0, 0, 0 }, { 2, 0, 0 } }, halfX, &out, &crossings);
    EXPECT_TRUE(out.empty()) << "fewer than three points";
    // Keeps only x up to -5, while the square starts at x 0.
    const KepShadowMgr::Plane below = { D3DXVECTOR3(1, 0, 0), -5.0f };
    KepShadowMgr::ClipPolygonByPlane(square, below, &out, &crossings);
    EXPECT_TRUE(out.empty()) << "wholly outside";
}

TEST_F(ShadowTest, ClosesTheCreaseACutLeavesInABody)
{
    KepShadowMgr::Body cube = UnitCube();
    // The face at x 1 is removed, leaving five. The four faces that span x are shortened and each
    // yields a pair of crossings, from which the closing face is built, making six again.
    KepShadowMgr::ClipObjectByPlane(&cube, { D3DXVECTOR3(1, 0, 0), 0.5f });
    ASSERT_EQ(6u, cube.size()) << "the right face goes, the cut face comes";
    // Relies on the closing face being appended after the existing ones.
    const Ring& cut = cube.back();
    ASSERT_EQ(4u, cut.size());
    for (const D3DXVECTOR3& point : cut)
        EXPECT_FLOAT_EQ(0.5f, point.x);
    for (const Ring& polygon : cube)
        for (const D3DXVECTOR3& point : polygon)
            EXPECT_LE(point.x, 0.5f + 1e-6f);

    // A single triangle gives only one pair of crossings, which cannot outline a face, so it is
    // trimmed and nothing is added.
    KepShadowMgr::Body lonely = { { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 } } };
    KepShadowMgr::ClipObjectByPlane(&lonely, { D3DXVECTOR3(1, 0, 0), 0.5f });
    EXPECT_EQ(1u, lonely.size()) << "fewer than three crossing lists stay open";
}

TEST_F(ShadowTest, BoxPlanesAreTheBoxsFacesEvenAwayFromTheOrigin)
{
    // Both y limits are positive, so the floor's distance must carry the right sign. With normal
    // (0,-1,0) the distance is -10: a point at y 5 gives -5, which is greater and is cut, while y
    // 15 gives -15 and stays.
    const float raised[6] = { 10.0f, 20.0f, 10.0f, -10.0f, 10.0f, -10.0f };
    KepShadowMgr::Plane planes[6];
    KepShadowMgr::BoxPlanes(raised, planes);
    KepShadowMgr::Body low = { { { -1, 5, -1 }, { 1, 5, -1 }, { 1, 5, 1 } } };
    // The triangle is within the x and z limits and under the ceiling, so only the floor can
    // remove it. The test therefore also fixes the floor as the first plane.
    KepShadowMgr::ClipObjectByPlane(&low, planes[0]);
    EXPECT_TRUE(low.empty()) << "below the floor at y 10";
    KepShadowMgr::Body inside = { { { -1, 15, -1 }, { 1, 15, -1 }, { 1, 15, 1 } } };
    for (const KepShadowMgr::Plane& plane : planes)
        KepShadowMgr::ClipObjectByPlane(&inside, plane);
    EXPECT_EQ(1u, inside.size());
}

TEST_F(ShadowTest, RaysLeaveTheSceneBoxThroughTheSlabs)
{
    struct Case
    {
        D3DXVECTOR3 point;
        D3DXVECTOR3 direction;
        bool hits;
        D3DXVECTOR3 exit;
        const char* why;
    };
    // The result is the point where the ray leaves the box, not where it enters: from y 30 going
    // down it is y -20, not 20. On the diagonal, x reaches 10 after 10 steps while y would need
    // 20, so x decides. A box wholly behind the start is a miss.
    const Case cases[] = {
        { { 0, 0, 0 }, { 0, 1, 0 }, true, { 0, 20, 0 }, "up from the centre" },
        { { 0, 0, 0 }, { 1, 1, 0 }, true, { 10, 10, 0 }, "the x slab ends first" },
        { { 0, 30, 0 }, { 0, 1, 0 }, false, {}, "above, going up" },
        { { 0, 30, 0 }, { 0, -1, 0 }, true, { 0, -20, 0 }, "above, going down through" },
        { { 20, 0, 0 }, { 0, 1, 0 }, false, {}, "parallel outside the x slab" },
    };
    for (const Case& c : cases)
    {
        D3DXVECTOR3 hit(99, 99, 99);
        EXPECT_EQ(c.hits, KepShadowMgr::IntersectLineBox(c.point, c.direction, kBox, &hit)) << c.why;
        if (c.hits)
            ExpectPoint(c.exit, hit, c.why);
    }
}

TEST_F(ShadowTest, FitsBoundsIntoTheUnitCube)
{
    const D3DXVECTOR3 minimum(-1.0f, -2.0f, 0.0f);
    const D3DXVECTOR3 maximum(3.0f, 2.0f, 10.0f);
    // The target range is Direct3D's clip volume: -1 to 1 in x and y, but 0 to 1 in z. For x, the
    // width of 4 gives a scale of 0.5 and an offset of -0.5, so -1 maps to -1 and 3 maps to 1.
    const D3DXMATRIX fit = KepShadowMgr::FitToUnitCube(minimum, maximum);
    D3DXVECTOR3 low;
    D3DXVECTOR3 high;
    D3DXVec3TransformCoord(&low, &minimum, &fit);
    D3DXVec3TransformCoord(&high, &maximum, &fit);
    ExpectPoint(D3DXVECTOR3(-1, -1, 0), low, "minimum");
    ExpectPoint(D3DXVECTOR3(1, 1, 1), high, "maximum");
    D3DXVECTOR3 bottom;
    D3DXVECTOR3 top;
    KepShadowMgr::Bounds({}, &bottom, &top);
    ExpectPoint(D3DXVECTOR3(0, 0, 0), bottom, "empty list");
    // Equal corners give zero extent on all three axes, where a plain division by the size would
    // produce infinities.
    const D3DXMATRIX flat = KepShadowMgr::FitToUnitCube(minimum, minimum);
    for (int cell = 0; cell < 16; ++cell)
        EXPECT_FALSE(std::isinf(flat[cell]) || std::isnan(flat[cell])) << "a flat box divides by nothing";
}

TEST_F(ShadowPassTest, ModeChangesMakeTheTargetsAndResetTheSceneBox)
{
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    ASSERT_EQ(0, scripted.engine->SetShadowMode(3));
    EXPECT_EQ(3, scripted.engine->GetShadowMode());
    ASSERT_NE(nullptr, shadows->GetColourTexture());
    ASSERT_NE(nullptr, shadows->GetDepthTexture());
    // This value is 0.5 + 1/1024, which a float holds exactly, so exact equality is sound here.
    // -0.0025 has no exact binary form and gets the tolerant comparison.
    EXPECT_EQ(0.5009765625f, shadows->GetTextureBias()._41);
    EXPECT_EQ(0.5009765625f, shadows->GetTextureBias()._42);
    EXPECT_FLOAT_EQ(-0.0025f, shadows->GetTextureBias()._43);
    EXPECT_EQ(0, scripted.engine->SetShadowParams(kBox));
    EXPECT_EQ(-30.0f, shadows->GetSceneBox()[5]);

    // Turning shadows off drops the texture and also discards the box set through SetShadowParams,
    // so a caller has to set it again after re-enabling them.
    ASSERT_EQ(0, scripted.engine->SetShadowMode(0));
    EXPECT_EQ(0, scripted.engine->GetShadowMode());
    EXPECT_EQ(nullptr, shadows->GetColourTexture());
    const float defaults[6] = { 200, 500, 1500, -200, 0, -200 };
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(defaults[index], shadows->GetSceneBox()[index]);
}

TEST_F(ShadowPassTest, AFailedRenderTargetLeavesShadowsOff)
{
    // The answer must be in place before the mode change, which creates the texture. On failure
    // the call returns 1 and the mode reads 0, not the requested 1.
    Device().Answer("CreateTexture", E_OUTOFMEMORY);
    EXPECT_EQ(1, scripted.engine->SetShadowMode(1));
    EXPECT_EQ(0, scripted.engine->GetShadowMode());
    EXPECT_EQ(nullptr, KepShadowMgr::GetInstance()->GetColourTexture());
}

TEST_F(ShadowPassTest, ModeThreeUsesTheFixedLightWhateverTheKeys)
{
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    ASSERT_EQ(0, scripted.engine->SetShadowMode(3));
    KepShadowMgr::SetKeyQuery(&HeldKey);
    ScopedValue<bool> held(g_numpad1Held, true);
    D3DXMATRIX view;
    D3DXMATRIX projection;
    // The small x and z offsets keep the view direction from being parallel to the up vector,
    // which would leave the look-at matrix without a side axis.
    const D3DXVECTOR3 eye(5, 350, -5);
    const D3DXVECTOR3 at(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&projection, 300, 300, 1, 5000);
    // Several frames are run because drift builds up per frame; a held key that leaked into this
    // mode would move the matrices further each time.
    for (int frame = 0; frame < 3; ++frame)
    {
        ASSERT_EQ(0, shadows->BeginPass());
        ExpectMatrixNear(view, shadows->GetLightView(), "light view");
        ExpectMatrixNear(projection, shadows->GetLightProjection(), "light projection");
        // Vectors are rows here, so the product reads left to right: world to light view, to clip
        // space, to texture coordinates.
        ExpectMatrixNear(view * projection * shadows->GetTextureBias(), shadows->GetTextureMatrix(), "texture matrix");
        ASSERT_EQ(0, shadows->EndPass());
    }
}

// Every run, debug keys or not: 0.01 a frame while numpad 1 is held, none while it is not.
TEST_F(ShadowPassTest, TheLightDriftsWithTheNumpad)
{
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 50, -100);
    const D3DXVECTOR3 at(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 4.0f / 3.0f, 1.0f, 500.0f);
    scripted.engine->SetTransform(D3DTS_VIEW, &view);
    scripted.engine->SetTransform(D3DTS_PROJECTION, &projection);
    ASSERT_EQ(0, scripted.engine->SetShadowMode(1));
    KepShadowMgr::SetKeyQuery(&HeldKey);
    struct Case
    {
        bool held;
        float offsetAfter;
    };
    // The cases share one running offset, so their order matters. Ten frames at 0.01 add 0.1 in
    // the second case, and the third expects that 0.1 to stay rather than return to zero.
    const Case cases[] = { { false, 0.0f }, { true, 0.1f }, { false, 0.1f } };
    for (const Case& c : cases)
    {
        ScopedValue<bool> held(g_numpad1Held, c.held);
        for (int frame = 0; frame < 10; ++frame)
        {
            ASSERT_EQ(0, shadows->BeginPass());
            ASSERT_EQ(0, shadows->EndPass());
        }
        EXPECT_NEAR(c.offsetAfter, shadows->GetLightOffset(), 1e-5f) << c.held;
    }
    ASSERT_EQ(0, scripted.engine->SetShadowMode(2));
    EXPECT_NEAR(0.1f, shadows->GetLightOffset(), 1e-5f) << "the drift outlives mode changes";
    // The offset is the x part of the light direction before normalising. The vector's length is
    // about 0.949, giving roughly (0.105, -0.843, 0.527). The key is up by now, so the extra pass
    // adds no drift.
    D3DXVECTOR3 expected(0.1f, -0.8f, 0.5f);
    D3DXVec3Normalize(&expected, &expected);
    ASSERT_EQ(0, shadows->BeginPass());
    ExpectPoint(expected, shadows->GetLightDirection(), "light direction");
    ASSERT_EQ(0, shadows->EndPass());
}

TEST_F(ShadowPassTest, TheFrameDrawsTheCastersIntoTheMapAndRestoresEverything)
{
    D3DXMATRIX view;
    const D3DXVECTOR3 eye(0, 50, -100);
    const D3DXVECTOR3 at(0, 0, 0);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    scripted.engine->SetTransform(D3DTS_VIEW, &view);
    ASSERT_EQ(0, scripted.engine->SetShadowMode(1));
    g_casterDevice = &Device();
    g_casterCallAt = 0;
    scripted.engine->SetShadowCasterCallback(&RecordCaster);
    // Drops the calls made during setup, so the searches below see only this frame.
    Device().ClearCalls();
    ASSERT_EQ(0, scripted.engine->BeginFrame());
    scripted.engine->SetShadowCasterCallback(nullptr);
    auto* colour = static_cast<KepTextureHandle*>(KepShadowMgr::GetInstance()->GetColourTexture());

    const std::vector<ScriptedDirect3DDevice::Call>& calls = Device().Calls();
    const size_t target = Device().IndexOf("SetRenderTarget");
    ASSERT_NE(std::string::npos, target);
    // Direct3D 9 passes the target index first and the surface second. The device records
    // arguments as integers, hence the cast.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(colour->GetSurface()), calls[target].args[1]);
    const size_t cleared = Device().IndexOf("Clear", target);
    ASSERT_NE(std::string::npos, cleared);
    // The index starts at zero, so this also fails if the callback never ran.
    EXPECT_LT(cleared, g_casterCallAt) << "the map is cleared before the casters";
    const size_t restored = Device().IndexOf("SetRenderTarget", g_casterCallAt);
    ASSERT_NE(std::string::npos, restored) << "the back buffer comes back after the casters";
    std::vector<DWORD> colourWrites;
    for (const ScriptedDirect3DDevice::Call& call : Device().CallsOf("SetRenderState"))
        if (call.args[0] == D3DRS_COLORWRITEENABLE)
            colourWrites.push_back(static_cast<DWORD>(call.args[1]));
    ASSERT_GE(colourWrites.size(), 2u);
    EXPECT_EQ(0u, colourWrites.front());
    EXPECT_EQ(0x07u, colourWrites[1]) << "red, green and blue come back; alpha writes stay off";
    ExpectMatrixNear(view, *static_cast<const D3DXMATRIX*>(Device().Transform(D3DTS_VIEW)), "camera view back");
    scripted.engine->EndFrame();
}

TEST_F(ShadowPassTest, AFailedTargetSwitchSkipsTheCastersAndKeepsTheCamera)
{
    D3DXMATRIX view;
    // A translation is easy to tell from a light view, so a camera matrix left replaced would show
    // up.
    D3DXMatrixTranslation(&view, 1.0f, 2.0f, 3.0f);
    scripted.engine->SetTransform(D3DTS_VIEW, &view);
    ASSERT_EQ(0, scripted.engine->SetShadowMode(3));
    // The mode is set first so that only the switch inside BeginPass fails. No EndPass follows a
    // failed BeginPass, so BeginPass itself has to leave the camera as it was.
    Device().Answer("SetRenderTarget", D3DERR_INVALIDCALL);
    EXPECT_NE(0, KepShadowMgr::GetInstance()->BeginPass());
    D3DXMATRIX now;
    scripted.engine->GetTransform(D3DTS_VIEW, &now);
    ExpectMatrixNear(view, now, "camera view");
    Device().Answer("SetRenderTarget", D3D_OK);
}

TEST_F(ShadowPassTest, ViewAlongTheLightFallsBackToTheUniformFit)
{
    KepShadowMgr* shadows = KepShadowMgr::GetInstance();
    ASSERT_EQ(0, scripted.engine->SetShadowMode(2));
    // One pass is run first so that the light direction is computed before it is read.
    ASSERT_EQ(0, shadows->BeginPass());
    ASSERT_EQ(0, shadows->EndPass());
    const D3DXVECTOR3 light = shadows->GetLightDirection();
    const D3DXVECTOR3 eye(0, 100, 0);
    // The camera looks exactly along the light, so the cross product of the two directions is
    // zero. Normalising an axis built from it would fill the matrices with NaN, which the loop
    // below looks for.
    const D3DXVECTOR3 at = eye + light;
    const D3DXVECTOR3 up(1, 0, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, 500.0f);
    ASSERT_TRUE(shadows->ComputeLightMatrices(view, projection));
    for (int cell = 0; cell < 16; ++cell)
    {
        EXPECT_FALSE(std::isnan(shadows->GetLightView()[cell])) << cell;
        EXPECT_FALSE(std::isnan(shadows->GetLightProjection()[cell])) << cell;
    }
}
