/*
 * Drives the renderer against a scripted Direct3D 9 device that records calls, states and live
 * objects and can be told what to answer. A test builds a fixture, sometimes scripts an answer or
 * a capability, makes one or a few renderer calls and then reads the device's record or the saved
 * file. Order matters throughout: capabilities are set before the device is created, failures are
 * scripted after it, and the lost-device step comes before a reset, since held surfaces make the
 * reset fail. The screenshot tests also go through real files, and some through real windows, so
 * they delete their files before and after use.
 */
#include "tests/render/RenderFixture.h"
#include "tests/support/platform/ScreenCapture.h"
#include "tests/support/platform/TestWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

struct RenderStateCase
{
    D3DRENDERSTATETYPE state;
    // Held as the raw DWORD that Direct3D takes, so a float state has to go through Bits first.
    DWORD value;
};

// Checks the listed states alone; others that the device holds are ignored. Expectations rather
// than assertions are used, so one run reports each state that differs, with the context naming
// the caller's step.
void ExpectRenderStates(const ScriptedDirect3DDevice& device, const std::vector<RenderStateCase>& expected,
                        const char* context)
{
    for (const RenderStateCase& c : expected)
    {
        // Tells a state that was never set apart from one that was set to the wrong value, which
        // the comparison below could not do by itself.
        EXPECT_TRUE(device.HasRenderState(c.state)) << context << ": state " << c.state;
        EXPECT_EQ(c.value, device.RenderState(c.state)) << context << ": state " << c.state;
    }
}

// Direct3D 9 takes float render states as the float's bit pattern in a DWORD, not as a converted
// number: 300.0f is 0x43960000, not 300. The copy through memcpy gives those bits without breaking
// the aliasing rules.
DWORD Bits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Finds the buffer by its address among those the device holds and copies its four vertices out.
// The pointer is compared and not followed, so a quad the device does not know gives an empty
// vector. Callers must therefore assert a size of four before they compare memory.
std::vector<KepScreenVertex> QuadOf(const ScriptedDirect3DDevice& device, IDirect3DVertexBuffer9* quad)
{
    for (const auto& buffer : device.VertexBuffers())
    {
        if (buffer.get() != quad)
            continue;
        std::vector<KepScreenVertex> vertices(4);
        // The byte count must not exceed the vector's four vertices. The tests below see 96 bytes
        // a buffer and a stride of 24, which is four vertices of six floats.
        memcpy(vertices.data(), buffer->Bytes().data(), kScreenQuadBytes);
        return vertices;
    }
    return {};
}

// The common states that EndCustomState puts back.
const std::vector<RenderStateCase> kCommonStates = {
    { D3DRS_ZENABLE, TRUE },
    { D3DRS_ZWRITEENABLE, TRUE },
    { D3DRS_ZFUNC, D3DCMP_LESSEQUAL },
    { D3DRS_LIGHTING, TRUE },
    { D3DRS_AMBIENT, 0 },
    { D3DRS_BLENDOP, D3DBLENDOP_ADD },
    { D3DRS_SRCBLEND, D3DBLEND_SRCALPHA },
    { D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA },
    { D3DRS_SPECULARENABLE, FALSE },
    { D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1 },
};

}

TEST(KepRenderStates, DeviceCreationSetsTheDefaultStates)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    const ScriptedDirect3DDevice& device = fixture.Device();

    ExpectRenderStates(device,
                       {
                           { D3DRS_FOGENABLE, TRUE },
                           { D3DRS_FOGCOLOR, 0xFF2798FF },
                           { D3DRS_FOGSTART, Bits(300.0f) },
                           { D3DRS_FOGEND, Bits(3000.0f) },
                           { D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR },
                           { D3DRS_RANGEFOGENABLE, FALSE },
                           { D3DRS_ZENABLE, TRUE },
                           { D3DRS_ZWRITEENABLE, TRUE },
                           { D3DRS_ZFUNC, D3DCMP_LESSEQUAL },
                           { D3DRS_CULLMODE, D3DCULL_CCW },
                           { D3DRS_FILLMODE, D3DFILL_SOLID },
                           { D3DRS_LIGHTING, TRUE },
                           { D3DRS_AMBIENT, 0 },
                           { D3DRS_SPECULARENABLE, FALSE },
                           { D3DRS_ALPHATESTENABLE, TRUE },
                           { D3DRS_ALPHABLENDENABLE, FALSE },
                           { D3DRS_ALPHAREF, 127 },
                           { D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL },
                           { D3DRS_SRCBLEND, D3DBLEND_SRCALPHA },
                           { D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA },
                           { D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1 },
                       },
                       "defaults");

    // The fog range is also handed to vertex shaders, in constant register 9, as the end and the
    // reciprocal of the range's length: 1 / (3000 - 300) is 0.00037037. The render states alone
    // would not reach a vertex shader, so the two copies must change together.
    const std::array<float, 4> fog = device.VertexShaderConstant(9);
    EXPECT_FLOAT_EQ(3000.0f, fog[0]);
    EXPECT_NEAR(0.00037037f, fog[1], 1e-8f);
    EXPECT_EQ(0.0f, fog[2]);
    EXPECT_EQ(0.0f, fog[3]);
    float start = 0.0f;
    float end = 0.0f;
    // The range is read back through the renderer too, so its own record has to agree with what
    // the device was given.
    fixture.render->GetFogRange(&start, &end);
    EXPECT_EQ(300.0f, start);
    EXPECT_EQ(3000.0f, end);

    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(0, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_TEXTURE), device.TextureStageState(0, D3DTSS_COLORARG1));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_DIFFUSE), device.TextureStageState(0, D3DTSS_COLORARG2));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_MODULATE), device.TextureStageState(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), device.TextureStageState(1, D3DTSS_ALPHAOP));

    // The upper bound is the count that GetMaxSimultaneousTextures answers at the end of this
    // test; sampler 8 is the first one past it and must stay untouched.
    for (DWORD sampler = 0; sampler < 8; ++sampler)
    {
        EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), device.SamplerState(sampler, D3DSAMP_MAGFILTER)) << sampler;
        EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), device.SamplerState(sampler, D3DSAMP_MINFILTER)) << sampler;
        EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), device.SamplerState(sampler, D3DSAMP_MIPFILTER)) << sampler;
    }
    EXPECT_FALSE(device.HasSamplerState(8, D3DSAMP_MAGFILTER));

    for (DWORD light = 0; light < 8; ++light)
    {
        // Lights must be switched off by an explicit call. Checking only that they are off would
        // also pass for lights that nobody had touched.
        EXPECT_TRUE(device.HasLightEnable(light));
        EXPECT_FALSE(device.LightEnabled(light));
    }

    ASSERT_TRUE(device.HasMaterial());
    EXPECT_EQ(1.0f, device.Material().Diffuse.r);
    EXPECT_EQ(1.0f, device.Material().Diffuse.a);
    // Alpha differs between the colours: 0 for ambient but 1 for diffuse and emissive. Filling the
    // colours with one shared value would fail here.
    EXPECT_EQ(0.0f, device.Material().Ambient.a);
    EXPECT_EQ(1.0f, device.Material().Specular.g);
    EXPECT_EQ(0.0f, device.Material().Emissive.r);
    EXPECT_EQ(1.0f, device.Material().Emissive.a);
    EXPECT_EQ(20.0f, device.Material().Power);

    EXPECT_EQ(8u, fixture.render->GetMaxTextureBlendStages());
    EXPECT_EQ(8u, fixture.render->GetMaxSimultaneousTextures());
}

