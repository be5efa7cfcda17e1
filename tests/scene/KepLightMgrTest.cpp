/*
 * Checks the light manager's list of definitions and the device slots it switches on from that
 * list. The engine's start leaves three default lights active, and each test begins from there;
 * one that needs free slots calls ResetLights first. ActivateLight takes the index of a definition
 * and answers -1 when it cannot use it.
 */
#include "engine/scene/KepLightMgr.h"
#include "tests/support/engine/ScriptedEngine.h"

#include <gtest/gtest.h>

namespace
{
struct LightMgrTest : ::testing::Test
{
    ScriptedEngine scripted;
    KepLightMgr* lights = KepLightMgr::GetInstance();

    // If this fails, the test body is skipped, so the tests can rely on the default lights.
    void SetUp() override { ASSERT_EQ(0, scripted.Create()); }
};
}

TEST_F(LightMgrTest, DefaultLightsAreThreeDirectionalLightsInSlotsZeroToTwo)
{
    const ScriptedDirect3DDevice& device = scripted.Device();
    struct Expected
    {
        D3DVECTOR direction;
        D3DCOLORVALUE diffuse;
    };
    // The directions have length one; the second, for instance, is (-2, 1, 3) divided by the
    // square root of 14.
    const Expected expected[3] = {
        { { 0.0f, -0.70710677f, -0.70710677f }, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { { -0.53452247f, 0.26726124f, 0.80178374f }, { 0.3f, 0.3f, 0.3f, 1.0f } },
        { { 0.58191437f, -0.36369648f, -0.72739297f }, { 0.4f, 0.4f, 0.45f, 1.0f } },
    };
    ASSERT_EQ(3, lights->GetActiveLightCount());
    for (DWORD slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(device.LightEnabled(slot));
        const D3DLIGHT9* light = device.Light(slot);
        ASSERT_NE(nullptr, light);
        EXPECT_EQ(D3DLIGHT_DIRECTIONAL, light->Type);
        EXPECT_NEAR(expected[slot].direction.x, light->Direction.x, 1e-5f);
        EXPECT_NEAR(expected[slot].direction.y, light->Direction.y, 1e-5f);
        EXPECT_NEAR(expected[slot].direction.z, light->Direction.z, 1e-5f);
        // Blue alone tells the three lights apart: 1.0, 0.3 and 0.45.
        EXPECT_FLOAT_EQ(expected[slot].diffuse.b, light->Diffuse.b);
        EXPECT_FLOAT_EQ(100.0f, light->Position.y);
        EXPECT_FLOAT_EQ(20.0f, light->Attenuation2);
        EXPECT_FLOAT_EQ(0.0f, light->Range);
    }
    EXPECT_FALSE(device.LightEnabled(3));
    EXPECT_FLOAT_EQ(0.87f, lights->GetLightDefinition(0)->m_ambient.g);
}

TEST_F(LightMgrTest, AFourthActivationFailsAndChangesNothing)
{
    scripted.Device().ClearCalls();
    // Definition 0 exists, so the failure comes from the three slots being taken. The empty call
    // list shows that this is found out before the device is touched.
    EXPECT_EQ(-1, lights->ActivateLight(0));
    EXPECT_EQ(3, lights->GetActiveLightCount());
    EXPECT_TRUE(scripted.Device().Calls().empty());
}

TEST_F(LightMgrTest, ResetLightsDisablesOnlyTheActiveSlots)
{
    lights->ResetLights();
    ASSERT_EQ(0, lights->ActivateLight(0));
    ASSERT_EQ(1, lights->ActivateLight(1));
    // Leaves out the calls that switched the two lights on.
    scripted.Device().ClearCalls();

    lights->ResetLights();

    const auto enables = scripted.Device().CallsOf("LightEnable");
    // Two calls and not three: the loop follows the number of active lights. The first argument of
    // LightEnable is the slot.
    ASSERT_EQ(2u, enables.size());
    EXPECT_EQ(0u, enables[0].args[0]);
    EXPECT_EQ(1u, enables[1].args[0]);
    EXPECT_FALSE(scripted.Device().LightEnabled(0));
    EXPECT_FALSE(scripted.Device().LightEnabled(1));
    EXPECT_EQ(0, lights->GetActiveLightCount());
}

TEST_F(LightMgrTest, DefinitionsAreNormalisedAndCheckedByIndex)
{
    KepLightDef point = {};
    point.m_type = D3DLIGHT_POINT;
    // Length 4, stored as (0, 0, 1).
    point.m_direction = { 0.0f, 0.0f, 4.0f };
    const int index = lights->AddLightDefinition(&point);
    // The defaults hold 0 to 2, so the new definition gets the next index.
    ASSERT_EQ(3, index);
    EXPECT_FLOAT_EQ(1.0f, lights->GetLightDefinition(3)->m_direction.z);
    EXPECT_EQ(nullptr, lights->GetLightDefinition(4));

    // Frees the slots, so the -1 below can only come from the index.
    lights->ResetLights();
    EXPECT_EQ(-1, lights->ActivateLight(99));
    EXPECT_EQ(0, lights->GetActiveLightCount());
    EXPECT_EQ(2, lights->GetLightPassCount(nullptr));
    EXPECT_EQ(2, lights->GetLightPassCount(&point));
}

TEST_F(LightMgrTest, ClearEmptiesTheListAndForgetsTheRenderer)
{
    // Takes away the definitions as well as the active lights, which ResetLights leaves in the
    // list.
    lights->Clear();
    EXPECT_EQ(0, lights->GetLightDefinitionCount());
    EXPECT_EQ(nullptr, lights->GetRender());
    EXPECT_FALSE(scripted.Device().LightEnabled(0));
}
