/*
 * Checks the camera through its public calls: a mode is selected, the view is placed, one input
 * record is passed to Update, and the eye, look-at, direction or matrices are read back. Free mode
 * moves and turns the camera from its own position, while orbit mode keeps it around a target
 * given in the input. Update works on the state left by the previous call, so steps within a test
 * build on one another. It also rewrites the elapsed time in the record, which is why a new record
 * is made before a further step.
 */
#include "client/camera/KepCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
const float kPi = 3.14159265358979f;

// Elapsed goes in as milliseconds. All else is zero, so a test sets just the motion it is about;
// the target is then the origin, which matters in orbit mode.
KepCameraInput Input(float elapsedMs)
{
    KepCameraInput input = {};
    input.elapsed = elapsedMs;
    input.fieldOfView = kPi / 4.0f;
    input.aspect = 4.0f / 3.0f;
    return input;
}

void ExpectNear(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Looks from the origin straight along +z, so forward and sideways motion fall on the z and x axes
// alone and the expected positions are round numbers.
void PlaceLevel(KepCamera& camera)
{
    D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 10.0f);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    camera.SetView(&eye, &lookAt, &up);
}
}

TEST(KepCamera, StartsAtItsDefaultView)
{
    KepCamera camera;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
    camera.GetEye(&eye);
    camera.GetLookAt(&lookAt);
    ExpectNear(D3DXVECTOR3(0.0f, 42.1f, -68.0f), eye);
    ExpectNear(D3DXVECTOR3(0.0f, 42.0f, -67.0f), lookAt);
    EXPECT_NEAR(kPi / 3.0f, camera.GetFieldOfView(), 1e-6f);
    // Null out-pointers must be accepted and ignored; the test passes by getting past these calls.
    camera.GetEye(nullptr);
    camera.GetDirection(nullptr);
}

TEST(KepCamera, ElapsedTimeIsConvertedAndCappedInTheCallersRecord)
{
    KepCamera camera;
    ASSERT_EQ(0, camera.SetMode(KEP_CAMERA_FREE));
    struct Case
    {
        float milliseconds;
        float seconds;
    };
    // 2500 ms would be 2.5 seconds but is held at 1, so one long frame can't throw the camera far.
    // 1000 ms is exactly at the cap and 500 ms is simply converted.
    const Case cases[] = { { 2500.0f, 1.0f }, { 500.0f, 0.5f }, { 1000.0f, 1.0f } };
    for (const Case& test : cases)
    {
        KepCameraInput input = Input(test.milliseconds);
        EXPECT_EQ(0, camera.Update(&input, 0, 0, 0));
        EXPECT_FLOAT_EQ(test.seconds, input.elapsed);
    }
    EXPECT_EQ(1, camera.Update(nullptr, 0, 0, 0));
}

TEST(KepCamera, UpdateWithoutInputKeepsThePlaceAndRebuildsTheProjection)
{
    KepCamera camera;
    camera.SetMode(KEP_CAMERA_FREE);
    D3DXVECTOR3 eyeBefore;
    D3DXVECTOR3 lookAtBefore;
    camera.GetEye(&eyeBefore);
    camera.GetLookAt(&lookAtBefore);

    KepCameraInput input = Input(16.0f);
    // Both values differ from those Input fills in and from the camera's starting field of view,
    // so a projection left over from before would not match.
    input.fieldOfView = 1.0f;
    input.aspect = 2.0f;
    ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
    D3DXVECTOR3 eye;
    D3DXVECTOR3 lookAt;
    camera.GetEye(&eye);
    camera.GetLookAt(&lookAt);
    ExpectNear(eyeBefore, eye);
    ExpectNear(lookAtBefore, lookAt);

    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, 1.0f, 2.0f, 1.0f, 10000.0f);
    // A bytewise comparison is possible because the expected matrix comes from the same function
    // with the same arguments. It also fixes the near and far planes at 1 and 10000.
    EXPECT_EQ(0, std::memcmp(&expected, camera.GetProjectionMatrix(), sizeof(expected)));
}