TEST(KepRenderStates, InitDeviceStatesAnswersTheMaterialResult)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    // Scripted after creation, so that the device comes up normally and only the direct call below
    // meets the failure. The material's result is the one that InitDeviceStates hands on.
    fixture.Device().Answer("SetMaterial", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, fixture.render->InitDeviceStates());
}

// Maps shader versions to three levels: 1.0 gives 0, 1.1 and 1.4 give 1, and 2.0 and above give 2,
// so 3.0 adds no further level. Vertex and pixel levels come from their own version fields.
TEST(KepRenderStates, ShaderLevelsFollowTheDeviceVersionsAndNeverDrop)
{
    struct Case
    {
        DWORD vertexShaderVersion;
        DWORD pixelShaderVersion;
        unsigned vertexLevel;
        unsigned pixelLevel;
    };
    const Case cases[] = {
        { D3DVS_VERSION(1, 0), D3DPS_VERSION(1, 0), 0, 0 }, { D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), 1, 1 },
        { D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), 1, 1 }, { D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), 2, 2 },
        { D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 2, 2 },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        // Init stops short of creating the device, which leaves room to change its capabilities
        // before CreateDevice reads them. Create would be too late for that.
        ASSERT_TRUE(fixture.Init());
        fixture.Device().caps =
            ScriptedDirect3D::Caps(D3DDEVCAPS_HWTRANSFORMANDLIGHT, c.vertexShaderVersion, c.pixelShaderVersion);
        ASSERT_EQ(0, fixture.render->CreateDevice(&fixture.params, false));
        EXPECT_EQ(c.vertexLevel, fixture.render->GetVertexShaderLevel()) << std::hex << c.vertexShaderVersion;
        EXPECT_EQ(c.pixelLevel, fixture.render->GetPixelShaderLevel()) << std::hex << c.pixelShaderVersion;

        // With the capabilities now at zero, a level worked out afresh would fall to 0. Setting
        // the states again must keep the level found at creation.
        fixture.Device().caps = ScriptedDirect3D::Caps(0, 0, 0);
        fixture.render->InitDeviceStates();
        EXPECT_EQ(c.vertexLevel, fixture.render->GetVertexShaderLevel());
        EXPECT_EQ(c.pixelLevel, fixture.render->GetPixelShaderLevel());
    }
}

TEST(KepRenderStates, SamplerFiltersStopAtSixteenSamplers)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Init());
    // A device may report no useful limit here. Taken as it stands, this number would make the
    // filter loop run for over four billion samplers, so the renderer stops after sampler 15, the
    // last of the sixteen that Direct3D 9 offers to pixel shaders.
    fixture.Device().caps.MaxSimultaneousTextures = 0xFFFFFFFF;
    ASSERT_EQ(0, fixture.render->CreateDevice(&fixture.params, false));
    EXPECT_TRUE(fixture.Device().HasSamplerState(15, D3DSAMP_MIPFILTER));
    EXPECT_FALSE(fixture.Device().HasSamplerState(16, D3DSAMP_MIPFILTER));
}

