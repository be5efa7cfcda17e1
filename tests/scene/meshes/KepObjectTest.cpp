/*
 * Tests scene objects on a scripted Direct3D device that records calls and state, so drawing is
 * judged by draw counts, constants, transforms and bound shaders. The object methods mostly return
 * 0 for success and 1 for a refused request, and hand results back through pointers. Objects made
 * from one file share a single mesh: part edits by one are seen by the others, while selections
 * and visibility are kept by each object. Several tests clear the recorded calls just before the
 * step they measure, as the counts run on otherwise.
 */
#include "tests/scene/meshes/SceneObjectFixture.h"

#include "engine/include/IKepRender.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/meshes/KepMesh.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"

#include <cstring>
#include <memory>

namespace
{
using ObjectTest = SceneObjectFixture;

// Opens the texture animation set-up, which the draws run from an image list's record.
struct TextureAnimatedObject : KepObject
{
    using KepObject::SetupTextureAnimation;
};

// Counts the draws recorded since the last ClearCalls, so clear before the pass that is to be
// measured.
size_t Draws(ScriptedDirect3DDevice& device)
{
    return device.CountOf("DrawIndexedPrimitive");
}
}

TEST_F(ObjectTest, CreatesPlainObjectsAndActorsByTheMeshesSkinnedFlag)
{
    IKepObject* plain = Make("Parts.Dat");
    IKepObject* actor = Make("Actor.Dat");
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, actor);
    EXPECT_FALSE(plain->IsSkinned());
    EXPECT_TRUE(actor->IsSkinned());
    EXPECT_EQ(1, plain->PlayAnimation(0, 0.0f, 0));
    EXPECT_EQ(0, actor->PlayAnimation(0, 0.0f, 0));
    char path[300];
    static_cast<KepObject*>(plain)->GetMeshPath(path, sizeof(path));
    EXPECT_NE(nullptr, strstr(path, "Parts.Dat")) << path;

    // Starts from a pointer that is not null, so the check below shows that a failed creation
    // writes null instead of leaving the old value.
    IKepObject* missing = reinterpret_cast<IKepObject*>(1);
    EXPECT_FALSE(scripted.engine->CreateKepObject("Res/Mesh/None.Dat", &missing));
    EXPECT_EQ(nullptr, missing);
}

TEST_F(ObjectTest, OpacityBelowOneMovesEveryMaterialToTheTranslucentPass)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    struct Case
    {
        float opacity;
        size_t opaqueDraws;
        size_t translucentDraws;
        float diffuseAlpha;
    };
    // The mesh is a head (one opaque, one translucent material), a body and a shoe: three opaque
    // draws and one translucent.
    const Case cases[] = {
        { 1.0f, 3, 1, 1.0f },
        { 0.5f, 0, 4, 0.5f },
    };
    for (const Case& c : cases)
    {
        object->SetAlpha(c.opacity);
        Device().ClearCalls();
        // A pass with nothing to draw still succeeds: at opacity 0.5 this returns 0 with no draws,
        // and all four materials appear in the translucent pass.
        EXPECT_EQ(0, object->Render());
        EXPECT_EQ(c.opaqueDraws, Draws(Device())) << c.opacity;
        Device().ClearCalls();
        EXPECT_EQ(0, object->RenderTranslucent());
        EXPECT_EQ(c.translucentDraws, Draws(Device())) << c.opacity;
        // Looks at the material left by the last draw, which shows that the opacity reaches the
        // diffuse alpha and does not only choose the pass.
        EXPECT_FLOAT_EQ(c.diffuseAlpha, Device().Material().Diffuse.a) << c.opacity;
    }
    // COLOR1 is Direct3D's default for this state, so what is drawn after the translucent pass
    // takes its diffuse from the vertex colour again.
    EXPECT_EQ(D3DMCS_COLOR1, Device().RenderState(D3DRS_DIFFUSEMATERIALSOURCE));
}