TEST(KepCamera, ModeOfAnotherTypeLeavesTheMatricesAlone)
{
    KepCamera camera;
    camera.SetMode(KEP_CAMERA_FREE);
    // Changes the selected mode in place, through the pointer the camera hands out, to a type that
    // Update does not handle.
    camera.GetSelectedMode()->type = 2;
    D3DXMATRIX viewBefore = *camera.GetViewMatrix();
    D3DXMATRIX projectionBefore = *camera.GetProjectionMatrix();
    KepCameraInput input = Input(16.0f);
    // A movement is requested so that an update wrongly carried out would show in the view matrix.
    input.motion.moveFlags[0] = 1;
    EXPECT_EQ(1, camera.Update(&input, 0, 0, 0));
    EXPECT_EQ(0, std::memcmp(&viewBefore, camera.GetViewMatrix(), sizeof(viewBefore)));
    EXPECT_EQ(0, std::memcmp(&projectionBefore, camera.GetProjectionMatrix(), sizeof(projectionBefore)));

    // With the modes cleared nothing is selected, and Update reports 1 just as it does for a null
    // record or an unhandled type.
    camera.ClearModes();
    EXPECT_EQ(nullptr, camera.GetSelectedMode());
    EXPECT_EQ(1, camera.Update(&input, 0, 0, 0));
}

TEST(KepCamera, FreeModeMovesAlongTheViewAndTheSide)
{
    struct Case
    {
        int flag;
        D3DXVECTOR3 eye;
    };
    // 40 units a second for half a second; left is -x in a left-handed frame looking down +z.
    const Case cases[] = {
        { 0, D3DXVECTOR3(0.0f, 0.0f, 20.0f) },
        { 1, D3DXVECTOR3(0.0f, 0.0f, -20.0f) },
        { 2, D3DXVECTOR3(-20.0f, 0.0f, 0.0f) },
        { 3, D3DXVECTOR3(20.0f, 0.0f, 0.0f) },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.flag);
        KepCamera camera;
        camera.SetMode(KEP_CAMERA_FREE);
        PlaceLevel(camera);
        KepCameraInput input = Input(500.0f);
        input.motion.moveFlags[test.flag] = 1;
        ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
        D3DXVECTOR3 eye;
        D3DXVECTOR3 direction;
        camera.GetEye(&eye);
        camera.GetDirection(&direction);
        ExpectNear(test.eye, eye);
        // The direction stays the same because the look-at point moves together with the eye.
        ExpectNear(D3DXVECTOR3(0.0f, 0.0f, 1.0f), direction);
    }
}

TEST(KepCamera, FreeModeTurnsByInputOverFiveHundred)
{
    KepCamera camera;
    camera.SetMode(KEP_CAMERA_FREE);
    PlaceLevel(camera);
    KepCameraInput input = Input(16.0f);
    // Free mode divides the input by 500, so this is a turn of exactly pi / 2.
    input.yaw = 500.0f * kPi / 2.0f;
    ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
    D3DXVECTOR3 direction;
    camera.GetDirection(&direction);
    // A quarter turn about +y takes +z to +x.
    ExpectNear(D3DXVECTOR3(1.0f, 0.0f, 0.0f), direction);

    // The second step starts from the direction +x left by the first. The fresh record also drops
    // the yaw, which would otherwise turn the camera again.
    input = Input(16.0f);
    input.pitch = 500.0f * kPi / 4.0f;
    ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
    camera.GetDirection(&direction);
    // The look-at turns by minus the pitch about the side axis (here +z): positive pitch looks down.
    EXPECT_NEAR(-std::sqrt(0.5f), direction.y, 1e-4f);
}

