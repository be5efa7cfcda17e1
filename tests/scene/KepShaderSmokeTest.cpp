/*
 * Draws a quad for a table of vertex kinds and shader variants through the engine and compares the
 * pixel at the window's centre with a colour worked out by hand. SolidTexture and Quad build the
 * inputs, UploadConstants fills the registers the programs read, the shader manager picks the
 * programs for the kind, and a screen capture taken after Present gives the result. A separate
 * test checks that the manager loaded the expected number of programs and counted no failure. Both
 * rely on the fixture's SetUp having run first.
 */
#include "engine/include/IKepRender.h"
#include "engine/include/IKepState.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"
#include "engine/scene/KepShaderMgr.h"
#include "engine/scene/KepVertexBuffer.h"
#include "tests/support/engine/SampleTreeEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/platform/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The real engine on the sample installation.
struct ShaderSmokeTest : SampleTreeEngineTest
{
    ShaderSmokeTest() : SampleTreeEngineTest(L"Korvel shaders") {}

    // The last trace is the process's: an earlier test's shader manager must not be read as this
    // engine's.
    void SetUp() override
    {
        // The marker goes out before the base class sets up, so a "KepShaderMgr" message found
        // later as the last trace must have been written after it.
        KepTraceA("ShaderSmokeTest\n");
        SampleTreeEngineTest::SetUp();
    }
};

// A managed 4x4 texture of one colour.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR colour)
{
    // Null if creation fails; otherwise the caller owns the reference and must release it.
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)))
    {
        for (int y = 0; y < 4; ++y)
        {
            // Pitch counts bytes and may exceed the 16 that four pixels take, so the row address
            // is worked out on a byte pointer before the cast.
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 4; ++x)
                row[x] = colour;
        }
        texture->UnlockRect(0);
    }
    return texture;
}

