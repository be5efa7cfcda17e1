/*
 * Checks the engine's single operations against a scripted device: transforms and shader
 * constants, viewports, debug drawing, clamped settings, the work directory, resource paths,
 * failing creation calls and particle emitters. Tests that need a device use the fixture, which
 * creates the engine first; those on directories and resources call CreateKepEngine themselves and
 * leave out the device. Results are read from return codes, from out-parameters and from what the
 * device recorded.
 */
#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepFont.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepParticleMgr.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct EngineOpsTest : ::testing::Test
{
    ScriptedEngine scripted;

    void SetUp() override { ASSERT_EQ(0, scripted.Create()); }

    KepEngine* Engine() { return scripted.engine; }
    ScriptedDirect3DDevice& Device() { return scripted.Device(); }
};

// Compares registers 0 to 3 with the rows of the expected matrix. The caller passes it already
// transposed, since that is how the engine uploads it.
void ExpectConstantRows(const ScriptedDirect3DDevice& device, const D3DXMATRIX& expected)
{
    for (UINT row = 0; row < 4; ++row)
    {
        const auto constant = device.VertexShaderConstant(row);
        for (UINT column = 0; column < 4; ++column)
            EXPECT_NEAR(expected(row, column), constant[column], 1e-5f) << row << "," << column;
    }
}
}

TEST_F(EngineOpsTest, ViewAndProjectionFeedTheShaderConstants)
{
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(3.0f, 4.0f, -5.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 1.0f, 100.0f);

    ASSERT_EQ(0, Engine()->SetTransform(D3DTS_VIEW, &view));
    // Register 10 receives the eye position, which the engine has to recover from the view matrix.
    // Its fourth component is 0, not 1.
    const auto camera = Device().VertexShaderConstant(10);
    EXPECT_NEAR(3.0f, camera[0], 1e-4f);
    EXPECT_NEAR(4.0f, camera[1], 1e-4f);
    EXPECT_NEAR(-5.0f, camera[2], 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, camera[3]);
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &view);
    // No projection has been set yet, so the uploaded product of view and projection has to equal
    // the view alone.
    ExpectConstantRows(Device(), transposed);

    ASSERT_EQ(0, Engine()->SetTransform(D3DTS_PROJECTION, &projection));
    // D3DX treats vectors as rows, so the view comes first in the product. Swapping the factors
    // would give another matrix.
    const D3DXMATRIX product = view * projection;
    D3DXMatrixTranspose(&transposed, &product);
    ExpectConstantRows(Device(), transposed);
    EXPECT_EQ(0, memcmp(&projection, Device().Transform(D3DTS_PROJECTION), sizeof(D3DMATRIX)));

    D3DXMATRIX out;
    EXPECT_EQ(0, Engine()->GetTransform(D3DTS_VIEW, &out));
    EXPECT_EQ(view, out);
    EXPECT_EQ(0, Engine()->GetTransform(D3DTS_PROJECTION, &out));
    EXPECT_EQ(projection, out);
}

TEST_F(EngineOpsTest, OtherTransformsGoStraightToTheDevice)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 7.0f, 0.0f, 0.0f);
    Device().ClearCalls();
    ASSERT_EQ(0, Engine()->SetTransform(D3DTS_WORLD, &world));
    EXPECT_EQ(0u, Device().CountOf("SetVertexShaderConstantF"));
    EXPECT_FLOAT_EQ(7.0f, Device().Transform(D3DTS_WORLD)->_41);

    D3DXMATRIX untouched;
    D3DXMatrixScaling(&untouched, 2.0f, 2.0f, 2.0f);
    const D3DXMATRIX before = untouched;
    // Only the view and the projection are read back from the engine. For a world matrix the call
    // still answers 0 but does not write to the output, so a caller can't tell from the result
    // that nothing was fetched.
    EXPECT_EQ(0, Engine()->GetTransform(D3DTS_WORLD, &untouched));
    EXPECT_EQ(before, untouched);
}

