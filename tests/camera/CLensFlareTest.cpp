/*
 * Checks the lens flare by recording what it sends to a scripted device instead of drawing to a
 * screen. The fixture supplies the texture files and hooks the texture and draw calls, and
 * RenderAt runs a whole flare from creation to drawing. Tests then read the recorded quads and
 * textures, where the index is the element's place in the drawing order. Both lists grow over the
 * life of a test, so one that renders repeatedly has to clear what it counts.
 */
#include "client/camera/CLensFlare.h"
#include "tests/support/engine/ScriptedGuiEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{
// Identity view and projection: the light's x and y are its screen position (y flipped).
class LensFlareTest : public testing::Test
{
protected:
    LensFlareTest()
    {
        using testing::_;
        for (int index = 0; index < 7; ++index)
        {
            char name[64];
            std::snprintf(name, sizeof(name), "Res/Effect/Extra/flare%d", index);
            gui.files.insert(name);
        }
        // Null textures are recorded too, which keeps this list in step with the elements.
        ON_CALL(gui.engine, SetTexture(_, _))
            .WillByDefault(testing::Invoke(
                [this](DWORD, IDirect3DBaseTexture9* texture)
                {
                    textures.push_back(texture);
                    return static_cast<HRESULT>(D3D_OK);
                }));
        ON_CALL(gui.engine, DrawPrimitiveUP(_, _, _, _))
            .WillByDefault(testing::Invoke(
                [this](D3DPRIMITIVETYPE, UINT count, const void* data, UINT stride)
                {
                    // Two triangles from four vertices of 28 bytes. The vertices are copied during
                    // the call, since the pointer belongs to the flare and the flare is gone when
                    // RenderAt returns.
                    EXPECT_EQ(2u, count);
                    EXPECT_EQ(28u, stride);
                    const CLensFlare::Vertex* vertex = static_cast<const CLensFlare::Vertex*>(data);
                    quads.push_back({ vertex[0], vertex[1], vertex[2], vertex[3] });
                    return static_cast<HRESULT>(D3D_OK);
                }));
        D3DXMatrixIdentity(&identity);
    }

    // Builds a new flare for each call, so changes to gui.files must be made before it. The 800 by
    // 600 size is what the pixel sums in the tests are based on.
    void RenderAt(float x, float y, float z)
    {
        CLensFlare flare(&gui.engine);
        flare.Create(800, 600);
        D3DXVECTOR3 light(x, y, z);
        flare.SetLightPosition(&light);
        flare.Render(&identity, &identity);
    }

    static int Red(const CLensFlare::Vertex& vertex) { return (vertex.colour >> 16) & 0xFF; }

    ScriptedGuiEngine gui;
    D3DXMATRIX identity;
    std::vector<IDirect3DBaseTexture9*> textures;
    std::vector<std::vector<CLensFlare::Vertex>> quads;
};
}

TEST_F(LensFlareTest, ACentredLightDrawsEveryElementAtSixTenths)
{
    RenderAt(0.0f, 0.0f, 1000.0f);
    ASSERT_EQ(15u, quads.size());
    for (const auto& quad : quads)
    {
        // Corners 0 and 3 are opposite, so their sum is twice the middle: 800 and 600 put the
        // element at (400, 300), the centre of the screen.
        EXPECT_FLOAT_EQ(800.0f, quad[0].x + quad[3].x);
        EXPECT_FLOAT_EQ(600.0f, quad[0].y + quad[3].y);
    }
    // Brightness is folded into the colour and truncated: 0.7 * 0.6 * 255 = 107.1 gives 107, and
    // element 10 gets 32 from 32.13. Alpha stays at full.
    EXPECT_EQ(static_cast<int>(0.7f * 0.6f * 255.0f), Red(quads[0][0]));
    EXPECT_EQ(static_cast<int>(0.3f * 0.7f * 0.6f * 255.0f), Red(quads[10][0]));
    EXPECT_EQ(0xFFu, quads[1][0].colour >> 24);
    EXPECT_EQ(0.0f, quads[0][0].u);
    EXPECT_EQ(1.0f, quads[0][1].v);
}

