/*
 * Draws through KepGuiSprite and the GUI's fonts on a scripted device, then rasterises the
 * recorded draw calls in memory and compares pixels with the texels they came from. A test notes
 * how many draws the device holds, draws, and hands only the later calls to ScriptedRaster. The
 * first fixture works on the sprite alone with one 16 x 16 texture. The second loads the sample
 * tree's font lists, sends single characters through a dialog, and weighs the alpha on the picture
 * against the alpha in the glyph atlas. Both need the sampler states set before drawing, because
 * the filters decide whether texels arrive unblended.
 */
#include "client/gui/widgets/resources/KepGuiSprite.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiBitmapFont.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/widgets/resources/KepGuiTrueTypeFont.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/KepFactories.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/platform/ScriptedRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

const D3DCOLOR kWhite = 0xFFFFFFFF;

// A modelled texture whose every texel has its own colour: red is x, green is y.
void FillDistinct(ScriptedTexture* texture)
{
    // The factor 8 keeps both channels inside a byte for textures up to 32 texels a side: column
    // 31 gives 248, while column 32 would give 256. Texel 0,0 is still opaque, so it differs from
    // a pixel nothing was drawn on, whose alpha is 0.
    ScriptedSurface* level = texture->Level(0);
    for (UINT y = 0; y < level->Description().Height; ++y)
    {
        for (UINT x = 0; x < level->Description().Width; ++x)
            level->SetPixel(x, y, D3DCOLOR_ARGB(0xFF, x * 8, y * 8, 0x40));
    }
}

// Mark is the size of Draws() taken before drawing and must not exceed the present size. The
// result is a copy, so draws recorded later do not change it.
std::vector<ScriptedDirect3DDevice::DrawCall> DrawsSince(const ScriptedDirect3DDevice& device, size_t mark)
{
    const auto& draws = device.Draws();
    return std::vector<ScriptedDirect3DDevice::DrawCall>(draws.begin() + static_cast<long>(mark), draws.end());
}

// A modelled 16 x 16 texture of distinct texels on the device, and sampler 0 as the GUI leaves it
// before a dialog draws: the root's point filters and wrapping, the dialog's linear minification.
ScriptedTexture* PrepareDevice(ScriptedDirect3DDevice& device)
{
    // Must come before CreateTexture, whose result is cast to ScriptedTexture below.
    device.modelTextures = true;
    device.SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device.SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device.SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Wrapping is also the starting value that the sampler state test relies on: a batch that sets
    // clamping can be told from one that leaves the state alone.
    device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    IDirect3DTexture9* made = nullptr;
    // Null tells the caller that there is no texture. The callers stop on it with ASSERT_NE before
    // they use the pointer.
    if (FAILED(device.CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr)))
        return nullptr;
    ScriptedTexture* texture = static_cast<ScriptedTexture*>(made);
    FillDistinct(texture);
    return texture;
}

class GuiSprite : public testing::Test
{
protected:
    void SetUp() override
    {
        texture = PrepareDevice(device());
        ASSERT_NE(nullptr, texture);
    }

    ScriptedDirect3DDevice& device() { return direct3d.Device(); }

    // The picture of every draw since mark; the test fails for a draw the raster cannot draw.
    ScriptedRaster Picture(size_t mark, int width = 64, int height = 64)
    {
        // A fresh raster for each call, so a picture shows only the draws since its mark and
        // nothing from an earlier case. Pixels outside the piece are expected to keep alpha 0.
        ScriptedRaster raster(width, height);
        for (const auto& draw : DrawsSince(device(), mark))
        {
            std::string why;
            EXPECT_TRUE(raster.Draw(draw, &why)) << why;
        }
        return raster;
    }

    ScriptedDirect3D direct3d;
    ScriptedTexture* texture = nullptr;
};

}

