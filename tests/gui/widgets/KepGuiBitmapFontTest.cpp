/*
 * Loads bitmap fonts from the fixture tree and checks their glyph tables, load failures, text
 * layout, measuring and texture handling. The fixture's manager supplies textures made by the
 * scripted engine, and a font loaded against it draws through a recording sprite whose log the
 * tests read. Drawn turns that log into short text such as "A@0,0 B@10,0", so a whole layout is
 * compared at once. The log keeps growing until it is cleared, so tests that draw several times
 * clear it in between or rely on it still being empty.
 */
#include "client/gui/widgets/resources/KepGuiBitmapFont.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "tests/gui/windows/GuiFixtures.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/platform/RecordingD3DX.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Bitmap fonts of the fixture tree over textures the scripted engine makes, drawn through a
// recording sprite.
class BitmapFont : public GuiFixtureTreeTest
{
protected:
    void SetUp() override
    {
        GuiFixtureTreeTest::SetUp();
        // The names of the textures the engine can supply. They are set before the manager gets
        // its device and before a font asks for them.
        engine.files = { "Res/GuiRes/Layout", "Res/GuiRes/Digits", "Res/GuiRes/kr/Pair" };
        ASSERT_EQ(S_OK, manager.OnCreateDevice(&engine.direct3d.Device()));
        ASSERT_EQ(S_OK, d3dx.CreateSprite(&engine.direct3d.Device(), &m_sprite));
    }

    // Each drawn glyph as "<char>@x,y", the character found from its source rectangle.
    std::string Drawn(const std::map<LONG, char>& charAtU) const
    {
        // A glyph is recognised by the left edge of its source alone, so the glyphs in a test's
        // map need different u values. An edge not in the map shows as '?'.
        std::string drawn;
        for (const DrawLogEntry& entry : log.Of("sprite.Draw"))
        {
            auto found = charAtU.find(entry.source.left);
            drawn += drawn.empty() ? "" : " ";
            drawn += found != charAtU.end() ? found->second : '?';
            drawn += "@" + std::to_string(static_cast<int>(entry.position.x)) + "," +
                     std::to_string(static_cast<int>(entry.position.y));
        }
        return drawn;
    }

    // The order of these members matters: the manager is built from the engine and d3dx from the
    // log, so engine and log have to come first.
    ScriptedGuiEngine engine;
    RecordingD3DXFactory managerD3DX;
    KepGuiResManager manager{ &engine.engine };
    DrawLog log;
    RecordingD3DX d3dx{ &log };
    ID3DXSprite* m_sprite = nullptr;
};

// Where the layout font's glyphs sit in its texture.
const std::map<LONG, char> kLayoutGlyphs = {
    { 0, 'A' }, { 10, 'B' }, { 20, '_' }, { 30, 'C' }, { 40, 'D' }, { 50, 'W' }
};

}

TEST_F(BitmapFont, DefaultSettersPlaceGlyphsInRowsAndLaterGlyphsReplaceEarlierOnes)
{
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Digits.xml", &manager));
    EXPECT_STREQ("Digits", font.GetName());
    ASSERT_EQ(1, font.GetTextureCount());
    EXPECT_EQ(engine.HandleFor("Res/GuiRes/Digits")->Texture(), font.GetTexture(0));
    // Stops at 8 because '9' is replaced later in the script and no longer sits in the row of
    // 16-pixel cells.
    for (int digit = 0; digit < 9; ++digit)
    {
        const KepGuiGlyph* glyph = font.FindGlyph(static_cast<wchar_t>(L'0' + digit));
        ASSERT_NE(nullptr, glyph) << digit;
        EXPECT_EQ(0, glyph->texture);
        EXPECT_EQ((RECT{ digit * 16, 0, digit * 16 + 16, 16 }), glyph->source) << digit;
    }
    // "9x" counts as '9' and replaces it.
    EXPECT_EQ((RECT{ 200, 4, 212, 24 }), font.FindGlyph(L'9')->source);
    // The height of the replaced '9', 24 - 4 = 20, which is more than the 16 of the other digits.
    EXPECT_EQ(20, font.GetHeight());
    // The escape gives the line feed its glyph; the running u went on past the replaced glyph.
    ASSERT_NE(nullptr, font.FindGlyph(L'\n'));
    // 176 is eleven steps of 16. Left and right are equal, so the glyph exists but has no width.
    EXPECT_EQ((RECT{ 176, 16, 176, 32 }), font.FindGlyph(L'\n')->source);
    // A lower-case "default" is a setter too: v, w and h change, du stops.
    EXPECT_EQ((RECT{ 100, 16, 110, 26 }), font.FindGlyph(L' ')->source);
    // As "9x" counts as '9', a "default" taken for a character would have left a glyph for 'd'.
    EXPECT_EQ(nullptr, font.FindGlyph(L'd'));
    EXPECT_TRUE(m_reports.Reports().empty());
}