TEST_F(LensFlareTest, AnOffCentreLightLinesItsElementsUpThroughTheCentreAtTheirSizes)
{
    struct Element
    {
        float t;    // along the line: 0 at the light, 1 at the centre
        float size; // of the screen's width; the height is 4/3 of it
    };
    const Element elements[CLensFlare::ElementCount] = {
        { 0.0f, 0.6f },  { 0.0f, 0.25f },  { 0.0f, 0.2f },   { 0.4f, 0.2f },   { 0.32f, 0.05f },
        { 0.46f, 0.1f }, { 0.8f, 0.06f },  { 0.98f, 0.01f }, { 1.15f, 0.03f }, { 1.3f, 0.2f },
        { 1.25f, 0.1f }, { 1.32f, 0.05f }, { 1.38f, 0.05f }, { 1.5f, 0.3f },   { 1.7f, 0.5f },
    };
    // On the screen at (0.5, 0.25), right of and below the centre: screen y grows downwards.
    const float lightX = 0.5f;
    const float lightY = 0.25f;
    // The y is negated because the projected y grows upwards while lightY is given in screen
    // direction.
    RenderAt(lightX, -lightY, 1000.0f);
    ASSERT_EQ(size_t(CLensFlare::ElementCount), quads.size());
    for (int element = 0; element < CLensFlare::ElementCount; ++element)
    {
        const std::vector<CLensFlare::Vertex>& quad = quads[element];
        const Element& expected = elements[element];
        // The quad's middle and extent back in -1..1 screen units (left-top corner 0, right-bottom 3).
        const float middleX = (quad[0].x + quad[3].x) / 800.0f - 1.0f;
        const float middleY = (quad[0].y + quad[3].y) / 600.0f - 1.0f;
        // An element at t sits at light * (1 - t). For t = 1.5 and a light at 0.5 that is -0.25,
        // on the far side of the centre.
        EXPECT_NEAR(lightX * (1.0f - expected.t), middleX, 1e-4f) << "element " << element + 1;
        EXPECT_NEAR(lightY * (1.0f - expected.t), middleY, 1e-4f) << "element " << element + 1;
        EXPECT_NEAR(expected.size, (quad[3].x - quad[0].x) / 800.0f, 1e-4f) << "element " << element + 1;
        // The 4/3 makes elements square in pixels on this screen: size 0.6 is 0.6 * 800 = 480 wide
        // and 0.8 * 600 = 480 high.
        EXPECT_NEAR(expected.size * 4.0f / 3.0f, (quad[3].y - quad[0].y) / 600.0f, 1e-4f) << "element " << element + 1;
    }
}

TEST_F(LensFlareTest, DimsTowardsTheEdgeAndHidesBeyondIt)
{
    struct Case
    {
        float x, y, z;
        size_t drawn;
        int whiteRed;
    };
    // The edge of the screen is at 1, yet a light at 1.1 still draws all elements, at 0.4 instead
    // of the 0.6 of a centred one. At 1.2 on both axes, or behind the viewer, nothing is drawn at
    // all.
    const Case cases[] = {
        { 1.1f, 0.0f, 1.0f, 15, static_cast<int>(0.4f * 255.0f) },
        { 1.2f, -1.2f, 1.0f, 0, 0 },
        { 0.0f, 0.0f, -5.0f, 0, 0 },
    };
    for (const Case& c : cases)
    {
        quads.clear();
        RenderAt(c.x, c.y, c.z);
        ASSERT_EQ(c.drawn, quads.size()) << c.x << "," << c.y << "," << c.z;
        if (c.drawn > 0)
        {
            // Element 1 carries the plain brightness without a tint, here 0.4 * 255 = 102. One
            // step of difference is allowed for float truncation.
            EXPECT_NEAR(c.whiteRed, Red(quads[1][0]), 1);
        }
    }
}

TEST_F(LensFlareTest, AMissingTextureDrawsItsElementsUntextured)
{
    // Six elements share this texture. Each must set null explicitly, or it would be drawn with
    // the texture of the element before it.
    gui.files.erase("Res/Effect/Extra/flare5");
    RenderAt(0.0f, 0.0f, 10.0f);
    ASSERT_EQ(15u, textures.size());
    for (int element : { 3, 4, 5, 6, 11, 12 })
        EXPECT_EQ(nullptr, textures[element]) << element;
    for (int element : { 0, 1, 2, 7, 8, 9, 10, 13, 14 })
        EXPECT_NE(nullptr, textures[element]) << element;
}