// Every pixel of the raster is checked, not only those of the piece: inside the expected rectangle
// it must equal one exact texel, outside it must be untouched. A shift by half a pixel or a
// blended edge therefore fails at a named coordinate.
TEST_F(GuiSprite, PutsEachTexelOnItsPixelAndScalesByItsTransform)
{
    struct Case
    {
        const char* why;
        float scale;
        RECT source;
        D3DXVECTOR3 position;
        D3DXVECTOR3 centre;
        RECT screen; // where the piece lands
    };
    // The screen rectangles follow from position, centre and scale. With the centre 3,2 the piece
    // starts at 10 - 3 = 7 and 20 - 2 = 18. With scale 2 the position 5,6 becomes 10,12, and the 3
    // x 2 texels cover 6 x 4 pixels, ending at 16,16.
    const Case cases[] = {
        { "at identity one texel is one pixel", 1.0f, { 2, 1, 6, 5 }, { 10, 20, 0 }, { 0, 0, 0 }, { 10, 20, 14, 24 } },
        { "the centre moves the piece back", 1.0f, { 2, 1, 6, 5 }, { 10, 20, 0 }, { 3, 2, 0 }, { 7, 18, 11, 22 } },
        { "a transform of two doubles every texel",
          2.0f,
          { 0, 0, 3, 2 },
          { 5, 6, 0 },
          { 0, 0, 0 },
          { 10, 12, 16, 16 } },
        { "a one-texel stroke stays one pixel wide",
          1.0f,
          { 7, 0, 8, 16 },
          { 30, 3, 0 },
          { 0, 0, 0 },
          { 30, 3, 31, 19 } },
    };
    for (const Case& c : cases)
    {
        KepGuiSprite sprite(&device());
        const size_t mark = device().Draws().size();
        // With this flag the sprite leaves the point magnification filter of PrepareDevice in
        // force. Linear filtering would blend neighbouring texels in the doubled case and break
        // the exact comparison below.
        ASSERT_EQ(D3D_OK, sprite.Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE));
        const D3DXMATRIX scaling(c.scale, 0, 0, 0, 0, c.scale, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        sprite.SetTransform(&scaling);
        ASSERT_EQ(D3D_OK, sprite.Draw(texture, &c.source, &c.centre, &c.position, kWhite));
        ASSERT_EQ(D3D_OK, sprite.End());
        const ScriptedRaster picture = Picture(mark);
        int covered = 0;
        for (int y = 0; y < picture.Height(); ++y)
        {
            for (int x = 0; x < picture.Width(); ++x)
            {
                const bool inside =
                    x >= c.screen.left && x < c.screen.right && y >= c.screen.top && y < c.screen.bottom;
                if (!inside)
                {
                    EXPECT_EQ(0, picture.Alpha(x, y)) << c.why << " at " << x << "," << y;
                    continue;
                }
                ++covered;
                // The cast rounds down, so at scale 2 two neighbouring pixels share a texel: x =
                // 12 and x = 13 with left = 10 give 2 / 2 = 1 and 3 / 2 = 1.5, both texel column
                // 1.
                const UINT texelX = c.source.left + static_cast<UINT>((x - c.screen.left) / c.scale);
                const UINT texelY = c.source.top + static_cast<UINT>((y - c.screen.top) / c.scale);
                EXPECT_EQ(texture->Level(0)->Pixel(texelX, texelY), picture.Pixel(x, y))
                    << c.why << " at " << x << "," << y;
            }
        }
        // The loops visit only pixels that exist in the raster, so a rectangle reaching past its
        // edge would otherwise pass with part of it unchecked. The doubled case must count 6 x 4 =
        // 24.
        EXPECT_EQ((c.screen.right - c.screen.left) * (c.screen.bottom - c.screen.top), covered) << c.why;
    }
}