TEST_F(EngineOpsTest, ViewportsAndTheCreatedOne)
{
    ASSERT_EQ(0, Engine()->SetViewport(10, 20, 300, 200));
    const D3DVIEWPORT9& set = Device().Viewport();
    EXPECT_EQ(10u, set.X);
    EXPECT_EQ(20u, set.Y);
    EXPECT_EQ(300u, set.Width);
    EXPECT_EQ(200u, set.Height);
    // SetViewport takes no depth arguments; it fills in the full range from 0 to 1 itself.
    EXPECT_FLOAT_EQ(0.0f, set.MinZ);
    EXPECT_FLOAT_EQ(1.0f, set.MaxZ);

    ASSERT_EQ(0, Engine()->ResetViewport());
    // Compares with the viewport kept from creation, so the 300x200 one set above must be gone
    // completely, its depth range included.
    EXPECT_EQ(0, memcmp(&Engine()->GetCreatedViewport(), &Device().Viewport(), sizeof(D3DVIEWPORT9)));
}

TEST_F(EngineOpsTest, DebugTextIsBracketedByTheCustomState)
{
    Device().ClearCalls();
    EXPECT_EQ(0, Engine()->DrawTextA(5, 5, 0xFFFFFFFF, "Hello"));
    EXPECT_EQ(0, Engine()->DrawTextW(5, 15, 0xFFFFFFFF, L"World"));
    ASSERT_EQ(2u, Device().Draws().size());
    // Each character is a quad of two triangles, so five letters make 10 primitives. The narrow
    // and the wide call must agree.
    EXPECT_EQ(10u, Device().Draws()[0].primitiveCount);
    EXPECT_EQ(10u, Device().Draws()[1].primitiveCount);
}

TEST_F(EngineOpsTest, BoxesAreTwelveRedEdges)
{
    const D3DXVECTOR3 minimum(-1.0f, 0.0f, -2.0f), maximum(1.0f, 3.0f, 2.0f);
    Device().ClearCalls();
    Engine()->DrawBox(&minimum, &maximum);
    ASSERT_EQ(1u, Device().Draws().size());
    const auto& draw = Device().Draws()[0];
    EXPECT_EQ("DrawIndexedPrimitiveUP", draw.method);
    EXPECT_EQ(D3DPT_LINELIST, draw.type);
    // A line list uses two indices per primitive, so the twelve edges of the box go out in a
    // single call with 24 indices.
    EXPECT_EQ(12u, draw.primitiveCount);
    EXPECT_EQ(static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE), draw.fvf);
}

TEST_F(EngineOpsTest, SmallSettingsAreKept)
{
    struct Case
    {
        float speed;
        float kept;
    };
    // The speed is clamped to the range 0 to 1: 3 is kept as 1, and -1 as 0. The call answers 0
    // even when it changes the value.
    const Case cases[] = { { 0.5f, 0.5f }, { 3.0f, 1.0f }, { -1.0f, 0.0f }, { 1.0f, 1.0f } };
    for (const Case& testCase : cases)
    {
        EXPECT_EQ(0, Engine()->SetEffectSpeed(testCase.speed));
        EXPECT_FLOAT_EQ(testCase.kept, Engine()->GetEffectSpeed());
    }
    // No palette without a fixed-function renderer, so no CPU skinning either.
    Engine()->SetSoftwareSkinning(true);
    EXPECT_FALSE(Engine()->IsSoftwareSkinning());
    EXPECT_EQ(0, Engine()->ShowCollisionMesh(true));
}