TEST_F(ObjectTest, SelectsVariantsAndFallsBackToSkinZero)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    int variant = -5;
    int skin = -5;
    EXPECT_EQ(0, object->SetPartVariant(2, 1, 2));
    ASSERT_EQ(0, object->GetPartSelection(2, &variant, &skin));
    EXPECT_EQ(1, variant);
    EXPECT_EQ(2, skin);
    EXPECT_EQ(0, object->SetPartVariant(2, 1, 7)) << "three skins: 7 selects skin 0";
    ASSERT_EQ(0, object->GetPartSelection(2, &variant, &skin));
    EXPECT_EQ(1, variant);
    EXPECT_EQ(0, skin);

    // The mesh has parts 0 to 2, and the shoe has variants 0 and 1. Unlike a skin that is out of
    // range, a wrong part or variant is refused.
    EXPECT_EQ(1, object->SetPartVariant(3, 0, 0));
    EXPECT_EQ(1, object->SetPartVariant(2, 2, 0));
    EXPECT_EQ(1, object->GetPartSelection(-1, &variant, &skin));
    // A refused query still writes to its outputs, so the value from the call before cannot be
    // mistaken for an answer.
    EXPECT_EQ(-1, variant);
    EXPECT_EQ(1, object->GetPartSelection(0, nullptr, &skin));
    // Variant names are compared without regard to case, and -1 stands for an unknown name as well
    // as for a bad part.
    EXPECT_EQ(1, object->FindVariant(2, "SPORT"));
    EXPECT_EQ(-1, object->FindVariant(-1, "Sport"));
    EXPECT_EQ(-1, object->FindVariant(2, "Boot"));
}

TEST_F(ObjectTest, VariantNamesNeedRoomForTheirTerminator)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    char name[16] = "unchanged";
    // Four characters need a buffer of five. A name that does not fit is refused as a whole and
    // not cut short, and the buffer keeps its old text.
    EXPECT_EQ(1, object->GetVariantName(0, 0, name, 4)) << "Head is four characters";
    EXPECT_STREQ("unchanged", name);
    EXPECT_EQ(0, object->GetVariantName(0, 0, name, 5));
    EXPECT_STREQ("Head", name);
    EXPECT_EQ(1, object->GetVariantName(0, 2, name, 16));
    int count = 0;
    EXPECT_EQ(0, object->GetSkinCount(2, 1, 0, &count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(0, object->GetSkinName(2, 1, 0, 2, name, 16));
    EXPECT_STREQ("Shoe04", name);
    EXPECT_EQ(1, object->GetSkinName(2, 1, 0, 3, name, 16));
    // An empty name with a result of 0 differs from the refusal above: here there is just no name
    // to give, whereas skin 3 lies past the three skins.
    EXPECT_EQ(0, object->GetSkinName(2, 1, 1, 0, name, 16));
    EXPECT_STREQ("", name);
}

TEST_F(ObjectTest, MovesAPartBeyondTheEndToTheEndAndSwapsSelectionsButNotSkins)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    KepMesh* mesh = static_cast<KepObject*>(object)->GetKepMesh();
    KepMeshPart* head = mesh->m_parts[0];
    // The target is limited to the last index, so the order becomes body, shoe, head. The move
    // from 2 to 0 further down restores the first order, which the swap below starts from.
    EXPECT_EQ(0, object->MovePart(0, 99));
    EXPECT_EQ(head, mesh->m_parts[2]);
    EXPECT_EQ(1, object->MovePart(3, 0));
    EXPECT_EQ(0, object->MovePart(1, 1));
    EXPECT_EQ(0, object->MovePart(2, 0));
    EXPECT_EQ(head, mesh->m_parts[0]);

    // The head (mesh index 0) shows variant 1; the shoe (mesh index 2) variant 1 with skin 2, hidden.
    ASSERT_EQ(0, object->SetPartVariant(0, 1, 0));
    ASSERT_EQ(0, object->SetPartVariant(2, 1, 2));
    ASSERT_EQ(0, object->SetPartVisible(2, false));
    EXPECT_EQ(0, object->SwapParts(0, 2));
    EXPECT_EQ(head, mesh->m_parts[2]);
    int variant = 0;
    int skin = 0;
    object->GetPartSelection(0, &variant, &skin);
    EXPECT_EQ(1, variant);
    // The swap leaves skin numbers where they were, so the head, now at index 2, is drawn with the
    // number 2 that was chosen for the shoe.
    EXPECT_EQ(0, skin) << "selected skins stay with their index";
    object->GetPartSelection(2, &variant, &skin);
    EXPECT_EQ(1, variant);
    EXPECT_EQ(2, skin);
    // Visibility does travel with the part: the shoe was hidden at index 2 and stays hidden at
    // index 0.
    EXPECT_FALSE(static_cast<KepObject*>(object)->IsPartVisible(0));
    EXPECT_TRUE(static_cast<KepObject*>(object)->IsPartVisible(2));
    EXPECT_EQ(1, object->SwapParts(0, 3));
}