TEST_F(GuiSprite, LeavesTheCallersSamplerStatesAloneWhenAskedNotToModifyThem)
{
    struct Case
    {
        const char* why;
        DWORD flags;
        DWORD magFilter;
        DWORD mipFilter;
        DWORD addressU;
    };
    const Case cases[] = {
        { "the dialogs' batch keeps the GUI's point filter", D3DXSPRITE_DONOTMODIFY_RENDERSTATE, D3DTEXF_POINT,
          D3DTEXF_NONE, D3DTADDRESS_WRAP },
        { "a batch of its own filters linearly from level 0 alone", D3DXSPRITE_ALPHABLEND, D3DTEXF_LINEAR, D3DTEXF_NONE,
          D3DTADDRESS_CLAMP },
    };
    for (const Case& c : cases)
    {
        // Each case has a device of its own, hiding the fixture's, because a batch that sets
        // states would leave them behind for the next case to find.
        ScriptedDirect3D fresh;
        ScriptedDirect3DDevice& device = fresh.Device();
        ScriptedTexture* texture = PrepareDevice(device);
        ASSERT_NE(nullptr, texture);
        KepGuiSprite sprite(&device);
        const RECT source = { 0, 0, 4, 4 };
        ASSERT_EQ(D3D_OK, sprite.Begin(c.flags));
        sprite.Draw(texture, &source, nullptr, nullptr, kWhite);
        sprite.End();
        // The device is new and has drawn nothing else, so its whole list belongs to this batch
        // and no mark is needed.
        const auto draws = device.Draws();
        ASSERT_EQ(1u, draws.size()) << c.why;
        EXPECT_EQ(c.magFilter, draws[0].magFilter0) << c.why;
        EXPECT_EQ(c.mipFilter, draws[0].mipFilter0) << c.why;
        // The filters come from the recorded draw, but the address mode is read from the device
        // after End. The clamping of the second case is thus expected to outlast the batch.
        EXPECT_EQ(c.addressU, device.SamplerState(0, D3DSAMP_ADDRESSU)) << c.why;
        // The left side is true only for the case without the flag: a batch that may modify render
        // states must have set alpha blending, and the dialogs' batch must not have touched it.
        EXPECT_EQ((c.flags & D3DXSPRITE_DONOTMODIFY_RENDERSTATE) == 0, device.HasRenderState(D3DRS_ALPHABLENDENABLE))
            << c.why;
    }
}

TEST_F(GuiSprite, DrawsRunsOfOneTextureTogetherAndLetsTheTexturesGoWhenFlushed)
{
    IDirect3DTexture9* other = nullptr;
    ASSERT_EQ(D3D_OK, device().CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr));
    // The count before the batch is the baseline, so the test does not depend on how many
    // references the device and fixture hold.
    const ULONG held = texture->RefCount();
    KepGuiSprite sprite(&device());
    const size_t mark = device().Draws().size();
    const RECT source = { 0, 0, 2, 2 };
    sprite.Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE);
    sprite.Draw(texture, &source, nullptr, nullptr, kWhite);
    sprite.Draw(texture, &source, nullptr, nullptr, kWhite);
    sprite.Draw(other, &source, nullptr, nullptr, kWhite);
    sprite.Draw(texture, &source, nullptr, nullptr, kWhite);
    // Each queued piece holds a reference of its own, even when it follows one with the same
    // texture: three draws of it give three more. This keeps a texture alive if its owner releases
    // it before the flush.
    EXPECT_EQ(held + 3, texture->RefCount());
    EXPECT_EQ(D3D_OK, sprite.Flush());
    EXPECT_EQ(held, texture->RefCount());
    sprite.End();

    const auto draws = DrawsSince(device(), mark);
    ASSERT_EQ(3u, draws.size());
    // A piece is two triangles, so the run of two makes 4. Only neighbours are joined: the last
    // piece uses the first texture again but stays a draw of its own, since moving it ahead of the
    // other texture would change what covers what.
    const UINT triangles[] = { 4, 2, 2 };
    const IDirect3DBaseTexture9* textures[] = { texture, other, texture };
    for (size_t index = 0; index < draws.size(); ++index)
    {
        EXPECT_EQ(triangles[index], draws[index].primitiveCount) << index;
        EXPECT_EQ(textures[index], draws[index].texture0) << index;
        EXPECT_EQ(KepGuiSprite::VertexFormat, draws[index].fvf) << index;
    }
    // Outside a batch nothing is drawn.
    EXPECT_EQ(D3DERR_INVALIDCALL, sprite.Draw(texture, &source, nullptr, nullptr, kWhite));
    // The batch was already ended above, so a second End has nothing to close and must report it.
    EXPECT_EQ(D3DERR_INVALIDCALL, sprite.End());
}