// Alpha testing and alpha blending exclude each other: switching one on switches the other off.
// The reference value moves with them, to 127 for testing and to 0 for blending. The row for
// testing equals the defaults that device creation sets.
TEST(KepRenderStates, AlphaBlendModeSwitchesBetweenTestAndBlend)
{
    struct Case
    {
        bool blend;
        DWORD alphaTest;
        DWORD alphaBlend;
        DWORD reference;
    };
    const Case cases[] = { { false, TRUE, FALSE, 127 }, { true, FALSE, TRUE, 0 } };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        ASSERT_TRUE(fixture.Create());
        EXPECT_EQ(D3D_OK, fixture.render->SetAlphaBlendMode(c.blend));
        ExpectRenderStates(fixture.Device(),
                           {
                               { D3DRS_ALPHATESTENABLE, c.alphaTest },
                               { D3DRS_ALPHABLENDENABLE, c.alphaBlend },
                               { D3DRS_ALPHAREF, c.reference },
                           },
                           c.blend ? "blend" : "test");
    }
}

TEST(KepRenderStates, FogOperationsSetTheirStates)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    // The three channels are packed as red, green, blue below a full alpha, so 1, 2, 3 becomes
    // 0xFF010203. Three different values make a swapped channel visible.
    EXPECT_EQ(D3D_OK, fixture.render->SetFogColor(1, 2, 3));
    EXPECT_EQ(D3D_OK, fixture.render->EnableFog(false));
    EXPECT_EQ(D3D_OK, fixture.render->SetFogRange(100.0f, 200.0f));
    ExpectRenderStates(fixture.Device(),
                       {
                           { D3DRS_FOGCOLOR, 0xFF010203 },
                           { D3DRS_FOGENABLE, FALSE },
                           { D3DRS_FOGSTART, Bits(100.0f) },
                           { D3DRS_FOGEND, Bits(200.0f) },
                       },
                       "fog");
    // The reciprocal follows the new range: 1 / (200 - 100) is 0.01.
    EXPECT_FLOAT_EQ(0.01f, fixture.Device().VertexShaderConstant(9)[1]);
    // The result of writing the shader constant is what SetFogRange returns, so a caller learns of
    // a failure there.
    fixture.Device().Answer("SetVertexShaderConstantF", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, fixture.render->SetFogRange(1.0f, 2.0f));
}

TEST(KepRenderReset, ResetsWithTheRecordsWindowAndTheChosenMode)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    fixture.render->OnLostDevice();
    // Both fields change after the device was created, but only the window mode is taken over by
    // the reset. The width of 800 is ignored and the back buffer keeps the 1024 it was created
    // with.
    fixture.params.m_fullScreen = true;
    fixture.params.m_width = 800;
    EXPECT_EQ(0, fixture.render->ResetDevice(&fixture.params));
    ASSERT_EQ(1u, fixture.Device().Resets().size());
    const D3DPRESENT_PARAMETERS& present = fixture.Device().Resets()[0];
    EXPECT_FALSE(present.Windowed);
    EXPECT_EQ(1024u, present.BackBufferWidth);
}

// ResetDevice makes at most two attempts and does not wait. When the first Reset fails,
// TestCooperativeLevel decides: a device that is still lost ends the call with 1, and one that is
// ready for a reset gets a second attempt whose result is final.
TEST(KepRenderReset, ALostDeviceFailsAtOnceAndIsTriedAgainLater)
{
    struct Case
    {
        const char* name;
        // Answers to successive Reset calls, taken in order. A row with one entry expects a single
        // call, one with two entries expects both to be used.
        std::vector<HRESULT> resets;
        HRESULT cooperativeLevel;
        // What ResetDevice returns: 0 when the device was reset, 1 when it was not.
        int result;
        size_t resetCalls;
    };
    const Case cases[] = {
        { "first reset works", { D3D_OK }, D3D_OK, 0, 1 },
        { "still lost", { D3DERR_DEVICELOST }, D3DERR_DEVICELOST, 1, 1 },
        { "resettable again", { D3DERR_DEVICELOST, D3D_OK }, D3DERR_DEVICENOTRESET, 0, 2 },
        { "second reset fails", { D3DERR_DEVICELOST, D3DERR_DRIVERINTERNALERROR }, D3DERR_DEVICENOTRESET, 1, 2 },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        ASSERT_TRUE(fixture.Create());
        // The device's surfaces have to be given up first, or Reset would be refused because of
        // them and not because of the scripted answers.
        fixture.render->OnLostDevice();
        fixture.Device().AnswerSequence("Reset", c.resets);
        fixture.Device().Answer("TestCooperativeLevel", c.cooperativeLevel);
        const DWORD started = GetTickCount();
        EXPECT_EQ(c.result, fixture.render->ResetDevice(&fixture.params)) << c.name;
        // Bounds the call in real time, so a sleep or a polling loop inside ResetDevice would show
        // up. The unsigned subtraction stays right even when the tick counter wraps round.
        EXPECT_LT(GetTickCount() - started, 50u) << c.name;
        EXPECT_EQ(c.resetCalls, fixture.Device().CountOf("Reset")) << c.name;
    }
}