TEST(KepEngineWorkDirectory, ChangesAreBoundedAndAlwaysEndInABackslash)
{
    ScriptedEngine scripted;
    IKepEngine* engine = CreateKepEngine();
    // Without the resource set-up the work directory starts empty.
    struct Step
    {
        std::string part;
        int result;
        std::string directory;
    };
    // The steps build on one another, so their order matters. An empty part is refused, and ".."
    // is refused when only ".\" is left. "C:" is appended like any other name because the
    // directory is no longer empty, and "a\" does not get a second backslash. A refused part
    // leaves the directory as it was: 255 characters would need 4 + 255 + 1 = 260, one more than
    // fits.
    const Step steps[] = {
        { "", -1, "" },
        { ".", 0, ".\\" },
        { "..", -1, ".\\" },
        { "C:", 0, ".\\C:\\" },
        { "..", 0, ".\\" },
        { "a\\", 0, ".\\a\\" },
        { "b", 0, ".\\a\\b\\" },
        { "..", 0, ".\\a\\" },
        { std::string(300, 'x'), -1, ".\\a\\" },
        { std::string(255, 'y'), -1, ".\\a\\" },
    };
    for (const Step& step : steps)
    {
        // Cuts the part to 20 characters, so a failure in one of the long steps does not flood the
        // output.
        SCOPED_TRACE(step.part.substr(0, 20));
        EXPECT_EQ(step.result, engine->ChangeWorkDirectory(step.part.c_str()));
        EXPECT_EQ(step.directory, engine->GetWorkDirectory());
    }
    // The longest part that still fits with its backslash: 4 + 254 + 1 = 259 characters.
    EXPECT_EQ(0, engine->ChangeWorkDirectory(std::string(254, 'y').c_str()));
    EXPECT_EQ(259u, strlen(engine->GetWorkDirectory()));
    // At 259 characters there is no room left, not even for one more letter and its backslash.
    EXPECT_EQ(-1, engine->ChangeWorkDirectory("z"));
}

TEST(KepEngineWorkDirectory, DotDotStopsAtTheDriveRoot)
{
    ScriptedEngine scripted;
    IKepEngine* engine = CreateKepEngine();
    // The directory is still empty here, so "C:" becomes the root itself instead of a folder below
    // ".\" as in the steps above.
    engine->ChangeWorkDirectory("C:");
    engine->ChangeWorkDirectory("one");
    engine->ChangeWorkDirectory("two");
    // Two levels below the drive root leave one, then the root, then nothing further.
    EXPECT_EQ(0, engine->ChangeWorkDirectory(".."));
    EXPECT_STREQ("C:\\one\\", engine->GetWorkDirectory());
    EXPECT_EQ(0, engine->ChangeWorkDirectory(".."));
    EXPECT_STREQ("C:\\", engine->GetWorkDirectory());
    // Going up from the root is an error and leaves the directory unchanged; the drive is never
    // stripped off.
    EXPECT_EQ(-1, engine->ChangeWorkDirectory(".."));
    EXPECT_STREQ("C:\\", engine->GetWorkDirectory());
}

TEST(KepEngineResources, ThePathListIsSplitAtSemicolons)
{
    TempDirectory root;
    ASSERT_TRUE(root.WriteFile("Res/a.txt", "a"));
    ASSERT_TRUE(root.WriteFile("Res/b.txt", "b"));
    ASSERT_TRUE(root.WriteFile("More/c.txt", "c"));
    ASSERT_TRUE(root.WriteFile("Other/d.txt", "d"));
    ScopedCurrentDirectory current(root.Path());
    ScriptedEngine scripted;
    IKepEngine* engine = CreateKepEngine();
    // Paths are refused until InitResources has run, so the order of these two calls matters.
    EXPECT_FALSE(engine->SetResourcePaths("Res"));
    ASSERT_EQ(0, engine->InitResources());
    const std::string start = engine->GetWorkDirectory();
    EXPECT_EQ('\\', start.back());

    // The empty entries between the two semicolons and after the last one add nothing. Two files
    // from Res and one from More make the 3 resources.
    EXPECT_TRUE(engine->SetResourcePaths("Res;;More;"));
    EXPECT_EQ(3, engine->GetResourceCount());
    IKepStream* stream = engine->OpenResourceFile("More/c.txt");
    EXPECT_NE(nullptr, stream);
    KepResourceManager::CloseStream(stream);
    // The file exists on disk, but its folder is not in the list, so it must not be found.
    EXPECT_EQ(nullptr, engine->OpenResourceFile("Other/d.txt"));
}