TEST_F(BitmapFont, MissingAttributesAndBadIndicesFailTheLoadWithAReport)
{
    struct Case
    {
        const char* path;
        std::string report;
    };
    const Case cases[] = {
        { "Res/Script/Font/Font_NoName.xml", "KepGuiFont (2) : Failed to find attribute. \"Name\".\n" },
        { "Res/Script/Font/Font_NoTexturePath.xml", "KepGuiFont (3) : Failed to find attribute. \"Path\".\n" },
        { "Res/Script/Font/Font_NoChar.xml", "KepGuiFont (4) : Failed to find attribute. \"Char\".\n" },
        { "Res/Script/Font/BadIndex.xml", "KepGuiFont (5) : Error unknown Texture. \"1\".\n" },
        { "Res/Script/Font/Font_NegativeSize.xml", "KepGuiFont (4) : Error unknown size. \"w h\".\n" },
        { "Res/Script/Font/TTF_Lang.xml", "" },
        { "Res/Script/Font/Absent.xml", "" },
    };
    // The last two paths fail without a report, while the others add exactly one.
    for (const Case& c : cases)
    {
        // The recorder collects over the whole test, so each case looks only at what was added
        // after this point.
        const size_t before = m_reports.Reports().size();
        KepGuiBitmapFont font;
        EXPECT_FALSE(font.Load(c.path, &manager)) << c.path;
        ASSERT_EQ(c.report.empty() ? before : before + 1, m_reports.Reports().size()) << c.path;
        if (!c.report.empty())
        {
            EXPECT_EQ(c.report, m_reports.Reports()[before]) << c.path;
        }
    }
}

TEST_F(BitmapFont, LaysTextOutInTheRectangle)
{
    struct Case
    {
        const char* why;
        std::wstring text;
        RECT rect;
        DWORD format;
        std::string drawn;
    };
    // The glyphs advance 10 pixels and lines are 10 high. In a width of 35, "AB " fills 30 and C
    // would end at 40, so C starts the next line. Centring "AB" in 100..160 by 50..80 gives x 100
    // + (60 - 20) / 2 = 120 and y 50 + (30 - 10) / 2 = 60. In the rectangle 10 wide and 0 high, A
    // and B take a line each, 20 in all, so the text starts at (0 - 20) / 2 = -10, above the
    // rectangle.
    const Case cases[] = {
        { "word break moves the word after the space",
          L"AB CD",
          { 0, 0, 35, 100 },
          DT_WORDBREAK,
          "A@0,0 B@10,0 C@0,10 D@10,10" },
        { "without it the space stays on the first line",
          L"AB CD",
          { 0, 0, 35, 100 },
          0,
          "A@0,0 B@10,0 _@20,0 C@0,10 D@10,10" },
        { "centred both ways", L"AB", { 100, 50, 160, 80 }, DT_CENTER | DT_VCENTER, "A@120,60 B@130,60" },
        { "right and bottom", L"AB", { 0, 0, 60, 30 }, DT_RIGHT | DT_BOTTOM, "A@40,20 B@50,20" },
        { "centred in a rectangle smaller than the text",
          L"AB",
          { 0, 0, 10, 0 },
          DT_CENTER | DT_VCENTER,
          "A@0,-10 B@0,0" },
        { "characters without a glyph are skipped", L"A?B\nC", { 0, 0, 100, 100 }, 0, "A@0,0 B@10,0 C@20,0" },
        { "a glyph wider than the rectangle gets a line of its own",
          L"AWB",
          { 0, 0, 35, 100 },
          0,
          "A@0,0 W@0,10 B@0,20" },
        { "a space at a line's start is no break", L"A B", { 0, 0, 15, 100 }, DT_WORDBREAK, "A@0,0 _@0,10 B@0,20" },
        { "the text's own count", L"ABCD", { 0, 0, 100, 100 }, 0, "A@0,0 B@10,0" },
    };
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Layout.xml", &manager));
    for (const Case& c : cases)
    {
        log.Clear();
        RECT rect = c.rect;
        // Only this text is cut by a count, to its first two characters. With -1 the text runs to
        // its terminator.
        const int count = c.text == L"ABCD" ? 2 : -1;
        // Drawing returns 0 and leaves the rectangle as it was; the height and the new rectangle
        // come only with DT_CALCRECT.
        EXPECT_EQ(0, font.DrawTextW(m_sprite, c.text.c_str(), count, &rect, c.format, 0xFFFFFFFF)) << c.why;
        EXPECT_EQ(c.drawn, Drawn(kLayoutGlyphs)) << c.why;
        EXPECT_EQ(c.rect, rect) << c.why;
    }
}