TEST(KepRenderReset, LostAndResetReleaseAndRebuildTheDeviceObjects)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    // The quads are not made with the device; they first appear in OnResetDevice, which is why the
    // engine's start-up has to pass through a reset before it can draw them.
    EXPECT_EQ(nullptr, fixture.render->GetFullScreenQuad());
    // Held surfaces make a real device refuse the reset.
    EXPECT_NE(D3D_OK, fixture.render->Reset());

    EXPECT_EQ(0, fixture.render->OnLostDevice());
    // A count of zero means that back buffer and depth surface are both given up, which is the
    // condition for the Reset below to succeed.
    EXPECT_EQ(0u, fixture.Device().LiveObjectCount());
    EXPECT_EQ(nullptr, fixture.render->GetBackBufferSurface());
    EXPECT_EQ(D3D_OK, fixture.render->Reset());

    EXPECT_EQ(0, fixture.render->OnResetDevice());
    EXPECT_NE(nullptr, fixture.render->GetBackBufferSurface());
    ASSERT_NE(nullptr, fixture.render->GetFullScreenQuad());

    // Two buffers are made, one for the full-screen quad and one for the preview square. The
    // arguments are length, usage, vertex format and pool. Format 0x104 is a transformed position
    // with one texture coordinate pair, 16 + 8 bytes a vertex, and four vertices make the 96
    // bytes.
    const std::vector<ScriptedDirect3DDevice::Call> buffers = fixture.Device().CallsOf("CreateVertexBuffer");
    ASSERT_EQ(2u, buffers.size());
    for (const ScriptedDirect3DDevice::Call& call : buffers)
    {
        EXPECT_EQ(96u, call.args[0]);
        EXPECT_EQ(0u, call.args[1]);
        EXPECT_EQ(0x104u, call.args[2]);
        EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_MANAGED), call.args[3]);
    }

    const std::vector<KepScreenVertex> full = QuadOf(fixture.Device(), fixture.render->GetFullScreenQuad());
    // Direct3D 9 puts pixel centres on whole coordinates, so the quad is moved by half a pixel to
    // lay texels exactly on pixels: 1024 - 0.5 gives 1023.5 and 768 - 0.5 gives 767.5. The corners
    // run right top, right bottom, left top, left bottom, the order a triangle strip needs.
    const KepScreenVertex expectedFull[4] = {
        { 1023.5f, -0.5f, 1, 1, 1, 0 },
        { 1023.5f, 767.5f, 1, 1, 1, 1 },
        { -0.5f, -0.5f, 1, 1, 0, 0 },
        { -0.5f, 767.5f, 1, 1, 0, 1 },
    };
    ASSERT_EQ(4u, full.size());
    EXPECT_EQ(0, memcmp(expectedFull, full.data(), sizeof(expectedFull)));

    // A second rebuild replaces the quads instead of leaking them.
    fixture.render->OnResetDevice();
    // The four are the back buffer, the depth surface and the two quads. No OnLostDevice came in
    // between, so OnResetDevice itself has to let go of what it replaces.
    EXPECT_EQ(4u, fixture.Device().LiveObjectCount());
}

TEST(KepRenderQuads, FullScreenQuadDrawsAStripAndRestoresTheCommonStates)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    // Only the address matters: it is passed to the device and compared with what the draw call
    // had bound. Nothing may follow or release this pointer.
    IDirect3DBaseTexture9* texture = reinterpret_cast<IDirect3DBaseTexture9*>(0x5000);

    // Before the first reset there is no quad to draw.
    EXPECT_EQ(0, fixture.render->DrawFullScreenQuad(texture));
    EXPECT_TRUE(fixture.Device().Draws().empty());

    fixture.render->OnLostDevice();
    fixture.render->OnResetDevice();
    // Set on the device directly, behind the renderer's back. Without a value that differs from
    // the common states, the check at the end would pass even if the draw restored nothing.
    fixture.Device().SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
    EXPECT_EQ(0, fixture.render->DrawFullScreenQuad(texture));
    ASSERT_EQ(1u, fixture.Device().Draws().size());
    const ScriptedDirect3DDevice::DrawCall& draw = fixture.Device().Draws()[0];
    EXPECT_EQ(D3DPT_TRIANGLESTRIP, draw.type);
    EXPECT_EQ(0u, draw.start);
    // A strip of two triangles uses exactly the quad's four vertices, read with a stride of 24
    // bytes.
    EXPECT_EQ(2u, draw.primitiveCount);
    EXPECT_EQ(0x104u, draw.fvf);
    EXPECT_EQ(fixture.render->GetFullScreenQuad(), draw.stream0);
    EXPECT_EQ(24u, draw.stride0);
    EXPECT_EQ(texture, draw.texture0);
    ExpectRenderStates(fixture.Device(), kCommonStates, "after the quad");
}

// The square spans 50 to 306 in both directions, 256 pixels a side, whatever the size of the back
// buffer. Unlike the full-screen quad it has no half-pixel shift. A null texture does not stop the
// drawing.
TEST(KepRenderQuads, TexturePreviewDrawsTheFixedSquare)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    fixture.render->OnLostDevice();
    fixture.render->OnResetDevice();
    fixture.Device().ClearCalls();
    EXPECT_EQ(0, fixture.render->DrawTexturePreview(nullptr));
    ASSERT_EQ(1u, fixture.Device().Draws().size());
    // The preview's buffer is reached through the draw call that used it, and then looked up by
    // address like the full-screen one.
    const std::vector<KepScreenVertex> square = QuadOf(fixture.Device(), fixture.Device().Draws()[0].stream0);
    const KepScreenVertex expected[4] = {
        { 306, 50, 1, 1, 1, 0 },
        { 306, 306, 1, 1, 1, 1 },
        { 50, 50, 1, 1, 0, 0 },
        { 50, 306, 1, 1, 0, 1 },
    };
    ASSERT_EQ(4u, square.size());
    EXPECT_EQ(0, memcmp(expected, square.data(), sizeof(expected)));
    EXPECT_EQ(static_cast<DWORD>(D3DTADDRESS_WRAP), fixture.Device().SamplerState(0, D3DSAMP_ADDRESSU));
    ExpectRenderStates(fixture.Device(), kCommonStates, "after the preview");
}