namespace
{

// A hexadecimal escape takes in every hexadecimal digit that follows it. Here each one is ended by
// the next backslash, so a plain letter from a to f placed after one would change the character.
const wchar_t* const kHangul =
    L"\xAC00\xB098\xB2E4\xB77C\xB9C8\xBC14\xC0AC\xC544\xC790\xCC28\xCE74\xD0C0\xD30C\xD558\xD55C\xAE00";

// Every character a label of the sample layouts can show: printable ASCII, the copyright sign
// and Hangul syllables.
std::wstring EveryCharacter()
{
    std::wstring characters;
    // Starts after the space on purpose: the glyph test demands ink for every character, and a
    // space has none.
    for (wchar_t character = L'!'; character <= L'~'; ++character)
        characters += character;
    characters += L"\xA9";
    characters += kHangul;
    return characters;
}

// The ink one glyph laid down against the ink of the atlas texels its quads show.
struct GlyphInk
{
    // Ink is alpha: the sums add it over all pixels or texels, and the peaks keep the highest
    // single value, 0 to 255.
    int drawn = 0;
    int inAtlas = 0;
    int drawnPeak = 0;
    int atlasPeak = 0;
    int quads = 0;
};

// The picture gives the drawn half and the texture coordinates of the quads give the atlas half.
// Draws that are not whole quads of a scripted texture are passed over, which leaves quads at 0,
// so callers must check that count before they trust the other numbers.
GlyphInk InkOf(const std::vector<ScriptedDirect3DDevice::DrawCall>& draws, const ScriptedRaster& picture)
{
    GlyphInk ink;
    for (int y = 0; y < picture.Height(); ++y)
    {
        for (int x = 0; x < picture.Width(); ++x)
        {
            ink.drawn += picture.Alpha(x, y);
            ink.drawnPeak = std::max(ink.drawnPeak, picture.Alpha(x, y));
        }
    }
    for (const auto& draw : draws)
    {
        ScriptedTexture* atlas = dynamic_cast<ScriptedTexture*>(draw.texture0);
        // A quad arrives as two separate triangles, six vertices in all, so any other remainder
        // means the data is not a list of quads.
        const size_t count = draw.userVertices.size() / sizeof(KepGuiSprite::Vertex);
        if (atlas == nullptr || count % 6 != 0)
            continue;
        std::vector<KepGuiSprite::Vertex> vertices(count);
        // The draw call keeps its vertices as raw bytes, so they are copied into properly typed
        // and aligned storage before their fields are read.
        std::memcpy(vertices.data(), draw.userVertices.data(), count * sizeof(KepGuiSprite::Vertex));
        const D3DSURFACE_DESC& level = atlas->Level(0)->Description();
        for (size_t quad = 0; quad < count; quad += 6)
        {
            ++ink.quads;
            // The first vertex of a quad is its top left corner and the third its bottom right
            // one. Coordinates run from 0 to 1 over the texture, so multiplying by its size gives
            // texels. Rounding is needed because the product may fall just below the whole number,
            // and a plain cast would then lose a texel.
            const UINT left = static_cast<UINT>(std::lround(vertices[quad].u * level.Width));
            const UINT top = static_cast<UINT>(std::lround(vertices[quad].v * level.Height));
            const UINT right = static_cast<UINT>(std::lround(vertices[quad + 2].u * level.Width));
            const UINT bottom = static_cast<UINT>(std::lround(vertices[quad + 2].v * level.Height));
            for (UINT y = top; y < bottom; ++y)
            {
                for (UINT x = left; x < right; ++x)
                {
                    const int alpha = static_cast<int>(atlas->Level(0)->Pixel(x, y) >> 24);
                    ink.inAtlas += alpha;
                    ink.atlasPeak = std::max(ink.atlasPeak, alpha);
                }
            }
        }
    }
    return ink;
}

// The built sample tree's fonts on the scripted device, made by the GUI's real factory: D3DX's
// TrueType fonts with their glyph atlases, the bitmap digits, and the GUI's own sprite.
class SampleFontsOnScriptedDevice : public testing::Test
{
protected:
    // The order matters: the manager must exist before Manager() can load the lists, and the
    // adapter and the digits' texture are described to the engine before the fonts are made.
    void SetUp() override
    {
        std::unique_ptr<IKepIniParser> config(IKepIniParserFactory::OpenFromFile("Save/Config.ini", 0));
        ASSERT_TRUE(config && config->SelectSection("Default") && config->FindValue("DataKey") != nullptr);
        KepSetDataKey(config->FindValue("DataKey"));
        // D3DX asks the device's adapter whether its glyph format can be a texture.
        engine.direct3d.adapters.push_back(
            ScriptedDirect3D::Adapter({ ScriptedDirect3D::Mode(1024, 768, D3DFMT_X8R8G8B8) }));
        engine.direct3d.Device().modelTextures = true;
        engine.files.insert("Res/GuiRes/Font/Digits");
        // The width holds sixteen cells of 16 x 16, of which the digits take the first ten.
        engine.textureSizes["Res/GuiRes/Font/Digits"] = { 256, 16 };
        KepGuiDialog::ResetForTests();
        ASSERT_TRUE(KepGuiResManager::CreateDevice(&engine.engine));
        ASSERT_TRUE(Manager()->LoadFontList("Res/Script/Font/TTF.xml"));
        ASSERT_TRUE(Manager()->LoadBitmapFontList("Res/Script/Font/BTF.xml"));
        dialog = new KepGuiDialog();
        dialog->Init(nullptr, nullptr);
    }