TEST(KepCamera, OrbitModeCirclesTheTarget)
{
    KepCamera camera;
    camera.SetMode(KEP_CAMERA_ORBIT);
    D3DXVECTOR3 eye(0.0f, 0.0f, -10.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    camera.SetView(&eye, &lookAt, &up);

    KepCameraInput input = Input(16.0f);
    // Orbit mode takes the yaw as radians without the division by 500. A quarter turn about +y
    // carries the eye from (0, 0, -10) to (-10, 0, 0) around the target at the origin.
    input.yaw = kPi / 2.0f;
    ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
    camera.GetEye(&eye);
    ExpectNear(D3DXVECTOR3(-10.0f, 0.0f, 0.0f), eye);

    // The target moved: the camera follows it with the same offsets.
    input = Input(16.0f);
    // The offset of (-10, 0, 0) from the first step is kept, so the eye goes to (5 - 10, 1, 0) =
    // (-5, 1, 0).
    input.target = D3DXVECTOR3(5.0f, 1.0f, 0.0f);
    ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
    camera.GetEye(&eye);
    camera.GetLookAt(&lookAt);
    ExpectNear(D3DXVECTOR3(-5.0f, 1.0f, 0.0f), eye);
    ExpectNear(D3DXVECTOR3(5.0f, 1.0f, 0.0f), lookAt);

    // Dolly: 4 units a second for half a second towards the target.
    input = Input(500.0f);
    input.target = D3DXVECTOR3(5.0f, 1.0f, 0.0f);
    // 4 * 0.5 = 2 units, from x = -5 to x = -3. The target has to be given again, or the camera
    // would follow it back to the origin.
    input.motion.dollySpeed = 4.0f;
    ASSERT_EQ(0, camera.Update(&input, 0, 0, 0));
    camera.GetEye(&eye);
    ExpectNear(D3DXVECTOR3(-3.0f, 1.0f, 0.0f), eye);
}

TEST(KepCamera, SetViewRecomputesUpFromTheDirection)
{
    KepCamera camera;
    D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 2.0f);
    // An up along +x sets the two results apart: GetUp gives a vector along +y worked out from the
    // direction, while the view matrix is compared with one built from this up.
    D3DXVECTOR3 up(1.0f, 0.0f, 0.0f);
    const D3DXMATRIX* view = camera.SetView(&eye, &lookAt, &up);
    // SetView returns the camera's own matrix, not a copy, so what it points to changes with later
    // updates.
    EXPECT_EQ(camera.GetViewMatrix(), view);
    // (d x Y) x d, not normalised: d = (0, 0, 2).
    ExpectNear(D3DXVECTOR3(0.0f, 4.0f, 0.0f), camera.GetUp());
    D3DXMATRIX expected;
    D3DXMatrixLookAtLH(&expected, &eye, &lookAt, &up);
    EXPECT_EQ(0, std::memcmp(&expected, view, sizeof(expected)));
}

// The look-at point must shift by the same amount as the eye; moving the eye alone would turn the
// camera.
TEST(KepCamera, MoveToKeepsTheDirection)
{
    KepCamera camera;
    D3DXVECTOR3 before;
    camera.GetDirection(&before);
    D3DXVECTOR3 position(100.0f, -5.0f, 3.0f);
    camera.MoveTo(&position);
    D3DXVECTOR3 after;
    D3DXVECTOR3 eye;
    camera.GetDirection(&after);
    camera.GetEye(&eye);
    ExpectNear(before, after);
    ExpectNear(position, eye);
}

TEST(KepCamera, RotationAboutAnAxisFollowsTheRightHandOfTheFormula)
{
    // A quarter turn about +z takes +x to +y. With the opposite sense of rotation the result would
    // be -y.
    D3DXVECTOR3 rotated = KepRotateAboutAxis(D3DXVECTOR3(1.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f), kPi / 2.0f);
    ExpectNear(D3DXVECTOR3(0.0f, 1.0f, 0.0f), rotated);
}