TEST(KepRenderScenes, RenderToSurfaceOffBracketsTheSceneOnTheDevice)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    EXPECT_FALSE(fixture.render->IsRenderToSurfaceSupported());
    EXPECT_EQ(nullptr, fixture.render->GetRenderTargetTexture());
    fixture.Device().ClearCalls();
    EXPECT_EQ(D3D_OK, fixture.render->BeginScene());
    EXPECT_EQ(D3D_OK, fixture.render->EndScene());
    // With rendering to a surface off, this call answers 1 and opens no scene, so the device's
    // count of BeginScene stays at one. Ending a scene after it would be unbalanced.
    EXPECT_EQ(1, fixture.render->BeginBackBufferScene());
    EXPECT_EQ(1u, fixture.Device().CountOf("BeginScene"));
    EXPECT_EQ(1u, fixture.Device().CountOf("EndScene"));

    // Switched on without a target, the scene still goes to the device.
    fixture.render->SetRenderToSurface(true);
    EXPECT_EQ(D3D_OK, fixture.render->BeginScene());
    EXPECT_EQ(D3D_OK, fixture.render->EndScene());
    EXPECT_EQ(2u, fixture.Device().CountOf("BeginScene"));
}

TEST(KepRenderScenes, SwitchingRenderToSurfaceOffRestoresOnlyASavedViewport)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    fixture.Device().ClearCalls();
    fixture.render->SetRenderToSurface(false);
    // Nothing was saved yet, so there is nothing to put back. Setting a viewport here would
    // overwrite the current one with unset values.
    EXPECT_EQ(0u, fixture.Device().CountOf("SetViewport"));

    D3DVIEWPORT9 viewport = { 10, 20, 300, 200, 0.0f, 1.0f };
    fixture.render->SetViewport(&viewport);
    // Switching on saves the viewport in force without sending one to the device. The three calls
    // counted below are thus the two made by the test and the one that restores x 10 and width
    // 300.
    fixture.render->SetRenderToSurface(true);
    D3DVIEWPORT9 other = { 0, 0, 64, 64, 0.0f, 1.0f };
    fixture.render->SetViewport(&other);
    fixture.render->SetRenderToSurface(false);
    EXPECT_EQ(3u, fixture.Device().CountOf("SetViewport"));
    EXPECT_EQ(10u, fixture.Device().Viewport().X);
    EXPECT_EQ(300u, fixture.Device().Viewport().Width);

    // The saved viewport is used up by the first restore. A second switch-off must not bring it
    // back over whatever has been set since.
    fixture.render->SetRenderToSurface(false);
    EXPECT_EQ(3u, fixture.Device().CountOf("SetViewport"));
}

// A vertex shader and a fixed vertex format are alternatives, so each setter clears the other
// before it sets its own. The tests pin the exact calls and their order, hence a fresh call list
// before each half.
TEST(KepRenderForwards, ShaderAndFvfSwitchesUnbindWhatWouldConflict)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    IDirect3DVertexShader9* shader = reinterpret_cast<IDirect3DVertexShader9*>(0x7000);

    fixture.Device().ClearCalls();
    fixture.render->SetVertexShader(shader);
    ASSERT_EQ(2u, fixture.Device().Calls().size());
    EXPECT_EQ("SetFVF", fixture.Device().Calls()[0].method);
    EXPECT_EQ(0u, fixture.Device().Calls()[0].args[0]);
    EXPECT_EQ("SetVertexShader", fixture.Device().Calls()[1].method);

    fixture.Device().ClearCalls();
    fixture.render->SetFVF(0x142);
    ASSERT_EQ(3u, fixture.Device().Calls().size());
    // The zero argument is the null shader: fixed-function drawing needs the vertex shader
    // unbound. The pixel shader is switched as well, and the format comes last.
    EXPECT_EQ("SetVertexShader", fixture.Device().Calls()[0].method);
    EXPECT_EQ(0u, fixture.Device().Calls()[0].args[0]);
    EXPECT_EQ("SetPixelShader", fixture.Device().Calls()[1].method);
    EXPECT_EQ("SetFVF", fixture.Device().Calls()[2].method);
    EXPECT_EQ(0x142u, fixture.Device().Fvf());
}