    void TearDown() override
    {
        // Still null when an assertion ended SetUp early, since googletest runs TearDown after
        // that too.
        if (dialog != nullptr)
            dialog->Release();
        KepGuiDialog::ResetForTests();
        // Undoes SetUp in reverse: the dialog, then the manager, then the data key. These are
        // shared by the whole process, so anything left would reach the next test.
        KepGuiResManager::ResetForTests();
        KepSetDataKey(nullptr);
    }

    static KepGuiResManager* Manager() { return KepGuiResManager::GetInstance(); }
    ScriptedDirect3DDevice& device() { return engine.direct3d.Device(); }

    // One character through the dialogs' path: their states, the sprite batch and DrawText.
    GlyphInk DrawGlyph(int font, wchar_t character)
    {
        // The GUI root leaves point filters before the dialogs draw.
        device().SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device().SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device().SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        KepGuiElement element;
        element.SetFont(font, kWhite, DT_LEFT | DT_TOP | DT_NOCLIP);
        element.m_currentState = KEPGUI_STATE_NORMAL;
        // DT_NOCLIP lets a glyph reach outside this rectangle. The margin of 8 pixels keeps such
        // ink on the 128 x 72 picture, where it is still counted.
        const RECT place = { 8, 8, 120, 60 };
        const wchar_t text[2] = { character, L'\0' };
        const size_t mark = device().Draws().size();
        dialog->ApplyRenderStates();
        dialog->DrawText(text, &element, &place, false, 1);
        // The sprite may keep its quads until the batch ends, so the draws are collected only
        // after this call.
        dialog->EndSpriteBatch();
        const auto draws = DrawsSince(device(), mark);
        ScriptedRaster picture(128, 72);
        for (const auto& draw : draws)
        {
            std::string why;
            EXPECT_TRUE(picture.Draw(draw, &why)) << why;
        }
        return InkOf(draws, picture);
    }