TEST_F(ObjectTest, ObjectsOfOneFileFollowPartsAnotherObjectAddedOrRemoved)
{
    IKepObject* editor = Make("Parts.Dat");
    IKepObject* other = Make("Parts.Dat");
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, other);
    // Both objects point to one mesh, so a part that one of them adds changes the part list under
    // the other. Each object's own selections have to be brought into line before they are
    // indexed.
    ASSERT_EQ(static_cast<KepObject*>(editor)->GetKepMesh(), static_cast<KepObject*>(other)->GetKepMesh());
    ASSERT_EQ(0, editor->AddPart());
    ASSERT_EQ(0, editor->AddPart());
    int variant = -1;
    // Three parts and two new ones make five, so 4 is the last index, and a new part starts with
    // variant 0.
    EXPECT_EQ(0, other->GetPartVariant(4, &variant)) << "the new part is known to the other object";
    EXPECT_EQ(0, variant);
    EXPECT_EQ(0, other->SetPartVisible(4, true));
    EXPECT_TRUE(static_cast<KepObject*>(other)->IsPartVisible(4));
    EXPECT_EQ(0, other->Render()) << "empty parts draw nothing";

    // Removed from the end, so that the indices of the parts still to go do not shift.
    ASSERT_EQ(0, editor->RemovePart(4));
    ASSERT_EQ(0, editor->RemovePart(3));
    ASSERT_EQ(0, editor->RemovePart(2));
    EXPECT_EQ(1, other->SetPartVisible(2, true));
    EXPECT_EQ(1, other->GetPartVariant(2, &variant));
    Device().ClearCalls();
    EXPECT_EQ(0, other->Render());
    // The shoe took one of the three opaque draws with it, leaving the head's and the body's.
    EXPECT_EQ(2u, Draws(Device()));
}

TEST_F(ObjectTest, MovingASkinAppendsItToTheTargetVariant)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    int count = 0;
    // The first four numbers are the source part and variant and then the target part and variant.
    // The shoe's first skin leaves a list of three and joins the head's second variant at the end,
    // as its skin 1.
    EXPECT_EQ(0, object->MoveVariantSkin(2, 1, 0, 1, 0, 0, 0));
    object->GetSkinCount(2, 1, 0, &count);
    EXPECT_EQ(2, count);
    object->GetSkinCount(0, 1, 0, &count);
    EXPECT_EQ(2, count);
    char name[16] = {};
    EXPECT_EQ(0, object->GetSkinName(0, 1, 0, 1, name, sizeof(name)));
    EXPECT_STREQ("Shoe02", name);
    // Both refused moves must leave the source list as it was, which the count of 2 at the end
    // confirms.
    EXPECT_EQ(1, object->MoveVariantSkin(2, 1, 0, 2, 0, 0, 0)) << "no target variant";
    EXPECT_EQ(1, object->MoveVariantSkin(2, 1, 0, 1, 0, 5, 0)) << "no such skin";
    object->GetSkinCount(2, 1, 0, &count);
    EXPECT_EQ(2, count);
}

TEST_F(ObjectTest, TextureFramesThreeThreeAndSixLastFourTenthsOfASecond)
{
    TextureAnimatedObject object;
    std::unique_ptr<KepMesh> mesh(LoadFixture("Parts.Dat"));
    ASSERT_TRUE(object.Init(mesh.get()));
    TextureData list;
    list.m_isImageList = 1;
    // The numbers are lengths in thirtieths of a second: 3 + 3 + 6 = 12, and 12 / 30 gives the
    // period of 0.4 seconds.
    list.m_frameNumbers = { 3, 3, 6 };
    KepTextureRecord record = {};
    record.resource = &list;
    object.SetupTextureAnimation(&record);
    EXPECT_FLOAT_EQ(0.4f, object.GetTexturePeriod());
    struct Step
    {
        float seconds;
        int frame;
    };
    // Frame 0 lasts to 0.1 seconds, frame 1 to 0.2 and frame 2 to 0.4. A time that falls on a
    // frame's end still shows that frame, so 0.1 gives 0 and 0.2 gives 1. At 0.3 the long frame 2
    // is showing, and the full period of 0.4 starts over at 0.
    const Step steps[] = { { 0.1f, 0 }, { 0.1f, 1 }, { 0.1f, 2 }, { 0.1f, 0 } };
    for (const Step& step : steps)
    {
        object.Update(step.seconds);
        EXPECT_EQ(step.frame, object.GetTextureFrame());
    }

    TextureAnimatedObject still;
    ASSERT_TRUE(still.Init(mesh.get()));
    // The record still points to this list, so the second object is set up from the new numbers,
    // whose period is zero.
    list.m_frameNumbers = { 0, 0 };
    still.SetupTextureAnimation(&record);
    EXPECT_EQ(0, still.Update(1.0f)) << "frames that last nothing do not divide by zero";
    EXPECT_EQ(0, still.GetTextureFrame());
}

