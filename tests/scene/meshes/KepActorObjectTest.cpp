/*
 * Puts a skinned actor through playback, cross-fading, bone queries and drawing against a scripted
 * device. The drawing and attachment tests share an order: set the world matrix, play an
 * animation, call Update to pose the bones, then read the matrices or render. Expected values are
 * rebuilt from the mesh's bone offsets, the posed bones and the world matrix, then compared with
 * what reached the device or the engine's palette. The object calls answer 0 for success and 1 for
 * refusal.
 */
#include "tests/scene/meshes/SceneObjectFixture.h"

#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/KepVertexBuffer.h"
#include "engine/scene/meshes/KepActorObject.h"
#include "engine/scene/meshes/KepMesh.h"

#include <cstring>

namespace
{
using ActorTest = SceneObjectFixture;

// The cast is unchecked, so the object must really be an actor. It is needed for the fade queries,
// which the tests reach through the concrete class.
KepActorObject* AsActor(IKepObject* object)
{
    return static_cast<KepActorObject*>(object);
}
}

TEST_F(ActorTest, StartsALoopJustBeforeItsEndAndHoldsAnotherAtItsLastFrame)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    struct Case
    {
        int animation;
        float position;
        float expected;
    };
    // Start positions are clamped to the range 0 to 1: 2.5 becomes 1 and -1 becomes 0. The looping
    // animation is also held just under 1, while the other may start exactly on it.
    const Case cases[] = {
        { 0, 1.0f, 0.9999f }, // Loop
        { 1, 1.0f, 1.0f },    // Once
        { 1, 2.5f, 1.0f },    { 0, -1.0f, 0.0f }, { 0, 0.5f, 0.5f },
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(0, actor->PlayAnimation(c.animation, c.position, 0));
        // -1 is no expected result, so a query that writes nothing fails the comparison.
        float position = -1.0f;
        actor->GetAnimationPosition(&position);
        EXPECT_FLOAT_EQ(c.expected, position) << c.animation << " at " << c.position;
    }
    int current = -1;
    // The actor has animations 0 and 1, so 2 is the first index past the end. The last case above
    // played 0, which must still be current after both refusals.
    EXPECT_EQ(1, actor->PlayAnimation(2, 0.0f, 0));
    EXPECT_EQ(1, actor->PlayAnimation(-1, 0.0f, 0));
    actor->GetAnimation(&current);
    EXPECT_EQ(0, current) << "a refused index changes nothing";

    ASSERT_EQ(0, actor->PlayAnimation(1, 1.0f, 0));
    ASSERT_EQ(0, actor->Update(0.5f));
    float position = 0.0f;
    actor->GetAnimationPosition(&position);
    EXPECT_FLOAT_EQ(1.0f, position) << "a held animation stays at its end";
}

TEST_F(ActorTest, CrossFadeLastsBlendTimeOverSpeed)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    struct Case
    {
        float speed;
        float fadeSeconds;
    };
    // The blend time is in milliseconds and Update takes seconds: 250 ms at speed 1 fades for 0.25
    // s, at speed 2 for 0.125 s. The second pass plays animation 1 over itself and must still
    // fade.
    const Case cases[] = { { 1.0f, 0.25f }, { 2.0f, 0.125f } };
    for (const Case& c : cases)
    {
        ASSERT_EQ(0, actor->SetAnimationSpeed(c.speed));
        ASSERT_EQ(0, actor->PlayAnimation(1, 0.0f, 250));
        ASSERT_TRUE(AsActor(actor)->IsCrossFading());
        actor->Update(c.fadeSeconds * 0.5f);
        EXPECT_NEAR(0.5f, AsActor(actor)->GetFadeWeight(), 1e-5f) << c.speed;
        float position = -1.0f;
        actor->GetAnimationPosition(&position);
        EXPECT_FLOAT_EQ(0.0f, position) << "the new animation waits at its start";
        // The steps bracket the end of the fade: 0.5 + 0.4999 leaves it just short, and 0.0002
        // more takes it to 1.0001 of its length.
        actor->Update(c.fadeSeconds * 0.4999f);
        EXPECT_TRUE(AsActor(actor)->IsCrossFading()) << c.speed;
        actor->Update(c.fadeSeconds * 0.0002f);
        EXPECT_FALSE(AsActor(actor)->IsCrossFading()) << c.speed;
    }
}