TEST_F(BitmapFont, LineFeedsWithAGlyphEndLinesAndTheGapSpacesThem)
{
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/LineFeed.xml", &manager));
    font.SetLineGap(2);
    RECT rect = { 0, 0, 100, 100 };
    // This font has a glyph for the line feed, so it ends the line, whereas the layout font has
    // none and skips it. The line feed itself is not drawn, and the second line starts at 39 + 10
    // + 2 = 51.
    font.DrawTextW(m_sprite, L"AB\nA", -1, &rect, DT_VCENTER, 0xFF00FF00);
    // Two lines of 10 with a gap of 2: 22 high, from (100 - 22) / 2.
    EXPECT_EQ("A@0,39 B@10,39 A@0,51", Drawn({ { 0, 'A' }, { 10, 'B' } }));
    EXPECT_EQ(0xFF00FF00, log.Of("sprite.Draw")[0].colour);
    EXPECT_EQ(engine.HandleFor("Res/GuiRes/Layout")->Texture(), log.Of("sprite.Draw")[0].texture);
}

TEST_F(BitmapFont, LaysOutAtMost200LinesAndNoUnterminatedText)
{
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Layout.xml", &manager));
    // Just wide enough for one glyph, so the 250 characters would need 250 lines. Drawing stops
    // after 200, the last at 199 * 10 = 1990. The rectangle's height of 10 does not limit the
    // lines.
    RECT column = { 0, 0, 10, 10 };
    const std::wstring tall(250, L'A');
    font.DrawTextW(m_sprite, tall.c_str(), -1, &column, 0, 0xFFFFFFFF);
    const std::vector<DrawLogEntry> drawn = log.Of("sprite.Draw");
    ASSERT_EQ(200u, drawn.size());
    EXPECT_FLOAT_EQ(1990.0f, drawn.back().position.y);

    log.Clear();
    // Wide enough for 2047 * 10 = 20470 pixels on a single line, so the line limit plays no part
    // here.
    RECT wide = { 0, 0, 100000, 10 };
    const std::wstring longest(2047, L'A');
    font.DrawTextW(m_sprite, longest.c_str(), -1, &wide, 0, 0xFFFFFFFF);
    EXPECT_EQ(2047u, log.Of("sprite.Draw").size());
    log.Clear();
    // The terminator comes only after 2048 characters, one past the longest text accepted. Such a
    // text is dropped whole, not cut.
    const std::wstring unterminated(2048, L'A');
    font.DrawTextW(m_sprite, unterminated.c_str(), -1, &wide, 0, 0xFFFFFFFF);
    EXPECT_TRUE(log.Of("sprite.Draw").empty());
}