TEST_F(ObjectTest, PlainObjectUploadsItsWorldMatrixAndTheShadowMatrixWhenReceiving)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 3.0f, 4.0f, 5.0f);
    object->SetWorldMatrix(&world);
    ASSERT_EQ(0, object->SetShadowReceiver(true));
    ASSERT_EQ(0, object->Render());
    ExpectMatrixNear(world, *static_cast<const D3DXMATRIX*>(Device().Transform(D3DTS_WORLD)), "world transform");
    // Vertex shader constants hold the matrix transposed, because each register is one operand of
    // a dot product. The fixed-function transform above takes the same matrix as it is, so both
    // forms must be kept in step.
    ExpectMatrixNear(Transposed(world), VertexRegisters(21), "c21-c24");
    ExpectMatrixNear(Transposed(KepShadowMgr::GetInstance()->GetTextureMatrix()), VertexRegisters(5), "c5-c8");
}

TEST_F(ObjectTest, StaticMeshWithAnAnimationMovesEachPartWithItsBoneOrTheWorld)
{
    IKepObject* object = Make("Swing.Dat");
    ASSERT_NE(nullptr, object);
    EXPECT_TRUE(static_cast<KepObject*>(object)->IsAnimating());
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 10.0f, 0.0f, 0.0f);
    object->SetWorldMatrix(&world);
    // No animation was started by the test: this object is already playing when it is made, and
    // Update only moves its time on.
    ASSERT_EQ(0, object->Update(0.25f));
    // One part at a time, so the device's world transform is that part's.
    const D3DMATRIX* drawn = nullptr;
    ASSERT_EQ(0, object->SetPartVisible(1, false));
    ASSERT_EQ(0, object->Render());
    ASSERT_NE(nullptr, drawn = Device().Transform(D3DTS_WORLD));
    // Two frames over one looping second: a quarter in lies halfway from y 0 to y 4.
    D3DXMATRIX moved;
    // The bone's offset is applied before the object's world matrix, so the swing of 2 in y is
    // added to the object's 10 in x.
    D3DXMatrixTranslation(&moved, 10.0f, 2.0f, 0.0f);
    // Compared before the second render, which sets the world transform again for the other part.
    ExpectMatrixNear(moved, *static_cast<const D3DXMATRIX*>(drawn), "part 0 follows bone 0");
    ASSERT_EQ(0, object->SetPartVisible(1, true));
    ASSERT_EQ(0, object->SetPartVisible(0, false));
    ASSERT_EQ(0, object->Render());
    // A part without a bone of its own takes the object's world matrix unchanged, even while the
    // animation runs.
    ExpectMatrixNear(world, *static_cast<const D3DXMATRIX*>(Device().Transform(D3DTS_WORLD)), "part 1 has no bone");
}

TEST_F(ObjectTest, UntexturedPassUploadsTheTintAndBindsTheShadersOfAnEmptyRequest)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    scripted.engine->SetObjectTint(255, 0, 51, 255);
    Device().ClearCalls();
    ASSERT_EQ(0, object->RenderUntextured());
    // The tint is given in steps of 255 and uploaded to c16 as fractions: 51 / 255 is 0.2.
    const std::array<float, 4> tint = Device().VertexShaderConstant(16);
    EXPECT_FLOAT_EQ(1.0f, tint[0]);
    EXPECT_FLOAT_EQ(0.0f, tint[1]);
    EXPECT_FLOAT_EQ(0.2f, tint[2]);
    EXPECT_EQ(3u, Draws(Device())) << "opaque materials of the first variants";
    // The fixture's parts are static meshes (kind 4): no variant asks for V20, not the
    // vertex-colour V35, with the shadow-receiving pixel shader P0.
    const KepShaderMgr* shaders = KepShaderMgr::GetInstance();
    // Makes sure that the shader indices named above exist before the table is read at 20.
    ASSERT_GT(shaders->GetVertexShaders().size(), 35u);
    const std::vector<ScriptedDirect3DDevice::Call> vertexBound = Device().CallsOf("SetVertexShader");
    ASSERT_FALSE(vertexBound.empty());
    // The device records pointers as plain integers, hence the casts. Every vertex shader bound in
    // the pass must be V20, while for the pixel shader the last one bound counts.
    for (const ScriptedDirect3DDevice::Call& call : vertexBound)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(shaders->GetVertexShaders()[20].m_object), call.args[0]) << "V20";
    ASSERT_FALSE(shaders->GetPixelShaders().empty());
    ASSERT_NE(nullptr, shaders->GetPixelShaders()[0].m_object);
    const std::vector<ScriptedDirect3DDevice::Call> pixelBound = Device().CallsOf("SetPixelShader");
    ASSERT_FALSE(pixelBound.empty());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shaders->GetPixelShaders()[0].m_object), pixelBound.back().args[0]) << "P0";
    EXPECT_EQ(0u, Device().CountOf("SetTexture")) << "the untextured pass binds no textures";
}