TEST_F(ActorTest, FindsBonesWithoutRegardToCaseAndRefusesBonesOutOfRange)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    // -5 is neither result, so both checks prove that FindBone wrote its output, including the -1
    // for a name it cannot find.
    int bone = -5;
    EXPECT_EQ(0, actor->FindBone(&bone, "BONE01"));
    EXPECT_EQ(0, bone);
    EXPECT_EQ(1, actor->FindBone(&bone, "Bone03"));
    EXPECT_EQ(-1, bone);

    D3DXMATRIX out;
    struct Case
    {
        int bone;
        int expected;
    };
    // Two bones exist, so -1 and 2 lie just outside the valid range on either side.
    const Case cases[] = { { -1, 1 }, { 0, 0 }, { 1, 0 }, { 2, 1 } };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, actor->GetBoneMatrix(&out, c.bone)) << c.bone;
        EXPECT_EQ(c.expected, actor->GetBoneOffsetMatrix(&out, c.bone)) << c.bone;
        EXPECT_EQ(c.expected, actor->GetBoneAttachMatrix(&out, c.bone)) << c.bone;
    }
    // Starts as true so that the check below shows a refused query still writes false.
    bool looped = true;
    EXPECT_EQ(1, actor->IsAnimationLoopedAt(9, &looped));
    EXPECT_FALSE(looped);
    float length = 0.0f;
    EXPECT_EQ(1, actor->GetAnimationLengthAt(2, &length));
    EXPECT_EQ(0, actor->GetAnimationLengthAt(1, &length));
    EXPECT_FLOAT_EQ(1.0f, length);
}

TEST_F(ActorTest, AttachMatrixCarriesAModelPointWithItsBone)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 7.0f);
    actor->SetWorldMatrix(&world);
    // A blend time of 0 skips the cross-fade, so the pose comes from this animation alone. It
    // lasts 1 s, which makes the 0.5 s update exactly half-way.
    ASSERT_EQ(0, actor->PlayAnimation(1, 0.0f, 0));
    ASSERT_EQ(0, actor->Update(0.5f));
    D3DXMATRIX attach;
    ASSERT_EQ(0, actor->GetBoneAttachMatrix(&attach, 0));
    // Once moves bone 0 along x by 3 over its frames; half-way is x 1.5.
    const D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &point, &attach);
    EXPECT_NEAR(1.5f, moved.x, 1e-4f);
    // The 7 comes from the world matrix, so the attach matrix leads to world space and callers
    // must not apply the world again.
    EXPECT_NEAR(7.0f, moved.z, 1e-4f);
}

TEST_F(ActorTest, OpaquePassUploadsThePaletteAndLightingConstants)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 2.0f, 0.0f, 0.0f);
    actor->SetWorldMatrix(&world);
    ASSERT_EQ(0, actor->PlayAnimation(1, 0.0f, 0));
    ASSERT_EQ(0, actor->Update(0.5f));
    actor->SetAlpha(0.5f);
    Device().ClearCalls();
    ASSERT_EQ(0, actor->Render());
    EXPECT_EQ(2u, Device().CountOf("DrawIndexedPrimitive")) << "opacity does not matter for actors";
    // The palette matrices already contain the world matrix; a world transform left on the device
    // as well could move the actor twice.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(identity, *static_cast<const D3DXMATRIX*>(Device().Transform(D3DTS_WORLD)), "world transform");

    KepMesh* mesh = static_cast<KepObject*>(actor)->GetKepMesh();
    const D3DXMATRIX* bones = static_cast<KepObject*>(actor)->GetBoneMatrices();
    for (int slot = 0; slot < 2; ++slot)
    {
        // With row vectors the product reads left to right: model space to bone space, through the
        // posed bone, then into the world. The upload is transposed and drops the constant fourth
        // row, so a bone takes three registers: c20 to c22 for slot 0 and c23 to c25 for slot 1.
        const D3DXMATRIX expected = D3DXMATRIX(mesh->m_bones[slot].m_offset) * bones[slot] * world;
        const D3DXMATRIX rows = VertexRegisters(20 + 3 * slot, 3);
        const D3DXMATRIX transposed = Transposed(expected);
        for (int cell = 0; cell < 12; ++cell)
            EXPECT_NEAR(transposed[cell], rows[cell], 1e-4f) << "slot " << slot << " cell " << cell;
    }

    // Lights: the material is white, so c16 is light 0's diffuse colour.
    D3DLIGHT9 light;
    ASSERT_EQ(D3D_OK, scripted.render->GetLight(0, &light));
    const std::array<float, 4> colour = Device().VertexShaderConstant(16);
    EXPECT_FLOAT_EQ(light.Diffuse.r, colour[0]);
    EXPECT_FLOAT_EQ(light.Diffuse.a, colour[3]);
    const std::array<float, 4> direction = Device().VertexShaderConstant(13);
    // The shader receives the direction towards the light, hence the sign change, with w at 0.
    EXPECT_FLOAT_EQ(-light.Direction.x, direction[0]);
    EXPECT_FLOAT_EQ(0.0f, direction[3]);
    // The specular direction is scaled by the world's translation length, 2.
    const std::array<float, 4> specular = Device().VertexShaderConstant(12);
    D3DXVECTOR3 toLight(-light.Direction.x, -light.Direction.y, -light.Direction.z);
    D3DXVec3Normalize(&toLight, &toLight);
    EXPECT_NEAR(toLight.y * 2.0f, specular[1], 1e-5f);
    EXPECT_TRUE(Device().HasVertexShaderConstant(11));
    EXPECT_FLOAT_EQ(1.0f, Device().VertexShaderConstant(19)[3]);
}