// The arguments are read by their position in the Direct3D call. The pool is number 5 for a
// texture but number 4 for a cube texture, which has one edge length in place of width and height.
TEST(KepRenderForwards, CreationForwardsChooseThePoolAndReportFailure)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    ScriptedDirect3DDevice& device = fixture.Device();

    IDirect3DTexture9* texture = nullptr;
    fixture.render->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, true, &texture);
    fixture.render->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, false, &texture);
    IDirect3DCubeTexture9* cube = nullptr;
    fixture.render->CreateCubeTexture(16, 1, 0, D3DFMT_A8R8G8B8, true, &cube);
    const auto textures = device.CallsOf("CreateTexture");
    ASSERT_EQ(2u, textures.size());
    // The flag chooses between the default pool, whose resources must be released before a device
    // reset, and the managed pool, which Direct3D restores by itself.
    EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_DEFAULT), textures[0].args[5]);
    EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_MANAGED), textures[1].args[5]);
    EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_DEFAULT), device.CallsOf("CreateCubeTexture")[0].args[4]);

    IDirect3DIndexBuffer9* indices = nullptr;
    // The buffer functions return true for failure, the reverse of what a bool usually tells:
    // false here comes with a usable buffer, and the scripted lack of memory further down gives
    // true.
    EXPECT_FALSE(fixture.render->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, &indices));
    ASSERT_NE(nullptr, indices);
    const auto indexCall = device.CallsOf("CreateIndexBuffer")[0];
    EXPECT_EQ(static_cast<uintptr_t>(D3DFMT_INDEX16), indexCall.args[2]);
    EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_MANAGED), indexCall.args[3]);
    indices->Release();

    device.Answer("CreateVertexBuffer", E_OUTOFMEMORY);
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_TRUE(fixture.render->CreateVertexBuffer(96, 0, 0x104, &buffer));

    IDirect3DSurface9* depth = nullptr;
    EXPECT_EQ(D3D_OK, fixture.render->CreateDepthStencilSurface(256, 256, D3DFMT_D16, &depth));
    const auto depthCall = device.CallsOf("CreateDepthStencilSurface")[0];
    EXPECT_EQ(static_cast<uintptr_t>(D3DMULTISAMPLE_NONE), depthCall.args[3]);
    // Argument 5 is the discard flag: the depth contents need not be kept once another depth
    // surface is bound.
    EXPECT_EQ(static_cast<uintptr_t>(TRUE), depthCall.args[5]);
    depth->Release();
}

TEST(KepRenderForwards, RenderTargetsSetTheDepthSurfaceOnlyAfterTheTarget)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    ScriptedDirect3DDevice& device = fixture.Device();
    device.ClearCalls();
    EXPECT_EQ(D3D_OK, fixture.render->RestoreRenderTarget());
    ASSERT_EQ(2u, device.Calls().size());
    // Argument 0 is the target's index and argument 1 the surface, which must be the renderer's
    // own back buffer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fixture.render->GetBackBufferSurface()), device.Calls()[0].args[1]);
    EXPECT_EQ("SetDepthStencilSurface", device.Calls()[1].method);

    device.ClearCalls();
    device.Answer("SetRenderTarget", D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DERR_INVALIDCALL, fixture.render->SetRenderTarget(nullptr, nullptr));
    // When the target is refused, the depth surface is left alone, so the device keeps the
    // matching pair it had before.
    EXPECT_EQ(0u, device.CountOf("SetDepthStencilSurface"));
}

TEST(KepRenderForwards, PresentPassesTheDestinationAndWindowOnly)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    RECT dest = { 0, 0, 100, 100 };
    HWND window = reinterpret_cast<HWND>(0x99);
    fixture.Device().Answer("Present", D3DERR_DEVICELOST);
    // The device's result is passed on unchanged, as callers need D3DERR_DEVICELOST to know that
    // the lost-device steps are due.
    EXPECT_EQ(D3DERR_DEVICELOST, fixture.render->Present(&dest, window));
    const auto call = fixture.Device().CallsOf("Present")[0];
    // Source rectangle and dirty region, arguments 0 and 3, are null: the whole back buffer is
    // presented. The destination arrives as the caller's own pointer, not as a copy.
    EXPECT_EQ(0u, call.args[0]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&dest), call.args[1]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(window), call.args[2]);
    EXPECT_EQ(0u, call.args[3]);
}

// The text after the last dot decides, in either letter case, and it must match as a whole:
// shot.png.jpg is a JPG, while shot.pngx falls back to BMP. A missing, empty or unknown extension
// gives BMP as well, so there is no failing result.
TEST(KepRenderScreenshot, FileFormatFollowsTheExtension)
{
    struct Case
    {
        const char* path;
        D3DXIMAGE_FILEFORMAT format;
    };
    const Case cases[] = {
        { "shot.jpg", D3DXIFF_JPG },     { "shot.TGA", D3DXIFF_TGA }, { "shot.Png", D3DXIFF_PNG },
        { "a.b/shot.dds", D3DXIFF_DDS }, { "shot.bmp", D3DXIFF_BMP }, { "shot.gif", D3DXIFF_BMP },
        { "shot", D3DXIFF_BMP },         { "shot.", D3DXIFF_BMP },    { "shot.png.jpg", D3DXIFF_JPG },
        { "shot.pngx", D3DXIFF_BMP },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format, KepRender::ScreenshotFormatFromPath(c.path)) << c.path;
}

// Each edge is limited separately, so the rectangle shrinks and is not moved: a left edge of -50
// becomes 0 while the right stays at 974, leaving 974 of 1024 columns. Past the far corner, 1824
// and 1368 are cut to 1280 and 1024.
TEST(KepRenderScreenshot, WindowRectangleIsCutToTheDesktop)
{
    struct Case
    {
        RECT window;
        RECT expected;
    };
    const Case cases[] = {
        { { 10, 20, 1034, 788 }, { 10, 20, 1034, 788 } },
        { { -50, -10, 974, 758 }, { 0, 0, 974, 758 } },
        { { 800, 600, 1824, 1368 }, { 800, 600, 1280, 1024 } },
    };
    for (const Case& c : cases)
    {
        const RECT clipped = KepRender::ClipToDesktop(c.window, 1280, 1024);
        EXPECT_EQ(c.expected.left, clipped.left);
        EXPECT_EQ(c.expected.top, clipped.top);
        EXPECT_EQ(c.expected.right, clipped.right);
        EXPECT_EQ(c.expected.bottom, clipped.bottom);
    }
}