// A quad over the middle of the screen in the kind's layout: clip-space positions (the view x
// projection is the identity), facing the viewer, bone 0 at full weight, a tangent frame whose
// normal is the quad's.
std::vector<BYTE> Quad(int kind)
{
    const unsigned stride = KepVertexBuffer::StrideOfKind(kind);
    // Bytes that no put below reaches stay zero.
    std::vector<BYTE> bytes(4 * stride, 0);
    // Strip order: bottom left, top left, bottom right, top right, so corners 0-1-2 and 1-2-3 form
    // the two triangles. The quad spans half of clip space each way and so covers the window's
    // centre.
    const float corners[4][2] = { { -0.5f, -0.5f }, { -0.5f, 0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f } };
    for (int corner = 0; corner < 4; ++corner)
    {
        BYTE* vertex = &bytes[corner * stride];
        auto put = [vertex](unsigned offset, const void* value, size_t size) { memcpy(vertex + offset, value, size); };
        const float position[3] = { corners[corner][0], corners[corner][1], 0.5f };
        const float normal[3] = { 0.0f, 0.0f, -1.0f };
        const float uv[2] = { 0.5f, 0.5f };
        const float tangent[3] = { 1.0f, 0.0f, 0.0f }, binormal[3] = { 0.0f, 1.0f, 0.0f };
        const float weights[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
        // Bone n starts at register 20 + 3n. The last three weights are zero, so all four
        // influences can name bone 0.
        const uint16_t registers[4] = { 20, 20, 20, 20 };
        const int32_t rigidRegister = 20;
        const D3DCOLOR green = 0xFF00FF00;
        put(0, position, sizeof(position));
        put(12, normal, sizeof(normal));
        // Kind 5 keeps its 4-byte colour at 24, which pushes the coordinate to 28.
        put(kind == 5 ? 28 : 24, uv, sizeof(uv));
        if (kind == 0 || kind == 1)
            put(32, &rigidRegister, sizeof(rigidRegister));
        if (kind == 1)
        {
            put(36, tangent, sizeof(tangent));
            put(48, binormal, sizeof(binormal));
        }
        // Four float weights take bytes 32 to 47 and four 16-bit registers 48 to 55, so kind 3's
        // tangent starts at 56.
        if (kind == 2 || kind == 3)
        {
            put(32, weights, sizeof(weights));
            put(48, registers, sizeof(registers));
        }
        if (kind == 3)
        {
            put(56, tangent, sizeof(tangent));
            put(68, binormal, sizeof(binormal));
        }
        if (kind == 5)
            put(24, &green, sizeof(green));
        if (kind == 6)
            put(32, uv, sizeof(uv));
        if (kind == 7)
        {
            put(32, tangent, sizeof(tangent));
            put(44, binormal, sizeof(binormal));
        }
    }
    return bytes;
}

// The register contract for one white-ish light straight at the viewer: identity view x
// projection, bone 0 and the world matrix the identity.
void UploadConstants(IKepRender* render, bool staticMesh)
{
    // All four rows go to c0-c3; the bone or world matrix below takes just the first three, 12
    // floats.
    const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    render->SetVertexShaderConstantF(0, identity, 4);
    const float zeroW[4] = { 0, 0, 0, 1 };
    render->SetVertexShaderConstantF(4, zeroW, 1);
    const float fog[4] = { 1000.0f, 0.001f, 0, 0 };
    render->SetVertexShaderConstantF(9, fog, 1);
    const float camera[4] = { 0, 0, -10, 0 };
    render->SetVertexShaderConstantF(10, camera, 1);
    // The seven rows land in c13 to c19, just below the palette at c20. Row 0 is the light's
    // direction, whose dot product with the quad's normal (0, 0, -1) is 1; row 3 is c16, the
    // light's colour.
    const float lights[7][4] = { { 0, 0, -1, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1.0f, 0.5f, 0.25f, 1.0f },
                                 { 0, 0, 0, 0 },  { 0, 0, 0, 0 }, { 0, 0, 0, 0 } };
    render->SetVertexShaderConstantF(13, lights[0], 7);
    // Bone 0 (c20-c22) and the static world matrix (c21-c23) overlap: one or the other.
    render->SetVertexShaderConstantF(staticMesh ? 21 : 20, identity, 3);
    const float lit[4] = { 1, 1, 1, 1 };
    render->SetPixelShaderConstantF(0, lit, 1);
}
}

TEST_F(ShaderSmokeTest, TheRealEngineCreatesEveryProgramOfTheSampleTree)
{
    KepShaderMgr* shaders = KepShaderMgr::GetInstance();
    EXPECT_EQ(0, shaders->GetFailureCount());
    // The counts belong to the sample tree: adding or dropping a program there means changing them
    // here.
    EXPECT_EQ(8u, shaders->GetDeclarations().size());
    EXPECT_EQ(36u, shaders->GetVertexShaders().size());
    EXPECT_EQ(9u, shaders->GetPixelShaders().size());
    for (const auto* list : { &shaders->GetDeclarations(), &shaders->GetVertexShaders(), &shaders->GetPixelShaders() })
    {
        for (const KepShaderEntry& entry : *list)
            EXPECT_NE(nullptr, entry.m_object) << entry.m_name;
    }
    EXPECT_EQ(std::string::npos, std::string(KepGetTraceMsgA()).find("KepShaderMgr")) << KepGetTraceMsgA();
}