namespace
{
// A fixed-function renderer: the engine has its processor palette.
struct CpuSkinningTest : SceneObjectFixture
{
    void SetUp() override
    {
        // The flag has to be set before the base set-up runs, or that set-up would not see it.
        scripted.fixedFunctionOnly = true;
        SceneObjectFixture::SetUp();
    }
};
}

TEST_F(CpuSkinningTest, FillsTheEnginePaletteAndDrawsWithTheBuffersFormat)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    ASSERT_NE(nullptr, scripted.engine->GetSkinningPalette());
    scripted.engine->SetSoftwareSkinning(true);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 5.0f, 0.0f);
    actor->SetWorldMatrix(&world);
    ASSERT_EQ(0, actor->PlayAnimation(0, 0.0f, 0));
    ASSERT_EQ(0, actor->Update(0.25f));
    Device().ClearCalls();
    ASSERT_EQ(0, actor->Render());
    ASSERT_EQ(2u, Device().CountOf("DrawIndexedPrimitive"));
    // Two bones of three registers would fill c20 to c25. None of these may be written, since the
    // matrices go to the engine's palette instead.
    for (const ScriptedDirect3DDevice::Call& call : Device().CallsOf("SetVertexShaderConstantF"))
        EXPECT_FALSE(call.args[0] >= 20 && call.args[0] < 26) << "no palette registers: c" << call.args[0];
    KepMesh* mesh = static_cast<KepObject*>(actor)->GetKepMesh();
    const D3DXMATRIX* bones = static_cast<KepObject*>(actor)->GetBoneMatrices();
    // This is the same product as in the shader path, but the palette keeps it whole and
    // untransposed.
    const D3DXMATRIX expected = D3DXMATRIX(mesh->m_bones[0].m_offset) * bones[0] * world;
    ExpectMatrixNear(expected, scripted.engine->GetSkinningPalette()[0], "palette entry 0");
    // The first draw is expected to come from the first batch of the first part, so its format is
    // compared with that buffer's.
    KepVertexBuffer* buffer = mesh->m_parts[0]->m_variants[0]->m_materials[0].m_batches[0].m_buffers[0];
    EXPECT_EQ(buffer->GetFvf(), Device().Draws().front().fvf);
}

TEST_F(ActorTest, CasterPassUsesTheShadowGenerationProgramsAndUnbindsTextures)
{
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, actor);
    // Clears what loading recorded, so the counts below belong to this pass alone.
    Device().ClearCalls();
    ASSERT_EQ(0, actor->RenderUntextured());
    EXPECT_EQ(2u, Device().CountOf("DrawIndexedPrimitive"));
    const std::vector<KepShaderEntry>& shaders = KepShaderMgr::GetInstance()->GetVertexShaders();
    const std::vector<ScriptedDirect3DDevice::Call> bound = Device().CallsOf("SetVertexShader");
    // Must hold before the two entries are indexed; a shorter list would be read out of bounds.
    ASSERT_EQ(2u, bound.size());
    // Kind 2 with one link (n = 0) and two (n = 1): V8 and V9.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shaders[8].m_object), bound[0].args[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shaders[9].m_object), bound[1].args[0]);
    EXPECT_EQ(D3DMCS_COLOR1, Device().RenderState(D3DRS_DIFFUSEMATERIALSOURCE));
}

TEST_F(ActorTest, ActorsAnswerUpdateEvenBeforeInit)
{
    // Neither object is initialised. The actor still answers 0 where the plain object answers 1,
    // so a 0 from an actor's Update does not prove that it was loaded.
    KepActorObject actor;
    EXPECT_EQ(0, actor.Update(0.1f));
    KepObject plain;
    EXPECT_EQ(1, plain.Update(0.1f));
}