TEST(KepRenderScreenshot, SavesTheFrontBufferInTheFormatOfTheExtension)
{
    struct Case
    {
        const char* path;
        // The first bytes that the file type prescribes. They show what was really written,
        // whatever the name says: the .gif file holds a BMP.
        std::string magic;
    };
    const Case cases[] = {
        { "render_shot.Png", std::string("\x89PNG", 4) },
        { "render_shot", "BM" },
        { "render_shot.gif", "BM" },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        ASSERT_TRUE(fixture.Create());
        fixture.Device().frontBuffer = [](UINT, UINT) { return D3DCOLOR(0xFF336699); };
        // A file left over from an earlier run could otherwise pass for the new shot.
        DeleteFileA(c.path);
        ASSERT_EQ(D3D_OK, fixture.render->SaveScreenshot(c.path)) << c.path;
        FILE* file = fopen(c.path, "rb");
        ASSERT_NE(nullptr, file) << c.path;
        char head[4] = {};
        const size_t read = fread(head, 1, sizeof(head), file);
        fclose(file);
        DeleteFileA(c.path);
        ASSERT_GE(read, c.magic.size());
        EXPECT_EQ(c.magic, std::string(head, c.magic.size())) << c.path;

        // Reading the front buffer of a windowed device yields the whole desktop in A8R8G8B8. The
        // surface therefore measures 1280x1024 and not the back buffer's 1024x768.
        const auto offscreen = fixture.Device().CallsOf("CreateOffscreenPlainSurface")[0];
        EXPECT_EQ(1280u, offscreen.args[0]);
        EXPECT_EQ(1024u, offscreen.args[1]);
        EXPECT_EQ(static_cast<uintptr_t>(D3DFMT_A8R8G8B8), offscreen.args[2]);
        EXPECT_EQ(static_cast<uintptr_t>(D3DPOOL_SCRATCH), offscreen.args[3]);
        // Only the back buffer and the depth surface stay held.
        EXPECT_EQ(2u, fixture.Device().LiveObjectCount());
    }
}

TEST(KepRenderScreenshot, SavesTheWindowsPartOfTheFrontBuffer)
{
    // Partly off the left edge of the desktop: the shot starts at the desktop's edge.
    TestWindow window(WS_POPUP, -40, 100, 320, 240);
    ASSERT_NE(nullptr, window.Handle());

    RenderFixture fixture;
    fixture.params.m_window = window.Handle();
    ASSERT_TRUE(fixture.Create());
    // Each pixel carries its own desktop position, x in red and y in green, so a pixel of the file
    // tells where it was cut from. The constant blue keeps the picture from being black.
    fixture.Device().frontBuffer = [](UINT x, UINT y) { return D3DCOLOR_XRGB(x & 0xFF, y & 0xFF, 0x80); };
    const char* path = "render_crop.bmp";
    DeleteFileA(path);
    ASSERT_EQ(D3D_OK, fixture.render->SaveScreenshot(path));

    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(path, &info));
    EXPECT_EQ(D3DXIFF_BMP, info.ImageFileFormat);
    // The window covers columns -40 to 280, of which 0 to 280 lie on the desktop; its 240 rows are
    // all visible.
    EXPECT_EQ(280u, info.Width);
    EXPECT_EQ(240u, info.Height);

    D3DSURFACE_DESC description = {};
    description.Format = D3DFMT_A8R8G8B8;
    description.Width = info.Width;
    description.Height = info.Height;
    // Takes the decoded file so that single pixels can be read. Its size comes from the file and
    // no filter is used, so the colours are not resampled.
    ScriptedSurface saved(&fixture.Device(), description);
    ASSERT_EQ(D3D_OK, D3DXLoadSurfaceFromFileA(&saved, nullptr, nullptr, path, nullptr, D3DX_FILTER_NONE, 0, nullptr));
    DeleteFileA(path);
    // The file's first pixel is desktop position (0, 100). Alpha is forced to full before
    // comparing, since only the colours count.
    EXPECT_EQ(D3DCOLOR_XRGB(0, 100, 0x80), saved.Pixel(0, 0) | 0xFF000000);
    // The last pixel is desktop position (279, 339). One byte a channel leaves 279 - 256 = 23 in
    // red and 339 - 256 = 83 in green.
    EXPECT_EQ(D3DCOLOR_XRGB(279, 339 & 0xFF, 0x80), saved.Pixel(279, 239) | 0xFF000000);
}