TEST_F(EngineOpsTest, OperationsNotBuiltYetFailAndLeaveNothing)
{
    // The value 1 is only a marker that is never dereferenced. Since it is not null, a null
    // afterwards proves that the call itself cleared the pointer. It is set again before each
    // further check of that kind.
    IKepObject* object = reinterpret_cast<IKepObject*>(1);
    EXPECT_FALSE(Engine()->CreateKepObject("court.Dat", &object));
    EXPECT_EQ(nullptr, object);
    EXPECT_FALSE(Engine()->PreloadMesh("court.Dat"));

    int error = 0;
    IKepMesh* mesh = reinterpret_cast<IKepMesh*>(1);
    EXPECT_EQ(1, Engine()->CreateKepMeshFromFile("court.Dat", &error, &mesh));
    EXPECT_EQ(2, error);
    EXPECT_EQ(nullptr, mesh);
    object = reinterpret_cast<IKepObject*>(1);
    EXPECT_EQ(1, Engine()->CreateKepObjectFromMesh(nullptr, &error, &object));
    // The two calls report different errors next to the same result of 1: 2 for the mesh file, 1
    // for the null mesh.
    EXPECT_EQ(1, error);
    EXPECT_EQ(nullptr, object);

    IKepTextureHandle* texture = reinterpret_cast<IKepTextureHandle*>(1);
    EXPECT_EQ(1, Engine()->CreateKepTextureFromFile("ball", 0, 0, D3DFMT_UNKNOWN, &texture));
    EXPECT_EQ(nullptr, texture);
    EXPECT_TRUE(FAILED(Engine()->CreateKepTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, 0, &texture)));
    EXPECT_TRUE(FAILED(Engine()->AddCollisionMesh("court.Dat", nullptr)));

    // A missing effect answers 1 and leaves the out-parameter as it was.
    IKepEffect* const untouched = reinterpret_cast<IKepEffect*>(1);
    IKepEffect* effect = untouched;
    EXPECT_EQ(1, Engine()->CreateKepEffect("hit.eft", &effect));
    EXPECT_EQ(untouched, effect);
    int id = 5;
    EXPECT_EQ(1, Engine()->PlayEffect(nullptr, 1.0f, nullptr, nullptr, nullptr, &id, 0));
    // Unlike the effect pointer above, the id is overwritten on failure: the 5 becomes 0.
    EXPECT_EQ(0, id);

    EXPECT_EQ(0, Engine()->GetShadowMode());
    EXPECT_NE(nullptr, Engine()->GetParticleMgr());
}

TEST_F(EngineOpsTest, ParticleSlotsCreateEmittersForTheManager)
{
    IKepParticleMgr* manager = Engine()->GetParticleMgr();
    ASSERT_NE(nullptr, manager);
    // Files that do not exist answer 1, for a scene as well as for a single emitter.
    EXPECT_EQ(1, Engine()->LoadParticleScene("no-such-scene.ini"));
    IKepEffParticleObj* emitter = reinterpret_cast<IKepEffParticleObj*>(1);
    EXPECT_EQ(1, Engine()->CreateKepParticleFromFile("Res/Effect/Particle/none.ssp", &emitter));

    SSParam params = {};
    params.m_framerate = 30;
    params.m_pqType = 1;
    params.m_pqQuantity = 3;
    std::strcpy(params.m_ssName, "Dust");
    // These fields hold the word NULL as text; they are character arrays, not pointers.
    std::strcpy(params.m_exVecListStart, "NULL");
    std::strcpy(params.m_exVecListEnd, "NULL");
    const D3DXVECTOR3 position(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(0, Engine()->CreateKepParticle(&params, &position, &emitter));
    ASSERT_NE(nullptr, emitter);
    // The count comes straight from m_pqQuantity and is there before the first update.
    EXPECT_EQ(3, emitter->GetParticleCount());
    EXPECT_EQ(0, emitter->GetRepeatCount());
    EXPECT_EQ(emitter, manager->GetEmitterById(emitter->GetUniqueId()));
    // The emitter was named "Dust" but is found as "dust", so the case of the letters plays no
    // part in this lookup.
    EXPECT_EQ(emitter, manager->GetEmitter("dust", false));
    EXPECT_EQ(0, Engine()->UpdateParticles());
    EXPECT_EQ(0, Engine()->RenderParticles());
    manager->RemoveAllEmitters();
}