    // Declared first, so it is in force before the other members are built and lasts until they
    // are gone. The relative paths in SetUp, such as Save/Config.ini, are resolved against it.
    ScopedCurrentDirectory m_cwd{ GuiFixturesPath() + "/Sample" };
    GuiReportRecorder reports;
    ScriptedGuiEngine engine;
    KepGuiDialog* dialog = nullptr;
};

}

TEST_F(SampleFontsOnScriptedDevice, EveryGlyphOfTheTrueTypeFontsDrawsItsWholeInkOneTexelToAPixel)
{
    const std::wstring characters = EveryCharacter();
    int fonts = 0;
    for (int font = 0; font < Manager()->GetFontCount(); ++font)
    {
        // Bitmap fonts share the same index range and have a test of their own below.
        if (Manager()->GetFont(font)->AsTrueTypeFont() == nullptr)
            continue;
        ++fonts;
        for (wchar_t character : characters)
        {
            const GlyphInk ink = DrawGlyph(font, character);
            char which[48];
            std::snprintf(which, sizeof(which), "font %d character U+%04X", font, static_cast<unsigned>(character));
            // Fatal, because with no quad or several the sums below would compare the wrong
            // things.
            ASSERT_EQ(1, ink.quads) << which;
            EXPECT_GT(ink.inAtlas, 0) << which << " has no ink in its atlas";
            // The peak finds blur that the sum misses. A stroke of alpha 255 lying halfway between
            // two pixel columns would give about 128 in each: the total stays the same while the
            // peak is halved.
            EXPECT_EQ(ink.atlasPeak, ink.drawnPeak) << which;
            // The allowance is two alpha steps for the whole glyph, not for each pixel, so it only
            // absorbs rounding.
            EXPECT_NEAR(ink.inAtlas, ink.drawn, ink.quads * 2) << which;
        }
    }
    // Without this count the test would pass with no TrueType font loaded, as the loop would check
    // nothing.
    EXPECT_EQ(3, fonts);
}

TEST_F(SampleFontsOnScriptedDevice, EveryDigitOfTheBitmapFontDrawsItsOneTexelStrokes)
{
    const int digits = Manager()->FindFont("Digits");
    ASSERT_GE(digits, 0);
    // Each 16 x 16 cell carries a stroke one texel wide at a column of its own, and one texel
    // high at a row of its own.
    ScriptedTextureHandle* handle = engine.HandleFor("Res/GuiRes/Font/Digits");
    ASSERT_NE(nullptr, handle);
    ScriptedTexture* atlas = static_cast<ScriptedTexture*>(handle->Texture());
    for (UINT cell = 0; cell < 10; ++cell)
    {
        for (UINT step = 0; step < 16; ++step)
        {
            // Both strokes stay inside their cell: for cell 9 the column is 144 + 11 = 155, below
            // 160, and the row is 12. Where they cross, the opaque stroke is written one step
            // later than the fainter one and wins. The strokes of a cell so add up to 16 x 255 +
            // 15 x 128 = 6000.
            atlas->Level(0)->SetPixel(cell * 16 + 2 + cell, step, 0xFFFFFFFF);
            atlas->Level(0)->SetPixel(cell * 16 + step, 3 + cell, 0x80FFFFFF);
        }
    }
    for (wchar_t character = L'0'; character <= L'9'; ++character)
    {
        const GlyphInk ink = DrawGlyph(digits, character);
        const std::string which = "digit " + std::string(1, static_cast<char>(character));
        ASSERT_EQ(1, ink.quads) << which;
        // Only the upright stroke has alpha 255, so the peak shows that its single column was
        // neither blurred nor skipped.
        EXPECT_EQ(255, ink.drawnPeak) << which;
        EXPECT_NEAR(ink.inAtlas, ink.drawn, 2) << which;
    }
}