// Wine on a virtual X server reads a window's front buffer black: a windowed shot is then what the
// screen shows of the window. Full screen keeps the front buffer's picture.
TEST(KepRenderScreenshot, AWindowedShotTheFrontBufferGivesBlackIsReadFromTheScreen)
{
    // A COLORREF keeps red in its lowest byte, the reverse of D3DCOLOR and of the captured pixels.
    // The same colour is therefore written as 0x3366CC further down.
    const COLORREF painted = RGB(0x33, 0x66, 0xCC);
    TestWindow window(WS_POPUP | WS_VISIBLE, 100, 120, 64, 48);
    ASSERT_NE(nullptr, window.Handle());
    HBRUSH brush = CreateSolidBrush(painted);
    ScreenCapture screen;
    bool shown = false;
    for (int attempt = 0; attempt < 50 && !shown; ++attempt)
    {
        // The window is painted again on each try, as its own messages, handled just below, or a
        // late display may undo an earlier painting. The tries are bounded, with at most about a
        // second of sleeping.
        HDC dc = GetDC(window.Handle());
        RECT area = { 0, 0, 64, 48 };
        FillRect(dc, &area, brush);
        ReleaseDC(window.Handle(), dc);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        shown = screen.CaptureClientArea(window.Handle()) && screen.IsNear(32, 24, 0x3366CC, 4);
        if (!shown)
            Sleep(20);
    }
    // Deleted before the assertion, which leaves the function when it fails.
    DeleteObject(brush);
    ASSERT_TRUE(shown) << "the painted window never reached the display";

    struct Case
    {
        bool fullScreen;
        D3DCOLOR expected;
    };
    // No front buffer picture is scripted in this test, and the full-screen row shows what is then
    // read: black. The windowed row must instead get the colour painted on the real window.
    const Case cases[] = {
        { false, D3DCOLOR_XRGB(0x33, 0x66, 0xCC) },
        { true, D3DCOLOR_XRGB(0, 0, 0) },
    };
    for (const Case& c : cases)
    {
        RenderFixture fixture;
        fixture.params.m_window = window.Handle();
        fixture.params.m_fullScreen = c.fullScreen;
        ASSERT_TRUE(fixture.Create());
        const char* path = "render_black.bmp";
        DeleteFileA(path);
        ASSERT_EQ(D3D_OK, fixture.render->SaveScreenshot(path));
        D3DXIMAGE_INFO info;
        ASSERT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(path, &info));
        ASSERT_EQ(64u, info.Width);
        ASSERT_EQ(48u, info.Height);
        D3DSURFACE_DESC description = {};
        description.Format = D3DFMT_A8R8G8B8;
        description.Width = info.Width;
        description.Height = info.Height;
        ScriptedSurface saved(&fixture.Device(), description);
        ASSERT_EQ(D3D_OK,
                  D3DXLoadSurfaceFromFileA(&saved, nullptr, nullptr, path, nullptr, D3DX_FILTER_NONE, 0, nullptr));
        DeleteFileA(path);
        // The first and the last pixel are compared, so a shot that is shifted or only partly
        // filled would fail.
        EXPECT_EQ(c.expected, saved.Pixel(0, 0) | 0xFF000000) << "full screen " << c.fullScreen;
        EXPECT_EQ(c.expected, saved.Pixel(63, 47) | 0xFF000000) << "full screen " << c.fullScreen;
    }
}

// A shot is written whole beside its place and then takes its name: one that cannot be written
// fails and leaves what had the name, and one written leaves no temporary file behind.
TEST(KepRenderScreenshot, IsWrittenWholeOrNotAtAll)
{
    // A folder that already has the temporary name is a simple way to make the write fail, as no
    // file of that name can be created beside it.
    struct Case
    {
        const char* name;
        bool tempBlocked;
    };
    const Case cases[] = {
        { "the temporary name is free", false },
        { "the temporary name is a folder", true },
    };
    const char* path = "render_whole.bmp";
    const std::string temp = std::string(path) + ".tmp";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderFixture fixture;
        ASSERT_TRUE(fixture.Create());
        fixture.Device().frontBuffer = [](UINT, UINT) { return D3DCOLOR(0xFF336699); };
        // Some older content has to be there first, to show that it survives a failed shot and is
        // replaced by a good one.
        FILE* old = fopen(path, "wb");
        ASSERT_NE(nullptr, old);
        fputs("older shot", old);
        fclose(old);
        if (c.tempBlocked)
        {
            ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
        }
        const HRESULT result = fixture.render->SaveScreenshot(path);
        D3DXIMAGE_INFO info;
        if (c.tempBlocked)
        {
            EXPECT_TRUE(FAILED(result));
            // The older content is plain text, so it cannot be read as an image. Success here
            // would mean that the file had been replaced after all.
            EXPECT_NE(D3D_OK, D3DXGetImageInfoFromFileA(path, &info));
            // Left in place, the folder would make CreateDirectoryA fail in the next run.
            RemoveDirectoryA(temp.c_str());
        }
        else
        {
            EXPECT_EQ(D3D_OK, result);
            EXPECT_EQ(D3D_OK, D3DXGetImageInfoFromFileA(path, &info));
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(temp.c_str()));
        }
        FILE* file = fopen(path, "rb");
        ASSERT_NE(nullptr, file);
        char head[10] = {};
        const size_t read = fread(head, 1, sizeof(head), file);
        fclose(file);
        DeleteFileA(path);
        // The old text is ten characters long and fills the buffer without a terminator, so the
        // length comes from what was read. For a new shot the two leading BMP letters are enough.
        EXPECT_EQ(c.tempBlocked ? "older shot" : "BM", std::string(head, c.tempBlocked ? read : 2));
        // The captured surface must be released on the failing path as well as on the good one;
        // back buffer and depth surface remain.
        EXPECT_EQ(2u, fixture.Device().LiveObjectCount());
    }
}

// The capture fails before anything is written. Its own error code must come back, no file may
// appear under the name, and the surface made for the capture must still be released, leaving the
// usual two objects.
TEST(KepRenderScreenshot, AFailedCaptureIsReturnedAndWritesNothing)
{
    RenderFixture fixture;
    ASSERT_TRUE(fixture.Create());
    fixture.Device().Answer("GetFrontBufferData", D3DERR_INVALIDCALL);
    DeleteFileA("render_fail.png");
    EXPECT_EQ(D3DERR_INVALIDCALL, fixture.render->SaveScreenshot("render_fail.png"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("render_fail.png"));
    EXPECT_EQ(2u, fixture.Device().LiveObjectCount());
}