TEST_F(ShaderSmokeTest, EachVertexKindDrawsTheColourOfTheRegisterContract)
{
    // Texture 0xCC grey, light colour (1, 0.5, 0.25); stage 1 holds what the kind's pixel
    // program reads there: a white shadow map, a half-grey light map or a flat normal map.
    struct Case
    {
        unsigned kind;
        int blend; // 2 links: kind 2 counts from 0, kind 3 from 1
        DWORD variant;
        // Zero leaves stage 1 without a texture.
        D3DCOLOR stage1;
        uint32_t expected;
        const char* what;
    };
    // Grey 0xCC is 204: times (1, 0.5, 0.25) it gives 204, 102 and 51, or 0xCC6633. The half-grey
    // light map gives 204 * 128 / 255 = 102, or 0x666666, and the green vertex colour keeps just
    // the middle channel, 0x00CC00. With N.L = 1 the grey comes out as it went in.
    const Case cases[] = {
        { 0, 1, 0, 0, 0xCC6633, "rigid, lit" },
        { 1, 1, 1, 0xFF8080FF, 0xCCCCCC, "rigid bump, directional: N.L = 1" },
        { 2, 1, 1, 0, 0xCC6633, "2 bones, lit" },
        { 3, 2, 0, 0, 0xCC6633, "smooth bump, point light: lit" },
        { 3, 2, 1, 0xFF8080FF, 0xCCCCCC, "smooth bump, directional: N.L = 1" },
        { 4, 1, 0, 0xFFFFFFFF, 0xCC6633, "static, lit, unshadowed" },
        { 4, 1, 1, 0, 0xCC6633, "static, flat colour c16" },
        { 5, 1, 0, 0, 0x00CC00, "fixed function, vertex colour" },
        { 6, 1, 0, 0xFF808080, 0x666666, "light-mapped" },
        { 7, 1, 1, 0xFF8080FF, 0xCCCCCC, "static bump, directional: N.L = 1" },
        { 7, 1, 2, 0, 0xCC6633, "static bump, point light: lit" },
    };
    IKepRender* render = KepEngine::GetRender();
    IDirect3DDevice9* device = engine->GetDevice();
    IDirect3DTexture9* base = SolidTexture(device, 0xFFCCCCCC);
    ASSERT_NE(nullptr, base);
    for (const Case& c : cases)
    {
        IDirect3DTexture9* second = c.stage1 != 0 ? SolidTexture(device, c.stage1) : nullptr;
        const std::vector<BYTE> quad = Quad(static_cast<int>(c.kind));
        bool drawn = false;
        // Every attempt draws and presents the whole frame again, and the first match ends the
        // loop. A wrong colour is reported after 20 frames, not after one.
        for (int attempt = 0; attempt < 20 && !drawn; ++attempt)
        {
            ASSERT_EQ(0, engine->BeginFrame());
            engine->Clear(0xFF000000);
            // With culling and depth off, neither the winding nor the depth buffer can hide the
            // quad; with lighting off, fixed-function kind 5 takes its colour from the vertices.
            render->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            render->SetRenderState(D3DRS_ZENABLE, FALSE);
            render->SetRenderState(D3DRS_FOGENABLE, FALSE);
            render->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            render->SetRenderState(D3DRS_LIGHTING, FALSE);
            render->SetTexture(0, base);
            render->SetTexture(1, second);
            UploadConstants(render, c.kind >= 4);
            const KepShaderRequest request = { c.blend, 0, c.variant, 0 };
            KepShaderMgr::GetInstance()->SetShaderForKind(c.kind, &request);
            // Two strip triangles use the four vertices; the stride has to be the one Quad laid
            // them out with.
            render->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(),
                                    KepVertexBuffer::StrideOfKind(static_cast<int>(c.kind)));
            engine->EndFrame();
            engine->Present(nullptr, nullptr);
            ScreenCapture capture;
            // A failed capture counts as a miss and is not compared. The tolerance of 12 absorbs
            // rounding such as 102.4 to 102.
            drawn = capture.CaptureClientArea(engine->GetWindowHandle()) && capture.IsNear(160, 120, c.expected, 12);
            if (!drawn && attempt == 19)
                ADD_FAILURE() << c.what << ": centre is " << std::hex << capture.Pixel(160, 120) << ", expected "
                              << c.expected;
        }
        // Stage 1 is cleared first, so it does not keep naming a texture the test has given up.
        render->SetTexture(1, nullptr);
        if (second != nullptr)
            second->Release();
    }
    render->SetTexture(0, nullptr);
    base->Release();
}