TEST_F(BitmapFont, MeasuringSetsTheRectangleOfTheLaidOutTextAndDrawsNothing)
{
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Layout.xml", &manager));
    struct Case
    {
        RECT rect;
        DWORD format;
        RECT measured;
        int height;
    };
    // The width is again 35. With word break the widest line is "AB", so right is 5 + 20 = 25;
    // without it the space stays on the line and right is 5 + 30 = 35. Both have two lines, which
    // gives the height 20. In the last case five glyphs make 50, and DT_CENTER does not move the
    // result.
    const Case cases[] = {
        { { 5, 5, 40, 5 }, DT_CALCRECT | DT_WORDBREAK, { 5, 5, 25, 25 }, 20 },
        { { 5, 5, 40, 5 }, DT_CALCRECT, { 5, 5, 35, 25 }, 20 },
        // An empty rectangle lays the text out on one line.
        { { 0, 0, 0, 0 }, DT_CALCRECT | DT_CENTER, { 0, 0, 50, 10 }, 10 },
    };
    for (const Case& c : cases)
    {
        RECT rect = c.rect;
        EXPECT_EQ(c.height, font.DrawTextW(m_sprite, L"AB CD", -1, &rect, c.format, 0xFFFFFFFF));
        EXPECT_EQ(c.measured, rect);
    }
    EXPECT_TRUE(log.Of("sprite.Draw").empty());
}

TEST_F(BitmapFont, GlyphsOnATextureThatDidNotLoadDrawNothing)
{
    // Emptied before the second manager is made, so the font's texture cannot be found through it.
    // The load still succeeds and only the texture is null.
    engine.files.clear();
    KepGuiResManager withoutFiles(&engine.engine);
    ASSERT_EQ(S_OK, withoutFiles.OnCreateDevice(&engine.direct3d.Device()));
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Layout.xml", &withoutFiles));
    EXPECT_EQ(nullptr, font.GetTexture(0));
    RECT rect = { 0, 0, 100, 100 };
    font.DrawTextW(m_sprite, L"AB", -1, &rect, 0, 0xFFFFFFFF);
    // The run is given no sprite at all and still has to return without drawing.
    font.DrawGlyphRun(nullptr, L"AB", 2, 0, 0, 0xFFFFFFFF);
    EXPECT_TRUE(log.Of("sprite.Draw").empty());
}

TEST_F(BitmapFont, GlyphsFollowTheirTextureThroughANewDevice)
{
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Layout.xml", &manager));
    IDirect3DTexture9* first = font.GetTexture(0);
    ASSERT_NE(nullptr, first);
    manager.OnDestroyDevice();
    // The font was not told about the device, yet its texture is gone, because it follows the
    // manager's entry.
    EXPECT_EQ(nullptr, font.GetTexture(0));
    RECT rect = { 0, 0, 100, 100 };
    font.DrawTextW(m_sprite, L"AB", -1, &rect, 0, 0xFFFFFFFF);
    EXPECT_TRUE(log.Of("sprite.Draw").empty());

    // The same font object is used on without another Load, and it picks up the new texture by
    // itself.
    ASSERT_EQ(S_OK, manager.OnCreateDevice(&engine.direct3d.Device()));
    EXPECT_NE(first, font.GetTexture(0));
    EXPECT_EQ(engine.HandleFor("Res/GuiRes/Layout")->Texture(), font.GetTexture(0));
    font.DrawTextW(m_sprite, L"AB", -1, &rect, 0, 0xFFFFFFFF);
    // The log was still empty after the draw without a device, so both entries come from the last
    // call.
    EXPECT_EQ(2u, log.Of("sprite.Draw").size());
}

TEST_F(BitmapFont, AMultilingualTextureComesFromTheLanguagesFolder)
{
    // Set before the load, so that the texture entry the font creates gets the language folder in
    // its name.
    manager.SetLanguage("kr");
    KepGuiBitmapFont font;
    ASSERT_TRUE(font.Load("Res/Script/Font/Pair.xml", &manager));
    EXPECT_EQ(engine.HandleFor("Res/GuiRes/kr/Pair")->Texture(), font.GetTexture(0));
    EXPECT_STREQ("Res/GuiRes/kr/Pair", manager.GetTextureEntry(0)->m_fileName);
}