TEST_F(ObjectTest, ShadowReceiverInModeThreeProjectsTheColourMapThroughTheLastStage)
{
    Device().modelTextures = true;
    ASSERT_EQ(0, scripted.engine->SetShadowMode(3));
    // A view that is not the identity is needed here, as the inverse view would otherwise make no
    // difference to the expected stage matrix.
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0.0f, -5.0f, 20.0f);
    scripted.engine->SetTransform(D3DTS_VIEW, &view);
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    ASSERT_EQ(0, object->SetShadowReceiver(true));
    Device().ClearCalls();
    ASSERT_EQ(0, object->Render());
    IDirect3DBaseTexture9* colour = KepShadowMgr::GetInstance()->GetColourTexture()->GetTexture();
    // The stage is not fixed in advance but found by looking for the colour map among the bound
    // textures. If it was bound more than once the last stage wins, and -1 means that it was not
    // bound.
    int stage = -1;
    for (const ScriptedDirect3DDevice::Call& call : Device().CallsOf("SetTexture"))
        if (call.args[1] == reinterpret_cast<uintptr_t>(colour))
            stage = static_cast<int>(call.args[0]);
    ASSERT_GE(stage, 0) << "the colour map is bound";
    // The map's stage reads camera-space positions: inverse view x map matrix.
    const D3DMATRIX* stageTransform = Device().Transform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage));
    ASSERT_NE(nullptr, stageTransform);
    D3DXMATRIX inverseView;
    D3DXMatrixInverse(&inverseView, nullptr, &view);
    // A camera-space position is p x view, so multiplying by the inverse view first gives p back
    // before the map's matrix projects it. For this view the inverse moves by (0, 5, -20).
    ExpectMatrixNear(inverseView * KepShadowMgr::GetInstance()->GetTextureMatrix(),
                     *static_cast<const D3DXMATRIX*>(stageTransform), "stage transform");
    // Zero disables the transform. A stage left switched on would also transform the coordinates
    // of whatever texture is drawn there next.
    EXPECT_EQ(0u, Device().TextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS)) << "switched off after the material";
}

TEST_F(ObjectTest, AnObjectOutlivingTheEngineNoLongerTouchesItsFreedMesh)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    // The fixture forgets the object and, two lines on, the engine, because this test releases
    // both itself and neither may be released a second time.
    made.clear();
    scripted.engine->Release();
    scripted.engine = nullptr;
    EXPECT_EQ(nullptr, object->GetMesh());
    // With the mesh gone, updating, drawing and selecting are refused with 1, but the object
    // itself lives on until its own Release.
    EXPECT_EQ(1, object->Update(0.1f));
    EXPECT_EQ(1, object->Render());
    int count = -1;
    // Counting parts is no failure without a mesh: it succeeds and overwrites the -1 with 0.
    EXPECT_EQ(0, object->GetPartCount(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(1, object->SetPartVariant(0, 0, 0));
    EXPECT_EQ(0, object->Release());
}

TEST_F(ObjectTest, RunFrameUpdatesAndDrawsEveryObject)
{
    IKepObject* object = Make("Parts.Dat");
    ASSERT_NE(nullptr, object);
    Device().ClearCalls();
    ASSERT_EQ(0, scripted.engine->RunFrame());
    // These are the mesh's three opaque draws. Its translucent material is not among the draws
    // that this frame makes.
    EXPECT_EQ(3u, Draws(Device()));
    // The object is released before the fixture's list is emptied, so the list cannot release it
    // again, and the next frame must run without reaching it.
    object->Release();
    made.clear();
    Device().ClearCalls();
    ASSERT_EQ(0, scripted.engine->RunFrame());
    EXPECT_EQ(0u, Draws(Device())) << "a released object leaves the engine's list";
}
